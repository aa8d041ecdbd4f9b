// The real main window with the simulated instrument and plug-in records the test answers for:
// a continuous recording begins after the plug-ins stopped, the instrument's rows land in the
// file, and its end flushes the file and brings the plug-ins back to interactive mode; a file
// that cannot be made starts nothing; changed requests stop what runs around the change; an
// instrument that dies during a stop ends the acquisition once; exclusive mode comes and goes
// with its plug-in.
#include <sys/stat.h>

#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/values/jvvxmcommanddialog.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include <signal.h>

using namespace yrk;
using apptest::Expected;
using apptest::Voltage;
using guitest::CtrlSim;
using guitest::Pump;
using guitest::PumpUntil;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

TEST_F(CtrlSim, RowsLandInTheFileBetweenTheTwoStops)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    MakeConnected(sim);
    const std::string path = m_dir + "/run.jvr";
    const int64_t before = static_cast<int64_t>(std::time(nullptr));

    ASSERT_TRUE(m_ctrl->StartContinuousRecording(path));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE) << "the switch waits";
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP}));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
    ASSERT_EQ(CodesTo(1002),
              (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_RECORDMODE, JVPROTOCOL_START}));
    EXPECT_EQ(
        std::string(m_sent[m_sent.size() - 3].data.begin(), m_sent[m_sent.size() - 3].data.end()),
        path + std::string(1, '\0'));

    // Three columns (the two time values and U1) of 4 bytes after an 8-byte time stamp.
    const off_t fiveRows = JVRec::HeaderSize + 5 * (8 + 3 * 4);
    ASSERT_TRUE(PumpUntil([&] { return FileSize(path) >= fiveRows; }));
    m_ctrl->StopRecording();
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(m_ctrl->GetRecording(), nullptr);
    EXPECT_EQ(CodesTo(1001).back(), static_cast<uint32_t>(JVPROTOCOL_SHAREDMODE));
    ASSERT_TRUE(PumpUntil([&] { return Logged("Your record was saved to"); }));
    ASSERT_TRUE(PumpUntil([&] { return !guitest::RecordedBoxes().shown.empty(); }));
    const auto& boxes = guitest::RecordedBoxes().shown;
    EXPECT_EQ(boxes.back().caption, "Recording finished");
    EXPECT_TRUE(boxes.back().text.EndsWith("Do you want to view and export the recording now?"))
        << boxes.back().text;
    const wxString finished = boxes.back().text;

    JVRec back;
    ASSERT_TRUE(back.LoadFile(path));
    ASSERT_GE(back.GetNumRows(), 5u);
    EXPECT_TRUE(back.CheckNumRows()) << "the header counts every row in the file";
    EXPECT_TRUE(finished.Contains(wxString::Format("|Number of values:|%u|", back.GetNumRows())))
        << "the finished dialog counts the file's rows: " << finished;
    EXPECT_GE(back.GetHeader()->GetTime(), before);
    EXPECT_LE(back.GetHeader()->GetTime(), static_cast<int64_t>(std::time(nullptr)));
    const int column = back.GetHeader()->GetColumnIndex(Voltage());
    ASSERT_GE(column, 0);
    const double base = Expected("UTRMS", 1, 0);
    for (uint32_t r = 0; r < back.GetNumRows(); ++r)
    {
        const double eighths = (back.GetValue(r, column) - base) * 8.0;
        EXPECT_NEAR(eighths, std::round(eighths), 1e-3) << "row " << r;
        if (r > 0)
        {
            const double step = std::fmod(
                std::round((back.GetValue(r, column) - back.GetValue(r - 1, column)) * 8.0) + 8.0,
                8.0);
            EXPECT_NEAR(step, 1.0, 1e-9) << "rows " << r - 1 << " and " << r << " follow";
        }
    }

    // The instrument saw the query, the output and its end, in this order (the stops before the
    // recording switched an output off that was not on).
    const auto lines = sim.LoggedLines();
    const auto at = [&](const std::string& text)
    {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l)
                            { return l.find(text) != std::string::npos; });
    };
    ASSERT_NE(at("ACTN"), lines.end());
    EXPECT_LT(at("ACTN"), at("CONT ON"));
    const auto lastOff =
        std::find_if(lines.rbegin(), lines.rend(),
                     [](const std::string& l) { return l.find("CONT OFF") != std::string::npos; });
    ASSERT_NE(lastOff, lines.rend());
    EXPECT_LT(at("CONT ON"), lastOff.base() - 1);
}

TEST_F(CtrlSim, AFileThatCannotBeMadeStartsNothing)
{
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    const uint32_t flags = m_ctrl->GetState().GetFlags();
    EXPECT_FALSE(m_ctrl->StartContinuousRecording(m_dir + "/no/such/folder/x.jvr"));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(m_ctrl->GetState().GetFlags(), flags);
    EXPECT_EQ(m_ctrl->GetRecording(), nullptr);
    EXPECT_TRUE(m_sent.empty()) << "the idle plug-ins were not disturbed";
    ASSERT_TRUE(PumpUntil([&] { return Logged("Failed to start record mode."); }));
}

TEST_F(CtrlSim, ChangedRequestsStopWhatRunsAroundTheChange)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    MakeConnected(sim);
    JVRq current = Voltage();
    current.SetName("ITRMS");
    current.SetRequestString("ITRMS?");

    // Interactive and running (held, so the restart lays out the memory but starts nothing):
    // everyone stops, the plug-in learns of its new value at once, the layout follows the stop.
    m_ctrl->GetState().ClearFlags(JVSTATE_IDLE);
    m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
    ASSERT_EQ(m_ctrl->AddRequest(current, &Plugin(1), false), 0);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_REQUESTSADDED}));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_REQUESTSADDED,
                                                    JVPROTOCOL_VALUEPOS, JVPROTOCOL_SEMAPHORE}));
    EXPECT_EQ(CodesTo(1001),
              (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_VALUEPOS, JVPROTOCOL_SEMAPHORE}));

    // During a recording only the plug-in concerned stops and starts again around the change;
    // a value the recording does not hold is refused with 4.
    Plugin(1).SetLastResult(0);
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(m_dir + "/changes.jvr"));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
    m_sent.clear();
    ASSERT_EQ(m_ctrl->AddRequest(Voltage(), &Plugin(1), false), 0);
    EXPECT_EQ(CodesTo(1002),
              (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_REQUESTSADDED, JVPROTOCOL_START}));
    EXPECT_TRUE(CodesTo(1001).empty());
    EXPECT_EQ(m_ctrl->RemoveRequest(Voltage(), &Plugin(1)), 0);
    EXPECT_EQ(CodesTo(1002).back(), static_cast<uint32_t>(JVPROTOCOL_START));
    EXPECT_EQ(m_ctrl->RemoveRequest(Voltage(), &Plugin(1)), 9) << "nothing left to remove";
    JVRq frequency = Voltage();
    frequency.SetName("FREQ");
    frequency.SetRequestString("FREQ?");
    m_sent.clear();
    EXPECT_EQ(m_ctrl->AddRequest(frequency, &Plugin(1), false), 4);
    EXPECT_EQ(Plugin(1).GetLastResult(), 4);
    EXPECT_TRUE(m_sent.empty());
    m_ctrl->StopRecording();
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
}

TEST_F(CtrlSim, AnInstrumentThatDiesDuringAStopEndsTheAcquisitionOnce)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    MakeConnected(sim);
    const std::string path = m_dir + "/dies.jvr";
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(path));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    ASSERT_TRUE(PumpUntil([&] { return FileSize(path) > off_t(JVRec::HeaderSize); }));

    // The instrument is gone before the window hears of it: the stop's own writes fail, and
    // the end they lead to must not start a second stop inside the first.
    sim.Kill(SIGKILL);
    const std::string stat = "/proc/" + std::to_string(sim.Pid()) + "/stat";
    for (int i = 0; i < 100; ++i)
    {
        std::ifstream in(stat);
        std::string pid, name, state;
        in >> pid >> name >> state;
        if (!in || state == "Z")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_sent.clear();
    m_ctrl->OnPauseAll();
    Pump();
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP}));
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    Pump();
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_SHAREDMODE}));
    ASSERT_TRUE(PumpUntil([&] { return Logged("There was an error during communication"); }));
    EXPECT_EQ(LoggedCount("There was an error during communication"), 1);

    // The rows written before are all in the file.
    JVRec back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_TRUE(back.CheckNumRows());
}

TEST_F(CtrlSim, ExclusiveModeBeginsAfterTheStopAndEndsWithItsPlugin)
{
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    Answer(1001, JVPROTOCOL_EXCLUSIVEIO);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE) << "the switch waits";
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_EXCLUSIVE);
    EXPECT_EQ(m_ctrl->GetExclusivePlugin(), &Plugin(0));
    EXPECT_EQ(CodesTo(1001),
              (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_EXCLUSIVEMODE, JVPROTOCOL_START}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_EXCLUSIVEMODE}));
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_EXCLUSIVE_PENDING | JVSTATE_RESTART));

    // Its plug-in goes: the relay stops before the record goes, and the others are interactive.
    m_sent.clear();
    m_ctrl->DetachPlugin(Plugin(0));
    EXPECT_EQ(m_ctrl->GetExclusivePlugin(), nullptr);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_SHAREDMODE}));
    EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_HOLD));
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_STOP_ACK));
}

TEST_F(CtrlSim, TheValueSelectionServesThePluginThatAskedUntilItGoes)
{
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    Answer(1002, JVPROTOCOL_SELECTVALUES, {3, 0, 0, 0});
    Pump();
    JVVXMCommandDialog* dialog = m_ctrl->GetValueDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetPlugin(), &Plugin(1));
    EXPECT_EQ(Plugin(1).GetMaxRequests(), 3);
    EXPECT_EQ(dialog->GetTitle(), "Select values for plugin 1002");

    // What the dialog adds takes the path of a request packet: the plug-in is told.
    const CatalogueValueList& offered = m_ctrl->GetCatalogue().GetOfferedValues();
    const auto voltage =
        std::find_if(offered.begin(), offered.end(),
                     [](const CatalogueValue& v) { return v.GetShortName() == "UTRMS"; });
    ASSERT_NE(voltage, offered.end());
    dialog->AddValue(*voltage);
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_REQUESTSADDED}));
    EXPECT_EQ(Plugin(1).GetRanges().size(), 1u);

    // The plug-in goes: the dialog lets go of it before its record is freed.
    m_ctrl->DetachPlugin(Plugin(1));
    EXPECT_EQ(dialog->GetPlugin(), nullptr);
}

TEST_F(CtrlSim, WithoutTheInstrumentsNamesTheSelectionOpensAfterTheStop)
{
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    m_ctrl->GetCatalogue().SetSupportedCommands(wxArrayString());
    Answer(1001, JVPROTOCOL_SELECTVALUES, {0, 0, 0, 0});
    EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_SELECT_PENDING));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{JVPROTOCOL_STOP}));
    EXPECT_TRUE(m_ctrl->GetCatalogue().HasSupportedCommands()) << "read while nothing fetches";
    Pump();
    EXPECT_EQ(m_ctrl->GetValueDialog()->GetPlugin(), nullptr) << "not before the stop";
    Answer(1001, JVPROTOCOL_STOPACK);
    Answer(1002, JVPROTOCOL_STOPACK);
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_SELECT_PENDING));
    Pump();
    EXPECT_EQ(m_ctrl->GetValueDialog()->GetPlugin(), &Plugin(0));
}

// A packet's refused values are one line of the log, naming a few of them and counting all,
// however many records the packet held.
TEST_F(CtrlSim, APacketsRefusedValuesAreOneLineOfTheLog)
{
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    std::vector<JVRq> requests;
    for (int i = 0; i < 500; ++i)
    {
        JVRq odd = Voltage();
        odd.SetName("NO" + std::to_string(i));
        odd.SetRequestString("NO" + std::to_string(i) + "?");
        requests.push_back(odd);
    }
    std::vector<uint8_t> data{0, 0, 0, 0};
    const std::vector<uint8_t> raw = EncodeRecords(requests);
    data.insert(data.end(), raw.begin(), raw.end());
    const size_t before = m_ctrl->GetLogWindow()->GetEntries().size();
    Answer(1001, JVPROTOCOL_ADDREQUESTS, data);
    ASSERT_TRUE(PumpUntil([&] { return Logged("Error adding"); }));
    Pump();
    size_t lines = 0;
    wxString text;
    const auto& entries = m_ctrl->GetLogWindow()->GetEntries();
    for (size_t i = before; i < entries.size(); ++i)
        if (entries[i].text.StartsWith("Error adding"))
        {
            ++lines;
            text = entries[i].text;
        }
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(text.StartsWith("Error adding 500 measuring values (")) << text.utf8_str();
    EXPECT_TRUE(text.Contains(wxString::FromUTF8("<i>NO01, NO11, NO21, \xE2\x80\xA6</i>")))
        << text.utf8_str();
}

TEST_F(CtrlSim, ARefusedValuesNameIsShownAsText)
{
    // The name comes from the plug-in's packet: the log shows it, it does not format the log.
    yrk::test::SimProcess sim;
    MakeConnected(sim);
    JVRq odd = Voltage();
    odd.SetName("<b>X</b>");
    odd.SetRequestString("X?");
    std::vector<uint8_t> data{0, 0, 0, 0};
    const std::vector<uint8_t> raw = EncodeRecords({odd});
    data.insert(data.end(), raw.begin(), raw.end());
    Answer(1001, JVPROTOCOL_ADDREQUESTS, data);
    ASSERT_TRUE(PumpUntil([&] { return Logged("Error adding measuring value"); }));
    bool escaped = false;
    for (const auto& entry : m_ctrl->GetLogWindow()->GetEntries())
        if (entry.text.StartsWith("Error adding measuring value"))
            escaped = entry.text.Contains("&lt;b&gt;X&lt;/b&gt;") && !entry.text.Contains("<b>");
    EXPECT_TRUE(escaped);
}
