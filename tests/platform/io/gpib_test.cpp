// wxGPIB and the GPIB library calls of the device search, over the GPIB test
// double and the simulated instrument.
#include "platform/io/gpib.h"

#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

namespace yrk
{
namespace
{

class GpibDoubleTest : public ::testing::Test
{
protected:
    GpibDoubleTest() : m_sim(Options()) { test::UseGpibDouble({m_sim.GpibSocket()}); }
    static test::SimOptions Options()
    {
        test::SimOptions o;
        o.model = "VXM360";
        o.gpib = true;
        o.address = 7;
        return o;
    }
    static GpibSettings At(int address)
    {
        GpibSettings s;
        s.primaryAddress = address;
        s.timeoutCode = gpib::T100ms;
        return s;
    }
    test::SimProcess m_sim;
};

TEST_F(GpibDoubleTest, FindsTheListenerAndTalksToIt)
{
    GpibLibrary* lib = GpibLibrary::Get();
    ASSERT_NE(lib, nullptr) << GpibLibrary::LoadError();
    unsigned short pads[31];
    for (int i = 0; i < 30; ++i)
        pads[i] = static_cast<unsigned short>(i + 1);
    pads[30] = gpib::NOADDR;
    unsigned short found[32] = {};
    lib->FindLstn(0, pads, found, 31);
    EXPECT_FALSE(lib->Status() & gpib::ERR);
    ASSERT_EQ(lib->Count(), 1);
    EXPECT_EQ(found[0], 7);

    wxGPIB dev;
    // A board opens a device without asking the bus: nobody listening at 8 shows at the
    // first transfer, as an error.
    const GpibSettings elsewhere = At(8);
    ASSERT_EQ(dev.Open("gpib0", &elsewhere), 0);
    const std::string hello = "*IDN?\n";
    EXPECT_EQ(dev.Writev(hello.data(), hello.size(), 3000), -1);
    const GpibSettings here = At(7);
    ASSERT_EQ(dev.Open("gpib0", &here), 0);
    EXPECT_TRUE(dev.IsOpen());

    char buf[64];
    EXPECT_EQ(dev.Read(buf, sizeof buf), 0); // nothing to read: the device time-out
    const std::string q = "*IDN?\n";
    EXPECT_EQ(dev.Writev(q.data(), q.size(), 3000), 6);
    std::string line;
    EXPECT_EQ(dev.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line.rfind("YRK,VXM360,", 0), 0u) << line;
    EXPECT_EQ(dev.Ioctl(IOCTL_RESET, nullptr), 0);
    EXPECT_EQ(dev.Close(), 0);
    EXPECT_FALSE(dev.IsOpen());
}

TEST_F(GpibDoubleTest, AVanishedInstrumentGivesAnErrorNotAHang)
{
    wxGPIB dev;
    const GpibSettings here = At(7);
    ASSERT_EQ(dev.Open("gpib0", &here), 0);
    m_sim.Kill(SIGKILL);
    auto result = std::async(std::launch::async,
                             [&dev]
                             {
                                 std::string line;
                                 const int r = dev.ReadUntilEOS(line, "\n", -1, '"');
                                 char buf[8];
                                 return r + dev.Readv(buf, sizeof buf, -1);
                             });
    ASSERT_EQ(result.wait_for(yrk::test::Scaled(std::chrono::seconds(60))),
              std::future_status::ready);
    EXPECT_EQ(result.get(), -2);
}

// A device time-out longer than one library call may take (here 10 s) is waited for in calls
// of the slice's length: a read with nothing to read ends once the time is up, and a stop or the
// program's quit that comes meanwhile ends it within one call.
TEST_F(GpibDoubleTest, ALongDeviceTimeOutIsWaitedForInSlicesThatAStopOrAQuitEnds)
{
    GpibSettings slow = At(7);
    slow.timeoutCode = gpib::T1s;
    wxGPIB dev;
    ASSERT_EQ(dev.Open("gpib0", &slow), 0);
    char buf[64];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev.Read(buf, sizeof buf), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1000)) << "the device's own time-out";
    EXPECT_LT(waited, yrk::test::Scaled(std::chrono::milliseconds(2000)));

    slow.timeoutCode = gpib::T10s;
    ASSERT_EQ(dev.Open("gpib0", &slow), 0);
    // The cancel the device layer gives every transport (a worker's stop, the program's end).
    class Flag : public wxIOCancel
    {
    public:
        bool IsCancelled() const override { return raised.load(); }
        std::atomic<bool> raised{false};
    } stop;
    dev.SetCancel(&stop);
    {
        const char* what = "cancel";
        auto read = std::async(std::launch::async, [&] { return dev.Read(buf, sizeof buf); });
        start = std::chrono::steady_clock::now();
        // Within the wait: the read asks the library at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.raised = true;
        ASSERT_EQ(read.wait_for(yrk::test::Scaled(std::chrono::seconds(5))),
                  std::future_status::ready)
            << what;
        EXPECT_EQ(read.get(), 0) << what;
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  yrk::test::Scaled(std::chrono::milliseconds(1000)))
            << what;
    }
    dev.SetCancel(nullptr);
}

} // namespace
} // namespace yrk
