// The instrument's setting menus, driven straight into the instrument core with the command
// database: the "menu changed" flag and the poll line, the four descriptions per model as the
// settings shape them, the menus' commands applied or refused with -222, and a firmware without
// menus.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/menus/menus.h"
#include "tools/vxmsim/model/commanddb.h"

using namespace yrk::sim;

namespace
{

// Runs the instrument inside the test program and compares its answers to command lines, with no
// process or tty between. Each test builds its own instrument with Make, so no state passes from
// one test to the next. Within a test the order of lines matters: settings stay in force, and
// reading the flag, the error queue or the descriptions changes what the next poll answers. Page
// fetches a description and strips its quotes, and Count and Element then search that text.
Instrument Make(const std::string& model, std::map<std::string, std::string> presets = {})
{
    CommandSetOptions options;
    std::string error;
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns an
    // Instrument. A failed load is reported and the test runs on.
    EXPECT_TRUE(
        LoadCommandDatabase(JUVANO_APP_DIR "/dist/vxmcommands.db", model, options.database, error))
        << error;
    InstrumentConfig config;
    config.model = model;
    config.presets = std::move(presets);
    // DescriptionsFollowTheModel expects this speed as the active choice on page 16.
    config.baud = 57600;
    return Instrument(config, BuildCommandTable(options));
}

// The description text of a page, without the double quotes around it.
std::string Page(Instrument& inst, int page)
{
    const std::string answer = inst.ExecuteLine("*tst? " + std::to_string(page));
    EXPECT_GE(answer.size(), 3u);
    EXPECT_EQ(answer.front(), '"');
    EXPECT_EQ(answer.substr(answer.size() - 2), "\"\n");
    // Three characters frame the text: the opening quote, the closing quote and the newline. The
    // answer "0" with its newline has four, so one character is left.
    return answer.substr(1, answer.size() - 3);
}

// The search goes on one character after each hit, not behind it, so overlapping hits count too:
// "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The line of the element with this ID.
std::string Element(const std::string& text, int id)
{
    std::smatch m;
    // The blanks on both sides keep ID 1 from matching ID=1011, and the classes without a newline
    // keep the match on one line. With no such element the result is empty, so a find in it fails
    // the caller's check.
    const std::regex line("[^\\n]* ID=" + std::to_string(id) + " [^\\n]*");
    return std::regex_search(text, m, line) ? m.str() : std::string();
}

} // namespace

TEST(Menus, FlagRisesOnceForSettingsThatShapeTheMenus)
{
    Instrument inst = Make("VXM240");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"0\"\n");
    inst.ExecuteLine("CYCL 0.5;AVER 4;URNG1 600");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"0\"\n") << "values do not change the menus' shape";
    // Automatic ranging is on by default, so this is a real change; the same line sent again below
    // is not.
    inst.ExecuteLine("UAM2 0");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"1\"\n");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"0\"\n") << "raised once";
    inst.ExecuteLine("UAM2 0");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"0\"\n") << "the same value changes nothing";

    // The flag is not polled between this change and the two pages. Reading the pages has to lower
    // it, or the controller would rebuild menus it has just fetched.
    inst.ExecuteLine("MODE 4");
    Page(inst, 13);
    Page(inst, 14);
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"0\"\n") << "fresh descriptions were read";

    inst.ExecuteLine("WIRE 2 0");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"1\"\n");
    // The poll above has lowered the flag, so a raised one here comes from the reset alone, which
    // takes back WIRE 2 0 and MODE 4.
    inst.ExecuteLine("*RST");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12"), "\"1\"\n") << "defaults again: wiring, mode";
}

TEST(Menus, PollLineCarriesTheFlagAndTheErrorQueue)
{
    Instrument inst = Make("VXM12");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12;errall?"), "\"0\";0,\"No error\"\n");
    // Out of range for CYCL. The refused value leaves the flag down, and the poll that reports the
    // error also takes it from the queue: the next poll shows "No error" without a *CLS.
    inst.ExecuteLine("CYCL 100");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12;errall?"), "\"0\";-222,\"Data out of range\"\n");
    inst.ExecuteLine("MODE 3");
    EXPECT_EQ(inst.ExecuteLine("*tst? 12;errall?"), "\"1\";0,\"No error\"\n");
}

TEST(Menus, DescriptionsFollowTheModel)
{
    const struct
    {
        const char* model;
        // Expected counts: a tab per channel on page 14, a tab per wiring group on page 13, and
        // the voltage ranges offered for channel 1.
        size_t channels, groups, voltageRanges;
    } cases[] = {{"VXM12", 1, 1, 6}, {"VXM240", 4, 1, 8}, {"VXM360", 8, 2, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        Instrument inst = Make(c.model);
        const std::string measure = Page(inst, 13);
        const std::string ranges = Page(inst, 14);
        EXPECT_EQ(Count(ranges, "NBPAGE "), c.channels);
        EXPECT_EQ(Count(measure, "NBPAGE "), c.groups);
        EXPECT_EQ(Count(ranges, "IFACE='URNG1 "), c.voltageRanges);
        EXPECT_EQ(Count(measure, "IFACE='!WIRE "),
                  c.model == std::string("VXM12") ? 0u : 4u * c.groups);
        // Auto range is on by default: no range can be chosen.
        EXPECT_NE(Element(ranges, 1011).find("ENABLED=0"), std::string::npos);
        // ACTIVE follows the place of the range in the model's own list, so the same 300 V is 5 on
        // the VXM240 and 4 on the other two.
        EXPECT_NE(Element(ranges, 1011)
                      .find("ACTIVE=" + std::to_string(c.model == std::string("VXM240") ? 5 : 4)),
                  std::string::npos)
            << "300 V selected";
        inst.ExecuteLine("UAM1 0");
        EXPECT_NE(Element(Page(inst, 14), 1011).find("ENABLED=1"), std::string::npos);
        // This text was read before MODE 4 below, so it shows the page in the default mode.
        EXPECT_EQ(Count(measure, "Pretrigger"), 0u);
        inst.ExecuteLine("MODE 4");
        EXPECT_EQ(Count(Page(inst, 13), "ID=6 "), 1u) << "the transients row";
        EXPECT_NE(Element(Page(inst, 16), 1).find("ENABLED=0"), std::string::npos)
            << "the serial link in use";
        EXPECT_NE(Element(Page(inst, 16), 1).find("ACTIVE=3"), std::string::npos) << "57600";
    }
}

TEST(Menus, TheGpibLinkInUseIsDisabled)
{
    Instrument inst = Make("VXM360");
    // The server numbers GPIB connections from 100.
    const std::string answer = inst.ExecuteLine("*tst? 16", 100);
    EXPECT_NE(Element(answer, 1).find("ENABLED=1"), std::string::npos) << "serial speed";
    EXPECT_NE(Element(answer, 2).find("ENABLED=0"), std::string::npos) << "GPIB address";
    EXPECT_NE(answer.find("over GPIB"), std::string::npos);
}

TEST(Menus, AnUninstalledChannelHasADisabledTab)
{
    // Three of the eight channels are installed, which leaves five tabs disabled. They are still
    // listed, so the tab count stays at eight.
    Instrument inst = Make("VXM360", {{"channels", "1,2,5"}});
    const std::string ranges = Page(inst, 14);
    EXPECT_EQ(Count(ranges, "NBPAGE "), 8u);
    EXPECT_EQ(Count(ranges, "ENABLED=0 CHILDREN=1"), 5u);
    EXPECT_EQ(Count(ranges, "not installed"), 5u);
}

TEST(Menus, TogetherTheDescriptionsUseEveryWordAndParameter)
{
    Instrument inst = Make("VXM240");
    // This mode adds the transients row to page 13, so its elements are among those collected.
    inst.ExecuteLine("MODE 4");
    std::string all;
    // The newline makes the next page start on a line of its own; the element pattern and the
    // search for comments both rely on line starts.
    for (int page = 13; page <= 16; ++page)
        all += Page(inst, page) + "\n";
    std::set<std::string> words, params;
    const std::regex element("(^|\\n) *([A-Z]+)");
    // Group 2 is the first run of capitals after the indent, the element's name. Lines that start
    // with # give no word.
    for (std::sregex_iterator it(all.begin(), all.end(), element), end; it != end; ++it)
        words.insert((*it)[2]);
    // The blank before the name is part of the match: " ENABLED=0" gives ENABLED.
    const std::regex param(" ([A-Z]+)=");
    for (std::sregex_iterator it(all.begin(), all.end(), param), end; it != end; ++it)
        params.insert((*it)[1]);
    for (const char* word : {"BOXSIZER", "GRIDSIZER", "NOTEBOOK", "NBPAGE", "CHOICE", "OPTION",
                             "TEXT", "INPUT", "DATE", "TIME", "CHECK", "SPIN", "BUTTON"})
        EXPECT_TRUE(words.count(word)) << word;
    for (const char* name :
         {"ID", "ENABLED", "AFFECTS", "W", "H", "BORDER", "CHILDREN", "ORIENT", "ROWS", "COLS",
          "GROWCOLS", "GROWROWS", "ACTIVE", "LABEL", "IFACE", "VALUE", "MULTILINE", "MIN", "MAX"})
        EXPECT_TRUE(params.count(name)) << name;
    EXPECT_NE(all.find("''"), std::string::npos);
    EXPECT_NE(all.find("\n#"), std::string::npos) << "comments";
    EXPECT_NE(all.find("IFACE='!"), std::string::npos) << "a rebuilding command";
    EXPECT_NE(all.find("IFACE='UTXT @@'"), std::string::npos);
    EXPECT_TRUE(std::regex_search(all, std::regex("DATE ID=1 VALUE=\\d{4}\\.\\d\\d\\.\\d\\d ")))
        << "a date in the DATE command's order";
    // The answer is itself enclosed in double quotes, so one inside a description would end it
    // early.
    EXPECT_EQ(all.find('"'), std::string::npos);
}

TEST(Menus, CommandsAreAppliedOrRefusedOutOfRange)
{
    // One instrument takes all the rows, so accepted values add up and the checks after the loop
    // can look for them.
    Instrument inst = Make("VXM240");
    const struct
    {
        const char* command;
        const char* query;
        const char* answer; // nullptr: refused with -222
    } cases[] = {
        {"URNG2 600", "URNG2?", "600\n"},
        {"URNG2 601", nullptr, nullptr},
        {"IRNG3 0.3", "IRNG3?", "0.3\n"},
        {"IRNG3 0.5", nullptr, nullptr},
        {"AVER 5", "AVER?", "5\n"},
        {"AVER 0", nullptr, nullptr},
        {"AVER 1001", nullptr, nullptr},
        {"CYCL 0.5", "CYCL?", "0.5\n"},
        {"CYCL 100", nullptr, nullptr},
        {"USCL1 0.5", "USCL1?", "0.5\n"},
        {"USCL1 0", nullptr, nullptr},
        {"UAM4 0", "UAM4?", "0\n"},
        {"FILT 3,1", "FILT? 1", "3\n"},
        {"FILT 99,1", nullptr, nullptr},
        {"MODE 2", "MODE?", "2\n"},
        {"MODE 9", nullptr, nullptr},
        {"BAUD 9600", "BAUD?", "9600\n"},
        {"BAUD 1234", nullptr, nullptr},
        {"GADR 7", "GADR?", "7\n"},
        {"GADR 31", nullptr, nullptr},
        {"BEEP 0", "BEEP?", "0\n"},
        {"TPRE 120", nullptr, nullptr},
        {"DATE 2027,02,28", "DATE?", "2027,02,28\n"},
        {"TIME 13,45,00", nullptr, ""},
        {"UTXT \"two\nlines\"", "UTXT?", "\"two\nlines\"\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // Empties the queue, so that an error left by an earlier row is not taken for this one's.
        inst.ExecuteLine("*CLS");
        inst.ExecuteLine(c.command);
        const std::string errors = inst.ExecuteLine("ERRALL?");
        if (!c.answer)
        {
            EXPECT_EQ(errors, "-222,\"Data out of range\"\n");
            continue;
        }
        EXPECT_EQ(errors, "0,\"No error\"\n");
        // TIME has an empty answer and no query: it must be accepted, but the time is not read
        // back.
        if (c.query)
        {
            EXPECT_EQ(inst.ExecuteLine(c.query), c.answer);
        }
    }
    EXPECT_NE(Page(inst, 15).find("VALUE='two\nlines'"), std::string::npos);
    // URNG2 600 was set in the first row and the refused URNG2 601 came after it, so this also
    // shows that a refused value leaves the old one in place.
    EXPECT_NE(Element(Page(inst, 14), 1021).find("ACTIVE=6"), std::string::npos) << "600 V";
}

TEST(Menus, FirmwareWithoutMenusRefusesTheMenuQueries)
{
    Instrument inst = Make("VXM240", {{"menus", "0"}});
    // Five queries, 12 to 16, each with an empty answer and one -224 in the queue. The exact count
    // of 5 below also shows that query 21 added none.
    for (int page = 12; page <= 16; ++page)
        EXPECT_EQ(inst.ExecuteLine("*tst? " + std::to_string(page)), "");
    EXPECT_EQ(inst.ExecuteLine("*tst? 21").empty(), false) << "other test queries stay";
    EXPECT_EQ(Count(inst.ExecuteLine("ERRALL?"), "-224"), 5u);
}
