// Recordings on the whole road: test plug-ins follow a recording while the controller writes it
// (code 7), one of them joining while it runs, and then read the finished file in view-record
// mode (code 22); what they read is checked against the file and the simulator's formula. The
// menu's "Open recording" asks for the file before it closes the plug-ins.
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include <fstream>

#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"

using namespace apptest;

namespace
{

// The time stamps of a finished recording; empty when it does not open.
std::vector<unsigned long long> FileStamps(const std::string& path)
{
    yrk::JVRec rec;
    std::vector<unsigned long long> stamps;
    if (!rec.LoadFile(wxString::FromUTF8(path)))
        return stamps;
    for (uint32_t r = 0; r < rec.GetNumRows(); ++r)
        stamps.push_back(rec.GetTimeStamp(r));
    return stamps;
}

std::vector<unsigned long long> StampsOf(const std::vector<JournalRow>& rows)
{
    std::vector<unsigned long long> stamps;
    for (const JournalRow& row : rows)
        stamps.push_back(row.stamp);
    return stamps;
}

} // namespace

TEST(RoadRecording, PluginsFollowAGrowingRecordingAndViewTheFinishedOne)
{
    Road road("record", {"JUVANO_TEST_AUTOSTART=2"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& first = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    TestPlugin& second = road.AddPlugin({"P:3;UTRMS:1", 0});
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(1, 3, 90)) << road.Report();

    const std::string path = road.Home() + "/r.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(3, 10, 60)) << road.Report();

    // A plug-in that comes while the recording runs is put in record mode at once and reads
    // the rows already written, each once, then the new ones.
    TestPlugin& late = road.AddPlugin({"ITRMS:2", 0});
    ASSERT_TRUE(late.WaitForRows(3, first.Rows(3).size() + 5, 60)) << road.Report();
    {
        const auto lines = late.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "mode 1"), 0) << road.Report();
    }
    for (TestPlugin* p : {&first, &second, &late})
    {
        const auto lines = p->Lines();
        EXPECT_EQ(CheckConsecutiveRows(RowsOfLastMode(lines, 3), ColumnsOf(lines)), "")
            << road.Report();
    }
    EXPECT_EQ(late.Rows(3).front().stamp, first.Rows(3).front().stamp) << road.Report();

    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    // Read once the file is closed: until then a last row may still come.
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished", 60)) << road.Report();
    const std::vector<unsigned long long> file = FileStamps(path);
    // The finished file holds at least what the plug-ins read while it grew.
    ASSERT_TRUE(file.size() >= first.Rows(3).size() && !file.empty()) << file.size() << "\n"
                                                                      << road.Report();
    for (TestPlugin* p : {&first, &second, &late})
    {
        const auto read = StampsOf(p->Rows(3));
        ASSERT_LE(read.size(), file.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), file.begin())) << road.Report();
    }

    // View-record mode: the whole finished file, row by row.
    ASSERT_TRUE(road.Command("view " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second, &late})
    {
        ASSERT_TRUE(p->WaitForRows(5, file.size(), 60)) << road.Report();
        const auto lines = p->Lines();
        const auto rows = RowsOfLastMode(lines, 5);
        EXPECT_EQ(StampsOf(rows), file) << road.Report();
        EXPECT_EQ(CheckConsecutiveRows(rows, ColumnsOf(lines)), "") << road.Report();
    }
    ASSERT_TRUE(road.Command("leaveview")) << road.Report();
}

// A recording that never begins (no file chosen, a file that cannot be made) turns the output
// off on the way: the rows must come again in interactive mode, nothing left armed, and a later
// recording must still start cleanly.
TEST(RoadRecording, AStartThatIsGivenUpLeavesTheAcquisitionRunningAsBefore)
{
    Road road("recgiveup", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();

    const struct
    {
        const char* name;
        std::string argument;
        bool errorLogged;
    } cases[] = {
        {"cancelled file dialog", "", false},
        {"file that cannot be made", road.Home() + "/no/such/folder/r.jvr", true},
    };
    size_t given = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++given;
        const std::string line = c.argument.empty() ? "record" : "record " + c.argument;
        ASSERT_TRUE(road.Command(line)) << road.Report();
        ASSERT_TRUE(WaitUntil(
            [&] { return Occurrences(road.App().Messages(), "record not started") == given; }, 30))
            << road.Report();
        const size_t before = plugin.RowLines();
        ASSERT_TRUE(WaitUntil([&] { return plugin.RowLines() >= before + 3; }, 60))
            << "the output stayed off\n"
            << road.Report();
        const std::string messages = road.App().Messages();
        EXPECT_EQ(messages.find("could not be used for writing") != std::string::npos,
                  c.errorLogged)
            << road.Report();
        const auto lines = plugin.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "mode 3"), 0) << road.Report();
        // The restart's own stop: the flags it found hold no armed recording and no step or
        // triggered kind.
        const size_t at = messages.find("all stopped mode=", messages.rfind("record not started"));
        ASSERT_NE(at, std::string::npos) << "no restart\n" << road.Report();
        const size_t flagsAt = messages.find("flags=0x", at);
        ASSERT_NE(flagsAt, std::string::npos) << road.Report();
        const unsigned long flags = std::stoul(messages.substr(flagsAt + 8), nullptr, 16);
        EXPECT_EQ(flags & 0x640u, 0u) << road.Report();
    }

    const std::string path = road.Home() + "/after.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 3, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(WaitUntil([&] { return !FileStamps(path).empty(); }, 30)) << road.Report();
}

namespace
{

// A recording of five rows of U1.
void WriteValues(const std::string& path)
{
    yrk::JVRec rec(yrk::JVREC_NORMAL, yrk::NewRecordHeader({Voltage()}));
    ASSERT_TRUE(rec.Create(path));
    for (uint32_t r = 0; r < 5; ++r)
        ASSERT_TRUE(rec.AppendRow(1000 * (r + 1), {230.0 + r}));
    ASSERT_TRUE(rec.Flush());
}

// The journal's lines that say the plug-in's mode changed or it was asked to close.
size_t Switches(const TestPlugin& plugin)
{
    const auto lines = plugin.Lines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.rfind("mode ", 0) == 0 ||
                                           l.rfind("event close", 0) == 0;
                                }));
}

// The viewing plug-ins the controller started that still run.
size_t RunningLaunched(const std::string& journals)
{
    size_t n = 0;
    for (const LaunchedPlugin& p : LaunchedPlugins(journals))
        n += !CommandLineOf(p.pid).empty();
    return n;
}

} // namespace

// "Open recording" asks for the file while the plug-ins still run: in the recordings' folder,
// with the filters of the three kinds. A cancel leaves the plug-ins and their rows, or the
// recording they view, as they were; a chosen file closes them and is viewed; a damaged one
// brings the recording viewed before back.
TEST(RoadRecording, OpenRecordingAsksFirstAndACancelLeavesThePluginsRunning)
{
    const std::string recordings = MakeTempDir(), journals = MakeTempDir();
    PluginDir folder("open plugins");
    ASSERT_TRUE(folder.AddAs("addon_grid"));
    Road road("openrec", {"JUVANO_TEST_AUTOSTART=1", JournalPattern(journals)}, {}, "VXM240",
              "[paths]\nrecorddir=" + recordings + "\nplugins=" + folder.Dir() + "\n");
    LaunchedGuard guard(journals, folder.Dir());
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string values = recordings + "/values.jvr", other = recordings + "/other.jvr",
                      damaged = recordings + "/damaged.jvr";
    WriteValues(values);
    WriteValues(other);
    std::ofstream(damaged) << "no recording at all";

    const std::string dialog =
        "file dialog Please select the recording to open: folder=" + recordings +
        " file= ext=.jvr style=0x" +
        wxString::Format("%lx", long(wxFD_OPEN | wxFD_FILE_MUST_EXIST)).ToStdString() +
        " wildcard=VXM recording (*.jvr)|*.jvr|VXM sampling values recording (*.jvs)|*.jvs|"
        "VXM spectrum recording (*.jvh)|*.jvh";
    // The menu's command, its dialog answered with the path (none: cancelled); true once the
    // controller has carried the whole command out.
    size_t asked = 0;
    const auto openRecording = [&](const std::string& path)
    {
        road.Command(path.empty() ? "file" : "file " + path);
        road.Command("menu 1013");
        ++asked;
        return WaitUntil([&] { return Occurrences(road.App().Messages(), dialog) == asked; }, 30) &&
               road.Command("where barrier" + std::to_string(asked));
    };

    ASSERT_TRUE(openRecording("")) << road.Report();
    EXPECT_NE(road.App().Messages().find("open recording cancelled"), std::string::npos);
    const size_t before = plugin.RowLines();
    ASSERT_TRUE(WaitUntil([&] { return plugin.RowLines() >= before + 3; }, 60))
        << "no rows after the cancel\n"
        << road.Report();
    EXPECT_FALSE(plugin.Has("event close")) << road.Report();

    // Viewing: the cancel leaves the plug-in and the table on the recording.
    ASSERT_TRUE(road.Command("view " + values)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(5, 5, 60)) << road.Report();
    ASSERT_TRUE(WaitUntil([&] { return LaunchedWith(journals, "mode 5").size() == 1; }, 60))
        << road.Report();
    const size_t switches = Switches(plugin);
    ASSERT_TRUE(openRecording("")) << road.Report();
    EXPECT_EQ(Switches(plugin), switches) << "no mode and no close came\n" << road.Report();
    EXPECT_EQ(RunningLaunched(journals), 1u) << road.Report();
    EXPECT_TRUE(LaunchedWith(journals, "event close").empty()) << road.Report();

    // A damaged file: the plug-ins have closed, the error names it, and the recording viewed
    // before is viewed again in a table started anew.
    ASSERT_TRUE(openRecording(damaged)) << road.Report();
    EXPECT_TRUE(plugin.WaitFor("event close", 30)) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("Error opening file <i>" + damaged + "</i>", 30))
        << road.Report();
    ASSERT_TRUE(WaitUntil([&] { return LaunchedWith(journals, "mode 5").size() == 2; }, 60))
        << road.Report();
    EXPECT_TRUE(WaitUntil([&] { return RunningLaunched(journals) == 1; }, 60)) << road.Report();

    // A chosen file is viewed as before: the table closes and a fresh one shows the file.
    ASSERT_TRUE(openRecording(other)) << road.Report();
    ASSERT_TRUE(WaitUntil([&] { return LaunchedWith(journals, "mode 5").size() == 3; }, 60))
        << road.Report();
    EXPECT_TRUE(WaitUntil([&] { return RunningLaunched(journals) == 1; }, 60)) << road.Report();
    ASSERT_TRUE(road.Command("quit")) << road.Report();
    EXPECT_EQ(road.App().Wait(60), 0) << road.Report();
}

// The comment is part of the header that must fit the file's 30000 bytes. The instrument's
// identity is the header's other text of any length: a serial number of 26000 digits (zeros
// before its 1) leaves room for a short comment but not for 1000 double quotes (6000 bytes as
// written). That start is refused with its reason before a row is recorded and leaves no file;
// one that fits keeps its comment and every row.
TEST(RoadRecording, ACommentThatDoesNotFitTheHeaderIsRefusedAndOneThatFitsIsKept)
{
    const std::string serial = std::string(25999, '0') + "1";
    Road road("reccomment", {"JUVANO_TEST_AUTOSTART=1"}, {"--serial", serial});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();

    const std::string refused = road.Home() + "/quotes.jvr";
    ASSERT_TRUE(road.Command("record " + refused + " " + std::string(1000, '"'))) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("record not started", 30)) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("log 0 Failed to start record mode. The recording's "
                                          "header with this comment does not fit",
                                          30))
        << road.Report();
    EXPECT_FALSE(std::filesystem::exists(refused));
    {
        const auto lines = plugin.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "mode 3"), 0) << road.Report();
    }

    const std::string kept = road.Home() + "/kept.jvr";
    ASSERT_TRUE(road.Command("record " + kept + " short \"note\"")) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 5, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished", 60)) << road.Report();
    EXPECT_EQ(road.App().Messages().find("An error occured while saving the record"),
              std::string::npos)
        << road.Report();
    yrk::JVRec rec;
    ASSERT_TRUE(rec.LoadFile(wxString::FromUTF8(kept))) << road.Report();
    EXPECT_EQ(rec.GetHeader()->GetComment(), "short \"note\"");
    EXPECT_GE(rec.GetNumRows(), 5u);
    EXPECT_TRUE(rec.CheckNumRows());
    EXPECT_GE(rec.GetNumRows(), plugin.Rows(3).size());
}

// A client that asks for exclusive access again and again while a recording runs: every request
// is refused, answered (status 4) and logged, and one box at most is on the screen for them all
// (shown for real, left open); the recording's rows go on meanwhile.
TEST(RoadRecording, RepeatedExclusiveRequestsOpenOneBoxAndAreEachAnswered)
{
    Road road("recexclusive", {"JUVANO_TEST_AUTOSTART=1", "JUVANO_TEST_BOXES=show"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    ASSERT_TRUE(road.Command("record " + road.Home() + "/exclusive.jvr")) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 3, 60)) << road.Report();

    FakePlugin asking(road.Port());
    RawPacket p;
    ASSERT_TRUE(asking.ReceiveCode(7, p)) << "record mode\n" << road.Report();
    const std::string text = "Exclusive plugins cannot be started while recording";
    constexpr size_t kRequests = 15;
    for (size_t i = 0; i < kRequests; ++i)
    {
        ASSERT_TRUE(asking.Send(2));
        EXPECT_EQ(asking.Status(), 4u) << "request " << i;
    }
    EXPECT_TRUE(
        WaitUntil([&] { return Occurrences(road.App().Messages(), "log 3 " + text) >= kRequests; }))
        << road.Report();
    const size_t rows = plugin.Rows(3).size();
    EXPECT_TRUE(plugin.WaitForRows(3, rows + 5, 60)) << road.Report();
    EXPECT_EQ(Occurrences(road.App().Messages(), "box Error: " + text), 1u) << road.Report();
}

// A recording made here, viewed while plug-ins ask for values (a table started for it asks for
// every recorded value, one that was open during the recording asks again): the instrument
// offers them all, so no request that the viewing refuses is told as a value it lacks.
TEST(RoadRecording, ValuesRefusedWhileARecordingIsViewedAreNotToldAsMissingFromTheInstrument)
{
    Road road("viewasks", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/made.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 3, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished", 60)) << road.Report();
    ASSERT_TRUE(road.Command("view " + path)) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("\nviewing\n")) << road.Report();

    yrk::JVRec made;
    ASSERT_TRUE(made.LoadFile(wxString::FromUTF8(path)));
    const std::vector<yrk::JVRq> recorded = made.GetRequests();
    ASSERT_FALSE(recorded.empty());
    yrk::JVRq power = Voltage();
    power.SetName("P");
    power.SetRequestString("P?");
    power.SetChannel(3);
    const struct
    {
        const char* what;
        std::vector<yrk::JVRq> asked;
    } cases[] = {{"every recorded value", recorded},
                 {"every recorded value again (already received)", recorded},
                 {"a value the recording does not hold", {power}}};
    PolitePlugin asking(road.Port());
    ASSERT_TRUE(asking.WaitForCode(13)) << road.Report();
    size_t answered = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> add{0, 0, 0, 0};
        const std::vector<uint8_t> raw = yrk::EncodeRecords(c.asked);
        add.insert(add.end(), raw.begin(), raw.end());
        ASSERT_TRUE(asking.Send(4, add));
        // The status query's answer comes after the request has been handled.
        ASSERT_TRUE(asking.Send(6));
        ASSERT_TRUE(asking.WaitForCode(6, ++answered)) << road.Report();
        EXPECT_EQ(Occurrences(road.App().Messages(), "not available for the connected VXM"), 0u)
            << road.Report();
    }
    ASSERT_TRUE(road.Command("quit")) << road.Report();
    EXPECT_EQ(road.App().Wait(60), 0) << road.Report();
}
