// The one rule of every exchange with the instrument (VXMSession): an answer that does not come
// is rechecked with the error query; an instrument that answers neither is silent, and nothing more
// reaches it in the job, whichever device object asks, on whichever path (lines, blocks, plain
// commands, the continuous output's writes). A worker's stop and the program's end cut every wait
// at once and forbid every new line but the goodbye. A line longer than any answer is cut.
#include "controller/device/link/session/vxmsession.h"

#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/link/session/vxmwaits.h"
#include "controller/device/link/vxmdevice.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

class VXMSessionTest : public testing::Test
{
protected:
    void SetUp() override { VXMProgramEnd::Lower(); }
    void TearDown() override { VXMProgramEnd::Lower(); }
};

TEST_F(VXMSessionTest, ASilentInstrumentCostsTheJobOneTimeOutAndHearsNothingMore)
{
    test::SimOptions options;
    // "*CLS" of the connect gets no answer; then one question is answered.
    options.args = {"--fault", "silent-after=1"};
    test::SimProcess sim(options);
    VXMDevice device(At(sim));
    ASSERT_EQ(device.Connect(), 0);
    wxString answer;
    {
        VXMSession job(&kMainLoop);
        ASSERT_TRUE(job.IsOpener());
        ASSERT_EQ(device.Ask("*IDN?", answer), VXMAnswer::Answered);
        EXPECT_FALSE(VXMSession::WasLastFoundSilent());

        // The answer and the error query after it share the answer's time-out.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.Ask("DATE?", answer, VXMWait::Block), VXMAnswer::Silent);
        const double waited = SecondsSince(start);
        EXPECT_GE(waited, VXMWaitMs(VXMWait::Block) / 1000.0 - 0.05);
        EXPECT_LT(waited, VXMWaitMs(VXMWait::Block) / 1000.0 + 0.5 * test::WaitScale());
        EXPECT_EQ(device.GetLastAnswer(), VXMAnswer::Silent);
        EXPECT_TRUE(VXMSession::IsSilent());
        EXPECT_TRUE(VXMSession::IsSilentUntold());
        EXPECT_TRUE(VXMSession::WasLastFoundSilent());
        EXPECT_TRUE(VXMSession::Cancel().IsCancelled()) << "the job's waits end";
        ASSERT_TRUE(sim.WaitForLogged(":syst:err:all?"));
        const size_t heard = sim.LoggedLines().size();

        // Every later exchange of the job fails at once and the instrument hears none.
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(device.Query("CYCL?", answer), -1);
        std::vector<uint8_t> block;
        EXPECT_EQ(device.ReadBinary(block, 4), -1);
        EXPECT_EQ(device.SendAndWait("*RST", answer), -1);
        EXPECT_EQ(device.ReadAnswer(answer), -1);
        EXPECT_EQ(device.Send("FRMT 0"), -1);
        EXPECT_FALSE(device.WriteStream("CONT ON\n", 8));
        EXPECT_EQ(device.QueryDate(), "");
        EXPECT_LT(SecondsSince(start), 1.0 * test::WaitScale());
        EXPECT_EQ(sim.LoggedLines().size(), heard);

        {
            VXMSession nested(&kMainLoop);
            EXPECT_FALSE(nested.IsOpener()) << "a handler inside a handler of the same loop";
            EXPECT_TRUE(VXMSession::IsSilent());
        }
        VXMSession::NoteTold();
        EXPECT_FALSE(VXMSession::IsSilentUntold());
    }

    // The job over, the next command's job asks anew. The instrument is still given back to
    // its front panel, but at the program's end no goodbye goes to an instrument last found
    // silent.
    EXPECT_FALSE(VXMSession::IsOpen());
    EXPECT_FALSE(VXMSession::IsSilent());
    const size_t heard = sim.LoggedLines().size();
    EXPECT_GE(device.GoToLocal(), 0);
    ASSERT_TRUE(sim.WaitForLastLogged("GTL"));
    VXMProgramEnd::Raise();
    EXPECT_FALSE(device.SendGoodbye("CONT OFF"));
    VXMProgramEnd::Lower();
    VXMSession next(&kMainLoop);
    EXPECT_GT(device.Write("*CLS"), 0);
    ASSERT_TRUE(sim.WaitForLastLogged("*CLS"));
    EXPECT_EQ(sim.LoggedLines().size(), heard + 2);
}

TEST_F(VXMSessionTest, AQuestionTheFirmwareDoesNotKnowIsUnansweredNotSilent)
{
    test::SimProcess sim{test::SimOptions{}};
    VXMDevice device(At(sim));
    ASSERT_EQ(device.Connect(), 0);
    VXMSession job(&kMainLoop);
    wxString answer;
    for (int round = 0; round < 2; ++round)
    {
        // Nothing was asked, so nothing comes; the instrument answers the error query.
        EXPECT_EQ(device.AwaitLine(answer, VXMWait::Block), VXMAnswer::Unanswered) << round;
        EXPECT_FALSE(VXMSession::IsSilent()) << round;
        ASSERT_EQ(device.Ask("*IDN?", answer), VXMAnswer::Answered) << round;
    }
    EXPECT_EQ(device.ReadLine(answer, VXMWait::Block), -1);
    {
        // A modal dialog's handler: its own job, whose silence holds for the one around it.
        VXMSession dialog(&kDialogLoop);
        ASSERT_TRUE(dialog.IsOpener());
        sim.Kill(SIGSTOP);
        EXPECT_EQ(device.Ask("*IDN?", answer, VXMWait::Block), VXMAnswer::Silent);
        sim.Kill(SIGCONT);
        VXMSession::NoteTold();
    }
    EXPECT_TRUE(VXMSession::IsSilent());
    EXPECT_FALSE(VXMSession::IsSilentUntold());
    EXPECT_EQ(device.Query("*IDN?", answer), -1);
    // A new connection gives the instrument its chance again.
    ASSERT_EQ(device.Connect(), 0);
    EXPECT_FALSE(VXMSession::IsSilent());
    EXPECT_EQ(device.Ask("*IDN?", answer), VXMAnswer::Answered);
}

// A worker's stop ends its wait for a line and for a block at once: cancelled, not silent.
TEST_F(VXMSessionTest, AWorkersStopCutsItsWaitsAndCountsNoSilence)
{
    test::SimOptions opts;
    opts.args = {"--fault", "silent"};
    test::SimProcess sim(opts);
    VXMDevice dev(At(sim));
    std::atomic<bool> stop{false};
    VXMSession job(nullptr, &stop);
    ASSERT_EQ(dev.Connect(), 0);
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
        const int read = block ? dev.ReadBinary(bytes, 4) : dev.ReadLine(answer);
        const double waited = SecondsSince(before);
        stopper.join();
        EXPECT_EQ(read, -1);
        EXPECT_EQ(dev.GetLastAnswer(), VXMAnswer::Cancelled);
        EXPECT_LT(waited, 2.0 * test::WaitScale());
        EXPECT_FALSE(VXMSession::IsSilent());
    }
}

// The program's end: the wait under way on another thread ends, nothing new goes out, and the
// goodbye goes in one try.
TEST_F(VXMSessionTest, TheProgramsEndCutsEveryWaitAndLeavesOnlyTheGoodbye)
{
    test::SimOptions opts;
    opts.args = {"--fault", "silent"};
    test::SimProcess sim(opts);
    VXMDevice dev(At(sim));
    ASSERT_EQ(dev.Connect(), 0);
    ASSERT_TRUE(sim.WaitForLogged("*CLS"));
    const size_t mark = sim.LoggedLines().size();
    VXMAnswer asked = VXMAnswer::Answered;
    std::thread worker(
        [&]
        {
            VXMSession job(nullptr);
            wxString answer;
            asked = dev.Ask("*IDN?", answer);
        });
    ASSERT_TRUE(sim.WaitForLogged("*IDN?"));
    const auto ended = std::chrono::steady_clock::now();
    VXMProgramEnd::Raise();
    worker.join();
    EXPECT_LT(SecondsSince(ended), 1.0 * test::WaitScale());
    EXPECT_EQ(asked, VXMAnswer::Cancelled);
    EXPECT_FALSE(VXMSession::WasLastFoundSilent()) << "a cut wait is no sign of silence";

    wxString answer;
    EXPECT_EQ(dev.Ask("DATE?", answer), VXMAnswer::Cancelled);
    EXPECT_EQ(dev.Write("FRMT 1"), -1);
    EXPECT_EQ(dev.GetLastAnswer(), VXMAnswer::Cancelled);
    EXPECT_FALSE(dev.WriteStream("CONT ON\n", 8));
    EXPECT_EQ(dev.Reset(), -1);
    EXPECT_TRUE(dev.SendGoodbye("CONT OFF"));
    EXPECT_GE(dev.GoToLocal(), 0);
    ASSERT_TRUE(sim.WaitForLastLogged("GTL"));
    const std::vector<std::string> lines = sim.LoggedLines(mark);
    EXPECT_EQ(lines, (std::vector<std::string>{"*IDN?", "CONT OFF", "GTL"}));
}

// A transport that answers every line with a number list that never ends.
class Babbler : public wxIOBase
{
public:
    int Open(const char*, const void*) override { return 0; }
    int Close() override { return 0; }
    int IsOpen() const override { return 1; }
    int Read(char* buf, size_t len) override
    {
        static const char kPiece[] = "1.234E+00,";
        for (size_t i = 0; i < len; ++i)
            buf[i] = kPiece[(m_at + i) % (sizeof kPiece - 1)];
        m_at += len;
        return static_cast<int>(len);
    }
    int Write(const char*, size_t len) override { return static_cast<int>(len); }
    size_t m_at = 0;
};

TEST_F(VXMSessionTest, AnAnswerWithoutEndIsCutAndTheJobAsksNothingMore)
{
    VXMDevice dev;
    dev.AttachIO(std::make_unique<Babbler>());
    ASSERT_TRUE(dev.IsConnected());
    VXMSession job(&kMainLoop);
    wxString answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev.Ask("*IDN?", answer), VXMAnswer::Unanswered);
    EXPECT_TRUE(answer.empty());
    EXPECT_TRUE(VXMSession::IsSilent()) << "nothing more is asked of what babbles so";
    EXPECT_EQ(dev.Query("DATE?", answer), -1);
    EXPECT_EQ(dev.GetModel(), "invalid");
    // The flush before the question cannot keep going either.
    EXPECT_LT(SecondsSince(start), (VXMWaitMs(VXMWait::Flush) / 1000.0 + 1.0) * test::WaitScale());
}

TEST(VXMWaits, OneTableGivesEveryKindOfWaitItsTimeOut)
{
    EXPECT_EQ(VXMWaitMs(VXMWait::Write), 3000);
    EXPECT_EQ(VXMWaitMs(VXMWait::Answer), 10000);
    EXPECT_EQ(VXMWaitMs(VXMWait::Completion), 25000);
    EXPECT_EQ(VXMWaitMs(VXMWait::Block), 5000);
    EXPECT_LT(VXMWaitMs(VXMWait::Recheck), VXMWaitMs(VXMWait::Answer) / 10);
    // The output wait: five cycles, at least 3 s; 10 s when the cycle is unknown or absurd.
    EXPECT_EQ(VXMOutputWaitMs(2.0f), 10000);
    EXPECT_EQ(VXMOutputWaitMs(0.1f), 3000);
    EXPECT_EQ(VXMOutputWaitMs(0.0f), 10000);
    EXPECT_EQ(VXMOutputWaitMs(-1.0f), 10000);
    EXPECT_EQ(VXMOutputWaitMs(1e9f), 10000);
}

} // namespace
} // namespace yrk
