// The GPIB test double as the GPIB transport loads it: dlopen, the driver's C
// calls, simulators listening at their primary addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/wait.h>

#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

using yrk::test::SimOptions;
using yrk::test::SimProcess;

namespace
{

constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x0100;
constexpr int ENOL = 2, EABO = 6;
constexpr int T1ms = 5, T100ms = 9, T300ms = 10, T1s = 11;
constexpr int REOS = 0x0400;
constexpr unsigned short NOADDR = 0xFFFF;

// The driver's calls, resolved from the library like the GPIB transport does.
struct Driver
{
    void* handle = nullptr;
    int (*ibdev)(int, int, int, int, int, int);
    int (*ibonl)(int, int);
    int (*ibclr)(int);
    int (*ibwrt)(int, const void*, long);
    int (*ibrd)(int, void*, long);
    int (*ibtmo)(int, int);
    int (*ibeos)(int, int);
    int (*ibloc)(int);
    int (*ibrsc)(int, int);
    int (*ibsic)(int);
    void (*SendIFC)(int);
    void (*FindLstn)(int, const unsigned short*, unsigned short*, int);
    int (*ThreadIbsta)();
    int (*ThreadIberr)();
    long (*ThreadIbcntl)();
    int* ibsta;
    long* ibcntl;

    template <class F> void Resolve(F& f, const char* name)
    {
        f = reinterpret_cast<F>(dlsym(handle, name));
        ASSERT_NE(f, nullptr) << name;
    }

    void Load()
    {
        handle = dlopen(std::getenv("JUVANO_GPIB_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        Resolve(ibdev, "ibdev");
        Resolve(ibonl, "ibonl");
        Resolve(ibclr, "ibclr");
        Resolve(ibwrt, "ibwrt");
        Resolve(ibrd, "ibrd");
        Resolve(ibtmo, "ibtmo");
        Resolve(ibeos, "ibeos");
        Resolve(ibloc, "ibloc");
        Resolve(ibrsc, "ibrsc");
        Resolve(ibsic, "ibsic");
        Resolve(SendIFC, "SendIFC");
        Resolve(FindLstn, "FindLstn");
        Resolve(ThreadIbsta, "ThreadIbsta");
        Resolve(ThreadIberr, "ThreadIberr");
        Resolve(ThreadIbcntl, "ThreadIbcntl");
        Resolve(ibsta, "ibsta");
        Resolve(ibcntl, "ibcntl");
    }

    std::string Read(int ud, long count, int& status)
    {
        std::string buffer(size_t(count), '\0');
        status = ibrd(ud, buffer.data(), count);
        buffer.resize(size_t(ThreadIbcntl()));
        return buffer;
    }

    void Write(int ud, const std::string& text)
    {
        const int status = ibwrt(ud, text.data(), long(text.size()));
        ASSERT_EQ(status & ERR, 0);
        ASSERT_EQ(ThreadIbcntl(), long(text.size()));
    }
};

class GpibDouble : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimOptions five;
        five.gpib = true;
        five.address = 5;
        SimOptions seven = five;
        seven.address = 7;
        seven.model = "VXM360";
        m_five = std::make_unique<SimProcess>(five);
        m_seven = std::make_unique<SimProcess>(seven);
        yrk::test::UseGpibDouble({m_five->GpibSocket(), m_seven->GpibSocket()});
        m_driver.Load();
    }

    std::unique_ptr<SimProcess> m_five, m_seven;
    Driver m_driver;
};

} // namespace

TEST_F(GpibDouble, DevicesAtTheirAddressesAnswerWithEnd)
{
    Driver& d = m_driver;
    const int five = d.ibdev(0, 5, 0, T1s, 1, 0);
    const int seven = d.ibdev(0, 7, 0, T1s, 1, 0);
    ASSERT_GE(five, 0);
    ASSERT_GE(seven, 0);
    d.Write(five, "*IDN?\n");
    d.Write(seven, "*IDN?\n");
    int status = 0;
    EXPECT_EQ(d.Read(seven, 1024, status), "YRK,VXM360,123456,4.076\n");
    EXPECT_EQ(status & (END | ERR | CMPL), END | CMPL);
    EXPECT_EQ(*d.ibsta, status) << "the data symbol follows the call";
    EXPECT_EQ(*d.ibcntl, 24);

    // A short read returns the count asked for, without END; the rest follows.
    EXPECT_EQ(d.Read(five, 4, status), "YRK,");
    EXPECT_EQ(status & (END | ERR), 0);
    EXPECT_EQ(d.Read(five, 1024, status), "VXM240,123456,2.120\n");
    EXPECT_TRUE(status & END);

    // Two answers are two messages: each read ends at its own END.
    d.Write(five, "*OPC?\n*IDN?\n");
    EXPECT_EQ(d.Read(five, 1024, status), "1\n");
    EXPECT_EQ(d.Read(five, 1024, status), "YRK,VXM240,123456,2.120\n");

    // With REOS the read also ends at the end-of-string byte.
    d.ibeos(five, REOS | ',');
    d.Write(five, "*IDN?\n");
    EXPECT_EQ(d.Read(five, 1024, status), "YRK,");
    EXPECT_TRUE(status & END);
    d.ibeos(five, 0);
    EXPECT_EQ(d.Read(five, 1024, status), "VXM240,123456,2.120\n");

    EXPECT_EQ(d.ibonl(five, 0) & ERR, 0);
    EXPECT_EQ(d.ibonl(seven, 0) & ERR, 0);
    EXPECT_EQ(m_five->LoggedLines(),
              (std::vector<std::string>{"*IDN?", "*OPC?", "*IDN?", "*IDN?"}));
}

TEST_F(GpibDouble, ReadWithNothingToReadTimesOut)
{
    Driver& d = m_driver;
    const int ud = d.ibdev(0, 5, 0, T100ms, 1, 0);
    ASSERT_GE(ud, 0);
    int status = 0;
    EXPECT_EQ(d.Read(ud, 100, status), "");
    EXPECT_EQ(status & (ERR | TIMO), ERR | TIMO);
    EXPECT_EQ(d.ThreadIberr(), EABO);

    // Device clear drops an answer nobody read.
    d.Write(ud, "*IDN?\n");
    EXPECT_EQ(d.ibclr(ud) & ERR, 0);
    d.Read(ud, 100, status);
    EXPECT_TRUE(status & TIMO);
    EXPECT_EQ(d.ibloc(ud) & ERR, 0);
    d.ibtmo(ud, T1s);
    d.Write(ud, "*OPC?\n");
    EXPECT_EQ(d.Read(ud, 100, status), "1\n");
    EXPECT_EQ(m_five->LoggedLines(),
              (std::vector<std::string>{"*IDN?", "<device clear>", "<go to local>", "*OPC?"}));
    d.ibonl(ud, 0);
}

// A board gives up on a device that takes no byte and sends none at the device's time-out (ibtmo,
// the T-codes), with ERR, TIMO and EABO and the count of what went; the double waited 5 s for each
// frame of a stopped simulator whatever the time-out, and a program that asked a stopped
// instrument over GPIB hung minutes. What was handed over before a time-out is not carried out
// once the simulator goes on (a board's bytes that the device never took), and the device then
// answers as before.
TEST_F(GpibDouble, AStoppedInstrumentTimesOutAtTheDevicesTimeOut)
{
    Driver& d = m_driver;
    const struct
    {
        int code;
        long ms;
    } codes[] = {{T1ms, 1}, {T100ms, 100}, {T300ms, 300}};
    for (const auto& c : codes)
    {
        SCOPED_TRACE(c.ms);
        const int ud = d.ibdev(0, 5, 0, c.code, 1, 0);
        ASSERT_GE(ud, 0);
        const size_t logged = m_five->LoggedLines().size();
        {
            yrk::test::StoppedSim stopped(*m_five);
            // Within one time-out and a second: the simulator's frames are given a little
            // longer than a board's handshake, never the old 5 s.
            const auto limit = yrk::test::Scaled(std::chrono::milliseconds(c.ms + 1000));
            const std::string line = "*IDN?\n";
            const struct
            {
                const char* call;
                std::function<int()> run;
            } calls[] = {
                {"ibwrt", [&] { return d.ibwrt(ud, line.data(), long(line.size())); }},
                {"ibrd",
                 [&]
                 {
                     char buffer[100];
                     return d.ibrd(ud, buffer, sizeof buffer);
                 }},
                {"ibclr", [&] { return d.ibclr(ud); }},
                // A second write while the first is still handed over: it does not pile up.
                {"ibwrt", [&] { return d.ibwrt(ud, line.data(), long(line.size())); }},
            };
            for (const auto& call : calls)
            {
                SCOPED_TRACE(call.call);
                const auto start = std::chrono::steady_clock::now();
                const int status = call.run();
                const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                EXPECT_LE(took.count(), limit.count());
                EXPECT_EQ(status & (ERR | TIMO | END), ERR | TIMO);
                EXPECT_EQ(d.ThreadIberr(), EABO);
                EXPECT_EQ(d.ThreadIbcntl(), 0);
            }
        }
        d.ibtmo(ud, T1s);
        d.Write(ud, "*OPC?\n");
        int status = 0;
        EXPECT_EQ(d.Read(ud, 100, status), "1\n");
        EXPECT_EQ(status & (END | ERR), END);
        EXPECT_EQ(m_five->LoggedLines(logged), (std::vector<std::string>{"*OPC?"}))
            << "what timed out reached the instrument";
        d.ibonl(ud, 0);
    }
}

TEST_F(GpibDouble, FindListenersAndMissingAddresses)
{
    Driver& d = m_driver;
    EXPECT_EQ(d.ibrsc(0, 1) & ERR, 0);
    EXPECT_EQ(d.ibsic(0) & ERR, 0);
    d.SendIFC(0);
    EXPECT_EQ(d.ThreadIbsta() & ERR, 0);
    std::vector<unsigned short> pads;
    for (unsigned short p = 1; p <= 30; ++p)
        pads.push_back(p);
    pads.push_back(NOADDR);
    std::vector<unsigned short> found(31, 0);
    d.FindLstn(0, pads.data(), found.data(), 31);
    EXPECT_EQ(d.ThreadIbsta() & ERR, 0);
    ASSERT_EQ(d.ThreadIbcntl(), 2);
    EXPECT_EQ(found[0], 5);
    EXPECT_EQ(found[1], 7);
    EXPECT_EQ(found[2], NOADDR);

    EXPECT_EQ(d.ibdev(1, 5, 0, T1s, 1, 0), -1) << "there is one board only";
}

// A board's ibdev asks nothing on the bus: it gives a handle at once, also for an address nobody
// listens at or whose instrument is stopped (the double waited 5 s there for the simulator's
// address, a window that opened such a connection with it). The first transfer finds out: no
// listener at all is ENOL at once, a listener that takes nothing the device's time-out.
TEST_F(GpibDouble, AHandleIsMadeAtOnceAndItsFirstTransferFindsTheListener)
{
    Driver& d = m_driver;
    const std::string line = "*IDN?\n";
    const auto quick = yrk::test::Scaled(std::chrono::milliseconds(1000));
    auto took = [](auto start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    };

    auto start = std::chrono::steady_clock::now();
    const int nobody = d.ibdev(0, 9, 0, T1s, 1, 0);
    ASSERT_GE(nobody, 0);
    EXPECT_LE(took(start).count(), quick.count());
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(d.ibwrt(nobody, line.data(), long(line.size())) & ERR, ERR);
    EXPECT_EQ(d.ThreadIberr(), ENOL);
    EXPECT_LE(took(start).count(), quick.count()) << "every simulator answered its address";
    int status = 0;
    d.Read(nobody, 100, status);
    EXPECT_EQ(d.ThreadIberr(), ENOL) << "and stays missing";
    EXPECT_EQ(d.ibonl(nobody, 0) & ERR, 0);

    {
        yrk::test::StoppedSim stopped(*m_five);
        start = std::chrono::steady_clock::now();
        const int ud = d.ibdev(0, 5, 0, T100ms, 1, 0);
        ASSERT_GE(ud, 0);
        EXPECT_LE(took(start).count(), quick.count()) << "no wait for the stopped simulator";
        // The simulator at 7 answers its address at once; the stopped one may be the device.
        start = std::chrono::steady_clock::now();
        EXPECT_EQ(d.ibwrt(ud, line.data(), long(line.size())) & (ERR | TIMO), ERR | TIMO);
        EXPECT_EQ(d.ThreadIberr(), EABO);
        EXPECT_EQ(d.ThreadIbcntl(), 0);
        EXPECT_LE(took(start).count(), quick.count()) << "the device's time-out";
        d.ibonl(ud, 0);
    }
    // Once it goes on, a new handle reaches it as before.
    const int ud = d.ibdev(0, 5, 0, T1s, 1, 0);
    ASSERT_GE(ud, 0);
    d.Write(ud, "*OPC?\n");
    EXPECT_EQ(d.Read(ud, 100, status), "1\n");
    d.ibonl(ud, 0);
}

TEST(GpibDoubleOutput, ContinuousOutputThenDropAfter)
{
    SimOptions opts;
    opts.gpib = true;
    opts.address = 9;
    opts.args = {"--fault", "drop-after=2"};
    SimProcess sim(opts);
    yrk::test::UseGpibDouble({sim.GpibSocket()});
    Driver d;
    d.Load();
    const int ud = d.ibdev(0, 9, 0, T1s, 1, 0);
    ASSERT_GE(ud, 0);
    d.Write(ud, "FRMT 1;ACTN;*TST? 20;*TST? 21\n");
    d.Write(ud, "CONT ON\n");
    int status = 0;
    for (int n = 0; n < 2; ++n)
    {
        // Each record is one message: a block of two words and its line end.
        d.ibtmo(ud, 13); // T10s: a record comes every 0.2 s
        const std::string record = d.Read(ud, 4096, status);
        EXPECT_EQ(record.size(), 3 + 8 + 1u) << n;
        EXPECT_EQ(record.substr(0, 3), "#18");
        EXPECT_EQ(record.back(), '\n');
        EXPECT_TRUE(status & END);
    }
    // Then the simulator drops the connection: an error, not a hang.
    d.Read(ud, 4096, status);
    EXPECT_TRUE(status & ERR);
    d.ibonl(ud, 0);
}

TEST_F(GpibDouble, DeadSimulatorGivesErrorNotAHang)
{
    Driver& d = m_driver;
    const int ud = d.ibdev(0, 7, 0, 0 /* no time limit */, 1, 0);
    ASSERT_GE(ud, 0);
    m_seven->Kill(SIGKILL);
    ::waitpid(m_seven->Pid(), nullptr, 0);
    const std::string line = "*IDN?\n";
    const int written = d.ibwrt(ud, line.data(), long(line.size()));
    int status = 0;
    d.Read(ud, 100, status);
    EXPECT_TRUE((written & ERR) || (status & ERR));
    EXPECT_TRUE(status & ERR);
    d.ibonl(ud, 0);
}
