// Questions asked within one exchange of the GUI thread (VXMExchange): once one went unanswered,
// the next answer is waited for only briefly, and once that one does not come either nothing more
// reaches the instrument until the exchange ends, whichever device object asks. An answer that
// comes ends the suspicion; a loop's own exchange inside starts afresh and hands on what it found.
#include "controller/device/link/vxmexchange.h"

#include "controller/device/link/vxmdevice.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <chrono>

namespace yrk
{
namespace
{

const int kMainLoop = 0;
const int kDialogLoop = 0;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

DeviceData At(const test::SimProcess& sim)
{
    return DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200);
}

TEST(VXMExchange, AnInstrumentThatFellSilentCostsTheExchangeOneTimeOutAndHearsNothingMore)
{
    test::SimOptions options;
    // "*CLS" of the connect gets no answer; then one question is answered.
    options.args = {"--fault", "silent-after=1"};
    test::SimProcess sim(options);
    VXMDevice device(At(sim));
    ASSERT_EQ(device.Connect(), 0);
    wxString answer;
    {
        VXMExchange exchange(&kMainLoop);
        ASSERT_TRUE(exchange.IsOpener());
        ASSERT_EQ(device.Query("*IDN?", answer), 0);

        // The first question left unanswered (with a short time-out of its own) costs its time.
        ASSERT_GE(device.Write("DATE?"), 0);
        EXPECT_EQ(device.ReadLine(answer, 300), -1);
        EXPECT_FALSE(device.IsSilent()) << "one question may be one the firmware does not know";
        EXPECT_FALSE(VXMExchange::IsSilentUntold());

        // The next one waits briefly, not its answer's and its error query's time-outs (20 s).
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.Query("TIME?", answer), -1);
        EXPECT_LT(SecondsSince(start), (VXMDevice::kRecheckMs / 1000.0 + 1.0) * test::WaitScale());
        EXPECT_TRUE(device.IsSilent());
        EXPECT_TRUE(VXMExchange::IsSilentUntold());
        ASSERT_TRUE(sim.WaitForLogged("TIME?"));
        const size_t heard = sim.LoggedLines().size();

        // Every later question of the exchange fails at once and the instrument hears none, also
        // from another object on the same instrument (the script editor's connection).
        VXMDevice other(At(sim));
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(device.Query("CYCL?", answer), -1);
        std::vector<uint8_t> block;
        EXPECT_EQ(device.ReadBinary(block, 4), -1);
        EXPECT_EQ(device.SendAndWait("*RST", answer), -1);
        EXPECT_EQ(device.ReadAnswer(answer), -1);
        EXPECT_TRUE(other.IsSilent());
        EXPECT_LT(SecondsSince(start), 1.0 * test::WaitScale());
        EXPECT_EQ(sim.LoggedLines().size(), heard);

        {
            VXMExchange nested(&kMainLoop);
            EXPECT_FALSE(nested.IsOpener()) << "a handler inside a handler of the same loop";
            EXPECT_TRUE(device.IsSilent());
        }
        VXMExchange::NoteTold();
        EXPECT_FALSE(VXMExchange::IsSilentUntold());
    }

    // The exchange over, the device talks again: the next command's exchange asks anew.
    EXPECT_FALSE(VXMExchange::IsOpen());
    EXPECT_FALSE(device.IsSilent());
    EXPECT_GE(device.GoToLocal(), 0);
    EXPECT_TRUE(sim.WaitForLogged("GTL"));
}

TEST(VXMExchange, AnAnswerEndsTheSuspicionAndALoopsOwnExchangeStartsAfresh)
{
    test::SimProcess sim{test::SimOptions{}};
    VXMDevice device(At(sim));
    ASSERT_EQ(device.Connect(), 0);
    wxString answer;
    VXMExchange exchange(&kMainLoop);
    for (int round = 0; round < 2; ++round)
    {
        // Nothing was asked, so nothing comes: a question left unanswered.
        EXPECT_EQ(device.ReadLine(answer, 200), -1) << round;
        EXPECT_TRUE(VXMExchange::WasUnanswered()) << round;
        ASSERT_EQ(device.Query("*IDN?", answer), 0) << round;
        EXPECT_FALSE(VXMExchange::WasUnanswered()) << round;
        EXPECT_FALSE(device.IsSilent()) << round;
    }

    EXPECT_EQ(device.ReadLine(answer, 200), -1);
    {
        // A modal dialog's handler: its questions wait their full time again.
        VXMExchange dialog(&kDialogLoop);
        ASSERT_TRUE(dialog.IsOpener());
        EXPECT_FALSE(VXMExchange::WasUnanswered());
        EXPECT_EQ(device.ReadLine(answer, 200), -1);
        EXPECT_EQ(device.ReadLine(answer, 200), -1);
        EXPECT_TRUE(device.IsSilent());
        VXMExchange::NoteTold();
    }
    // What the dialog found holds for the handler that opened it, told as it was.
    EXPECT_TRUE(device.IsSilent());
    EXPECT_FALSE(VXMExchange::IsSilentUntold());
    EXPECT_EQ(device.Query("*IDN?", answer), -1);
}

} // namespace
} // namespace yrk
