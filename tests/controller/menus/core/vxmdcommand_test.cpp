// From a committed value to the line an element sends: value texts by kind, templates, the
// rebuild mark, and the values that are refused because they would change what the line does.
// Also the decisions of the two edit controls (keys and clamping).
#include "controller/menus/core/vxmdcommand.h"
#include "controller/menus/core/vxmdesc.h"

#include <gtest/gtest.h>

using namespace yrk;

namespace
{

// The line an element sends for the event, "refused" or "nothing".
std::string Sent(const std::string& element, const VXMDControlValue& event)
{
    // A bare element is wrapped in a one-child sizer so that it can be read; a CHOICE brings its
    // OPTION lines along in the same text. The element under test is therefore child 0 of the top
    // container.
    VXMDesc desc;
    const std::string text = "BOXSIZER CHILDREN=1\n" + element;
    EXPECT_TRUE(desc.Parse(text)) << element;
    const VXMDHandler* handler =
        desc.GetTop() ? static_cast<VXMDHContainer*>(desc.GetTop())->GetChild(0) : nullptr;
    // A failed reading leaves no top element. EXPECT_TRUE above does not stop the function, so the
    // null handler has to be caught here before it is dereferenced.
    if (!handler)
        return "unread";
    // The outcome is settled before the template is looked at: only when it is neither Nothing nor
    // Refused do templ and value go on to the expansion.
    const VXMDCommandParts parts = TakeCommandParts(*handler, event);
    if (parts.outcome == VXMDCommandParts::Nothing)
        return "nothing";
    if (parts.outcome == VXMDCommandParts::Refused)
        return "refused";
    // The expansion can refuse as well, for a character the template has no room for. Both
    // refusals end as the same word, so the tables do not tell which step refused.
    const VXMDCommandText command = ExpandTemplate(parts.templ, parts.value);
    return command.ok ? MakeCommandLine(command.command).line : "refused";
}

VXMDControlValue Text(const std::string& text)
{
    VXMDControlValue v;
    v.text = text;
    return v;
}

// A check box reports its state in integer, not in text; 1 becomes "FLAG 1" and 0 becomes "FLAG
// 0".
VXMDControlValue Checked(int state)
{
    VXMDControlValue v;
    v.integer = state;
    return v;
}

// The index picks the OPTION whose template is used, and the label is the value put into it. An
// index of -1, or one past the last option, sends nothing.
VXMDControlValue Chosen(int index, const std::string& label)
{
    VXMDControlValue v;
    v.selection = index;
    v.text = label;
    return v;
}

} // namespace

// "@@" puts the value in double quotes and "@" puts it in bare. Where a template holds "@@", a
// single "@" stays as it is: "X @@ @" with v gives X "v" @. SPIN sends the clamped number rather
// than the typed text, so 250 within 0 to 100 goes out as 100 and "5;*RST" as 5. With MIN above
// MAX there is no clamping.
TEST(VXMDCommand, ValueTextsAndTemplates)
{
    const struct
    {
        const char* element;
        VXMDControlValue event;
        const char* line;
    } cases[] = {
        {"INPUT ID=1 IFACE='SETV @@'", Text("1,5"), "SETV \"1.5\"\n"},
        {"INPUT ID=1 IFACE='SETV @'", Text("1,5"), "SETV 1.5\n"},
        {"INPUT ID=1 IFACE='CYCL @'", Text("0,5"), "CYCL 0.5\n"},
        {"INPUT ID=1 IFACE='X @@ @'", Text("v"), "X \"v\" @\n"},
        {"INPUT ID=1 IFACE='A@B@'", Text("1"), "A1B1\n"},
        {"INPUT ID=1 IFACE='FIXED'", Text("1;*RST"), "FIXED\n"},
        {"INPUT ID=0 IFACE='X @'", Text("1"), "nothing"},
        {"CHECK ID=2 IFACE='FLAG@'", Checked(1), "FLAG 1\n"},
        {"CHECK ID=2 IFACE='FLAG@'", Checked(0), "FLAG 0\n"},
        {"DATE ID=3 IFACE='DATE @'", Text("24.12.2008"), "DATE 24,12,2008\n"},
        {"DATE ID=3 IFACE='DATE @'", Text("2008.12.24"), "DATE 2008,12,24\n"},
        {"TIME ID=4 IFACE='TIME @'", Text("12:30:05"), "TIME 12,30,05\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text("250"), "AVER 100\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text("-5"), "AVER 0\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text(""), "AVER 0\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text("42"), "AVER 42\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text("5;*RST"), "AVER 5\n"},
        {"SPIN ID=5 MIN=0 MAX=100 IFACE='AVER @'", Text("1\n*RST"), "AVER 1\n"},
        {"SPIN ID=5 MIN=10 MAX=5 IFACE='AVER @'", Text("7"), "AVER 7\n"},
        {"SPIN ID=5 MAX=2147483647 IFACE='N @'", Text("99999999999"), "N 2147483647\n"},
        {"BUTTON ID=6", Text(""), "\n"},
        {"BUTTON ID=6 IFACE='!MODE 1'", Text(""), "MODE 1\n"},
        {"BUTTON ID=6 IFACE='MODE 1'", Text(""), "MODE 1\n"},
        {"CHOICE ID=7 CHILDREN=2\nOPTION LABEL=A IFACE='SEL @'\nOPTION LABEL=B IFACE='PICK @@'",
         Chosen(1, "B"), "PICK \"B\"\n"},
        {"CHOICE ID=7 CHILDREN=2\nOPTION LABEL=A IFACE='SEL @'\nOPTION LABEL=B", Chosen(-1, ""),
         "nothing"},
        {"CHOICE ID=7 CHILDREN=2\nOPTION LABEL=A IFACE='SEL @'\nOPTION LABEL=B", Chosen(2, "C"),
         "nothing"},
        {"TEXT ID=8 LABEL=x", Text("x"), "nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(Sent(c.element, c.event), c.line);
    }
}

TEST(VXMDCommand, ValuesThatWouldChangeTheLineAreRefused)
{
    const struct
    {
        const char* element;
        VXMDControlValue event;
        const char* line;
    } cases[] = {
        {"INPUT ID=1 IFACE='X @'", Text("1;*RST"), "refused"},
        {"INPUT ID=1 IFACE='X @'", Text("1\n*RST"), "refused"},
        {"INPUT ID=1 IFACE='X @'", Text("1\r"), "refused"},
        {"INPUT ID=1 IFACE='X @'", Text("say \"a\""), "refused"},
        {"INPUT ID=1 IFACE='X @'", Text(std::string("a\0b", 3)), "refused"},
        // Inside the double quotes of "@@" a line end and ";" are part of the string.
        {"INPUT ID=1 IFACE='X @@'", Text("two\nlines"), "X \"two\nlines\"\n"},
        {"INPUT ID=1 IFACE='X @@'", Text("1;*RST"), "X \"1;*RST\"\n"},
        {"INPUT ID=1 IFACE='X @@'", Text("a\"b"), "refused"},
        {"INPUT ID=1 IFACE='X @@'", Text("a\";*RST;\""), "refused"},
        {"DATE ID=3 IFACE='DATE @'", Text("24.12"), "refused"},
        {"DATE ID=3 IFACE='DATE @'", Text("1.2.3.4"), "refused"},
        {"DATE ID=3 IFACE='DATE @'", Text("24..2008"), "refused"},
        {"DATE ID=3 IFACE='DATE @'", Text("24.12.2008;*RST"), "refused"},
        {"TIME ID=4 IFACE='TIME @'", Text("12:00;*RST"), "refused"},
        {"CHOICE ID=7 CHILDREN=1\nOPTION LABEL='a;b' IFACE='SEL @'", Chosen(0, "a;b"), "refused"},
        {"CHECK ID=2 IFACE='FLAG@'", Checked(1), "FLAG 1\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(Sent(c.element, c.event), c.line);
    }
    // Sent() folds the reasons into one word, so the reason for a refusal is checked on
    // ExpandTemplate directly.
    EXPECT_EQ(ExpandTemplate("X @", "1;2").refusal, VXMDRefusal::Separator);
    EXPECT_EQ(ExpandTemplate("X @", "1\n").refusal, VXMDRefusal::LineEnd);
    EXPECT_EQ(ExpandTemplate("X @@", "\"").refusal, VXMDRefusal::DoubleQuote);
    EXPECT_TRUE(ExpandTemplate("FIXED", "\"\n;").ok) << "a value the template does not use";
}

// A leading "!" asks for a rebuild and is not sent. The line end is added even to an empty
// command, which is why a BUTTON without IFACE sends a bare "\n".
TEST(VXMDCommand, RebuildMark)
{
    EXPECT_EQ(MakeCommandLine("!*RST").line, "*RST\n");
    EXPECT_TRUE(MakeCommandLine("!*RST").rebuild);
    EXPECT_EQ(MakeCommandLine("*RST").line, "*RST\n");
    EXPECT_FALSE(MakeCommandLine("*RST").rebuild);
    EXPECT_EQ(MakeCommandLine("!!X").line, "!X\n") << "only the first mark goes";
    EXPECT_EQ(MakeCommandLine("").line, "\n");
}

TEST(VXMDCommand, EditControlKeys)
{
    const struct
    {
        int key;
        // The same key is put to both controls: text is the free edit control's answer, bounded
        // that of the one with a number range. The bounded one edits only on digits, the minus
        // sign and the codes 8 and 127; a letter or ";" is swallowed.
        VXMDKeyAction text, bounded;
    } cases[] = {
        {13, VXMDKeyAction::Commit, VXMDKeyAction::Commit},
        {9, VXMDKeyAction::Keep, VXMDKeyAction::Swallow},
        {'a', VXMDKeyAction::Edit, VXMDKeyAction::Swallow},
        {'0', VXMDKeyAction::Edit, VXMDKeyAction::Edit},
        {'9', VXMDKeyAction::Edit, VXMDKeyAction::Edit},
        {'-', VXMDKeyAction::Edit, VXMDKeyAction::Edit},
        {8, VXMDKeyAction::Edit, VXMDKeyAction::Edit},
        {127, VXMDKeyAction::Edit, VXMDKeyAction::Edit},
        {';', VXMDKeyAction::Edit, VXMDKeyAction::Swallow},
        {314, VXMDKeyAction::Edit, VXMDKeyAction::Keep},
        {317, VXMDKeyAction::Edit, VXMDKeyAction::Keep},
        {318, VXMDKeyAction::Edit, VXMDKeyAction::Swallow},
        {22, VXMDKeyAction::Edit, VXMDKeyAction::Swallow}, // Ctrl+V
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ClassifyTextKey(c.key), c.text);
        EXPECT_EQ(ClassifyBoundedKey(c.key), c.bounded);
    }
}

// The text is rewritten only if its number is out of range or it holds no number. "042" reads as
// 42 and stays as typed, and "5;x" reads as 5 and stays too. "x" in 3 to 9 becomes "3", and "-" in
// -5 to 5 becomes "0". An inverted range such as 10 to 5 leaves even an empty text alone.
TEST(VXMDCommand, Clamping)
{
    const struct
    {
        const char* text;
        int min, max;
        const char* shown;
    } cases[] = {
        {"250", 0, 100, "100"},
        {"-5", 0, 100, "0"},
        {"", 0, 100, "0"},
        {"42", 0, 100, "42"},
        {"042", 0, 100, "042"},
        {"7", 10, 5, "7"},
        {"", 10, 5, ""},
        {"5;x", 0, 100, "5;x"},
        {"x", 3, 9, "3"},
        {"-", -5, 5, "0"},
        {"99999999999", 0, 100, "100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // ClampBoundedText changes its argument in place, so each case works on a copy of its own.
        std::string text = c.text;
        ClampBoundedText(text, c.min, c.max);
        EXPECT_EQ(text, c.shown);
    }
    // The number to send drops the tail that the shown text may keep, and a number too big for an
    // int still ends at the nearer bound.
    EXPECT_EQ(SpinNumber("5;x", 0, 100), 5);
    EXPECT_EQ(SpinNumber("-99999999999", -10, 10), -10);
}
