// The template engine on small templates, with an instrument that answers from a table and a
// sink that records what would be printed.
#include "controller/device/report/template/reportengine.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using yrk::ReportEngine;
using yrk::ReportTemplate;

// Stands in for the instrument. By default it has four channels and two groups with reference
// channels 1 and 4; tests change the public fields before the engine runs and read the recorded
// questions afterwards.
class TableInstrument : public yrk::ReportQueries
{
public:
    // The key is the query as sent, with its placeholders filled in, such as "URNG? 1". A query
    // without an entry counts as failed.
    std::map<wxString, wxString> answers;
    std::vector<int> channels{1, 2, 3, 4};
    std::vector<int> references{1, 4};
    int groups = 2;
    std::vector<wxString> asked;
    int groupCountQuestions = 0;

    int Query(const wxString& query, wxString& answer) override
    {
        // Recorded before the lookup, so failed queries appear in the list too.
        asked.push_back(query);
        auto it = answers.find(query);
        if (it == answers.end())
            return -1;
        answer = it->second;
        return 0;
    }
    std::vector<int> QueryChannels() override { return channels; }
    std::vector<int> GetGroupChannels() override { return references; }
    int GetGroupCount() override
    {
        ++groupCountQuestions;
        return groups;
    }
};

// Everything the engine writes, one line per operation.
class RecordingSink : public yrk::ReportSink
{
public:
    std::vector<std::string> out;
    // The layout is checked here, so every test that prints a table also checks it: eight columns,
    // which hold four pairs of name and value.
    void PrintTable(const wxArrayString& cells, int columns, const std::vector<double>& extra,
                    double rowHeight) override
    {
        EXPECT_EQ(columns, 8);
        EXPECT_EQ(extra, (std::vector<double>{2, 10, 2, 10, 2, 10, 2, 10}));
        EXPECT_EQ(rowHeight, 5.0);
        // Each cell adds a bar and its text, so an empty cell shows as a bare bar. Three pairs
        // give "T|a: |1 |b: |2 |c: |3 ||", and a table without cells is just "T".
        std::string line = "T";
        for (const auto& c : cells)
            line += "|" + c.utf8_string();
        out.push_back(line);
    }
    void LineBreak() override { out.push_back("LB"); }
    void Heading(const wxString& text, double size) override
    {
        // The size is cut to a whole number, so 16.0 is recorded as "H16".
        out.push_back("H" + std::to_string(int(size)) + " " + text.utf8_string());
    }
    // Only the headings and tables, without the line breaks.
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> p;
        for (const auto& l : out)
            if (l != "LB")
                p.push_back(l);
        return p;
    }
};

// Holds one run with its instrument, sink and progress. Set up the instrument before Go. Output
// and progress pile up over calls, so each check uses a fresh EngineRun.
struct EngineRun
{
    TableInstrument instrument;
    RecordingSink sink;
    std::vector<int> progress;
    bool completed = false;

    void Go(const std::string& text, const wxString& language = "en")
    {
        ReportTemplate tpl;
        tpl.Parse(wxString::FromUTF8(text));
        ReportEngine engine(instrument, sink, language);
        engine.progress = [this](int p) { progress.push_back(p); };
        // With a total of 10, one entry is worth 10 percent.
        engine.SetProgressTotal(10);
        completed = engine.Process(tpl);
    }
};

TEST(ReportEngine, EntriesBecomeRowsOfFourPairs)
{
    struct Case
    {
        const char* name;
        std::string tpl;
        std::map<wxString, wxString> answers;
        std::vector<std::string> printed;
        // Counts the progress calls, one per entry. Breaks and entries with an empty value count
        // as well, group headings don't.
        size_t progressSteps;
    };
    // A break fills up the current row: three pairs take six cells, two empty ones make eight, and
    // the next pair starts a new row of the same table. At the start of a row there is nothing to
    // fill.
    const Case cases[] = {
        {"three pairs, a break, two more",
         "1$#a=q1\n2$#b=q2\n3$#c=q3\n4$#$BREAK=x\n5$#d=q4\n6$#e=q5\n",
         {{"q1", "1"}, {"q2", "2"}, {"q3", "3"}, {"q4", "4"}, {"q5", "5"}},
         {"T|a: |1 |b: |2 |c: |3 ||"
          "|d: |4 |e: |5 ||||"},
         6},
        {"a break at the start of a row adds nothing",
         "1$#$BREAK=\n2$#a=q1\n",
         {{"q1", "x"}},
         {"T|a: |x ||||||"},
         2},
        {"an empty value prints nothing but counts",
         "a=\nb=q1\n",
         {{"q1", "y"}},
         {"T|b: |y ||||||"},
         2},
        {"an answer map, matched and not",
         "07$#Range|Mode$(0::Off|1::On)$=q1\n08$#Range|Mode$(0::Off|1::On)$=q2\n",
         {{"q1", "1"}, {"q2", "2"}},
         {"T|Range/Mode: |On |Range/Mode: |2 ||||"},
         2},
        {"English and German forms",
         "m$(0::Off`Aus|1::On`Ein)$=q1\n",
         {{"q1", "1"}},
         {"T|m: |On ||||||"},
         1},
        {"an answer is matched whole and by case",
         "a$(on::yes|1::one)$=q1\nb$(on::yes)$=q2\n",
         {{"q1", "10"}, {"q2", "ON"}},
         {"T|a: |10 |b: |ON ||||"},
         2},
        {"verbatim asks nothing; a failed query is a read error",
         "1$#Note=$VERBATIM\n2$#U=missing\n3$#V$(read error::gone)$=missing\n",
         {},
         {"T|Note: ||U: |read error |V: |gone ||"},
         3},
        {"an unclosed map is printed as it stands",
         "Mode$(0::Off=q1\n",
         {{"q1", "0"}},
         {"T|Mode$(0=Off: |0 ||||||"},
         1},
        {"a group without entries prints an empty table",
         "[Empty]\n",
         {},
         {"T", "H16 Empty", "T"},
         0},
        {"five pairs make two rows",
         "a=q\nb=q\nc=q\nd=q\ne=q\n",
         {{"q", "v"}},
         {"T|a: |v |b: |v |c: |v |d: |v |e: |v ||||||"},
         5},
    };
    for (const Case& c : cases)
    {
        EngineRun run;
        run.instrument.answers = c.answers;
        run.Go(c.tpl);
        EXPECT_TRUE(run.completed) << c.name;
        EXPECT_EQ(run.sink.Printed(), c.printed) << c.name;
        EXPECT_EQ(run.progress.size(), c.progressSteps) << c.name;
    }
}

TEST(ReportEngine, GermanFormsForAGermanLanguage)
{
    for (const wxString language : {"de", "de_DE", "en", "fr"})
    {
        EngineRun run;
        run.instrument.answers = {{"q", "1"}};
        run.Go("m$(1::On`Ein)$=q\n", language);
        // The prefix decides, so "de_DE" counts as German, while "fr" gets the English form like
        // "en".
        const bool german = language.StartsWith("de");
        EXPECT_EQ(run.sink.Printed()[0], german ? "T|m: |Ein ||||||" : "T|m: |On ||||||")
            << language;
    }
}

TEST(ReportEngine, ChannelTemplatesBecomeOneGroupPerChannel)
{
    EngineRun run;
    run.instrument.answers = {
        {"URNG? 1", "300"}, {"URNG? 2", "300"}, {"URNG? 3", "600"}, {"URNG? 4", "30"}};
    // A group with "$X" in its name is repeated for each channel. The heading shows the number
    // with two digits, "Channel 01", but the query gets it plain, "URNG? 1".
    run.Go("[10$#Channel $X]\nU range=URNG? $X\n[20$#Summary]\nx=$VERBATIM\n");
    // The leading "T" is the empty table of the root, which has no entries of its own here.
    EXPECT_EQ(run.sink.Printed(), (std::vector<std::string>{
                                      "T",
                                      "H16 Channel 01",
                                      "T|U range: |300 ||||||",
                                      "H16 Channel 02",
                                      "T|U range: |300 ||||||",
                                      "H16 Channel 03",
                                      "T|U range: |600 ||||||",
                                      "H16 Channel 04",
                                      "T|U range: |30 ||||||",
                                      "H16 Summary",
                                      "T|x: |||||||",
                                  }));
    EXPECT_EQ(run.instrument.asked,
              (std::vector<wxString>{"URNG? 1", "URNG? 2", "URNG? 3", "URNG? 4"}));
}

TEST(ReportEngine, TheFirstEightOnlyLeaveTheWiringChannelsOut)
{
    EngineRun run;
    run.instrument.channels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15};
    // The "$!>8" mark limits the first template to channels up to 8 and isn't printed. The second
    // template has no mark and also gets channels 9, 10 and 15.
    run.Go("[Channel $X$!>8]\nI=IRNG? $X\n[Sum Channel $X]\nP=P? $X\n");
    std::vector<std::string> headings;
    for (const auto& line : run.sink.Printed())
        if (line[0] == 'H')
            headings.push_back(line);
    std::vector<std::string> expected;
    // The "0" is put in front by hand, which only suits one digit; channels 10 and 15 are
    // therefore added in a loop of their own.
    for (int c = 1; c <= 8; ++c)
        expected.push_back("H16 Channel 0" + std::to_string(c));
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        expected.push_back("H16 Sum Channel 0" + std::to_string(c));
    for (int c : {10, 15})
        expected.push_back("H16 Sum Channel " + std::to_string(c));
    EXPECT_EQ(headings, expected);
}

TEST(ReportEngine, MeasuringGroupTemplatesNameGroupsByLetter)
{
    struct Case
    {
        int groups;
        std::vector<int> references;
        std::vector<std::string> printed;
    };
    // A count of -1, a failed question, still prints group A. Its reference list is empty, so "$Y"
    // is replaced by nothing.
    const Case cases[] = {
        {2,
         {1, 4},
         {"T", "H16 Group A", "T|Filter: |read error |Ref: |read error ||||", "H16 Group B",
          "T|Filter: |read error |Ref: |read error ||||"}},
        {1, {1}, {"T", "H16 Group A", "T|Filter: |read error |Ref: |read error ||||"}},
        {-1, {}, {"T", "H16 Group A", "T|Filter: |read error |Ref: |read error ||||"}},
    };
    for (const Case& c : cases)
    {
        EngineRun run;
        run.instrument.groups = c.groups;
        run.instrument.references = c.references;
        // "$X" becomes a letter in the heading but a number from 0 in the query: group B asks
        // "FILT? 1". "$Y" becomes the group's reference channel, 4 for group B.
        run.Go("[Group $X]\nFilter=FILT? $X\nRef=REF? $Y\n");
        EXPECT_EQ(run.sink.Printed(), c.printed) << c.groups;
        std::vector<wxString> expected = {"FILT? 0"};
        expected.push_back(c.references.empty() ? "REF? " : "REF? 1");
        // The queries go group by group, not all filters first and then all references.
        if (c.groups == 2)
            expected = {"FILT? 0", "REF? 1", "FILT? 1", "REF? 4"};
        EXPECT_EQ(run.instrument.asked, expected) << c.groups;
    }
    // Four groups on an instrument that names only two reference channels: "$Y" stays empty.
    EngineRun run;
    run.instrument.groups = 4;
    run.instrument.references = {1, 4};
    run.Go("[Group $X]\nRef=REF? $Y\n");
    EXPECT_EQ(run.instrument.asked, (std::vector<wxString>{"REF? 1", "REF? 4", "REF? ", "REF? "}));
    // The group count is asked anew for every test of the loop: 4 per entry here.
    EXPECT_EQ(run.instrument.groupCountQuestions, 4);
}

TEST(ReportEngine, HeadingsShrinkWithDepthButNotBelowTwoPoints)
{
    std::string tpl;
    std::string path;
    for (int level = 1; level <= 10; ++level)
    {
        // Builds the paths "L1", "L1/L2" and so on, each one level deeper than the last.
        path += (level > 1 ? "/" : "") + std::string("L") + std::to_string(level);
        tpl += "[" + path + "]\nk=$VERBATIM\n";
    }
    EngineRun run;
    run.Go(tpl);
    std::vector<std::string> headings;
    for (const auto& line : run.sink.Printed())
        if (line[0] == 'H')
            headings.push_back(line.substr(0, line.find(' ')));
    // Each level takes two points off: 16 at the first, 2 at the eighth. The ninth would get 0 and
    // stays at 2.
    EXPECT_EQ(headings, (std::vector<std::string>{"H16", "H14", "H12", "H10", "H8", "H6", "H4",
                                                  "H2", "H2", "H2"}));
    // An argument of 3 already gives 16, the size of the topmost heading, so the argument is not
    // simply the level counted from 1.
    EXPECT_EQ(ReportEngine::HeadingSize(3), 16.0);
    EXPECT_EQ(ReportEngine::HeadingSize(20), 2.0);
}

TEST(ReportEngine, SortPrefixesOrderGroupsAndEntriesAndAreNotPrinted)
{
    EngineRun run;
    // Sorting uses the full names with their prefixes and by case, so "A$#" comes before "a$#" and
    // "b$#". Only the text after the last "$#" is printed.
    run.Go("[b$#Second|Half]\nz=$VERBATIM\n[a$#First::One]\n2$#y=$VERBATIM\n1$#x=$VERBATIM\n"
           "[A$#B$#Last sort prefix]\n");
    // In printed names "|" turns into "/" and "::" into "=", the characters that a template uses
    // itself to split paths and entries.
    EXPECT_EQ(run.sink.Printed(),
              (std::vector<std::string>{"T", "H16 Last sort prefix", "T", "H16 First=One",
                                        "T|x: ||y: |||||", "H16 Second/Half", "T|z: |||||||"}));
}

TEST(ReportEngine, ProgressNeverPassesAHundred)
{
    EngineRun run;
    std::string tpl;
    for (int i = 0; i < 30; ++i)
        tpl += "k" + std::to_string(i) + "=$VERBATIM\n";
    run.Go(tpl); // a total of 10 for 30 entries
    // An ASSERT, because front() and back() below need a list that isn't empty.
    ASSERT_EQ(run.progress.size(), 30u);
    EXPECT_EQ(run.progress.front(), 10);
    for (size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i], run.progress[i - 1]);
    // The tenth entry reaches 100, and the other twenty stay there.
    EXPECT_EQ(run.progress.back(), 100);
    EXPECT_EQ(ReportEngine::Percent(1, 100.0), 1);
    EXPECT_EQ(ReportEngine::Percent(1, 200.0), 1); // 0.5 rounds up
    // A total of zero gives 100 as well, so a template without entries counts as done.
    EXPECT_EQ(ReportEngine::Percent(5, 0.0), 100);
}

TEST(ReportEngine, AStopEndsTheWalkAtTheNextGroup)
{
    TableInstrument instrument;
    RecordingSink sink;
    ReportTemplate tpl;
    tpl.Parse("[A]\na=q\n[B]\nb=q\n[C]\nc=q\n");
    // Built by hand because EngineRun::Go has no way to set stopRequested. Progress callback and
    // total stay unset, so the engine must also work without them.
    ReportEngine engine(instrument, sink, "en");
    int groupsSeen = 0;
    // Counts calls, not groups: the first three return false and the fourth ends the walk.
    engine.stopRequested = [&] { return ++groupsSeen > 3; };
    // A stopped walk returns false, where the runs in the table test above return true.
    EXPECT_FALSE(engine.Process(tpl));
    // The root, A and the test before B; then nothing more was asked or printed.
    EXPECT_EQ(instrument.asked.size(), 1u);
    EXPECT_EQ(sink.Printed().back(), "T|a: |read error ||||||");
}

} // namespace
