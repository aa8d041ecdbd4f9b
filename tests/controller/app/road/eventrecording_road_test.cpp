// Event recordings of the real controller program with the simulated instrument, started as the
// menu starts them ("Start recording on event"): the record-programming dialog used through its
// controls by name, then the start-recording dialog answered with a file; the file read back with
// python3 as an outside program reads it.
#include "tests/controller/app/recordingcheck.h"
#include "tests/controller/app/road/road.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace apptest;

namespace
{

std::string Problems(const CheckedRecording& file)
{
    std::string all;
    for (const std::string& p : file.problems)
        all += p + "\n";
    return all;
}

// Record numbers follow one another: nothing between the start and the stop is left out.
std::string Consecutive(const CheckedRecording& file)
{
    for (size_t r = 1; r < file.records.size(); ++r)
        if (file.records[r] != file.records[r - 1] + 1)
            return "record " + std::to_string(file.records[r]) + " follows " +
                   std::to_string(file.records[r - 1]) + "\n";
    return {};
}

// Each line carried out by the program's door, in order; a line the dialog refuses fails.
void Program(Road& road, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        ASSERT_TRUE(road.Command(line)) << line << "\n" << road.Report();
        if (line.rfind("programming ", 0) == 0)
        {
            ASSERT_TRUE(road.App().WaitForMessage("programming done " + line.substr(12)))
                << road.Report();
        }
    }
}

// The last list the door showed ("programming list [...] [...] start=...").
std::string LastList(const std::string& messages)
{
    const size_t at = messages.rfind("programming list");
    return at == std::string::npos ? std::string()
                                   : messages.substr(at, messages.find('\n', at) - at);
}

// "Start recording on event" from the menu; the programming's OK, then the file's dialog. With
// `listed`, OK waits until the dialog's list holds it: the pages hand their triggers on through
// the event queue. With `question`, OK asks it (an incomplete programming) and is answered Yes.
void StartOnEvent(Road& road, const std::vector<std::string>& programming, const std::string& path,
                  const std::string& listed = {}, const std::string& question = {})
{
    ASSERT_TRUE(road.Command("recordfile " + path)) << road.Report();
    ASSERT_TRUE(road.Command("menu 1015")) << road.Report();
    // The lines for its controls wait until the dialog is shown: showing it sets up its pages.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            road.Command("programming show");
            return road.App().Messages().find("programming modal") != std::string::npos;
        },
        30))
        << road.Report();
    Program(road, programming);
    if (!listed.empty())
    {
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                road.Command("programming show");
                return LastList(road.App().Messages()).find(listed) != std::string::npos;
            },
            30))
            << "looked for: " << listed << "\n"
            << road.Report();
    }
    if (!question.empty())
    {
        ASSERT_TRUE(road.Command("answer yes")) << road.Report();
    }
    ASSERT_TRUE(road.Command("programming press ok")) << road.Report();
    if (!question.empty())
    {
        ASSERT_TRUE(road.App().WaitForMessage("box Warning: " + question)) << road.Report();
    }
    ASSERT_TRUE(road.App().WaitForMessage("dialog Start recording mode")) << road.Report();
}

// As StartOnEvent; true once the recording has ended by its stop trigger ("Recording finished").
void RecordOnEvent(Road& road, const std::vector<std::string>& programming, const std::string& path,
                   const std::string& listed = {})
{
    StartOnEvent(road, programming, path, listed);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished", 90)) << road.Report();
}

// What the start page's device view says now, as the door reads its text.
std::string DeviceView(Road& road)
{
    const auto count = [&road] { return Occurrences(road.App().Messages(), "\ndeviceview "); };
    const size_t before = count();
    if (!road.Command("deviceview") || !WaitUntil([&] { return count() > before; }, 10))
        return {};
    const std::string messages = road.App().Messages();
    const size_t at = messages.rfind("\ndeviceview ") + 12;
    return messages.substr(at, messages.find('\n', at) - at);
}

// The programmed start as the door shows the start picker (" start=1 2026-12-15 20:00:10",
// local time), in milliseconds since 1970; -1 when the line does not name it.
long long ProgrammedStartMs(const std::string& messages)
{
    const size_t listed = messages.rfind("programming list");
    const size_t at = listed == std::string::npos ? listed : messages.find(" start=1 ", listed);
    std::tm civil{};
    if (at == std::string::npos || std::sscanf(messages.c_str() + at, " start=1 %d-%d-%d %d:%d:%d",
                                               &civil.tm_year, &civil.tm_mon, &civil.tm_mday,
                                               &civil.tm_hour, &civil.tm_min, &civil.tm_sec) != 6)
        return -1;
    civil.tm_year -= 1900;
    civil.tm_mon -= 1;
    civil.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&civil)) * 1000;
}

std::vector<std::string> ClockLines(yrk::test::SimProcess& sim)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.LoggedLines())
        if (line.rfind("DATE ", 0) == 0 || line.rfind("TIME ", 0) == 0)
            out.push_back(line);
    return out;
}

// Where the start's time comes from: the instrument's clock, set from the PC's in the dialog,
// or the PC's clock with the instrument's left an hour behind.
struct ClockCase
{
    const char* name;
    std::vector<std::string> clock; // the dialog's lines for the clock
    bool setsClock;                 // the instrument gets the PC's date and time
    // The first row's instrument time less the programmed start, in ms: the least and the most.
    long long earliest;
    long long latest;
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr long long Cycle = 200; // the simulator's default output period, ms
constexpr long long Hour = 3600000;

class EventRecordingRoad : public ::testing::TestWithParam<ClockCase>
{
};

} // namespace

// Start three seconds from now, stop once DIST1 is above "0.04k" (40): the rows from the start
// on, the first within two cycles of it, each record once, the last the first whose DIST1 is
// above 40. The instrument's clock runs an hour behind until the dialog sets it.
TEST_P(EventRecordingRoad, TheDialogsProgrammingStartsAtItsTimeAndStopsAboveTheTypedLimit)
{
    const ClockCase& c = GetParam();
    std::vector<std::string> ours;
    Road road("evtime" + std::string(c.name), {"JUVANO_TEST_AUTOSTART=1"}, {}, "VXM240", "",
              [&ours](yrk::test::SimProcess& sim)
              {
                  const wxDateTime behind = wxDateTime::Now() - wxTimeSpan::Hours(1);
                  yrk::test::TtyClient tty(sim.Link());
                  tty.Write(behind.Format("DATE %Y,%m,%d\nTIME %H,%M,%S\n").ToStdString());
                  sim.WaitForLogged(behind.Format("TIME %H,%M,%S").ToStdString());
                  ours = ClockLines(sim);
              });
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_EQ(ours.size(), 2u);
    // The digital inputs are bit fields, asked for as the catalogue has them.
    TestPlugin& plugin = road.AddPlugin({"DIST:1#8;DIST:2#8", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/event.jvr";

    std::vector<std::string> lines = c.clock;
    for (const char* line :
         {"programming check starttimecheck 1", "programming time startdatetimectrl 3",
          // The measuring page offers the request list: DATE_MS, TIME_MS, DIST1, DIST2.
          "programming pick choice 2", "programming pick comparisonoperator 4",
          "programming type triggervalue 0.04k", "programming pick measuringaction 1",
          "programming press addmeasuringvaluetrigger"})
        lines.push_back(line);
    RecordOnEvent(road, lines, path, "[if value of DIST1 > 40.000000 stop recording]");
    if (HasFatalFailure())
        return;
    const std::string messages = road.App().Messages();
    EXPECT_NE(LastList(messages).find("start recording]"), std::string::npos) << LastList(messages);
    const long long start = ProgrammedStartMs(messages);
    ASSERT_GT(start, 0) << LastList(messages);
    const std::vector<std::string> clockLines = ClockLines(road.Sim());
    EXPECT_EQ(clockLines.size(), ours.size() + (c.setsClock ? 2 : 0));
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), clockLines.begin()));

    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    ASSERT_GT(file.rows, 1) << file.output;
    EXPECT_EQ(file.rowsAttr, file.rows);
    EXPECT_EQ(Consecutive(file), "") << file.output;
    ASSERT_GE(file.millis.front(), 0) << file.output;
    EXPECT_GE(file.millis.front() - start, c.earliest) << file.output;
    EXPECT_LE(file.millis.front() - start, c.latest) << file.output;
    long long stop = file.records.front();
    while (stop % 64 <= 40)
        ++stop;
    EXPECT_EQ(file.records.back(), stop) << file.output;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, EventRecordingRoad,
    ::testing::Values(
        // The first row whose instrument time is past the start.
        ClockCase{"VXM", {"programming press synctime"}, true, 1, 2 * Cycle},
        // The PC's time in whole seconds is past the start from its next second on; the
        // instrument's clock is an hour behind it, or a second more when the second changed
        // while it was set, and the row is older than the moment it is evaluated in.
        ClockCase{"PC",
                  {"programming pick timesource 1"},
                  false,
                  1000 - Hour - 1000 - Cycle,
                  1000 + 2 * Cycle - Hour + 1000}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// A start time and a one-second duration programmed and saved in a project; a fresh controller
// opens the project, and "Start recording on event" with the dialog's OK as it comes back
// starts the recording at the saved time, not at once.
TEST(EventRecordingProject, TheSavedStartTimeStartsTheRecordingInAFreshController)
{
    const std::string folder = yrk::test::MakeTempDir("evproj");
    // Removed however the test ends.
    struct Remove
    {
        std::string path;
        ~Remove()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeFolder{folder};
    const std::string project = folder + "/programmed.jvp";
    std::string programmed;
    {
        Road road("evproj1");
        ASSERT_TRUE(road.Ok()) << road.Report();
        ASSERT_TRUE(road.Command("programrecording")) << road.Report();
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                road.Command("programming show");
                return road.App().Messages().find("programming modal") != std::string::npos;
            },
            30))
            << road.Report();
        // Far enough ahead for a restart of the controller and its connection, which a slow
        // run takes longer for.
        const int ahead = yrk::test::ScaledSeconds(45);
        const long long setFrom = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
        Program(road, {"programming check starttimecheck 1",
                       "programming time startdatetimectrl " + std::to_string(ahead),
                       "programming check durationcheck 1"});
        // The check lists the picker's first time at once; the time set reaches the list
        // through the event queue, later on a slow run: saved once the list shows the picker's.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                road.Command("programming show");
                programmed = LastList(road.App().Messages());
                const size_t at = programmed.find(" start=1 ");
                if (at == std::string::npos ||
                    ProgrammedStartMs(programmed) < (setFrom + ahead) * 1000)
                    return false;
                const std::string picked = programmed.substr(at + 9, 19);
                return programmed.find("[at time " + picked + " start recording]") !=
                           std::string::npos &&
                       programmed.find("stop recording]") != std::string::npos;
            },
            30))
            << road.Report();
        ASSERT_TRUE(road.Command("programming press ok")) << road.Report();
        ASSERT_TRUE(road.App().WaitForMessage("programming ok")) << road.Report();
        ASSERT_TRUE(road.Command("saveproject " + project)) << road.Report();
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(project); }, 30));
    }
    const long long start = ProgrammedStartMs(programmed);
    ASSERT_GT(start, 0) << programmed;

    Road road("evproj2", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.Command("openproject " + project)) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"DIST:1#8;DIST:2#8", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/project.jvr";
    const long long okAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Past the start, a recording at once and one at the start time look alike.
    ASSERT_LT(okAt, start - 2000) << "the restart took too long to tell";
    RecordOnEvent(road, {}, path, programmed.substr(0, programmed.find(" start=")));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(LastList(road.App().Messages()), programmed);
    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    ASSERT_GT(file.rows, 1) << file.output;
    EXPECT_EQ(Consecutive(file), "") << file.output;
    ASSERT_GE(file.millis.front(), 0) << file.output;
    EXPECT_GT(file.millis.front(), start) << file.output;
    EXPECT_LE(file.millis.front(), start + 2 * Cycle) << file.output;
}

// "D4=1 AND D6=1" chosen on the digital page: the inputs follow the record number (input k is
// its bit k-1), so the start fires at record 40, read from VXM12's one DIST word and from
// VXM240's DIST2 × 64 + DIST1; a second after it the duration stops the recording.
class EventRecordingDigital : public ::testing::TestWithParam<const char*>
{
};

TEST_P(EventRecordingDigital, BothInputsOnStartTheRecordingAtRecordForty)
{
    const std::string model = GetParam();
    Road road("evdig" + model, {"JUVANO_TEST_AUTOSTART=1"}, {}, model);
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/digital.jvr";
    RecordOnEvent(road,
                  {"programming pick digitalinput0 8", "programming pick logicoperator0 1",
                   "programming pick digitalinput1 12", "programming pick digitalaction 0",
                   "programming press adddigitalinputtrigger", "programming check durationcheck 1"},
                  path);
    if (HasFatalFailure())
        return;
    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    ASSERT_GT(file.rows, 0) << file.output;
    EXPECT_EQ(file.records.front(), 40) << file.output;
    EXPECT_EQ(Consecutive(file), "") << file.output;
    const std::vector<std::string> words = model == "VXM12"
                                               ? std::vector<std::string>{"DIST:-1:-1"}
                                               : std::vector<std::string>{"DIST:1:-1", "DIST:2:-1"};
    for (const std::string& word : words)
        EXPECT_NE(std::find(file.columns.begin(), file.columns.end(), word), file.columns.end())
            << word << "\n"
            << file.output;
}

INSTANTIATE_TEST_SUITE_P(Models, EventRecordingDigital, ::testing::Values("VXM12", "VXM240"));

// "D6=1" starts, nothing stops: OK asks whether to go on without a stop, and Yes records from
// record 32 (input 6 is bit 5 of the record number) until "Stop recording"; the device view says
// that the recording waits for its start until the start fires, and then that it records.
TEST(EventRecordingConfirmed, AProgrammingWithoutAStopRecordsFromItsEventUntilStoppedByHand)
{
    Road road("evnostop", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/nostop.jvr";
    StartOnEvent(road,
                 {"programming pick digitalinput0 12", "programming pick digitalaction 0",
                  "programming press adddigitalinputtrigger"},
                 path, "[if digital inputs satisfy formula D6=1 start recording]",
                 "No stop trigger defined\\n\\nDo you really want to continue?\\n");
    if (HasFatalFailure())
        return;
    std::string view;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            view = DeviceView(road);
            return view.find(path) != std::string::npos;
        },
        30))
        << view << "\n"
        << road.Report();
    EXPECT_NE(view.find("waiting for start event, recording to file:"), std::string::npos) << view;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            view = DeviceView(road);
            return view.find("waiting") == std::string::npos;
        },
        30))
        << view << "\n"
        << road.Report();
    EXPECT_NE(view.find("recording to file:"), std::string::npos) << view;
    EXPECT_NE(view.find(path), std::string::npos) << view;
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished", 30)) << road.Report();

    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    ASSERT_GT(file.rows, 0) << file.output;
    EXPECT_EQ(file.records.front(), 32) << file.output;
    EXPECT_EQ(Consecutive(file), "") << file.output;
}

// "if value of UHARM1 (3:3) > limit" picked on the measuring page with the index choice, while a
// plug-in asks for UHARM1 0 to 5: the trigger watches element 3 of that list, which lies 0.6
// above its base from phase 5 on (elements 4 and 5 lie above the limit always, 0 to 2 never), so
// the recording's last row is the first of phase 5 or more. A 10-second duration stops it if the
// element is never seen.
TEST(EventRecordingListElement, AValueTriggerOnOneListElementStopsWhenThatElementPassesTheLimit)
{
    Road road("evlist", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UHARM:1:0:5;DIST:1#8;DIST:2#8", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/element.jvr";
    const std::string limit =
        wxString::Format("%.1f", Expected("UHARM", 1, 0, 3) + 0.6).ToStdString();
    // The measuring page offers the request list: DATE_MS, TIME_MS, UHARM1, DIST1, DIST2; its
    // index choice, the second named "choice", the indices 0 to 5.
    RecordOnEvent(road,
                  {"programming check starttimecheck 1", "programming time startdatetimectrl 2",
                   "programming check durationcheck 1", "programming type durationseconds 10",
                   "programming pick choice 2", "programming pick choice#2 3",
                   "programming pick comparisonoperator 4",
                   "programming type triggervalue " + limit, "programming pick measuringaction 1",
                   "programming press addmeasuringvaluetrigger"},
                  path, "[if value of UHARM1 (3:3) > " + limit + "00000 stop recording]");
    if (HasFatalFailure())
        return;
    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    ASSERT_GT(file.rows, 0) << file.output;
    EXPECT_EQ(Consecutive(file), "") << file.output;
    EXPECT_NE(std::find(file.columns.begin(), file.columns.end(), "UHARM:1:3"), file.columns.end())
        << file.output;
    long long stop = file.records.front();
    while (stop % 8 < 5)
        ++stop;
    EXPECT_EQ(file.records.back(), stop) << file.output;
}
