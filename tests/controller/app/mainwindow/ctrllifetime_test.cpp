// The main window's threads and lifetimes with the simulated instrument: a close that cannot be
// refused during a recording stops the fetch thread before the file is finished, and the file is
// complete; a restart while a plug-in holds its slot neither waits out the slot nor is ended by
// the old fetch thread's late report; a box shown for a plug-in's packet comes after the packet's
// handling, so a plug-in that goes while it is open is not touched afterwards; the fetch thread's
// reason for a malformed block reaches the log window.
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/log/jvlogwnd.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"
#include "src/threads/jvevent.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"
#include "tests/controller/app/rowreader.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace yrk;
using apptest::Expected;
using apptest::Voltage;
using guitest::CtrlSim;
using guitest::Pump;
using guitest::PumpUntil;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

yrk::test::SimOptions Deterministic(std::vector<std::string> more = {})
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    opts.args.insert(opts.args.end(), more.begin(), more.end());
    return opts;
}

// The recording's rows all hold the simulator's U1 of consecutive records, and the header counts
// exactly the rows in the file.
void ExpectCompleteRecording(const std::string& path, uint32_t atLeast)
{
    JVRec back;
    ASSERT_TRUE(back.LoadFile(wxString::FromUTF8(path)));
    EXPECT_TRUE(back.CheckNumRows())
        << back.GetNumRows() << " rows counted, " << back.ComputeNumRows() << " in the file";
    ASSERT_GE(back.GetNumRows(), atLeast);
    const int column = back.GetHeader()->GetColumnIndex(Voltage());
    ASSERT_GE(column, 0);
    const double base = Expected("UTRMS", 1, 0);
    for (uint32_t r = 0; r < back.GetNumRows(); ++r)
    {
        const double eighths = (back.GetValue(r, column) - base) * 8.0;
        ASSERT_NEAR(eighths, std::round(eighths), 1e-3) << "row " << r;
        if (r > 0)
        {
            const double step = std::fmod(
                std::round((back.GetValue(r, column) - back.GetValue(r - 1, column)) * 8.0) + 8.0,
                8.0);
            ASSERT_NEAR(step, 1.0, 1e-9) << "rows " << r - 1 << " and " << r << " follow";
        }
    }
}

// While a box is open its event loop runs; the test plays what happens meanwhile. The usual
// recorder comes back at the end of the scope.
class BoxWithEventLoop
{
public:
    explicit BoxWithEventLoop(std::function<void()> whileOpen, int answer = 0)
    {
        JVSetMessageBoxRecorder(
            [this, whileOpen, answer](const wxString& text, const wxString& caption, long style)
            {
                m_shown.push_back(text);
                m_shownInsideAHandler = m_shownInsideAHandler || m_handling;
                whileOpen();
                Pump();
                return answer ? answer : JVDefaultAnswer(style);
            });
        JVSetDialogRecorder(
            [this, whileOpen](wxDialog& dialog)
            {
                m_shown.push_back(dialog.GetTitle() + ": " + JVDialogTexts(dialog));
                m_shownInsideAHandler = m_shownInsideAHandler || m_handling;
                whileOpen();
                Pump();
                return static_cast<int>(wxID_CANCEL);
            });
    }
    ~BoxWithEventLoop() { guitest::RecordBoxes(); }
    // Runs a packet's handling; a box shown inside it is noted.
    void Handle(const std::function<void()>& handling)
    {
        m_handling = true;
        handling();
        m_handling = false;
    }
    const std::vector<wxString>& Shown() const { return m_shown; }
    bool ShownInsideAHandler() const { return m_shownInsideAHandler; }

private:
    std::vector<wxString> m_shown;
    bool m_handling = false;
    bool m_shownInsideAHandler = false;
};

// What the plug-in's reader thread posts when its connection ends.
void LoseConnection(JVCtrl& ctrl, int serial)
{
    auto* lost = new JVEvent(JVEVT_PLUGIN_MESSAGE);
    lost->SetId(serial);
    wxQueueEvent(&ctrl, lost);
}

uint32_t U32Of(const guitest::Sent& sent, size_t index = 0)
{
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | sent.data.at(4 * index + size_t(b));
    return value;
}

} // namespace

TEST_F(CtrlSim, AForcedCloseDuringARecordingLeavesACompleteFile)
{
    yrk::test::SimProcess sim(Deterministic());
    MakeConnected(sim);
    const std::string path = m_dir + "/forced.jvr";
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(path));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
    const off_t fiveRows = JVRec::HeaderSize + 5 * (8 + 3 * 4);
    ASSERT_TRUE(PumpUntil([&] { return FileSize(path) >= fiveRows; }));

    // The session ends: the close cannot be refused, and the fetch thread is still appending.
    m_sent.clear();
    EXPECT_TRUE(m_ctrl->Close(true));
    ASSERT_TRUE(PumpUntil([&] { return m_destroyed; }));
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_CLOSE}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_CLOSE}));
    ExpectCompleteRecording(path, 5);

    // The output was switched off after it had been switched on.
    const auto lines = sim.LoggedLines();
    const auto on =
        std::find_if(lines.rbegin(), lines.rend(),
                     [](const std::string& l) { return l.find("CONT ON") != std::string::npos; });
    const auto off =
        std::find_if(lines.rbegin(), lines.rend(),
                     [](const std::string& l) { return l.find("CONT OFF") != std::string::npos; });
    ASSERT_NE(on, lines.rend());
    ASSERT_NE(off, lines.rend());
    EXPECT_LT(off, on) << "the last CONT OFF follows the last CONT ON";
}

TEST_F(CtrlSim, ARestartWhileAPluginHoldsItsSlotIsNotEndedByTheOldFetchThread)
{
    yrk::test::SimProcess sim(Deterministic());
    MakeConnected(sim);
    m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
    m_ctrl->OnStartAll();
    const auto layoutOf = [&](uint32_t& pair, uint32_t& position)
    {
        bool havePair = false, havePosition = false;
        for (const guitest::Sent& s : m_sent)
        {
            if (s.serial == 1001 && s.code == JVPROTOCOL_SEMAPHORE)
                pair = U32Of(s), havePair = true;
            if (s.serial == 1001 && s.code == JVPROTOCOL_VALUEPOS)
                position = U32Of(s), havePosition = true;
        }
        return havePair && havePosition;
    };
    uint32_t pair = 0, position = 0;
    ASSERT_TRUE(layoutOf(pair, position));
    ASSERT_EQ(CodesTo(1001).back(), static_cast<uint32_t>(JVPROTOCOL_START));

    // The plug-in takes the first row and then keeps its slot.
    {
        apptest::RowReader holding(pair, position, 1);
        ASSERT_TRUE(holding.WaitForRows(1));
        // Two output cycles: the fetch thread has the next record and waits for the slot.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_sent.clear();
        const auto start = std::chrono::steady_clock::now();
        m_ctrl->StopForRestart();
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        EXPECT_LT(tookMs, 500) << "the stop does not wait out the slot's 1000 ms";
    }
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_TRUE(layoutOf(pair, position));
    ASSERT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_VALUEPOS,
                                                    JVPROTOCOL_SEMAPHORE, JVPROTOCOL_START}));

    // The new acquisition runs on, well past the old thread's second of waiting.
    apptest::RowReader reading(pair, position);
    ASSERT_TRUE(PumpUntil([&] { return reading.Values().size() >= 8; }));
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_VALUEPOS,
                                                    JVPROTOCOL_SEMAPHORE, JVPROTOCOL_START}))
        << "no second STOP";
    EXPECT_FALSE(Logged("There was an error during communication"));
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_HOLD | JVSTATE_IDLE));
}

TEST_F(CtrlSim, APluginThatGoesWhileItsErrorBoxIsOpenIsNotTouchedAfterwards)
{
    Make(2);
    // Exclusive mode cannot begin during a recording: the error box.
    m_ctrl->GetState().SetMode(JVMODE_RECORDING);
    BoxWithEventLoop box([&] { LoseConnection(*m_ctrl, 1001); });
    box.Handle([&] { Answer(1001, JVPROTOCOL_EXCLUSIVEIO); });
    Pump();
    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_EQ(box.Shown()[0], "Exclusive plugins cannot be started while recording");
    EXPECT_FALSE(box.ShownInsideAHandler());
    EXPECT_EQ(Serials(), (std::vector<int>{1002}));
}

TEST_F(CtrlSim, APluginThatGoesWhileTheRecordingQuestionIsOpenIsNotTouchedAfterwards)
{
    yrk::test::SimProcess sim(Deterministic());
    MakeConnected(sim);
    const std::string path = m_dir + "/asked.jvr";
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(path));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_TRUE(PumpUntil([&] { return FileSize(path) > off_t(JVRec::HeaderSize); }));
    m_ctrl->StopRecording();

    // The plug-in whose acknowledgement ends the recording goes while the question is open.
    BoxWithEventLoop box([&] { LoseConnection(*m_ctrl, 1002); });
    box.Handle(
        [&]
        {
            Answer(1001, JVPROTOCOL_STOPACK);
            Answer(1002, JVPROTOCOL_STOPACK);
        });
    Pump();
    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_TRUE(box.Shown()[0].StartsWith("Recording finished: "));
    EXPECT_TRUE(box.Shown()[0].EndsWith("Do you want to view and export the recording now?"))
        << box.Shown()[0];
    EXPECT_FALSE(box.ShownInsideAHandler());
    EXPECT_EQ(Serials(), (std::vector<int>{1001}));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(m_ctrl->GetRecording(), nullptr);
    ExpectCompleteRecording(path, 1);
    JVRec back;
    ASSERT_TRUE(back.LoadFile(wxString::FromUTF8(path)));
    EXPECT_TRUE(
        box.Shown()[0].Contains(wxString::Format("|Number of values:|%u|", back.GetNumRows())))
        << "the dialog counts the rows the file holds: " << box.Shown()[0];
}

TEST_F(CtrlSim, AMalformedBlocksReasonReachesTheLogWindow)
{
    yrk::test::SimProcess sim(Deterministic({"--fault", "malformed-after=3"}));
    MakeConnected(sim);
    const std::string path = m_dir + "/broken.jvr";
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(path));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_TRUE(PumpUntil([&] { return Logged("error read beginning with: "); }));
    for (const auto& entry : m_ctrl->GetLogWindow()->GetEntries())
    {
        if (entry.text.StartsWith("error read beginning with: "))
        {
            EXPECT_EQ(entry.text, "error read beginning with: &#39;X&#39;");
        }
    }
    // The acquisition ended with the communication error once the plug-ins stopped.
    ASSERT_TRUE(PumpUntil([&] { return CodesTo(1001).size() >= 4; }));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_TRUE(PumpUntil([&] { return Logged("There was an error during communication"); }));
    ExpectCompleteRecording(path, 3);
}
