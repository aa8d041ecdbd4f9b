// Reading menu descriptions without any window: one description per message of the reading
// stage, each checked as the whole sequence it logs (innermost first); the language's edge cases;
// the tree the reader makes; the authored descriptions read without a message.
#include "controller/menus/core/vxmdesc.h"
#include "tests/controller/menus/authored.h"

#include <gtest/gtest.h>

#include <climits>

using namespace yrk;

namespace
{

// The closing message of each failed reading, whatever went wrong further in.
const char* const kParsing = "Parsing the source failed!";

// The name must be given as the reader quotes it, including a trailing blank ("LABEL ") or the
// "..." of a shortened name.
std::string Handling(const std::string& name)
{
    return "Error handling the parameter '" + name +
           "'. Please check for syntactical and semantical correctness.";
}

// n counts from 1, and id is that of the container, not of the child. Child(2, 4) is the second
// child of the container with ID 4; a container without an ID shows 0.
std::string Child(int n, int id)
{
    return "Error parsing the child nr. " + std::to_string(n) + " of the container, ID " +
           std::to_string(id) + "!";
}

// Holds its own copy of the messages, because the description they come from ends with ReadText().
struct Read
{
    bool ok;
    VXMDMessages messages;
};

Read ReadText(const std::string& text)
{
    // A description reads only once, so each text gets a new one.
    VXMDesc desc;
    const bool ok = desc.Parse(text);
    return {ok, desc.GetMessages()};
}

} // namespace

// Each level that gives up adds its message after the one from inside it. For a TEXT in an NBPAGE
// in a NOTEBOOK in a BOXSIZER that makes six: the page's complaint, the page, child 1 of the
// notebook, the notebook, child 1 of the sizer, and the closing message. A CHOICE whose ACTIVE is
// out of range has no message of its own, so its sequence begins with the child message.
TEST(VXMDReader, EveryMessageOfReadingWithItsWholeSequence)
{
    // One character more than a parameter argument may have; 254 still reads, as the edge cases
    // show.
    const std::string long255(255, 'x');
    const struct
    {
        const char* what;
        std::string text;
        // Compared as a whole list, so an additional, missing or reordered message fails the case.
        VXMDMessages expected;
    } cases[] = {
        {"unknown word", "FOO", {"handler for element 'FOO' not found!", kParsing}},
        {"unknown child word",
         "BOXSIZER CHILDREN=1\nBOX",
         {"handler for element 'BOX' not found!", Child(1, 0), kParsing}},
        {"name not a letter",
         "BOXSIZER 1X=2",
         {"parameter names can only start with an character", "failed to parse container, ID 0",
          kParsing}},
        {"no =",
         "BOXSIZER CHILDREN",
         {"unexpected end of input. expected \"=\".", "failed to parse container, ID 0", kParsing}},
        {"open quote",
         "BOXSIZER CHILDREN=1\nTEXT LABEL='abc",
         {"unexpected end of input. expected \"'\".", Child(1, 0), kParsing}},
        {"255 characters",
         "BOXSIZER CHILDREN=1\nTEXT LABEL=" + long255,
         {"parameter arguments can only be 255 characters large!", Child(1, 0), kParsing}},
        {"unknown name",
         "BOXSIZER ID=3 FOO=1",
         {Handling("FOO"), "failed to parse container, ID 3", kParsing}},
        {"name known to another kind",
         "BOXSIZER CHILDREN=1 ID=2\n  TEXT ORIENT=1",
         {Handling("ORIENT"), Child(1, 2), kParsing}},
        {"duplicate ID",
         "BOXSIZER ID=7 CHILDREN=1\nTEXT ID=7",
         {"ID '7' is already used!", Handling("ID"), Child(1, 7), kParsing}},
        {"bad list",
         "BOXSIZER AFFECTS=1;x",
         {"failed to parse list", Handling("AFFECTS"), "failed to parse container, ID 0",
          kParsing}},
        {"children missing",
         "BOXSIZER CHILDREN=3\nTEXT",
         {"Unexpected end of input. 2 children missing", kParsing}},
        {"growcols",
         "GRIDSIZER ID=2 COLS=2 GROWCOLS=2",
         {"invalid growcols value for gridsizer, ID 2", kParsing}},
        {"growrows",
         "GRIDSIZER ID=2 COLS=1 ROWS=2 GROWROWS=1;2",
         {"invalid growrows value for gridsizer, ID 2", kParsing}},
        {"negative growrows",
         "GRIDSIZER COLS=1 GROWROWS=-1",
         {"invalid growrows value for gridsizer, ID 0", kParsing}},
        {"notebook ACTIVE",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ID=5 CHILDREN=1\nNBPAGE",
         {"The ACTIVE parameter is out of range, notebook ID '5'", "Error parsing the notebook",
          Child(1, 0), kParsing}},
        {"notebook child",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0 CHILDREN=1\nTEXT",
         {"A notebook must only have notebook pages as children.", "Error parsing the notebook",
          Child(1, 0), kParsing}},
        {"notebook own parameters",
         "BOXSIZER CHILDREN=1\nNOTEBOOK LABEL=x",
         {Handling("LABEL"), "failed to parse container, ID 0", "Error parsing the notebook",
          Child(1, 0), kParsing}},
        {"choice child",
         "BOXSIZER CHILDREN=1\nCHOICE CHILDREN=1\nTEXT",
         {"a choice can only have OPTION children", Child(1, 0), kParsing}},
        {"choice ACTIVE",
         "BOXSIZER CHILDREN=1 ID=1\nCHOICE ACTIVE=1 CHILDREN=1\nOPTION",
         {Child(1, 1), kParsing}},
        {"option outside a choice",
         "BOXSIZER CHILDREN=1\nOPTION",
         {"OPTION can only be within CHOICE!", Child(1, 0), kParsing}},
        {"page outside a notebook",
         "BOXSIZER CHILDREN=1\nNBPAGE",
         {"A notebook-page must have a notebook as parent!", "Error parsing the notebook-page",
          Child(1, 0), kParsing}},
        {"page with a control",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0 CHILDREN=1\nNBPAGE ID=9 CHILDREN=1\nTEXT",
         {"The notebook-page, ID '9', must only have one sizer as child.",
          "Error parsing the notebook-page", Child(1, 0), "Error parsing the notebook", Child(1, 0),
          kParsing}},
        {"page with two sizers",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0 CHILDREN=1 ID=8\nNBPAGE CHILDREN=2\nBOXSIZER\n"
         "BOXSIZER",
         {"The notebook-page, ID '0', must only have one sizer as child.",
          "Error parsing the notebook-page", Child(1, 8), "Error parsing the notebook", Child(1, 0),
          kParsing}},
        {"page's own parameters",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0 CHILDREN=1\nNBPAGE VALUE=1",
         {Handling("VALUE"), "failed to parse container, ID 0", "Error parsing the notebook-page",
          Child(1, 0), "Error parsing the notebook", Child(1, 0), kParsing}},
        {"two top-level elements",
         "BOXSIZER\nBOXSIZER",
         {"Only one sizer is allowed as top-level element", kParsing}},
        // Mended: limits that the fixed buffers and the toolkit had.
        {"grid of children without columns",
         "GRIDSIZER ID=6 CHILDREN=1\nTEXT",
         {"invalid cols value for gridsizer, ID 6", kParsing}},
        {"negative columns",
         "GRIDSIZER COLS=-3",
         {"invalid cols value for gridsizer, ID 0", kParsing}},
        {"ID beyond window identifiers",
         "BOXSIZER ID=12767",
         {Handling("ID"), "failed to parse container, ID 0", kParsing}},
        {"negative ID",
         "BOXSIZER ID=-1",
         {Handling("ID"), "failed to parse container, ID 0", kParsing}},
        {"negative CHILDREN",
         "BOXSIZER CHILDREN=-1",
         {Handling("CHILDREN"), "failed to parse container, ID 0", kParsing}},
        {"name of 64 characters",
         "BOXSIZER " + std::string(64, 'N') + "=1",
         {Handling(std::string(64, 'N')), "failed to parse container, ID 0", kParsing}},
        {"name beyond the quoting limit",
         "BOXSIZER " + std::string(200, 'N') + "=1",
         {Handling(std::string(64, 'N') + "..."), "failed to parse container, ID 0", kParsing}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Read read = ReadText(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.messages, c.expected);
    }
}

// Accepted and refused texts stand side by side here, often one step apart. In quotes, a doubled
// quote counts as two characters towards the length: 250 + 2 + 2 = 254 reads, 251 + 2 + 2 = 255
// does not. A name runs up to the "=", so a blank before it becomes part of the name and makes it
// unknown. GROWROWS is held against ROWS only if ROWS is given, while GROWCOLS=2 with COLS=2 fails
// because columns count from 0.
TEST(VXMDReader, EdgeCasesOfTheLanguage)
{
    const std::string value254(254, 'v');
    const struct
    {
        const char* what;
        std::string text;
        // Stated apart from the messages so that a reading which fails silently, or succeeds with
        // a message, is caught too.
        bool ok;
        VXMDMessages expected;
    } cases[] = {
        {"empty", "", true, {}},
        {"blanks and comments", "  \t\n# nothing here\n\n  # BOXSIZER\n", true, {}},
        {"blanks around =",
         "BOXSIZER CHILDREN=1\nTEXT LABEL = 'x'",
         false,
         {Handling("LABEL "), Child(1, 0), kParsing}},
        {"254 characters", "BOXSIZER CHILDREN=1\nTEXT LABEL=" + value254, true, {}},
        {"254 characters quoted, a doubled quote counting two",
         "BOXSIZER CHILDREN=1\nTEXT LABEL='" + std::string(250, 'v') + "''vv'",
         true,
         {}},
        {"255 characters quoted",
         "BOXSIZER CHILDREN=1\nTEXT LABEL='" + std::string(251, 'v') + "''vv'",
         false,
         {"parameter arguments can only be 255 characters large!", Child(1, 0), kParsing}},
        {"one child of two",
         "BOXSIZER CHILDREN=2\nTEXT",
         false,
         {"Unexpected end of input. 1 children missing", kParsing}},
        {"one child of two, as second child",
         "BOXSIZER ID=4 CHILDREN=2\nTEXT\nBOXSIZER CHILDREN=2\nTEXT",
         false,
         {"Unexpected end of input. 1 children missing", Child(2, 4), kParsing}},
        {"notebook without ACTIVE",
         "BOXSIZER CHILDREN=1\nNOTEBOOK CHILDREN=1\nNBPAGE",
         false,
         {"The ACTIVE parameter is out of range, notebook ID '0'", "Error parsing the notebook",
          Child(1, 0), kParsing}},
        {"notebook without pages",
         "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0",
         false,
         {"The ACTIVE parameter is out of range, notebook ID '0'", "Error parsing the notebook",
          Child(1, 0), kParsing}},
        {"choice without ACTIVE", "BOXSIZER CHILDREN=1\nCHOICE CHILDREN=1\nOPTION", true, {}},
        {"choice ACTIVE = CHILDREN",
         "BOXSIZER CHILDREN=1\nCHOICE ACTIVE=1 CHILDREN=1\nOPTION",
         false,
         {Child(1, 0), kParsing}},
        {"growcols = COLS",
         "GRIDSIZER COLS=2 GROWCOLS=2",
         false,
         {"invalid growcols value for gridsizer, ID 0", kParsing}},
        {"growrows without ROWS", "GRIDSIZER COLS=2 GROWROWS=5", true, {}},
        {"two ID=7",
         "BOXSIZER CHILDREN=2\nTEXT ID=7\nBUTTON ID=7",
         false,
         {"ID '7' is already used!", Handling("ID"), Child(2, 0), kParsing}},
        {"many ID=0", "BOXSIZER CHILDREN=3 ID=0\nTEXT ID=0\nBUTTON ID=0\nCHECK", true, {}},
        {"a word's beginning", "BOX", false, {"handler for element 'BOX' not found!", kParsing}},
        {"a carriage return is an ordinary character",
         "BOXSIZER\r\n",
         false,
         {"handler for element 'BOXSIZER\r' not found!", kParsing}},
        {"comment after parameters, # inside quotes",
         "BOXSIZER CHILDREN=1 # a row\nTEXT LABEL='#1' # the first",
         true,
         {}},
        {"empty places in a list", "BOXSIZER AFFECTS=';1;;2; '", true, {}},
        {"a list ends at a blank", "BOXSIZER AFFECTS='1 x'", true, {}},
        {"a sign alone is no number",
         "BOXSIZER AFFECTS=-",
         false,
         {"failed to parse list", Handling("AFFECTS"), "failed to parse container, ID 0",
          kParsing}},
        {"the highest ID", "BOXSIZER ID=12766", true, {}},
        {"CHILDREN beyond the text",
         "BOXSIZER CHILDREN=2147483647\nTEXT\nTEXT",
         false,
         {"Unexpected end of input. 2147483645 children missing", kParsing}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.messages, c.expected);
    }
}

// One text with an element of nearly each kind, to check what is kept after reading: clipped
// numbers, unquoted labels, defaults and the order of the children.
TEST(VXMDReader, ValuesAsTheElementsKeepThem)
{
    VXMDesc desc;
    // The checks below dereference the tree, so a failed reading has to end the test here.
    ASSERT_TRUE(
        desc.Parse("BOXSIZER ORIENT=1 CHILDREN=6 W=99999999999 H=-99999999999 BORDER=' 12x'\n"
                   "  BUTTON ID=3 LABEL='Don''t' IFACE=FOO ENABLED=true\n"
                   "  TEXT ID=0 LABEL='two\nlines' ENABLED=10 AFFECTS='1;2;;3'\n"
                   "  CHECK ID=4 VALUE=1 ENABLED=2 IFACE=FLAG@ LABEL=a\r\n"
                   "  SPIN ID=5 VALUE=-7 MIN=-10 MAX=abc\n"
                   "  GRIDSIZER COLS=3 ROWS=2 GROWCOLS='0;2' GROWROWS=1 CHILDREN=0\n"
                   "  CHOICE ID=6 CHILDREN=2\n"
                   "    OPTION LABEL=A IFACE='SET A'\n"
                   "    OPTION LABEL=B\n"));
    EXPECT_TRUE(desc.GetMessages().empty());
    // The dynamic_cast checks the kind of the element as well as its presence; a wrong kind gives
    // null and stops at the assertion.
    auto* box = dynamic_cast<VXMDHBoxSizer*>(desc.GetTop());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVertical());
    // Numbers beyond the range of int end at its limits instead of failing the reading.
    EXPECT_EQ(box->GetW(), INT_MAX);
    EXPECT_EQ(box->GetH(), INT_MIN);
    // From ' 12x' the leading blank is skipped and the number ends at the x.
    EXPECT_EQ(box->GetBorder(), 12);
    // Asserted before children are fetched by position below.
    ASSERT_EQ(box->GetChildCount(), 6u);

    auto* button = dynamic_cast<VXMDHButton*>(desc.FindHandler(3));
    ASSERT_NE(button, nullptr);
    // The doubled quote inside the quoted label stands for a single one.
    EXPECT_EQ(button->GetLabel(), "Don't");
    EXPECT_EQ(button->GetIface(), "FOO");
    // ENABLED=true does not enable an element, and neither does the 2 given to the CHECK below,
    // while the 10 given to the TEXT does. So it is not enough for the value to be a nonzero
    // number.
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->GetParent(), box);

    // This element has ID 0, which FindHandler does not find, so it is fetched by its position.
    auto* text = dynamic_cast<VXMDHText*>(box->GetChild(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "two\nlines");
    EXPECT_TRUE(text->IsEnabled());
    // The empty place between the two semicolons is passed over and adds no 0 to the list.
    EXPECT_EQ(text->GetAffects(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(text->GetBorder(), 2) << "the default margin";

    auto* check = dynamic_cast<VXMDHCheck*>(desc.FindHandler(4));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_EQ(check->GetValue(), 1);
    // Only the line feed ends an unquoted value here; the carriage return before it stays in the
    // label.
    EXPECT_EQ(check->GetLabel(), "a\r");

    auto* spin = dynamic_cast<VXMDHSpin*>(desc.FindHandler(5));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetValue(), -7);
    EXPECT_EQ(spin->GetMin(), -10);
    // MAX=abc reads as 0 without an error, unlike a list such as AFFECTS, where a text that is no
    // number fails the reading.
    EXPECT_EQ(spin->GetMax(), 0);

    // The grid has no ID, so it is taken as the fifth child. Its growing columns 0 and 2 and its
    // row 1 count from 0 and lie within COLS=3 and ROWS=2.
    auto* grid = dynamic_cast<VXMDHGridSizer*>(box->GetChild(4));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetGrowCols(), (std::vector<int>{0, 2}));
    EXPECT_EQ(grid->GetGrowRows(), (std::vector<int>{1}));

    auto* choice = dynamic_cast<VXMDHChoice*>(desc.FindHandler(6));
    ASSERT_NE(choice, nullptr);
    // Without an ACTIVE parameter no option is chosen, and that is kept as -1.
    EXPECT_EQ(choice->GetActive(), -1);
    ASSERT_EQ(choice->GetChildCount(), 2u);
    // The cast needs no check, because the reader refuses children of a CHOICE other than OPTION.
    EXPECT_EQ(static_cast<VXMDHOption*>(choice->GetChild(0))->GetIface(), "SET A");
    // Many elements may share ID 0, so it cannot serve to look one up.
    EXPECT_EQ(desc.FindHandler(0), nullptr) << "ID 0 names no element";
    EXPECT_EQ(desc.FindHandler(7), nullptr);

    // The second call must fail without touching the first tree; the check after it compares the
    // very same pointer.
    EXPECT_FALSE(desc.Parse("BOXSIZER")) << "a description reads once";
    EXPECT_EQ(desc.GetTop(), box);
}

TEST(VXMDReader, NestingIsBounded)
{
    // Builds a chain of the given number of sizers, each the only child of the one before, with a
    // TEXT at the bottom.
    auto nested = [](int levels)
    {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "BOXSIZER CHILDREN=1\n";
        return text + "TEXT\n";
    };
    EXPECT_TRUE(ReadText(nested(vxmd::kMaxDepth)).ok) << "the text is one level below the last";
    // One sizer more than the deepest chain that still reads, so this pair pins the bound exactly.
    const Read deep = ReadText(nested(vxmd::kMaxDepth + 1));
    EXPECT_FALSE(deep.ok);
    ASSERT_FALSE(deep.messages.empty());
    // The bound is written out as 48 here, while the lines around it use kMaxDepth; keep the two
    // in step when the bound changes.
    EXPECT_EQ(deep.messages.front(), "The elements are nested more than 48 levels deep");
    EXPECT_EQ(deep.messages.back(), kParsing);
    // A hostile depth costs no more than the bound.
    const Read hostile = ReadText(nested(200000));
    EXPECT_FALSE(hostile.ok);
    // The depth message comes first and the closing one last, which leaves kMaxDepth + 1 messages
    // from the levels between. With a bound of 48 that is 51, however deep the text goes.
    EXPECT_EQ(hostile.messages.size(), size_t(vxmd::kMaxDepth) + 3);
}

// An answer comes wrapped in double quotes, and RemoveDoubleQuotes() takes out the inner ones as
// well as the outer pair. The label 'say "hi"' therefore arrives as say hi, while the single
// quotes that delimit it remain for the reader.
TEST(VXMDReader, DoubleQuotesGoBeforeReading)
{
    const std::string answer = "\"BOXSIZER CHILDREN=1\nTEXT ID=2 LABEL='say \"hi\"'\"";
    VXMDesc desc;
    ASSERT_TRUE(desc.Parse(RemoveDoubleQuotes(answer)));
    EXPECT_EQ(static_cast<VXMDHText*>(desc.FindHandler(2))->GetLabel(), "say hi");
}

// Covers four pages, 13 to 16, for each of the five instrument states, so 20 descriptions. The
// states with transients bring in a label of several lines.
TEST(VXMDReader, AuthoredDescriptionsReadWithoutAMessage)
{
    for (const auto& authored : menustest::AuthoredDescriptions())
    {
        SCOPED_TRACE(authored.name);
        VXMDesc desc;
        EXPECT_TRUE(desc.Parse(authored.text));
        // front() is evaluated only when the check fails, that is, when there is a message to
        // show.
        EXPECT_TRUE(desc.GetMessages().empty()) << desc.GetMessages().front();
        // An empty text also reads without a message, so a page must yield a top element besides.
        EXPECT_NE(desc.GetTop(), nullptr);
    }
}
