// The device search against the simulator: serial ports at their baud rates over real
// pseudo-terminals, instruments that answer nothing or garbage or in the binary output format
// (its identity as definite-length blocks), a terminal whose other side
// never reads, a path that is no terminal, a port another program holds, and two instruments on
// the GPIB test double. Every case is a search of its own, all running at once.
#include "tests/controller/device/search/searchsupport.h"

#include "controller/device/search/interfacelists.h"
#include "controller/device/search/searchthreads.h"
#include "platform/io/gpiblib.h"
#include "platform/io/serialport.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace yrk;
using searchtest::SearchRun;
using test::SimOptions;
using test::SimProcess;

namespace
{

SimOptions Sim(const std::string& model, std::vector<std::string> args = {})
{
    SimOptions o;
    o.model = model;
    o.args = std::move(args);
    return o;
}

SimOptions GpibSim(const std::string& model, int address)
{
    SimOptions o;
    o.model = model;
    o.gpib = true;
    o.address = address;
    return o;
}

// A pseudo-terminal whose other side is never read: what we write piles up. The terminal is
// kept full by a writer of its own (the probe's open and resets flush some of it, the writer
// fills it again), so the probe's question waits out its write time-out, and no answer comes.
class StuffedTerminal
{
public:
    explicit StuffedTerminal(const std::string& dir) : m_link(dir + "/ttyStuffed")
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m_master, 0);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        const std::string slave = ::ptsname(m_master);
        m_slave = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        const std::string block(4096, 'x');
        size_t written = 0;
        for (int i = 0; i < 1000; ++i)
        {
            const ssize_t n = ::write(m_slave, block.data(), block.size());
            if (n <= 0)
                break;
            written += size_t(n);
        }
        EXPECT_GT(written, 0u);
        EXPECT_EQ(::symlink(slave.c_str(), m_link.c_str()), 0);
        m_writer = std::thread(
            [this, block]
            {
                while (!m_stop)
                {
                    if (::write(m_slave, block.data(), block.size()) <= 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~StuffedTerminal()
    {
        m_stop = true;
        m_writer.join();
        ::unlink(m_link.c_str());
        ::close(m_slave);
        ::close(m_master);
    }
    const std::string& Link() const { return m_link; }

private:
    std::string m_link;
    int m_master = -1;
    int m_slave = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

std::string Text(const wxString& s)
{
    return std::string(s.utf8_str());
}

struct Case
{
    std::string name;
    std::string interfaces;
    std::string parameters;
    int exitCode;
    std::string exitText;
    size_t found;
    std::unique_ptr<SearchRun> run = nullptr;
};

} // namespace

TEST(DeviceSearchSim, EachProbeEndsAsItsInterfaceAllows)
{
    const std::string dir = test::MakeTempDir("search_table");
    SimProcess at57600(Sim("VXM240", {"--baud", "57600"}));
    SimProcess silent(Sim("VXM12", {"--fault", "silent"}));
    SimProcess garbage(Sim("VXM360", {"--fault", "garbage"}));
    SimProcess held(Sim("VXM12"));
    StuffedTerminal stuffed(dir);
    const std::string notTerminal = dir + "/ttyPlainFile";
    std::ofstream(notTerminal) << "not a terminal\n";
    SimProcess spare1(Sim("VXM12"));
    SimProcess spare2(Sim("VXM12"));
    // Left in the binary output format, as a controller killed while connected leaves it: it
    // answers its identity as definite-length blocks.
    SimProcess blocks(Sim("VXM12"));
    {
        wxSerialPort before;
        ASSERT_EQ(before.Open(blocks.Link().c_str()), 0);
        ASSERT_EQ(before.SetBaudRate(115200), 0);
        ASSERT_EQ(before.Writev("FRMT 1\n", 7, 1000), 7);
        ASSERT_TRUE(blocks.WaitForLogged("FRMT 1"));
        before.Close();
    }
    SimProcess gpib5(GpibSim("VXM240", 5));
    SimProcess gpib12(GpibSim("VXM360", 12));
    test::UseGpibDouble({gpib5.GpibSocket(), gpib12.GpibSocket()});
    GpibLibrary::SetPath("");

    wxSerialPort holder;
    ASSERT_EQ(holder.Open(held.Link().c_str()), 0) << "another program holds this port";

    std::vector<Case> cases;
    cases.push_back({"57600 baud", at57600.Link(), "", 0, "valid device found", 1});
    cases.push_back({"silent", silent.Link(), "", 0, "port search complete", 0});
    cases.push_back({"garbage", garbage.Link(), "", -4, "communication with device failed", 0});
    cases.push_back({"never read", stuffed.Link(), "", 0, "port search complete", 0});
    cases.push_back(
        {"no terminal", notTerminal, "", -1, "interface " + notTerminal + " not available", 0});
    cases.push_back(
        {"held", held.Link(), "", -1, "interface " + held.Link() + " not available", 0});
    cases.push_back({"gpib 5 and 12", "gpib0", "", 0, "port search complete", 2});
    cases.push_back(
        {"not a number", spare1.Link(), "57600,fast", -2, "illegal interfaceparameter fast", 0});
    cases.push_back(
        {"rate refused", spare2.Link(), "12345", -3, "baudrate 12345 could not be set", 0});
    cases.push_back({"block answers", blocks.Link(), "", 0, "valid device found", 1});

    for (Case& c : cases)
    {
        c.run = std::make_unique<SearchRun>();
        ASSERT_EQ(c.run->Search().StartAll(c.interfaces, c.parameters), 0) << c.name;
    }
    std::printf("%-14s %6s  %s\n", "case", "exit", "text");
    for (Case& c : cases)
    {
        ASSERT_TRUE(c.run->Collect(120)) << c.name;
        EXPECT_EQ(c.run->Search().Wait(), 0) << c.name;
        const auto exits = c.run->ProbeExits();
        ASSERT_EQ(exits.size(), 1u) << c.name;
        std::printf("%-14s %6d  %s\n", c.name.c_str(), exits[0].code, exits[0].text.c_str());
        EXPECT_EQ(exits[0].code, c.exitCode) << c.name;
        EXPECT_EQ(exits[0].text, c.exitText) << c.name;
        EXPECT_EQ(c.run->Found().size(), c.found) << c.name;
        EXPECT_EQ(c.run->DoneCount(), int(c.found)) << c.name;
        EXPECT_EQ(c.run->SearchExit().code, 0) << c.name;
        EXPECT_EQ(c.run->SearchExit().text, "search completed") << c.name;
    }

    // Found after 38400 and 115200 went unanswered; 230400 was never tried. The instrument
    // heard one question and was given back to its front panel.
    const auto found57600 = cases[0].run->Found();
    ASSERT_EQ(found57600.size(), 1u);
    EXPECT_EQ(Text(found57600[0].ToString()),
              "YRK, VXM240, " + Text(found57600[0].GetSerialNumber()) + ", " +
                  Text(found57600[0].GetFirmware()) + " 0 " + at57600.Link() + " 57600");
    EXPECT_TRUE(found57600[0].IsValid());
    EXPECT_EQ(cases[0].run->CountOf(YRKEVT_STATUS, 1001), 3) << "three baud rates tried";
    EXPECT_EQ(at57600.LoggedLines(), (std::vector<std::string>{"*idn?;*idn?;*idn?", "GTL"}));

    EXPECT_EQ(cases[1].run->CountOf(YRKEVT_STATUS, 1001), 4) << "every rate tried";
    EXPECT_EQ(silent.LoggedLines(), std::vector<std::string>{"*idn?;*idn?;*idn?"})
        << "heard only at its own speed, and never given back: nothing answered";
    EXPECT_TRUE(held.LoggedLines().empty()) << "a port in use is never touched";

    const auto onBus = cases[6].run->Found();
    ASSERT_EQ(onBus.size(), 2u);
    EXPECT_EQ(Text(onBus[0].GetModel()), "VXM240");
    EXPECT_EQ(onBus[0].GetPrimaryAddress(), 5);
    EXPECT_EQ(onBus[0].GetInterfaceType(), INTERFACE_GPIB_BUFFERED);
    EXPECT_EQ(Text(onBus[0].GetPort()), "gpib0");
    EXPECT_EQ(Text(onBus[1].GetModel()), "VXM360");
    EXPECT_EQ(onBus[1].GetPrimaryAddress(), 12);

    // Found at its own speed and given back; nothing else was written to it.
    const auto inBlocks = cases[9].run->Found();
    ASSERT_EQ(inBlocks.size(), 1u);
    EXPECT_EQ(Text(inBlocks[0].GetIdnString()), "YRK,VXM12," + Text(inBlocks[0].GetSerialNumber()) +
                                                    "," + Text(inBlocks[0].GetFirmware()));
    EXPECT_TRUE(inBlocks[0].IsValid());
    EXPECT_EQ(inBlocks[0].GetBaudRate(), 115200);
    EXPECT_EQ(blocks.LoggedLines(),
              (std::vector<std::string>{"FRMT 1", "*idn?;*idn?;*idn?", "GTL"}));
    holder.Close();
    std::filesystem::remove_all(dir);
}

// The criteria: each compared without regard to case, each a part of its field; a found
// instrument that does not match is given back to its front panel and not counted.
TEST(DeviceSearchSim, CriteriaInLowerCaseAndInPart)
{
    SimProcess vxm240(Sim("VXM240", {"--serial", "424242", "--firmware", "2.120"}));
    struct Criteria
    {
        std::string manufacturer, model, serial, firmware;
        int exitCode;
    };
    const Criteria table[] = {
        {"yrk", "vxm2", "", "", 0},  {"", "xm24", "4242", "2.1", 0}, {"", "", "", "", 0},
        {"", "vxm12", "", "", -10},  {"", "", "4243", "", -10},      {"yrkx", "", "", "", -10},
        {"", "", "", "2.120 ", -10},
    };
    for (const Criteria& c : table)
    {
        SearchRun run;
        ASSERT_EQ(run.Search().Start(c.manufacturer, c.model, c.serial, c.firmware, vxm240.Link(),
                                     "115200"),
                  0);
        ASSERT_TRUE(run.Collect());
        const auto exits = run.ProbeExits();
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].code, c.exitCode) << c.model << c.serial;
        EXPECT_EQ(run.DoneCount(), c.exitCode == 0 ? 1 : 0);
        EXPECT_EQ(run.Found().size(), c.exitCode == 0 ? 1u : 0u);
        if (c.exitCode == -10)
        {
            EXPECT_EQ(exits[0].text, "device found, but not matching search criteria");
        }
        EXPECT_EQ(run.Search().Wait(), 0);
    }
    EXPECT_EQ(vxm240.LoggedLines().size(), 2 * std::size(table)) << "a question and GTL each";
}

// A search over four ports: the probes run at the same time, so every probe has started before
// the first one ends, and the whole search costs what the slowest port costs.
TEST(DeviceSearchSim, FourPortsAreProbedAtTheSameTime)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    std::string list;
    for (const char* model : {"VXM12", "VXM240", "VXM360", "VXM240"})
    {
        sims.push_back(std::make_unique<SimProcess>(Sim(model)));
        list += (list.empty() ? "" : ",") + sims.back()->Link();
    }
    SearchRun run;
    ASSERT_EQ(run.Search().StartAll(list, ""), 0);
    ASSERT_TRUE(run.Collect());
    EXPECT_EQ(run.DoneCount(), 4);
    size_t starts = 0;
    bool exitSeen = false;
    for (const auto& e : run.Events())
    {
        if (e->GetUserValue() != 1)
            continue;
        if (e->GetEventType() == YRKEVT_THREAD_EXIT)
            exitSeen = true;
        if (e->GetEventType() == YRKEVT_THREAD_START)
        {
            EXPECT_FALSE(exitSeen) << "a probe started only after another had ended";
            ++starts;
        }
    }
    EXPECT_EQ(starts, 4u);
    // The progress step is a quarter for each probe.
    EXPECT_EQ(run.CountOf(YRKEVT_STATUS, 1025), 4);
    EXPECT_EQ(run.Search().Wait(), 0);
}

// Stop while the probes wait on their instruments: every thread ends with -12 at once, and
// Stop gives -2; a second Stop finds no search.
TEST(DeviceSearchSim, StopEndsEveryProbe)
{
    SimProcess a(Sim("VXM12", {"--fault", "silent"}));
    SimProcess b(Sim("VXM240", {"--fault", "silent"}));
    SearchRun run;
    ASSERT_EQ(run.Search().StartAll(a.Link() + "," + b.Link(), ""), 0);
    ASSERT_TRUE(run.WaitForProgressOf(2)) << "both probes are at work";
    EXPECT_TRUE(run.Search().IsRunning());
    EXPECT_EQ(run.Search().Stop(), -2);
    EXPECT_FALSE(run.Search().IsRunning());
    EXPECT_EQ(run.Search().Stop(), -11);
    EXPECT_EQ(run.Search().Wait(), -11);
    ASSERT_TRUE(run.Collect(5));
    const auto probes = run.ProbeExits();
    ASSERT_EQ(probes.size(), 2u);
    for (const auto& exit : probes)
    {
        EXPECT_EQ(exit.code, -12);
        EXPECT_EQ(exit.text, "Thread aborted");
    }
    EXPECT_EQ(run.SearchExit().code, -12);
    EXPECT_EQ(run.SearchExit().text, "Thread aborted");
    EXPECT_EQ(run.DoneCount(), -1) << "an aborted search reports no count";
}

// A search that ended is still there until it is collected: Start refuses, Wait collects, and
// then the next search starts.
TEST(DeviceSearchSim, StartBeforeTheLastSearchWasCollected)
{
    SimProcess sim(Sim("VXM360"));
    SearchRun run;
    ASSERT_EQ(run.Search().StartAll(sim.Link(), "115200"), 0);
    EXPECT_EQ(run.Search().StartAll(sim.Link(), "115200"), -1) << "while it runs";
    ASSERT_TRUE(run.Collect());
    // The exit event comes just before the thread is gone.
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(10));
    while (run.Search().IsRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(run.Search().IsRunning());
    EXPECT_EQ(run.Search().StartAll(sim.Link(), "115200"), -1) << "ended, not collected";
    EXPECT_EQ(run.Search().Wait(), 0);
    EXPECT_EQ(run.Search().StartAll(sim.Link(), "115200"), 0);
    EXPECT_EQ(run.Search().Wait(), 0);
}

// Without any interface the search says so and reports no count; "," alone names no interface,
// so there is no probe (and no division by their number), a count of 0 and a completed search.
TEST(DeviceSearchSim, NoInterfacesAndSeparatorsAlone)
{
    const std::string sysfs = test::MakeTempDir("search_nosys");
    ::setenv("JUVANO_SYSFS", sysfs.c_str(), 1);
    GpibLibrary::SetPath("/nonexistent/libgpib-missing.so");
    {
        SearchRun run;
        ASSERT_EQ(run.Search().StartAll("", ""), 0);
        ASSERT_TRUE(run.Collect(10));
        EXPECT_EQ(run.SearchExit().code, 0);
        EXPECT_EQ(run.SearchExit().text, "No interfaces to search");
        EXPECT_EQ(run.DoneCount(), -1);
        EXPECT_TRUE(run.ProbeExits().empty());
        run.Search().Wait();
    }
    for (const char* separators : {",", ",,,"})
    {
        SearchRun run;
        ASSERT_EQ(run.Search().StartAll(separators, ""), 0);
        ASSERT_TRUE(run.Collect(10));
        EXPECT_EQ(run.DoneCount(), 0) << separators;
        EXPECT_EQ(run.SearchExit().text, "search completed");
        EXPECT_TRUE(run.ProbeExits().empty());
        run.Search().Wait();
    }
    GpibLibrary::SetPath("");
    ::unsetenv("JUVANO_SYSFS");
    std::filesystem::remove_all(sysfs);
}
