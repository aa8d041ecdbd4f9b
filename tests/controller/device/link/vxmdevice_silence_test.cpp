// A device told to give up on a silent instrument: once a query and its error query went
// unanswered, nothing more reaches the instrument until the mode is switched off.
#include "controller/device/link/vxmdevice.h"

#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

namespace yrk
{
namespace
{

TEST(VXMDeviceGiveUp, NothingMoreIsSentOnceAQueryAndItsErrorQueryWentUnanswered)
{
    test::SimOptions opts;
    // Connecting sends "*CLS" (no answer); then one query is answered.
    opts.args = {"--fault", "silent-after=1"};
    test::SimProcess sim(opts);
    VXMDevice dev(DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200));
    ASSERT_EQ(dev.Connect(), 0);
    dev.SetGiveUpWhenSilent(true);
    wxString answer;
    ASSERT_EQ(dev.Query("*IDN?", answer), 0);
    EXPECT_FALSE(dev.IsSilent());

    EXPECT_EQ(dev.Query("DATE?", answer), -1);
    EXPECT_TRUE(dev.IsSilent());
    EXPECT_EQ(answer, "");
    ASSERT_TRUE(sim.WaitForLogged(":syst:err:all?"));
    const size_t heard = sim.LoggedLines().size();
    EXPECT_EQ(heard, 4u);

    // Every later exchange fails at once, and the instrument hears nothing of it.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dev.Query("TIME?", answer), -1);
    EXPECT_EQ(dev.Send("FRMT 0"), -1);
    EXPECT_EQ(dev.QueryDate(), "");
    EXPECT_EQ(sim.LoggedLines().size(), heard);

    // Switched off, the device talks again (to give the instrument back, for example).
    dev.SetGiveUpWhenSilent(false);
    EXPECT_FALSE(dev.IsSilent());
    EXPECT_GE(dev.GoToLocal(), 0);
    EXPECT_TRUE(sim.WaitForLogged("GTL"));
    EXPECT_EQ(sim.LoggedLines().size(), heard + 1);
}

} // namespace
} // namespace yrk
