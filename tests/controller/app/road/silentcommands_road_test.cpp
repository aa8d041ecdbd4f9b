// The user's commands against an instrument that falls silent just before them (the simulator
// stopped with SIGSTOP, or answering no more after a number of lines), each through the real
// controller: the window answers again within one time-out of the link and a second, a quit
// signal sent a second after the command ends the controller and every plug-in within 10 s,
// and nothing of theirs is left in /dev/shm. Each case is measured twice, on a controller of
// its own each time: once for how long the window stays unanswering, once for the quit.
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "controller/device/link/vxmdevice.h"
#include "tests/plugins/shared/plotpluginprocess.h"
#include "tests/support/waitscale.h"

using namespace apptest;

namespace
{

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A process of the test's that has ended, its status left for its owner to collect.
bool Ended(pid_t pid)
{
    if (pid <= 0)
        return true;
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid == pid;
}

std::string WithoutPings(const std::string& notes)
{
    std::istringstream in(notes);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.rfind("deviceview", 0) != 0 && line.rfind("command deviceview", 0) != 0 &&
            line.rfind("state ", 0) != 0 && line != "done state")
            kept += line + "\n";
    return kept;
}

// The values a plug-in asks for where a case needs an acquisition.
const char* const kRequests = "UTRMS:1;ITRMS:2;P:3";

// The motor plug-in's type-plate fields and a plate that makes a formula script.
const char* const kMotorFields[] = {"pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"};
const char* const kMotorPlate[] = {"5500", "1450", "4", "50", "400", "11.2", "0.82", "1.3", "0"};

class Bench;

// One case: the set-up, what makes the instrument silent, and the user's command.
struct SilentCommand
{
    const char* name;
    // The controller connects to the simulator at its start (else it knows only the link, named
    // in its settings as a port to search).
    bool connected = true;
    // More of the simulator's arguments (a fault that silences it by itself).
    std::vector<std::string> simArgs;
    // What is done before the instrument falls silent; false when it could not be done.
    std::function<bool(Bench&)> prepare;
    // Stopped just before the command; false: the fault option silences it.
    bool stop = true;
    // The command: lines for the controller's door (empty: none), and what else the user does.
    std::vector<std::string> lines;
    std::function<void(Bench&)> act;
    // A note of the controller after which the command's exchange may only begin (the device
    // search's end before its connect): the window is watched at least until it came.
    const char* until = "";
};

void PrintTo(const SilentCommand& c, std::ostream* out)
{
    *out << c.name;
}

// The simulator, the controller (connected or not), and the plug-ins a case starts.
class Bench
{
public:
    Bench(const SilentCommand& c, const std::string& tag)
        : m_sim(SimOptions(c.simArgs)), m_work(MakeTempDir())
    {
        std::vector<std::string> env = {"JUVANO_TEST_CHOICE=cancel"};
        std::string settings;
        if (c.connected)
            env.push_back("JUVANO_TEST_DEVICE=" + m_sim.Link());
        else
            settings = "[device]\nports=" + m_sim.Link() + "\n";
        m_run = std::make_unique<ControlledApp>(tag.c_str(), env, settings,
                                                std::vector<std::string>{}, m_work + "/stderr.txt");
        m_port = ServerPort(*m_run->app);
        m_ok = m_port != 0 && (!c.connected || m_run->app->WaitForMessage("connected VXM240"));
    }
    ~Bench()
    {
        Resume();
        m_plugins.clear();
        m_motor.reset();
        m_setup.reset();
        if (m_run)
        {
            m_run->app.reset();
            RemoveSemaphoresOf(m_run->shm);
        }
    }

    bool Ok() const { return m_ok; }
    AppProcess& App() { return *m_run->app; }
    yrk::test::SimProcess& Sim() { return m_sim; }
    const std::string& Shm() const { return m_run->shm; }
    const std::string& Home() const { return m_run->home; }
    void Send(const std::string& line) { m_run->Command(line); }
    // The line sent and noted by the door.
    bool Command(const std::string& line, int seconds = 30)
    {
        const size_t before = Occurrences(App().Messages(), "command " + line + "\n");
        Send(line);
        return WaitUntil(
            [&] { return Occurrences(App().Messages(), "command " + line + "\n") > before; },
            seconds);
    }

    void Stop()
    {
        m_sim.Kill(SIGSTOP);
        m_stopped = true;
    }
    void Resume()
    {
        if (m_stopped)
            m_sim.Kill(SIGCONT);
        m_stopped = false;
    }

    // A test plug-in asking for values; true once rows of the acquisition reach it (started:
    // the acquisition was started for it), or once it is greeted.
    bool AddPlugin(bool started)
    {
        m_plugins.push_back(std::make_unique<TestPlugin>(
            m_port, Home(), Shm(), Home() + "/journal_" + std::to_string(m_plugins.size()) + ".txt",
            TestPlugin::Options{kRequests, 0}));
        TestPlugin& plugin = *m_plugins.back();
        if (!started)
            return plugin.WaitFor("requests added");
        return Command("start") && plugin.WaitForRows(1, 3, 60);
    }
    TestPlugin& Plugin(size_t i) { return *m_plugins.at(i); }

    // A plug-in program of the application folder, started as the controller starts it.
    plottest::PlotPluginProcess& StartProgram(const std::string& program,
                                              std::unique_ptr<plottest::PlotPluginProcess>& slot)
    {
        const std::string dir = m_work + "/" + program;
        std::filesystem::create_directories(dir + "/home");
        std::ofstream(dir + "/home/.Juvano") << "[misc]\nlanguage=56\n";
        slot = std::make_unique<plottest::PlotPluginProcess>(
            std::string(JUVANO_APP_DIR) + "/plugins/" + program, dir,
            std::vector<std::string>{"-p", std::to_string(m_port)},
            std::vector<std::string>{"HOME=" + dir + "/home", "JUVANO_SHM_NAME=" + Shm(),
                                     "JUVANO_SEM_PREFIX=" + Shm() + "_sem_"},
            JUVANO_APP_DIR);
        return *slot;
    }
    std::unique_ptr<plottest::PlotPluginProcess> m_setup, m_motor;

    // Every plug-in process the test started.
    std::vector<pid_t> PluginPids() const
    {
        std::vector<pid_t> pids;
        for (const auto& p : m_plugins)
            pids.push_back(p->Pid());
        for (const auto* p : {m_setup.get(), m_motor.get()})
            if (p)
                pids.push_back(p->Pid());
        return pids;
    }
    // Whether every process is gone: the controller, what it started (its process group) and
    // the plug-ins the test started.
    bool AllEnded(pid_t group)
    {
        if (App().Pid() > 0)
        {
            if (!Ended(App().Pid()))
                return false;
            // Collected, so that the group is empty once what the controller started is gone.
            App().Wait(1);
            m_controllerEnded = true;
        }
        if (::kill(-group, 0) == 0)
            return false;
        for (pid_t pid : PluginPids())
            if (!Ended(pid))
                return false;
        return true;
    }
    bool ControllerEnded() const { return m_controllerEnded; }

    // What the controller noted, what reached the instrument and what the plug-in programs noted,
    // without the pings and their answers.
    std::string Report()
    {
        Resume();
        std::string all = WithoutPings(App().Messages()) + "--- instrument\n" +
                          yrk::test::JoinedLines(m_sim.LoggedLines());
        for (const auto* p : {m_setup.get(), m_motor.get()})
            if (p)
                all += "--- plug-in\n" + WithoutPings(p->NotesText());
        return all;
    }

    // The pings that tell whether a window answers: the controller's door, and the door of a
    // plug-in program the case started.
    struct Pinger
    {
        std::function<void()> send;
        std::function<size_t()> answers;
    };
    std::vector<Pinger> Pingers()
    {
        std::vector<Pinger> pingers;
        pingers.push_back({[this] { Send("deviceview"); },
                           [this] { return Occurrences(App().Messages(), "\ndeviceview "); }});
        for (auto* p : {m_setup.get(), m_motor.get()})
            if (p)
                pingers.push_back({[p] { p->Send("state"); },
                                   [p]
                                   {
                                       size_t n = 0;
                                       for (const std::string& l : p->Notes())
                                           n += l.rfind("state ", 0) == 0;
                                       return n;
                                   }});
        return pingers;
    }

private:
    static yrk::test::SimOptions SimOptions(const std::vector<std::string>& more)
    {
        yrk::test::SimOptions opts;
        opts.args = {"--deterministic"};
        opts.args.insert(opts.args.end(), more.begin(), more.end());
        return opts;
    }

    yrk::test::SimProcess m_sim;
    std::string m_work;
    std::unique_ptr<ControlledApp> m_run;
    std::vector<std::unique_ptr<TestPlugin>> m_plugins;
    uint16_t m_port = 0;
    bool m_ok = false;
    bool m_stopped = false;
    bool m_controllerEnded = false;
};

// The longest a ping waited for its answer from the command on, each window pinged again as
// soon as it answered; watched until every window has answered at once for a while (and at
// least a few seconds after the command, for a command whose exchange begins later), or until
// the limit, which then counts as held.
double LongestUnanswered(Bench& bench, Clock::time_point command, double limit,
                         const std::string& until)
{
    constexpr double kQuickAnswer = 0.5, kQuietSpan = 3.0, kLeastWatch = 6.0;
    struct Outstanding
    {
        Bench::Pinger pinger;
        size_t before = 0;
        Clock::time_point sent;
    };
    std::vector<Outstanding> pings;
    for (const auto& p : bench.Pingers())
    {
        pings.push_back({p, p.answers(), Clock::now()});
        p.send();
    }
    double longest = 0;
    Clock::time_point lastSlow = command;
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = Clock::now();
        for (auto& o : pings)
        {
            const double waited = std::chrono::duration<double>(now - o.sent).count();
            if (o.pinger.answers() <= o.before)
            {
                longest = std::max(longest, waited);
                if (waited > kQuickAnswer)
                    lastSlow = now;
                continue;
            }
            o.before = o.pinger.answers();
            o.sent = now;
            o.pinger.send();
        }
        const double since = SecondsSince(command);
        if (since >= limit || bench.App().Pid() <= 0)
            return longest;
        // The quiet span counts from the note on, not from before it.
        if (!until.empty() && bench.App().Messages().find(until) == std::string::npos)
            lastSlow = now;
        if (since >= kLeastWatch && SecondsSince(lastSlow) >= kQuietSpan)
            return longest;
    }
}

struct Figures
{
    double held = -1;
    double quitEnd = -1;
    std::vector<std::string> shmLeft;
};

std::string Describe(const SilentCommand& c, const Figures& f)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s: window held %.1f s, SIGTERM end %.1f s, /dev/shm left %zu", c.name, f.held,
                  f.quitEnd, f.shmLeft.size());
    std::string all = text;
    for (const std::string& entry : f.shmLeft)
        all += " " + entry;
    return all;
}

// Makes the case's set-up and silence and carries out its command; the moment of the command.
std::optional<Clock::time_point> RunCommand(Bench& bench, const SilentCommand& c)
{
    if (!bench.Ok())
        return std::nullopt;
    if (c.prepare && !c.prepare(bench))
        return std::nullopt;
    if (c.stop)
        bench.Stop();
    const auto command = Clock::now();
    for (const std::string& line : c.lines)
        bench.Send(line);
    if (c.act)
        c.act(bench);
    return command;
}

class SilentInstrumentCommand : public testing::TestWithParam<SilentCommand>
{
};

} // namespace

TEST_P(SilentInstrumentCommand, TheWindowAnswersAndAQuitSignalEndsEverything)
{
    const SilentCommand c = GetParam();
    const double timeout = double(yrk::VXMWaitMs(yrk::VXMWait::Answer)) / 1000.0;
    // No wait of the test lasts longer, whatever the controller does.
    const double limit = 40.0 * yrk::test::WaitScale();
    Figures figures;
    std::string report;
    {
        Bench bench(c, std::string("silent_") + c.name);
        const auto command = RunCommand(bench, c);
        ASSERT_TRUE(command) << bench.App().Messages();
        figures.held = LongestUnanswered(bench, *command, limit, c.until);
        report = bench.Report();
    }
    {
        Bench bench(c, std::string("silentq_") + c.name);
        auto command = RunCommand(bench, c);
        ASSERT_TRUE(command) << bench.App().Messages();
        if (*c.until)
        {
            ASSERT_TRUE(bench.App().WaitForMessage(c.until, int(limit))) << bench.App().Messages();
            command = Clock::now();
        }
        std::this_thread::sleep_until(*command + std::chrono::seconds(1));
        const pid_t group = bench.App().Pid();
        ASSERT_EQ(::kill(group, SIGTERM), 0);
        const auto quit = Clock::now();
        const bool ended = WaitUntil([&] { return bench.AllEnded(group); }, int(limit));
        figures.quitEnd = ended ? SecondsSince(quit) : limit;
        // The shared memory counts only after an end of its own: a kill leaves it by design.
        if (bench.ControllerEnded())
            figures.shmLeft = LeftInDevShm(bench.Shm());
        report += "--- quit run\n" + bench.Report();
    }
    std::printf("%s\n", Describe(c, figures).c_str());
    RecordProperty("figures", Describe(c, figures));
    EXPECT_LE(figures.held, timeout * yrk::test::WaitScale() + 1.0) << Describe(c, figures) << "\n"
                                                                    << report;
    EXPECT_LE(figures.quitEnd, 10.0 * yrk::test::WaitScale()) << Describe(c, figures) << "\n"
                                                              << report;
    EXPECT_TRUE(figures.shmLeft.empty()) << Describe(c, figures);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SilentInstrumentCommand,
    testing::Values(
        SilentCommand{"sampling_values", true, {}, {}, true, {"menu 1016"}, {}},
        SilentCommand{"script_editor", true, {}, {}, true, {"menu 1028"}, {}},
        // The search finds the instrument, which answers its identity and then no more.
        SilentCommand{"connect_after_search",
                      false,
                      {"--fault", "silent-after=1"},
                      {},
                      false,
                      {"menu 1021"},
                      {},
                      "search done"},
        SilentCommand{"reset", true, {}, {}, true, {"answer yes", "menu 1029"}, {}},
        // The record-programming dialog, where the user programs the triggers: its button that
        // sets the instrument's clock.
        SilentCommand{"trigger_setup_clock",
                      true,
                      {},
                      [](Bench& b)
                      {
                          return b.AddPlugin(true) && b.Command("programrecording") &&
                                 WaitUntil(
                                     [&]
                                     {
                                         b.Send("programming show");
                                         return b.App().WaitForMessage("programming modal", 1);
                                     },
                                     30);
                      },
                      true,
                      {"programming press synctime"},
                      {}},
        // "Start recording on event", whose checks come before the trigger set-up.
        SilentCommand{"trigger_setup_menu",
                      true,
                      {},
                      [](Bench& b) { return b.AddPlugin(true); },
                      true,
                      {"menu 1015"},
                      {}},
        SilentCommand{"step_recording_step",
                      true,
                      {},
                      [](Bench& b)
                      {
                          return b.AddPlugin(true) &&
                                 b.Command("steprecord " + b.Home() + "/steps.jvr") &&
                                 b.Plugin(0).WaitFor("mode 3");
                      },
                      true,
                      {"step"},
                      {}},
        SilentCommand{"device_information", true, {}, {}, true, {"menu 1026"}, {}},
        SilentCommand{"configuration_plugin",
                      true,
                      {},
                      {},
                      true,
                      {},
                      [](Bench& b) { b.StartProgram("addon_setup", b.m_setup); },
                      // Its requests begin once it has registered (slow to start under a
                      // sanitizer): the quit comes after that, not while it is still connecting.
                      "plugin name Configuration"},
        SilentCommand{"motor_plugin_transfer",
                      true,
                      {},
                      [](Bench& b)
                      {
                          auto& motor = b.StartProgram("addon_drive", b.m_motor);
                          const bool exclusive = WaitUntil(
                              [&]
                              {
                                  const std::string state = motor.State();
                                  return plottest::PlotPluginProcess::Field(state, "exclusive") ==
                                             "1" &&
                                         plottest::PlotPluginProcess::Field(state, "sc") != "0";
                              },
                              60);
                          if (!exclusive)
                              return false;
                          for (size_t i = 0; i < std::size(kMotorFields); ++i)
                          {
                              const std::string line =
                                  std::string("type ") + kMotorFields[i] + " " + kMotorPlate[i];
                              if (motor.Command(line) != "done " + line)
                                  return false;
                          }
                          return true;
                      },
                      true,
                      {},
                      [](Bench& b) { b.m_motor->Send("tool 6007"); }},
        // The instrument switched off and on again (its line hung up, then a new one on the same
        // path): disconnected, and connected again as it falls silent.
        SilentCommand{"reconnect_after_lost_line",
                      true,
                      {},
                      [](Bench& b)
                      {
                          b.Sim().End();
                          b.Sim().StartAgain();
                          return b.Command("menu 1020") &&
                                 WaitUntil(
                                     [&]
                                     {
                                         b.Send("deviceconnected");
                                         return b.App().WaitForMessage("deviceconnected 0", 1);
                                     },
                                     30);
                      },
                      true,
                      {"menu 1019"},
                      {}},
        SilentCommand{"start_all",
                      true,
                      {},
                      [](Bench& b) { return b.AddPlugin(false); },
                      true,
                      {"start"},
                      {}}),
    [](const testing::TestParamInfo<SilentCommand>& info) { return std::string(info.param.name); });
