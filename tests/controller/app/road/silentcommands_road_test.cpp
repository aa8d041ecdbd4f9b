// The user's commands against an instrument that falls silent just before them (the simulator
// stopped with SIGSTOP, or answering no more after a number of lines), each through the real
// controller, over a serial line and over GPIB (the test double): the window answers again within
// one time-out of the link and a second, the user is told once that the instrument does not
// answer, a quit signal sent a second after the command ends the controller and every plug-in
// within 10 s, nothing but the goodbye reaches the instrument after that signal, and nothing of
// theirs is left in /dev/shm. Each case is measured twice, on a controller of its own each time:
// once for how long the window stays unanswering and what the user is told, once for the quit.
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "controller/device/link/vxmdevice.h"
#include "tests/plugins/shared/plotpluginprocess.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/waitscale.h"
#include "tools/vxmsim/link/gpibprotocol.h"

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

// What the user is told when a command ends on an instrument that does not answer.
const char* const kSilentTold = "The VXM device does not answer.";

// What may still go to the instrument once the quit signal has come: the plain commands that give
// it back (the interval measurement stopped and reset, the output stopped, its text format,
// language and front panel), over GPIB also the bus's go-to-local and device clear. Nothing that
// asks.
const char* const kGoodbye[] = {"STOP",      "RESET", "CONT OFF",      "FRMT 0",
                                "LANG SCPI", "GTL",   "<go to local>", "<device clear>"};

bool IsGoodbye(const std::string& line)
{
    return std::find(std::begin(kGoodbye), std::end(kGoodbye), line) != std::end(kGoodbye);
}

// The marks the test puts on the simulator's serial line beside the controller: at the quit
// signal, and once every process has ended. Lines the simulator takes between them were sent
// after the signal, also while it was stopped and read nothing.
const char* const kQuitMark = "JVTESTQUITMARK";
const char* const kEndMark = "JVTESTENDMARK";

// Between the GPIB test double in the controller and the simulator's socket: every byte passes
// both ways, and each frame the controller's double hands over (a write's text, a device clear, a
// go-to-local) is noted with the moment it came, so that the test knows what was sent after the
// quit signal even while the simulator is stopped and reads nothing. (A stopped device takes one
// frame: the double hands over no other while that one waits for its reply.) Requests and replies
// go one at a time, so one thread passes both directions.
class GpibRelay
{
public:
    GpibRelay(const std::string& path, const std::string& upstream)
        : m_path(path), m_upstream(upstream)
    {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", m_path.c_str());
        m_ok = m_listen >= 0 && m_path.size() < sizeof addr.sun_path &&
               ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               ::listen(m_listen, 8) == 0 && ::pipe2(m_wake, O_CLOEXEC) == 0;
        if (m_ok)
            m_thread = std::thread([this] { Run(); });
    }
    ~GpibRelay()
    {
        if (m_thread.joinable())
        {
            const char byte = 0;
            (void)!::write(m_wake[1], &byte, 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
        ::unlink(m_path.c_str());
    }
    GpibRelay(const GpibRelay&) = delete;
    GpibRelay& operator=(const GpibRelay&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }
    // Everything it sent, each frame with its moment in seconds from `from`.
    std::string Timeline(Clock::time_point from) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string all;
        for (const auto& [at, text, toDevice] : m_sent)
        {
            char moment[32];
            std::snprintf(moment, sizeof moment, "%+.2f s ",
                          std::chrono::duration<double>(at - from).count());
            all += moment + text + "\n";
        }
        return all;
    }
    // What the controller sent from that moment on, in order.
    std::vector<std::string> SentSince(Clock::time_point from) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> lines;
        for (const auto& [at, text, toDevice] : m_sent)
            if (at >= from && toDevice)
                lines.push_back(text);
        return lines;
    }

private:
    struct Link
    {
        int down = -1; // the controller's double
        int up = -1;   // the simulator
        std::string frames;
    };

    void Run()
    {
        std::vector<Link> links;
        for (;;)
        {
            std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const Link& l : links)
            {
                fds.push_back({l.down, POLLIN, 0});
                fds.push_back({l.up, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            for (size_t i = links.size(); i-- > 0;)
            {
                bool open = true;
                if (fds[2 + 2 * i].revents)
                    open = Pass(links[i].down, links[i].up, &links[i]);
                if (open && fds[3 + 2 * i].revents)
                    open = Pass(links[i].up, links[i].down, nullptr);
                if (!open)
                {
                    ::close(links[i].down);
                    ::close(links[i].up);
                    links.erase(links.begin() + long(i));
                }
            }
            if (fds[1].revents & POLLIN)
            {
                Link l;
                l.down = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                l.up = ConnectUpstream();
                if (l.down >= 0 && l.up >= 0)
                    links.push_back(l);
                else
                    for (int fd : {l.down, l.up})
                        if (fd >= 0)
                            ::close(fd);
            }
        }
        for (const Link& l : links)
        {
            ::close(l.down);
            ::close(l.up);
        }
    }

    int ConnectUpstream() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", m_upstream.c_str());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // One read from `from` passed on whole to `to`; false once either side has gone.
    bool Pass(int from, int to, Link* noted)
    {
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        if (noted)
            Note(*noted, buffer, size_t(n));
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t sent = ::send(to, buffer + done, size_t(n - done), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += sent;
        }
        return true;
    }

    void Note(Link& link, const char* data, size_t size)
    {
        namespace gpib = yrk::sim::gpib;
        link.frames.append(data, size);
        while (link.frames.size() >= gpib::kHeaderSize)
        {
            const uint32_t length = gpib::GetU32(link.frames.data() + 1);
            if (link.frames.size() < gpib::kHeaderSize + length)
                break;
            const char type = link.frames[0];
            std::string text = link.frames.substr(gpib::kHeaderSize, length);
            link.frames.erase(0, gpib::kHeaderSize + length);
            if (type == gpib::kWrite)
            {
                // After the moment the board gives up on it.
                text.erase(0, std::min(text.size(), gpib::kDeadlineSize));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
            }
            else if (type == gpib::kClear)
                text = "<device clear>";
            else if (type == gpib::kLocal)
                text = "<go to local>";
            else if (type == gpib::kAddress)
            {
                // The double's own question when it opens a handle: only in the timeline.
                std::lock_guard<std::mutex> lock(m_lock);
                m_sent.push_back({Clock::now(), "(a handle opened: its address asked)", false});
                continue;
            }
            else
                continue;
            std::lock_guard<std::mutex> lock(m_lock);
            m_sent.push_back({Clock::now(), text, true});
        }
    }

    std::string m_path, m_upstream;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    bool m_ok = false;
    std::thread m_thread;
    mutable std::mutex m_lock;
    struct Frame
    {
        Clock::time_point at;
        std::string text;
        bool toDevice;
    };
    std::vector<Frame> m_sent;
};

class Bench;

enum class Told
{
    // The command asks the instrument: the user is told once, when it gives up.
    Once,
    // It asks nothing: nothing is told.
    Never,
    // It asks nothing itself, but what it leaves going (values flowing, a plug-in's own
    // questions; over GPIB a line the device does not take) may end on the silence and say so,
    // once.
    AtMostOnce,
};

// One case: the set-up, what makes the instrument silent, and the user's command.
struct SilentCommand
{
    std::string name;
    // The lines for the controller's door that make the command ("HOME/" stands for the
    // controller's home folder).
    std::vector<std::string> lines;
    // The controller connects to the instrument at its start (else it knows only where to
    // search for it).
    bool connected = true;
    // More of the simulator's arguments (a fault that silences it by itself).
    std::vector<std::string> simArgs;
    // What is done before the instrument falls silent; false when it could not be done.
    std::function<bool(Bench&)> prepare;
    // Stopped just before the command; false: the fault option silences it.
    bool stop = true;
    // What else the user does for the command (keys in a window).
    std::function<void(Bench&)> act;
    // A note of the controller after which the command's exchange may only begin (the device
    // search's end before its connect): the window is watched at least until it came.
    std::string until;
    // How often the user is told that the instrument does not answer.
    Told told = Told::Once;
    // Over the GPIB test double instead of the serial line.
    bool gpib = false;
    // The command is keys pressed in a window: on an X server of the case's own, where no other
    // test's window takes the keyboard focus between the focus given and the keys.
    bool keys = false;

    SilentCommand& Prepare(std::function<bool(Bench&)> f)
    {
        prepare = std::move(f);
        return *this;
    }
    SilentCommand& Act(std::function<void(Bench&)> f)
    {
        act = std::move(f);
        return *this;
    }
    SilentCommand& Keys(std::function<void(Bench&)> f)
    {
        act = std::move(f);
        keys = true;
        return *this;
    }
    SilentCommand& Until(const std::string& note)
    {
        until = note;
        return *this;
    }
    SilentCommand& SilencedBy(std::vector<std::string> args)
    {
        simArgs = std::move(args);
        stop = false;
        return *this;
    }
    SilentCommand& Unconnected()
    {
        connected = false;
        return *this;
    }
    SilentCommand& AsksNothing()
    {
        told = Told::Never;
        return *this;
    }
    SilentCommand& MayTellOnce()
    {
        told = Told::AtMostOnce;
        return *this;
    }
};

SilentCommand Row(const std::string& name, std::vector<std::string> lines = {})
{
    SilentCommand c;
    c.name = name;
    c.lines = std::move(lines);
    return c;
}

void PrintTo(const SilentCommand& c, std::ostream* out)
{
    *out << c.name;
}

// The simulator (its serial line held by the test beside the controller, or its GPIB socket
// behind the relay), the controller (connected or not), and the plug-ins a case starts.
class Bench
{
public:
    Bench(const SilentCommand& c, const std::string& tag)
        : m_sim(SimOptions(c)), m_work(MakeTempDir()), m_gpib(c.gpib)
    {
        std::vector<std::string> env = {"JUVANO_TEST_CHOICE=cancel"};
        std::string settings;
        if (m_gpib)
        {
            // Only the GPIB board is searched, through the relay to the simulator.
            m_relay = std::make_unique<GpibRelay>(m_work + "/gpib.sock", m_sim.GpibSocket());
            std::filesystem::create_directories(m_work + "/sysfs");
            env.push_back("JUVANO_SYSFS=" + m_work + "/sysfs");
            env.push_back(
                "JUVANO_GPIB_LIBRARY=" +
                (std::filesystem::path(JUVANO_APP_DIR).parent_path() / "lib" / "libgpibdouble.so")
                    .string());
            env.push_back("JUVANO_GPIB_SOCKETS=" + m_relay->Path());
        }
        else
        {
            HoldLine();
            // The link is named as a port to search, also where the controller connects to it at
            // its start.
            settings = "[device]\nports=" + m_sim.Link() + "\n";
            if (c.connected)
                env.push_back("JUVANO_TEST_DEVICE=" + m_sim.Link());
        }
        m_run = std::make_unique<ControlledApp>(tag.c_str(), env, settings,
                                                std::vector<std::string>{}, m_work + "/stderr.txt");
        m_port = ServerPort(*m_run->app);
        m_ok = m_port != 0 && (!m_gpib || m_relay->Ok());
        // Over GPIB the instrument is found and connected by the device search.
        if (m_ok && c.connected && m_gpib)
            m_ok = Command("menu 1021");
        if (m_ok && c.connected)
            m_ok = m_run->app->WaitForMessage("connected VXM240");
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
        if (m_line >= 0)
            ::close(m_line);
    }

    bool Ok() const { return m_ok; }
    bool OverGpib() const { return m_gpib; }
    AppProcess& App() { return *m_run->app; }
    yrk::test::SimProcess& Sim() { return m_sim; }
    const std::string& Shm() const { return m_run->shm; }
    const std::string& Home() const { return m_run->home; }
    // A door line, "HOME/" standing for the controller's home folder.
    void Send(std::string line)
    {
        for (size_t at = line.find("HOME/"); at != std::string::npos; at = line.find("HOME/", at))
        {
            line.replace(at, 4, Home());
            at += Home().size();
        }
        m_run->Command(line);
    }
    // The line sent and noted by the door.
    bool Command(const std::string& line, int seconds = 30)
    {
        const size_t before = Occurrences(App().Messages(), "command " + line + "\n");
        Send(line);
        return WaitUntil(
            [&] { return Occurrences(App().Messages(), "command " + line + "\n") > before; },
            seconds);
    }

    void NoteCommand(Clock::time_point at)
    {
        m_commandAt = at;
        m_toldBefore = Occurrences(App().Messages(), kSilentTold);
    }
    // How often the user was told that the instrument does not answer since the command (the
    // set-up may have told it too: a lost line).
    size_t ToldSinceCommand() { return Occurrences(App().Messages(), kSilentTold) - m_toldBefore; }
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

    // The simulator's serial line, opened by the test too before the controller opens it (which
    // then holds it exclusively), for the marks; again after the simulator was started anew.
    void HoldLine()
    {
        if (m_line >= 0)
            ::close(m_line);
        m_line = ::open(m_sim.Link().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }

    // The moment of the quit signal, marked where the controller's sending can be told apart.
    void MarkQuit()
    {
        m_quitAt = Clock::now();
        if (!m_gpib)
            m_quitMarked = PutMark(kQuitMark);
    }
    // What the controller sent to the instrument after the quit signal, once every process
    // has ended; nullopt when that cannot be told (a mark did not reach the simulator).
    std::optional<std::vector<std::string>> SentAfterQuit()
    {
        if (m_gpib)
            return m_relay->SentSince(m_quitAt);
        Resume();
        if (!m_quitMarked || !PutMark(kEndMark) ||
            !WaitUntil([&] { return MarkAt(kEndMark) >= 0; }, yrk::test::ScaledSeconds(10)))
            return std::nullopt;
        const std::vector<std::string> lines = m_sim.LoggedLines();
        const long from = MarkAt(kQuitMark), to = MarkAt(kEndMark);
        if (from < 0 || to < from)
            return std::nullopt;
        return std::vector<std::string>(lines.begin() + from + 1, lines.begin() + to);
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
    // The script editor's window, once a case opened it.
    std::string m_editor;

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
        if (m_gpib)
        {
            char quit[64] = "";
            if (m_quitAt != Clock::time_point())
                std::snprintf(quit, sizeof quit, ", the quit signal at %+.2f s",
                              std::chrono::duration<double>(m_quitAt - m_commandAt).count());
            all += std::string("--- handed over by the double, in seconds from the command") +
                   quit + "\n" + m_relay->Timeline(m_commandAt);
        }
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
    static yrk::test::SimOptions SimOptions(const SilentCommand& c)
    {
        yrk::test::SimOptions opts;
        opts.args = {"--deterministic"};
        opts.args.insert(opts.args.end(), c.simArgs.begin(), c.simArgs.end());
        opts.gpib = c.gpib;
        return opts;
    }

    // A mark written into the serial line as a line of its own. Once the controller has let the
    // line go its speed may no longer be the simulator's, which would drop the mark: it is set
    // to the simulator's then.
    bool PutMark(const char* mark)
    {
        if (m_line < 0)
            return false;
        termios line{};
        if (::tcgetattr(m_line, &line) == 0 && cfgetospeed(&line) != B115200)
        {
            cfmakeraw(&line);
            cfsetspeed(&line, B115200);
            ::tcsetattr(m_line, TCSANOW, &line);
        }
        const std::string text = std::string(mark) + "\n";
        return WaitUntil([&] { return ::write(m_line, text.data(), text.size()) > 0; }, 2);
    }
    // The index of the logged line that holds the mark; -1 when none.
    long MarkAt(const char* mark) const
    {
        const std::vector<std::string> lines = m_sim.LoggedLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(mark) != std::string::npos)
                return long(i);
        return -1;
    }

    yrk::test::SimProcess m_sim;
    std::string m_work;
    bool m_gpib = false;
    std::unique_ptr<GpibRelay> m_relay;
    int m_line = -1;
    Clock::time_point m_quitAt;
    Clock::time_point m_commandAt;
    size_t m_toldBefore = 0;
    bool m_quitMarked = false;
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
    size_t told = 0;
    double quitEnd = -1;
    // What reached the instrument after the quit signal; nullopt: not known.
    std::optional<std::vector<std::string>> sentAfter;
    std::vector<std::string> shmLeft;
};

std::string Describe(const SilentCommand& c, const Figures& f)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s: window held %.1f s, told %zu, SIGTERM end %.1f s, /dev/shm left %zu",
                  c.name.c_str(), f.held, f.told, f.quitEnd, f.shmLeft.size());
    std::string all = text;
    for (const std::string& entry : f.shmLeft)
        all += " " + entry;
    all += ", sent after the signal: ";
    if (!f.sentAfter)
        all += "(not known)";
    else if (f.sentAfter->empty())
        all += "nothing";
    else
        for (size_t i = 0; i < f.sentAfter->size(); ++i)
            all += (i ? " | " : "") + (*f.sentAfter)[i];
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
    bench.NoteCommand(command);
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
    std::optional<yrk::test::PrivateDisplay> display;
    if (c.keys)
    {
        display.emplace();
        display->UseInThisProcess();
    }
    {
        Bench bench(c, "silent_" + c.name);
        const auto command = RunCommand(bench, c);
        ASSERT_TRUE(command) << bench.App().Messages();
        figures.held = LongestUnanswered(bench, *command, limit, c.until);
        // The user is told by the time the command has given up: one time-out after it began,
        // with a little for the message to come.
        const auto told = [&] { return bench.ToldSinceCommand(); };
        if (c.told == Told::Once)
            WaitUntil([&] { return told() > 0; },
                      int(std::max(0.0, timeout * yrk::test::WaitScale() + 3.0 -
                                            SecondsSince(*command))));
        figures.told = told();
        report = bench.Report();
    }
    {
        Bench bench(c, "silentq_" + c.name);
        auto command = RunCommand(bench, c);
        ASSERT_TRUE(command) << bench.App().Messages();
        if (!c.until.empty())
        {
            ASSERT_TRUE(bench.App().WaitForMessage(c.until, int(limit))) << bench.App().Messages();
            command = Clock::now();
        }
        std::this_thread::sleep_until(*command + std::chrono::seconds(1));
        const pid_t group = bench.App().Pid();
        bench.MarkQuit();
        ASSERT_EQ(::kill(group, SIGTERM), 0);
        const auto quit = Clock::now();
        const bool ended = WaitUntil([&] { return bench.AllEnded(group); }, int(limit));
        figures.quitEnd = ended ? SecondsSince(quit) : limit;
        // The shared memory counts only after an end of its own: a kill leaves it by design.
        if (bench.ControllerEnded())
            figures.shmLeft = LeftInDevShm(bench.Shm());
        // Over GPIB the relay knows it also of a controller that did not end.
        if (ended || c.gpib)
            figures.sentAfter = bench.SentAfterQuit();
        report += "--- quit run\n" + bench.Report();
    }
    std::printf("%s\n", Describe(c, figures).c_str());
    RecordProperty("figures", Describe(c, figures));
    EXPECT_LE(figures.held, timeout * yrk::test::WaitScale() + 1.0) << Describe(c, figures) << "\n"
                                                                    << report;
    if (c.told == Told::AtMostOnce)
        EXPECT_LE(figures.told, 1u) << Describe(c, figures) << "\n" << report;
    else
        EXPECT_EQ(figures.told, c.told == Told::Once ? 1u : 0u) << Describe(c, figures) << "\n"
                                                                << report;
    EXPECT_LE(figures.quitEnd, 10.0 * yrk::test::WaitScale()) << Describe(c, figures) << "\n"
                                                              << report;
    ASSERT_TRUE(figures.sentAfter) << Describe(c, figures) << "\n" << report;
    for (const std::string& line : *figures.sentAfter)
        EXPECT_TRUE(IsGoodbye(line)) << line << "\n" << Describe(c, figures);
    EXPECT_TRUE(figures.shmLeft.empty()) << Describe(c, figures);
}

namespace
{

// The record-programming dialog shown modally, as before an event-driven recording.
bool ShowProgramming(Bench& b)
{
    return b.Command("programrecording") &&
           WaitUntil(
               [&]
               {
                   b.Send("programming show");
                   return b.App().WaitForMessage("programming modal", 1);
               },
               30);
}

// The script editor open on the instrument's script, the window answering again.
bool OpenEditor(Bench& b)
{
    if (!b.Command("menu 1028") || !b.Sim().WaitForLogged("FORM?"))
        return false;
    b.m_editor = yrk::test::WaitForXWindow("^unnamed  - Vxmsed$");
    return !b.m_editor.empty() && b.Command("deviceview");
}

// Keys pressed in the script editor.
std::function<void(Bench&)> EditorKeys(const std::string& keys)
{
    return [keys](Bench& b)
    {
        Xdotool({"windowfocus", "--sync", b.m_editor});
        Xdotool({"key", keys});
    };
}

// A recording of that kind started with values flowing: the plug-in switched to the recording
// mode, and for a continuous one its rows reaching it (a step recording's rows come with the
// steps, an event recording's with its start event).
std::function<bool(Bench&)> Recording(const std::string& line)
{
    return [line](Bench& b)
    {
        if (!b.AddPlugin(true) || !b.Command(line + " " + b.Home() + "/silent.jvr") ||
            !b.Plugin(0).WaitFor("mode 3"))
            return false;
        return line != "record" || b.Plugin(0).WaitForRows(3, 1, 60);
    };
}

bool ValuesFlowing(Bench& b)
{
    return b.AddPlugin(true);
}

// A configuration saved from the instrument while it answers, for the load.
bool SavedConfiguration(Bench& b)
{
    return b.Command("file " + b.Home() + "/saved.vxm") && b.Command("menu 1024") &&
           b.App().WaitForMessage("Configuration saved.");
}

// A project saved while the instrument answers: its device and configuration.
bool SavedProject(Bench& b)
{
    return b.Command("saveproject " + b.Home() + "/silent.jvp") &&
           b.App().WaitForMessage("project saved 1");
}

// Disconnected through the menu, the device view showing it.
bool Disconnected(Bench& b)
{
    return b.Command("menu 1020") && WaitUntil(
                                         [&]
                                         {
                                             b.Send("deviceconnected");
                                             return b.App().WaitForMessage("deviceconnected 0", 1);
                                         },
                                         30);
}

// The rows that run over the serial line only: the line's own loss, the dialog that asks the
// instrument nothing, the recordings whose waits above the link the continuous one shares, and
// the plug-ins' lent connection.
std::vector<SilentCommand> SerialOnly()
{
    return {
        // The instrument switched off and on again (its line hung up, then a new one on the same
        // path): disconnected, and connected again as it falls silent.
        Row("reconnect_after_lost_line", {"menu 1019"})
            .Prepare(
                [](Bench& b)
                {
                    b.Sim().End();
                    b.Sim().StartAgain();
                    b.HoldLine();
                    return Disconnected(b);
                }),
        // The record-programming dialog, where the user programs the triggers, asks nothing.
        Row("record_programming", {"programrecording"}).AsksNothing(),
        // Its button that sets the instrument's clock while values flow.
        // (While the output streams the clock is only written.)
        Row("trigger_setup_clock", {"programming press synctime"})
            .Prepare([](Bench& b) { return b.AddPlugin(true) && ShowProgramming(b); })
            .MayTellOnce(),
        // "Start recording on event", whose checks come before the trigger set-up.
        Row("trigger_setup_menu", {"menu 1015"}).Prepare(ValuesFlowing),
        Row("step_recording_start", {"steprecord HOME/silent.jvr"}).Prepare(ValuesFlowing),
        Row("step_recording_step", {"step"}).Prepare(Recording("steprecord")).MayTellOnce(),
        Row("step_recording_stop", {"stoprecord"}).Prepare(Recording("steprecord")).AsksNothing(),
        Row("event_recording_start", {"eventrecord HOME/silent.jvr"}).Prepare(ValuesFlowing),
        Row("event_recording_stop", {"stoprecord"}).Prepare(Recording("eventrecord")).AsksNothing(),
        // The plug-ins ask through the connection the controller lends them, in windows of their
        // own: the controller may tell it, once.
        Row("configuration_plugin")
            .MayTellOnce()
            .Act([](Bench& b) { b.StartProgram("addon_setup", b.m_setup); })
            // Its requests begin once it has registered (slow to start under a sanitizer): the
            // quit comes after that, not while it is still connecting.
            .Until("plugin name Configuration"),
        Row("motor_plugin_transfer")
            .MayTellOnce()
            .Prepare(
                [](Bench& b)
                {
                    auto& motor = b.StartProgram("addon_drive", b.m_motor);
                    const bool exclusive = WaitUntil(
                        [&]
                        {
                            const std::string state = motor.State();
                            return plottest::PlotPluginProcess::Field(state, "exclusive") == "1" &&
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
                })
            .Act([](Bench& b) { b.m_motor->Send("tool 6007"); }),
    };
}

// The rows that run over both links.
std::vector<SilentCommand> EitherLink()
{
    return {
        // The search finds the instrument, which answers its identity and then no more.
        Row("connect_after_search", {"menu 1021"})
            .Unconnected()
            .SilencedBy({"--fault", "silent-after=1"})
            .Until("search done"),
        // A search while connected to the instrument that has fallen silent: its port or address
        // is the connection's and not probed.
        Row("search", {"menu 1021"}).Until("search done").AsksNothing(),
        // It only gives the instrument back, asking nothing.
        Row("disconnect", {"menu 1020"}).Prepare(ValuesFlowing).AsksNothing(),
        Row("reconnect", {"menu 1019"}).Prepare(Disconnected),
        Row("reset", {"answer yes", "menu 1029"}),
        // It shows what the connection learnt and asks nothing.
        Row("device_information", {"menu 1026"}).AsksNothing(),
        // The record-programming dialog's button that sets the instrument's clock.
        Row("clock", {"programming press synctime"}).Prepare(ShowProgramming),
        Row("configuration_save", {"file HOME/silent.vxm", "menu 1024"}),
        Row("configuration_load", {"file HOME/saved.vxm", "menu 1023"}).Prepare(SavedConfiguration),
        Row("problem_report", {"form ok", "file HOME/report.pdf", "menu 1025"}),
        Row("script_editor", {"menu 1028"}),
        Row("script_editor_receive").Prepare(OpenEditor).Keys(EditorKeys("ctrl+l")),
        Row("script_editor_send").Prepare(OpenEditor).Keys(EditorKeys("ctrl+g")),
        Row("sampling_values", {"menu 1016"}),
        Row("transient_capture", {"capture transient HOME/silent.jvs 0 u1 100 200 0"}),
        Row("continuous_recording_start", {"record HOME/silent.jvr"}).Prepare(ValuesFlowing),
        // A recording's stop and "Stop" stop the output and ask nothing.
        Row("continuous_recording_stop", {"stoprecord"}).Prepare(Recording("record")).AsksNothing(),
        Row("remote_menu", {"menu 1022"}),
        Row("start_all", {"start"}).Prepare([](Bench& b) { return b.AddPlugin(false); }),
        Row("stop", {"pause"}).Prepare(ValuesFlowing).AsksNothing(),
        Row("project_open", {"openproject HOME/silent.jvp"}).Prepare(SavedProject),
    };
}

std::vector<SilentCommand> AllRows()
{
    std::vector<SilentCommand> rows = EitherLink();
    for (SilentCommand c : EitherLink())
    {
        c.name += "_gpib";
        c.gpib = true;
        // A command line the device does not take within its time-out ends a command too, and may
        // be told so: over GPIB the silent device takes none, where a serial line buffers them.
        if (c.told == Told::Never)
            c.told = Told::AtMostOnce;
        rows.push_back(c);
    }
    for (const SilentCommand& c : SerialOnly())
        rows.push_back(c);
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Commands, SilentInstrumentCommand, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<SilentCommand>& info)
                         { return info.param.name; });
