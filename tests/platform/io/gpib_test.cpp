// wxGPIB and the GPIB library calls of the device search, over the GPIB test
// double and the simulated instrument.
#include "platform/io/gpib.h"

#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>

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
    const GpibSettings elsewhere = At(8);
    EXPECT_EQ(dev.Open("gpib0", &elsewhere), -1);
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

} // namespace
} // namespace yrk
