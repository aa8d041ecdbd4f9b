// An instrument that stops answering without hanging up (a cable pulled: the simulator stopped
// with SIGSTOP, or answering no more after a number of lines) against the real controller: a
// recording's start asks until the first question left unanswered and says so, a project's
// opening keeps the window answering while it waits for the instrument and a quit signal ends
// it, a quit during a configuration download that waits on the instrument ends in time, and a
// command of the window (the sampling values, the script editor) holds it for one time-out at
// most, says once that the instrument does not answer, and is cut short by a quit signal after
// which the instrument is asked nothing more. None of it makes GTK complain on the standard error.
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "tests/support/babbler.h"
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

using namespace apptest;

namespace
{

using Stopped = yrk::test::StoppedSim;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The notes after the first one that holds `note`.
std::string After(const std::string& messages, const std::string& note)
{
    const size_t at = messages.find(note);
    return at == std::string::npos ? std::string() : messages.substr(at);
}

std::vector<std::string> LoggedSince(const yrk::test::SimProcess& sim, size_t from)
{
    const auto lines = sim.LoggedLines();
    return std::vector<std::string>(lines.begin() + long(std::min(from, lines.size())),
                                    lines.end());
}

} // namespace

// "record" while the plug-in shows values: the checks before the recording ask for every channel's
// auto-range and overrange. The first question left unanswered ends them at its time-out (5 s),
// the user is told, and the start is given up; the instrument got no further question.
TEST(SilentInstrument, ARecordingStartEndsAtTheFirstUnansweredQuestionAndSaysSo)
{
    const std::string errors = MakeTempDir() + "/stderr.txt";
    Road road("silentrec", {"JUVANO_TEST_AUTOSTART=1"}, {}, "VXM240", "", {}, {}, errors);
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();

    const size_t mark = road.Sim().LoggedLines().size();
    Stopped stopped(road.Sim());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(road.Command("record " + road.Home() + "/silent.jvr")) << road.Report();
    ASSERT_TRUE(
        road.App().WaitForMessage("The VXM device does not answer. The recording was not started.",
                                  yrk::test::ScaledSeconds(6)))
        << road.Report();
    EXPECT_LE(SecondsSince(asked), 5.0 * yrk::test::WaitScale() + 1.0) << road.Report();
    ASSERT_TRUE(WaitUntil(
        [&] { return road.App().Messages().find("record not started") != std::string::npos; }))
        << road.Report();
    EXPECT_EQ(After(road.App().Messages(), "command record").find("box "), std::string::npos)
        << road.Report();

    // What reached the instrument meanwhile, read once it has taken its input: of the checks'
    // questions only the first, then the output on again for the acquisition that goes on.
    stopped.Resume();
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = LoggedSince(road.Sim(), mark);
            return std::find(lines.begin(), lines.end(), "CONT ON") != lines.end();
        }))
        << yrk::test::JoinedLines(LoggedSince(road.Sim(), mark)) << road.Report();
    std::vector<std::string> checks;
    for (const std::string& line : LoggedSince(road.Sim(), mark))
        for (const char* query : {"IAM", "UAM", "OVRI", "OVRU"})
            if (line.rfind(query, 0) == 0)
                checks.push_back(line);
    EXPECT_EQ(checks, std::vector<std::string>{"IAM1?"})
        << yrk::test::JoinedLines(LoggedSince(road.Sim(), mark));

    ASSERT_TRUE(road.Command("quit")) << road.Report();
    EXPECT_EQ(road.App().Wait(30), 0) << road.Report();
    const std::string err = ReadFile(errors);
    EXPECT_TRUE(GtkLines(err).empty()) << err;
}

// A project whose instrument is silent, named on the command line: while "Connecting to VXM..."
// waits for its answer the window still answers (the door's question is answered at once), and a
// quit signal ends the program within 10 s without opening anything of the project or a box
// about it.
TEST(SilentInstrument, AProjectsOpeningKeepsTheWindowAnsweringAndAQuitSignalEndsIt)
{
    yrk::test::SimProcess sim{yrk::test::SimOptions{}};
    yrk::DeviceData identity;
    yrk::ProbeDevice(yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200),
                     &identity);
    ASSERT_TRUE(identity.IsValid());
    const std::string work = MakeTempDir();
    const std::string path = work + "/silent.jvp";
    {
        yrk::JVProject project;
        project.SetDevice(identity);
        ASSERT_TRUE(project.Save(wxString::FromUTF8(path)));
    }
    const std::string errors = work + "/stderr.txt";
    Stopped stopped(sim);
    // Opened as the file manager opens it, from the command line.
    ControlledApp run("silentproj", {}, "", {path}, errors);
    ASSERT_TRUE(run.app->WaitForMessage("busy Connecting to VXM...")) << run.app->Messages();
    const auto asked = std::chrono::steady_clock::now();
    run.Command("deviceview");
    ASSERT_TRUE(run.app->WaitForMessage("deviceview ", yrk::test::ScaledSeconds(3)))
        << run.app->Messages();
    // Answered while the probe still waits for the instrument.
    EXPECT_EQ(run.app->Messages().find("probe "), std::string::npos) << run.app->Messages();
    EXPECT_LT(SecondsSince(asked), 10.0) << run.app->Messages();

    ASSERT_EQ(::kill(run.app->Pid(), SIGTERM), 0);
    EXPECT_EQ(run.app->Wait(yrk::test::ScaledSeconds(10)), 0) << run.app->Messages();
    const std::string messages = run.app->Messages();
    EXPECT_NE(messages.find("quit on signal"), std::string::npos) << messages;
    EXPECT_EQ(After(messages, "busy Connecting to VXM...").find("box "), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("Failed to open project"), std::string::npos) << messages;
    const std::string err = ReadFile(errors);
    EXPECT_TRUE(GtkLines(err).empty()) << err;
}

// "Save device configuration" from an instrument that stops answering in the middle of the
// download (the progress stands still at 76 %): a quit signal then ends the program within
// 10 s, the download's wait for the answer cut short.
TEST(SilentInstrument, AQuitDuringAStuckConfigurationDownloadEndsWithinTenSeconds)
{
    yrk::test::SimOptions options;
    options.args = {"--fault", "silent-after=26"};
    yrk::test::SimProcess sim(options);
    const std::string work = MakeTempDir();
    const std::string errors = work + "/stderr.txt";
    ControlledApp run("silentcfg", {"JUVANO_TEST_DEVICE=" + sim.Link()}, "", {}, errors);
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();

    run.Command("file " + work + "/download.cfg");
    run.Command("menu 1024");
    ASSERT_TRUE(run.app->WaitForMessage("76% finished")) << run.app->Messages();
    // The line the instrument leaves unanswered has reached it: the download waits on it.
    ASSERT_TRUE(WaitUntil([&] { return sim.LoggedLines().size() > 26; }))
        << yrk::test::JoinedLines(sim.LoggedLines());

    const auto quit = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.app->Pid(), SIGTERM), 0);
    EXPECT_EQ(run.app->Wait(yrk::test::ScaledSeconds(10)), 0) << run.app->Messages();
    EXPECT_LT(SecondsSince(quit), 10.0 * yrk::test::WaitScale()) << run.app->Messages();
    EXPECT_NE(run.app->Messages().find("quit on signal"), std::string::npos) << run.app->Messages();
    const std::string err = ReadFile(errors);
    EXPECT_TRUE(GtkLines(err).empty()) << err;
}

// An instrument whose answer never ends ("1.234E+00," for ever) at the controller's connect: the
// answer is cut at the longest one the instrument gives, the user is told, the window goes on
// answering, and the controller's memory stays small.
TEST(SilentInstrument, AnAnswerWithoutEndAtTheConnectCostsLittleMemory)
{
    yrk::test::Babbler babbler;
    ASSERT_FALSE(babbler.Link().empty());
    ControlledApp run("babble", {"JUVANO_TEST_DEVICE=" + babbler.Link()});
    AppProcess& app = *run.app;
    ASSERT_TRUE(app.WaitForMessage("does not answer", yrk::test::ScaledSeconds(30)))
        << app.Messages();
    run.Command("deviceview");
    ASSERT_TRUE(app.WaitForMessage("deviceview ", yrk::test::ScaledSeconds(30))) << app.Messages();
    const long peakKb = yrk::test::ProcessStatusField(app.Pid(), "VmHWM");
    std::cout << "babbled " << babbler.Sent() << " bytes, controller peak " << peakKb << " kB\n";
    EXPECT_GT(babbler.Sent(), 1u << 16) << "the answer went on past the longest one";
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 400 * 1024) << app.Messages();
    run.Command("quit");
    EXPECT_EQ(app.Wait(30), 0) << app.Messages();
}

namespace
{

struct WindowCommand
{
    const char* name;
    // The door line, "HOME" standing for the run's folder.
    const char* command;
    // The question that reaches the instrument first (and is left unanswered).
    const char* first;
    // The command ends by itself, the user told once (the script editor stays open, and tells
    // as its window opens).
    bool ends;
    // A door line before the command (the answer to its question).
    const char* before = nullptr;
    // A plug-in that asks for values is there first, held.
    bool plugin = false;
};

void PrintTo(const WindowCommand& c, std::ostream* out)
{
    *out << c.name;
}

class SilentWindowCommand : public testing::TestWithParam<WindowCommand>
{
protected:
    static std::string Line(const WindowCommand& c, Road& road)
    {
        std::string line = c.command;
        const size_t at = line.find("HOME");
        if (at != std::string::npos)
            line.replace(at, 4, road.Home());
        return line;
    }
};

// A line the quit's goodbye may send.
bool IsGoodbye(const std::string& line)
{
    return line == "CONT OFF" || line == "FRMT 0" || line == "LANG SCPI" || line == "GTL";
}

// The row's set-up before the instrument falls silent.
void Prepare(const WindowCommand& c, Road& road)
{
    if (c.plugin)
    {
        ASSERT_TRUE(road.AddPlugin({"UTRMS:1;ITRMS:1", 0}).WaitFor("requests added"))
            << road.Report();
    }
    if (c.before)
    {
        ASSERT_TRUE(road.Command(c.before)) << road.Report();
    }
}

} // namespace

// The command on an instrument that stopped answering after the connect: the window answers the
// door again within one time-out (10 s) and a second, the user is told once that the instrument
// does not answer; then, in a second run, a quit signal 1 s after the command ends the program at
// once, and after the first question nothing more reaches the instrument but the goodbye.
TEST_P(SilentWindowCommand, HoldsTheWindowForOneTimeOutAndAQuitEndsItAskingNothingMore)
{
    const WindowCommand c = GetParam();
    {
        CaptureRoad run("silentcmd", {}, "VXM240");
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1")) << road.Report();
        Prepare(c, road);
        Stopped stopped(road.Sim());
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(road.Command(Line(c, road))) << road.Report();
        ASSERT_TRUE(road.Command("deviceview")) << road.Report();
        ASSERT_TRUE(road.App().WaitForMessage("deviceview ", yrk::test::ScaledSeconds(40)))
            << road.Report();
        const double held = SecondsSince(asked);
        EXPECT_LE(held, 10.0 * yrk::test::WaitScale() + 1.0) << road.Report();
        std::cout << c.name << ": window held " << held << " s\n";
        if (c.ends)
        {
            // The user is told once, whatever else went unasked.
            ASSERT_TRUE(WaitUntil(
                [&] { return road.App().Messages().find("does not answer") != std::string::npos; },
                yrk::test::ScaledSeconds(15)))
                << road.Report();
            // Whatever the command did after the message, it has ended once the door answers.
            const size_t probes = Occurrences(road.App().Messages(), "deviceview ");
            ASSERT_TRUE(road.Command("deviceview")) << road.Report();
            ASSERT_TRUE(WaitUntil(
                [&] { return Occurrences(road.App().Messages(), "deviceview ") > probes; }))
                << road.Report();
            EXPECT_EQ(Occurrences(road.App().Messages(), "does not answer"), 1u) << road.Report();
            EXPECT_EQ(road.App().Messages().find("Error while transferring"), std::string::npos)
                << road.Report();
        }
    }
    {
        CaptureRoad run("silentquit", {}, "VXM240");
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1")) << road.Report();
        Prepare(c, road);
        const size_t mark = road.Sim().LoggedLines().size();
        Stopped stopped(road.Sim());
        ASSERT_TRUE(road.Command(Line(c, road))) << road.Report();
        // The quit comes while the command waits for its first answer.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto quit = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(road.App().Pid(), SIGTERM), 0);
        EXPECT_EQ(road.App().Wait(yrk::test::ScaledSeconds(30)), 0) << road.Report();
        const double ended = SecondsSince(quit);
        EXPECT_LT(ended, 3.0 * yrk::test::WaitScale()) << road.Report();
        std::cout << c.name << ": ended " << ended << " s after the quit signal\n";

        // What reached the instrument, read once it has taken its input: after the first
        // question, the goodbye alone.
        stopped.Resume();
        ASSERT_TRUE(road.Sim().WaitForLogged(c.first)) << road.Report();
        ASSERT_TRUE(road.Sim().WaitForLastLogged("GTL")) << road.Report();
        const std::vector<std::string> lines = LoggedSince(road.Sim(), mark);
        const auto first = std::find(lines.begin(), lines.end(), c.first);
        ASSERT_NE(first, lines.end()) << yrk::test::JoinedLines(lines);
        EXPECT_TRUE(std::all_of(first + 1, lines.end(), IsGoodbye))
            << yrk::test::JoinedLines(lines);
    }
}

const WindowCommand kWindowCommands[] = {
    {"sampling_values", "capture samples HOME/silent.jvs 9000 u1", "CYCL?", true},
    {"script_editor", "scripteditor", "FORM?", true},
    // "Reset the VXM", Yes.
    {"reset", "menu 1029", "*RST;*OPC?", true, "answer yes"},
    // "Start all" of a plug-in's values: the output is not started on an instrument that does
    // not answer its cycle.
    {"start_all", "start", "CYCL?", true, nullptr, true},
};
INSTANTIATE_TEST_SUITE_P(SilentInstrument, SilentWindowCommand, testing::ValuesIn(kWindowCommands),
                         [](const testing::TestParamInfo<WindowCommand>& info)
                         { return std::string(info.param.name); });
