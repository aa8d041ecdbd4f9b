// The real controller starts the test plug-in from start links and for viewing recordings, from
// a plug-in folder whose name holds blanks and ";": only the scanned program a link names
// exactly, with the argument vector the kernel shows (/proc/PID/cmdline), never through a shell;
// none once a quit has begun, and none left running after the controller ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <wx/defs.h>

#include "src/recfile/jvrec.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/xwindows/xwindows.h"

using namespace apptest;
using yrk::test::SimProcess;

namespace
{

// The controller with its own home, the given plug-in folder and the plug-ins' journals there.
struct Launcher
{
    // args: the controller's command line.
    Launcher(const char* tag, const PluginDir& folder, std::vector<std::string> env,
             const std::vector<std::string>& args = {})
        : run(tag, std::move(env), "[paths]\nplugins=" + folder.Dir() + "\n", args),
          guard(run.home, folder.Dir())
    {
        port = ServerPort(*run.app);
    }
    ~Launcher()
    {
        run.app.reset();
        guard.KillRemaining();
        std::error_code ignored;
        std::filesystem::remove_all(run.home, ignored);
    }
    bool Command(const std::string& line)
    {
        run.Command(line);
        return run.app->WaitForMessage("command " + line);
    }
    bool Logged(const std::string& text) { return run.app->WaitForMessage(text, 30); }
    std::string Port() const { return std::to_string(port); }

    ControlledApp run;
    LaunchedGuard guard;
    uint16_t port = 0;
};

std::vector<std::string> Env(const std::string& home, std::vector<std::string> more = {})
{
    more.push_back(JournalPattern(home));
    return more;
}

// A home folder chosen before the controller makes its own: the journals go there.
std::string NewHome()
{
    return MakeTempDir();
}

TEST(PluginLaunch, StartLinksStartExactlyTheScannedProgramTheyName)
{
    PluginDir folder("p q;x");
    ASSERT_TRUE(folder.AddTest("addon_test"));
    ASSERT_TRUE(folder.AddTestPlugin("addon_test2", PluginMeta("Second", "Zweiter")));
    ASSERT_TRUE(folder.AddTestPlugin("addon_harm", PluginMeta("Harmonics only", "H", "3")));
    ASSERT_TRUE(folder.AddAs("addon_bars"));
    SimProcess sim;
    const std::string journals = NewHome();
    Launcher c("links", folder, Env(journals, {"JUVANO_TEST_DEVICE=" + sim.Link()}));
    ASSERT_NE(c.port, 0);
    ASSERT_TRUE(c.run.app->WaitForMessage("connected VXM240")) << c.run.app->Messages();
    ASSERT_TRUE(c.run.app->WaitForMessage("plugins scanned 4")) << c.run.app->Messages();
    const std::string start = "vxm://plugins/start?";
    const std::string test = folder.Path("addon_test"), test2 = folder.Path("addon_test2");
    ASSERT_TRUE(c.Command("link " + start + test2));
    ASSERT_TRUE(c.run.app->WaitForMessage("plugin name Test plug-in (ID: 1001)"))
        << c.run.app->Messages();
    auto launched = LaunchedPlugins(journals);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(CommandLineOf(launched[0].pid), (std::vector<std::string>{test2, "-p", c.Port()}))
        << "the longer name is its own program";

    // More text behind the path, a path that was not scanned, another instrument mode.
    const std::string touched = journals + "/touched";
    ASSERT_TRUE(c.Command("link " + start + test + ";touch " + touched));
    ASSERT_TRUE(c.Command("link " + start + test + " -c 5"));
    ASSERT_TRUE(c.Command("link " + start + "/usr/bin/touch"));
    ASSERT_TRUE(c.Command("link " + start + folder.Path("addon_harm")));
    ASSERT_TRUE(c.Logged("The VXM is configured in <i>Norm</i> mode, but the plugin requires one "
                         "of the following modes: <i>Harm</i>"))
        << c.run.app->Messages();
    ASSERT_TRUE(c.Command("link " + start + folder.Path("addon_bars")));
    ASSERT_TRUE(c.Logged("The \"SumHarm\" plugin can only be used with spectrum recording files"));
    ASSERT_TRUE(c.Command("link " + start + test));
    ASSERT_TRUE(c.run.app->WaitForMessage("plugin name Test plug-in (ID: 1002)"))
        << c.run.app->Messages();
    launched = LaunchedPlugins(journals);
    ASSERT_EQ(launched.size(), 2u) << c.run.app->Messages();
    std::vector<std::vector<std::string>> lines;
    for (const auto& p : launched)
        lines.push_back(CommandLineOf(p.pid));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{test, "-p", c.Port()},
                                                            {test2, "-p", c.Port()}}));
    EXPECT_FALSE(std::filesystem::exists(touched)) << "no shell ever read a link";
    const std::string messages = c.run.app->Messages();
    size_t refused = 0;
    for (size_t at = 0; (at = messages.find("no plugin for link", at)) != std::string::npos; ++at)
        ++refused;
    EXPECT_EQ(refused, 3u) << messages;
    ASSERT_TRUE(c.Command("quit"));
    EXPECT_EQ(c.run.app->Wait(60), 0);
    std::error_code ignored;
    std::filesystem::remove_all(journals, ignored);
}

// Recordings of the three kinds, a few rows each.
void MakeRecordings(const std::string& dir)
{
    using namespace yrk;
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({Voltage()}));
        ASSERT_TRUE(rec.Create(dir + "/values.jvr"));
        for (uint32_t r = 0; r < 5; ++r)
            ASSERT_TRUE(rec.AppendRow(1000 * (r + 1), {230.0 + r}));
        ASSERT_TRUE(rec.Flush());
    }
    {
        JVRec rec(JVREC_SAMPLING, NewWaveRecordHeader({JVSamplingRq('u', 1, 0, 9)}));
        ASSERT_TRUE(rec.Create(dir + "/wave.jvs"));
        for (uint32_t r = 0; r < 5; ++r)
        {
            const double values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            ASSERT_TRUE(rec.AppendRow(r, values));
        }
        ASSERT_TRUE(rec.Flush());
    }
    {
        JVRec rec(JVREC_SPECTRUM,
                  NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), JVSpectrumRq('I', 'A', 1)}));
        ASSERT_TRUE(rec.Create(dir + "/spectrum.jvh"));
        for (uint32_t r = 0; r < 5; ++r)
        {
            const double values[2] = {50.0 * r, 1.0 / (r + 1)};
            ASSERT_TRUE(rec.AppendRow(r, values));
        }
        ASSERT_TRUE(rec.Flush());
    }
}

TEST(PluginLaunch, ViewingARecordingStartsItsPluginsFreshAndInViewMode)
{
    PluginDir folder("view plugins");
    for (const char* program : {"addon_grid", "addon_chart", "addon_bars", "addon_drive"})
        ASSERT_TRUE(folder.AddAs(program));
    const std::string journals = NewHome();
    MakeRecordings(journals);
    Launcher c("view", folder, Env(journals));
    ASSERT_NE(c.port, 0);
    const std::string start = "vxm://plugins/start?";
    const struct
    {
        const char* file;
        std::vector<const char*> programs;
    } cases[] = {{"values.jvr", {"addon_grid"}},
                 {"wave.jvs", {"addon_chart", "addon_grid"}},
                 {"spectrum.jvh", {"addon_bars", "addon_grid"}}};
    size_t before = 0;
    for (const auto& view : cases)
    {
        const std::string path = journals + "/" + view.file;
        ASSERT_TRUE(c.Command("view " + path));
        const size_t expected = before + view.programs.size();
        ASSERT_TRUE(
            WaitUntil([&] { return LaunchedWith(journals, "mode 5").size() >= expected; }, 60))
            << view.file << "\n"
            << c.run.app->Messages();
        std::vector<std::vector<std::string>> lines;
        for (const auto& p : LaunchedPlugins(journals))
        {
            const auto words = CommandLineOf(p.pid);
            if (!words.empty())
                lines.push_back(words);
        }
        std::sort(lines.begin(), lines.end());
        std::vector<std::vector<std::string>> wanted;
        for (const char* program : view.programs)
            wanted.push_back({folder.Path(program), "-c", "-1", "-p", c.Port()});
        EXPECT_EQ(lines, wanted) << view.file;
        if (std::string(view.file) == "values.jvr")
        {
            // Without an instrument: the motor plug-in needs one, the harmonics a spectrum.
            ASSERT_TRUE(c.Command("link " + start + folder.Path("addon_drive")));
            EXPECT_TRUE(
                c.Logged("Exclusive plugins can only be started when an VXM is connected."));
            ASSERT_TRUE(c.Command("link " + start + folder.Path("addon_bars")));
            EXPECT_TRUE(c.Logged("The \"SumHarm\" plugin can only be used"));
        }
        // Every plug-in closes before the next recording is opened.
        ASSERT_TRUE(c.Command("closeall"));
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                for (const auto& p : LaunchedPlugins(journals))
                    if (!CommandLineOf(p.pid).empty())
                        return false;
                return true;
            },
            60))
            << c.run.app->Messages();
        before = expected;
    }
    EXPECT_EQ(LaunchedPlugins(journals).size(), 5u);
    ASSERT_TRUE(c.Command("quit"));
    EXPECT_EQ(c.run.app->Wait(60), 0);
    std::error_code ignored;
    std::filesystem::remove_all(journals, ignored);
}

// A recording named on the command line is viewed as one the menu opens: the plug-ins of its kind
// start for viewing. A file that is missing or is no recording gives the error and the controller
// runs on: one the system refuses as such, one that is empty or ends inside its header as no
// recording (not as a question of permissions); an extension in capitals names no recording.
TEST(PluginLaunch, ARecordingNamedOnTheCommandLineIsViewed)
{
    PluginDir folder("command line plugins");
    for (const char* program : {"addon_grid", "addon_chart", "addon_bars"})
        ASSERT_TRUE(folder.AddAs(program));
    const std::string files = NewHome();
    MakeRecordings(files);
    std::ofstream(files + "/damaged.jvs") << "no recording at all";
    std::ofstream(files + "/empty.jvr").close();
    std::filesystem::copy_file(files + "/values.jvr", files + "/VALUES.JVR");
    const std::string refused = "</i>. Please check that you have permissions to access the file!";
    const struct
    {
        const char* file;
        std::vector<const char*> programs;
        std::string error; // what follows the file's name; empty: none
    } cases[] = {{"values.jvr", {"addon_grid"}, ""},
                 {"wave.jvs", {"addon_chart", "addon_grid"}, ""},
                 {"spectrum.jvh", {"addon_bars", "addon_grid"}, ""},
                 {"missing.jvh", {}, refused},
                 {"damaged.jvs",
                  {},
                  "</i>. The recording is damaged: it ends after 19 bytes, inside its header of "
                  "30000 bytes."},
                 {"empty.jvr", {}, "</i>. The file is empty (0 bytes): it holds no recording."},
                 {"VALUES.JVR", {}, ""}};
    int run = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string journals = NewHome(), path = files + "/" + c.file;
        const std::string tag = "cmdline" + std::to_string(++run);
        Launcher l(tag.c_str(), folder, Env(journals), {path});
        ASSERT_NE(l.port, 0);
        // Start-up, the file's opening included, is over once the door answers.
        ASSERT_TRUE(l.Command("where barrier")) << l.run.app->Messages();
        ASSERT_TRUE(WaitUntil(
            [&] { return LaunchedWith(journals, "mode 5").size() == c.programs.size(); }, 60))
            << l.run.app->Messages();
        std::vector<std::vector<std::string>> lines;
        for (const auto& p : LaunchedPlugins(journals))
            lines.push_back(CommandLineOf(p.pid));
        std::sort(lines.begin(), lines.end());
        std::vector<std::vector<std::string>> wanted;
        for (const char* program : c.programs)
            wanted.push_back({folder.Path(program), "-c", "-1", "-p", l.Port()});
        EXPECT_EQ(lines, wanted);
        const std::string error = "<i>" + path + c.error;
        // The log is written from the event queue, perhaps after the door's answer.
        if (!c.error.empty())
        {
            EXPECT_TRUE(l.run.app->WaitForMessage(error, 30)) << l.run.app->Messages();
        }
        if (c.error != refused)
        {
            EXPECT_EQ(l.run.app->Messages().find("Please check that you have permissions"),
                      std::string::npos)
                << l.run.app->Messages();
        }
        if (c.error.empty())
        {
            for (const char* told : {"Error opening file", "</i> is damaged", "</i> is empty"})
                EXPECT_EQ(l.run.app->Messages().find(told), std::string::npos)
                    << told << "\n"
                    << l.run.app->Messages();
        }
        ASSERT_TRUE(l.Command("quit"));
        EXPECT_EQ(l.run.app->Wait(60), 0) << l.run.app->Messages();
        std::error_code ignored;
        std::filesystem::remove_all(journals, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
}

// A quit signal while the recording named on the command line waits in its "Outdated recording
// file" box, in a second controller (restricted: the first holds the shared memory), with the
// real plug-ins: the quit answers the box No and starts nothing. The table the viewing would start
// could not reach a controller that is gone and would wait in its "Cannot connect" box with
// nobody there; no process the controller started is left, and it ends as a quit ends.
TEST(PluginLaunch, AQuitSignalWhileARecordingOpensStartsNoPlugin)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    const std::string files = NewHome();
    MakeRecordings(files);
    // The same recording as made by an older version, which the opening offers to update.
    std::string bytes = ReadFile(files + "/values.jvr");
    std::string current;
    {
        yrk::JVRec probe;
        ASSERT_TRUE(probe.LoadFile(files + "/values.jvr"));
        current = "version=\"" + probe.GetHeader()->GetVersion().ToStdString() + "\"";
    }
    const size_t version = bytes.find(current);
    ASSERT_NE(version, std::string::npos);
    bytes.replace(version, current.size(), "version=\"1.05\"");
    const std::string old = files + "/old.jvr";
    std::ofstream(old, std::ios::binary) << bytes;

    ControlledApp holder("holder");
    ASSERT_NE(ServerPort(*holder.app), 0) << holder.app->Messages();
    const std::string home = NewHome();
    AppProcess second(home, holder.shm, JUVANO_APP_DIR, {"-l", "en", old}, false,
                      {"JUVANO_TEST_CONTROL=" + home + "/control",
                       "JUVANO_PLUGIN_PORTS=24500-24599", "JUVANO_TEST_BOXES=show"});
    const pid_t group = second.Pid();
    ASSERT_TRUE(second.WaitForMessage("box Outdated recording file:")) << second.Messages();
    EXPECT_NE(second.Messages().find("restricted=1"), std::string::npos) << second.Messages();
    ASSERT_FALSE(yrk::test::WaitForXWindow("Outdated recording file").empty()) << second.Messages();

    ASSERT_EQ(::kill(group, SIGTERM), 0);
    EXPECT_EQ(second.Wait(10), 0) << second.Messages();
    EXPECT_TRUE(WaitUntil([&] { return RunningInGroup(group).empty(); }, 10))
        << testing::PrintToString(RunningInGroup(group)) << "\n"
        << second.Messages();
    const std::string messages = second.Messages();
    EXPECT_NE(messages.find("box answered " + std::to_string(wxID_NO)), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("start plugin"), std::string::npos) << messages;
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
}

} // namespace

namespace
{

// A plug-in whose program never connects (it waits, as one started just before a quit does
// before it reaches the server), and the controller connected to the simulator, which has
// scanned it: its start link and the journals' folder.
struct LateStart
{
    explicit LateStart(const char* tag)
    {
        if (!folder.AddPackage("addon_late", PluginMeta("Late", "Spät")))
            return;
        {
            std::ofstream script(folder.Path("addon_late"));
            script << "#!/bin/sh\nexec sleep 60\n";
        }
        std::filesystem::permissions(folder.Path("addon_late"), std::filesystem::perms::owner_all);
        c = std::make_unique<Launcher>(tag, folder,
                                       Env(journals, {"JUVANO_TEST_DEVICE=" + sim.Link()}));
        ok = c->port != 0 && c->run.app->WaitForMessage("connected VXM240") &&
             c->run.app->WaitForMessage("plugins scanned 1");
    }
    ~LateStart()
    {
        c.reset();
        std::error_code ignored;
        std::filesystem::remove_all(journals, ignored);
    }
    std::string Link() const { return "link vxm://plugins/start?" + folder.Path("addon_late"); }

    PluginDir folder;
    SimProcess sim;
    const std::string journals = NewHome();
    std::unique_ptr<Launcher> c;
    bool ok = false;
};

// A plug-in started from a start link that never connects: the quit does not wait for it, and
// once the controller has ended nothing it started is left running.
TEST(PluginLaunch, AQuitEndsAPluginThatNeverConnected)
{
    LateStart late("late");
    ASSERT_TRUE(late.ok) << (late.c ? late.c->run.app->Messages() : "");
    Launcher& c = *late.c;
    const pid_t group = c.run.app->Pid();
    ASSERT_TRUE(c.Command(late.Link()));
    ASSERT_TRUE(WaitUntil([&] { return !RunningInGroup(group).empty(); }, 10))
        << c.run.app->Messages();

    ASSERT_TRUE(c.Command("quit"));
    EXPECT_EQ(c.run.app->Wait(20), 0) << c.run.app->Messages();
    EXPECT_TRUE(WaitUntil([&] { return RunningInGroup(group).empty(); }, 10))
        << testing::PrintToString(RunningInGroup(group));
    EXPECT_NE(c.run.app->Messages().find("plugin process ended"), std::string::npos)
        << c.run.app->Messages();
    ::kill(-group, SIGKILL);
}

// One gesture starts one plug-in: a second start of a plug-in still on its way is not made and
// the user is told so, and only its own program's registration ends its start, not another
// client's that said hello meanwhile.
TEST(PluginLaunch, ASecondStartOfAPluginStillStartingSaysSoWhoeverRegistersMeanwhile)
{
    LateStart late("starting");
    ASSERT_TRUE(late.ok) << (late.c ? late.c->run.app->Messages() : "");
    Launcher& c = *late.c;
    const std::string link = late.Link();
    ASSERT_TRUE(c.Command(link));
    ASSERT_TRUE(c.Logged("start plugin " + late.folder.Path("addon_late")))
        << c.run.app->Messages();

    // A client the controller did not start introduces itself while the start is on its way.
    FakePlugin other(c.port, "Other");
    ASSERT_TRUE(c.Logged("plugin name Other (ID: 1001)")) << c.run.app->Messages();
    ASSERT_TRUE(c.Command(link));
    EXPECT_TRUE(c.Logged("log 2 The plugin <i>Late</i> is starting.")) << c.run.app->Messages();
    EXPECT_EQ(Occurrences(c.run.app->Messages(), "start plugin "), 1u) << c.run.app->Messages();
}

} // namespace

namespace
{

// The real table plug-in started from its link, then stopped (SIGSTOP, as a debugger or a
// stuck machine leaves it) or otherwise deaf to its close: a quit signal ends the controller,
// and once it has ended the table is gone too, not left stopped with its SIGTERM pending.
TEST(PluginLaunch, AStoppedPluginIsGoneSoonAfterTheControllerEnded)
{
    const std::string app = JUVANO_APP_DIR;
    SimProcess sim;
    ControlledApp run("stopped", {"JUVANO_TEST_DEVICE=" + sim.Link()},
                      "[paths]\nplugins=" + app + "/plugins\n");
    AppProcess& ctrl = *run.app;
    ASSERT_NE(ServerPort(ctrl), 0) << ctrl.Messages();
    ASSERT_TRUE(ctrl.WaitForMessage("connected VXM240")) << ctrl.Messages();
    const pid_t group = ctrl.Pid();
    // The controller shares its group with a process that stays, as when a program that goes on
    // running (a bench script, a service manager) started it: the group never becomes orphaned,
    // so the system does not continue and hang up its stopped members when the controller ends.
    const pid_t keeper = ::fork();
    if (keeper == 0)
    {
        for (;;)
            ::pause();
    }
    ASSERT_GT(keeper, 0);
    ASSERT_EQ(::setpgid(keeper, group), 0);
    auto others = [&]
    {
        std::vector<std::string> left = RunningInGroup(group);
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](const std::string& member)
                                  { return std::atol(member.c_str()) == long(keeper); }),
                   left.end());
        return left;
    };
    run.Command("link vxm://plugins/start?" + app + "/plugins/addon_grid");
    ASSERT_TRUE(ctrl.WaitForMessage("plugin name ")) << ctrl.Messages();
    const std::vector<std::string> members = others();
    ASSERT_EQ(members.size(), 1u) << testing::PrintToString(members);
    const pid_t table = pid_t(std::atol(members[0].c_str()));
    ASSERT_NE(members[0].find("addon_grid"), std::string::npos) << members[0];
    ASSERT_EQ(::kill(table, SIGSTOP), 0);

    ASSERT_EQ(::kill(group, SIGTERM), 0);
    EXPECT_EQ(ctrl.Wait(20), 0) << ctrl.Messages();
    EXPECT_TRUE(WaitUntil([&] { return others().empty(); }, 10))
        << testing::PrintToString(others()) << "\n"
        << ctrl.Messages();
    ::kill(-group, SIGKILL);
    ::waitpid(keeper, nullptr, 0);
}

} // namespace
