// A device told to give up on a silent instrument: once the rule counts it silent (a query and
// its error query unanswered, or the first answer that did not come), nothing more reaches the
// instrument until the rule is switched off. A stop request cuts a wait for an answer short.
#include "controller/device/link/vxmdevice.h"

#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace yrk
{
namespace
{

struct GiveUpCase
{
    const char* name;
    VXMDevice::GiveUp rule;
    // What the instrument heard until it counted as silent: "*CLS", "*IDN?", "DATE?" and, with
    // the first rule, the error query.
    size_t heard;
};

void PrintTo(const GiveUpCase& c, std::ostream* out)
{
    *out << c.name;
}

class VXMDeviceGiveUp : public testing::TestWithParam<GiveUpCase>
{
};

TEST_P(VXMDeviceGiveUp, NothingMoreIsSentOnceTheInstrumentCountsAsSilent)
{
    const GiveUpCase c = GetParam();
    test::SimOptions opts;
    // Connecting sends "*CLS" (no answer); then one query is answered.
    opts.args = {"--fault", "silent-after=1"};
    test::SimProcess sim(opts);
    VXMDevice dev(DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200));
    ASSERT_EQ(dev.Connect(), 0);
    {
        VXMGiveUpScope giveUp(dev, c.rule);
        wxString answer;
        ASSERT_EQ(dev.Query("*IDN?", answer), 0);
        EXPECT_FALSE(giveUp.IsSilent());

        EXPECT_EQ(dev.Query("DATE?", answer), -1);
        EXPECT_TRUE(giveUp.IsSilent());
        EXPECT_EQ(answer, "");
        ASSERT_TRUE(sim.WaitForLogged("DATE?"));
        if (c.rule == VXMDevice::GiveUp::AfterErrorQuery)
        {
            ASSERT_TRUE(sim.WaitForLogged(":syst:err:all?"));
        }
        const size_t heard = sim.LoggedLines().size();
        EXPECT_EQ(heard, c.heard);

        // Every later exchange fails at once, and the instrument hears nothing of it.
        const auto before = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(dev.Query("TIME?", answer), -1);
        std::vector<uint8_t> block;
        EXPECT_EQ(dev.ReadBinary(block, 4), -1);
        EXPECT_EQ(dev.Send("FRMT 0"), -1);
        EXPECT_EQ(dev.QueryDate(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_EQ(sim.LoggedLines().size(), heard);
    }

    // The rule's scope gone, the device talks again (to give the instrument back, for example).
    EXPECT_FALSE(dev.IsSilent());
    const size_t heard = sim.LoggedLines().size();
    EXPECT_GE(dev.GoToLocal(), 0);
    EXPECT_TRUE(sim.WaitForLogged("GTL"));
    EXPECT_EQ(sim.LoggedLines().size(), heard + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, VXMDeviceGiveUp,
    testing::Values(GiveUpCase{"AfterErrorQuery", VXMDevice::GiveUp::AfterErrorQuery, 4u},
                    GiveUpCase{"AtFirstUnanswered", VXMDevice::GiveUp::AtFirstUnanswered, 3u}),
    [](const testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

// A worker's stop request ends its wait for an answer line and for a block at once, and the
// cut wait does not count the instrument as silent.
TEST(VXMDeviceStop, AStopRequestCutsTheWaitForAnAnswer)
{
    test::SimOptions opts;
    opts.args = {"--fault", "silent"};
    test::SimProcess sim(opts);
    VXMDevice dev(DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200));
    std::atomic<bool> stop{false};
    VXMStopScope cut(dev, &stop);
    ASSERT_EQ(dev.Connect(), 0);
    VXMGiveUpScope giveUp(dev, VXMDevice::GiveUp::AtFirstUnanswered);
    for (const bool block : {false, true})
    {
        SCOPED_TRACE(block ? "block" : "line");
        stop = false;
        ASSERT_GT(dev.Write("*IDN?"), 0);
        std::thread stopper(
            [&stop]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                stop = true;
            });
        const auto before = std::chrono::steady_clock::now();
        wxString answer;
        std::vector<uint8_t> bytes;
        const int read = block ? dev.ReadBinary(bytes, 4) : dev.ReadLine(answer, 10000);
        const auto waited = std::chrono::steady_clock::now() - before;
        stopper.join();
        EXPECT_EQ(read, -1);
        EXPECT_LT(waited, std::chrono::seconds(2));
        EXPECT_FALSE(dev.IsSilent());
    }
}

} // namespace
} // namespace yrk
