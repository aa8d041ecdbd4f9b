// The main window's stop and close: every switch waits for the plug-ins' acknowledgements and
// happens once, after the last; closing goes last first; a plug-in that goes ends what waited for
// it. The plug-ins are records without a connection: the test answers for them.
#include <wx/statusbr.h>

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/log/jvlogwnd.h"
#include "src/config/jvconfig.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/controller/app/testvalues.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace yrk;
using guitest::Pump;
using guitest::PumpUntil;

// Drives the main window's stop, close and mode switches by playing the plug-ins' side of the
// protocol. A test makes the window with numbered plug-in records, triggers an action, and
// compares the packets gathered in m_sent, read per serial through CodesTo, with the exact
// sequence expected. Answer then delivers a plug-in's reply, and the state flags show what the
// window still waits for. Log lines and the window's destruction are checked while events are
// pumped, so those checks use Pump or PumpUntil. Recordings that are opened or started live in a
// temporary folder the fixture removes.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// Typed as uint32_t like the recorded codes, so a single code can be compared without the cast the
// raw JVPROTOCOL names get elsewhere.
constexpr uint32_t STOP = JVPROTOCOL_STOP;
constexpr uint32_t START = JVPROTOCOL_START;
constexpr uint32_t CLOSE = JVPROTOCOL_CLOSE;
constexpr uint32_t CLOSEACK = JVPROTOCOL_CLOSEACK;
constexpr uint32_t STOPACK = JVPROTOCOL_STOPACK;

// Adds to the base fixture a running state set by hand and a small recording on disk. The folder
// in m_dir also serves as the plug-in folder setting, so both are undone together in TearDown.
class CtrlStop : public guitest::CtrlFixture
{
protected:
    // Interactive mode with the acquisition running (no instrument: START is all that starts).
    void MakeRunning(int plugins)
    {
        Make(plugins);
        // The mode is set directly instead of switched, so the test starts with no stop under way
        // and no acknowledgement owed.
        m_ctrl->GetState().SetMode(JVMODE_INTERACTIVE);
        // Both flags matter: a stop sets JVSTATE_IDLE itself, which the tests check, and a set
        // JVSTATE_HOLD would keep the START packets from following the last acknowledgement.
        m_ctrl->GetState().ClearFlags(JVSTATE_IDLE | JVSTATE_HOLD);
        // Drops whatever making the plug-ins sent, because the tests compare whole packet
        // sequences from the first STOP on.
        m_sent.clear();
    }
    bool Has(uint32_t flag) const { return m_ctrl->GetState().HasFlags(flag); }
    // Writes a one-column recording with a single row and returns its path. The folder is new at
    // each call and replaces m_dir, so further files of a test belong in the same m_dir after one
    // call.
    std::string MakeRecording(const wxString& name)
    {
        m_dir = yrk::test::MakeTempDir("stop");
        const std::string path = m_dir + "/" + name.ToStdString();
        JVRec rec(JVREC_NORMAL, NewRecordHeader({apptest::Voltage()}));
        // EXPECT and not ASSERT, since a fatal googletest assertion can only stand in a function
        // that returns void.
        EXPECT_TRUE(rec.Create(path));
        EXPECT_TRUE(rec.AppendRow(1000, {230.5}));
        EXPECT_TRUE(rec.Flush());
        rec.Close();
        // A plug-in folder without packages: viewing must not start the application's real
        // table program beside the test's plug-ins.
        JVSettings::Write(key::Plugins, wxString::FromUTF8(m_dir));
        // The scan must follow the write of the setting, so that a window that already exists
        // takes up the new folder.
        if (m_ctrl)
            m_ctrl->ScanPlugins();
        return path;
    }
    void TearDown() override
    {
        guitest::CtrlFixture::TearDown();
        // The setting lives outside the fixture and points into m_dir, so it is cleared before the
        // folder goes. Tests that made no recording have an empty m_dir and skip the removal.
        JVSettings::Write(key::Plugins, wxString());
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    std::string m_dir;
};

} // namespace

// Follows one restart through: STOP to everyone, the flags that mark the wait, then START to
// everyone after the last debt is paid. The debt is kept per plug-in, not as a plain count of
// answers.
TEST_F(CtrlStop, ARestartWaitsForEveryAcknowledgementAndHappensOnce)
{
    MakeRunning(2);
    m_ctrl->StopForRestart();
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP}));
    EXPECT_TRUE(Has(JVSTATE_STOP_ACK));
    EXPECT_TRUE(Has(JVSTATE_IDLE));

    // Two answers arrive here for two plug-ins, but both come from 1001. Counting answers alone
    // would reach two and restart while 1002 is still busy.
    Answer(1001, STOPACK);
    Answer(1001, STOPACK); // a second answer counts for nothing
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP})) << "one plug-in still owes its answer";
    Answer(1002, STOPACK);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, START}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, START}));
    EXPECT_FALSE(Has(JVSTATE_STOP_ACK | JVSTATE_RESTART | JVSTATE_IDLE));

    // JVSTATE_STOP_ACK is already gone, so this answer finds no wait to end and must not send a
    // second START.
    Answer(1002, STOPACK);
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, START}))
        << "a late answer starts nothing";
}

// Covers the two reaches of a plug-in's own CLOSE: in interactive mode it stops all three, in view
// record mode just the sender. In both, CLOSEACK and the removal of the record follow the sender's
// STOPACK.
TEST_F(CtrlStop, APluginClosingItselfGoesAtItsStopAcknowledgement)
{
    // Interactive: everyone stops, the closing one goes, the others start again.
    MakeRunning(3);
    Answer(1002, CLOSE);
    for (int serial : {1001, 1002, 1003})
        EXPECT_EQ(CodesTo(serial), (std::vector<uint32_t>{STOP})) << serial;
    // 1002 gets its CLOSEACK while 1001 and 1003 still owe theirs: its leaving does not wait for
    // the others, but their restart does wait for all.
    Answer(1002, STOPACK);
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, CLOSEACK}));
    EXPECT_EQ(Serials(), (std::vector<int>{1001, 1003}));
    // The remaining two answer in reverse order, and START still comes only after the second of
    // them.
    Answer(1003, STOPACK);
    Answer(1001, STOPACK);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, START}));
    EXPECT_EQ(CodesTo(1003), (std::vector<uint32_t>{STOP, START}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, CLOSEACK})) << "nothing after it went";

    // View record: only the closing one stops, the others go on reading their file.
    const std::string path = MakeRecording("view.jvr");
    // Opening the file stops the two plug-ins that are left, so both must acknowledge before view
    // record mode is reached.
    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    Answer(1001, STOPACK);
    Answer(1003, STOPACK);
    ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);
    m_sent.clear();
    Answer(1003, CLOSE);
    EXPECT_TRUE(CodesTo(1001).empty());
    EXPECT_EQ(CodesTo(1003), (std::vector<uint32_t>{STOP}));
    Answer(1003, STOPACK);
    EXPECT_EQ(CodesTo(1003), (std::vector<uint32_t>{STOP, CLOSEACK}));
    EXPECT_EQ(Serials(), (std::vector<int>{1001}));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);
}

// Closing takes two rounds of answers: STOPACK, which here must not lead to a restart, and
// CLOSEACK, which the window returns to each plug-in. The window is destroyed when the last
// CLOSEACK is in.
TEST_F(CtrlStop, QuitClosesLastFirstAndTheWindowGoesAfterTheLastAcknowledgement)
{
    MakeRunning(3);
    // The first call reports success although the window stays until the plug-ins have closed; a
    // repeated call during that wait returns false.
    EXPECT_TRUE(m_ctrl->Close());
    std::vector<int> closed;
    // m_sent keeps the order of sending across all plug-ins, so filtering it by CLOSE gives the
    // closing order.
    for (const auto& sent : m_sent)
        if (sent.code == CLOSE)
            closed.push_back(sent.serial);
    EXPECT_EQ(closed, (std::vector<int>{1003, 1002, 1001}));
    for (int serial : {1001, 1002, 1003})
        Answer(serial, STOPACK);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, CLOSE})) << "no restart while quitting";

    for (int serial : {1003, 1002})
    {
        Answer(serial, CLOSEACK);
        EXPECT_EQ(CodesTo(serial).back(), CLOSEACK) << "the plug-in waits for this answer";
    }
    // Lets pending events run first, so a destruction requested too early would show up in the
    // next check.
    Pump();
    EXPECT_FALSE(m_destroyed) << "one plug-in has not closed yet";
    EXPECT_FALSE(m_ctrl->Close()) << "a second close request waits too";
    Answer(1001, CLOSEACK);
    ASSERT_TRUE(PumpUntil([&] { return m_destroyed; }));
}

TEST_F(CtrlStop, APluginThatGoesEndsTheWaitsItHeldUp)
{
    // It owes both a stop and a close acknowledgement: it is removed once, and the close of
    // everyone else completes.
    MakeRunning(2);
    m_ctrl->CloseAllPlugins();
    // 1002 pays both debts and is removed, which leaves 1001 as the only record and therefore as
    // Plugin(0).
    Answer(1002, STOPACK);
    Answer(1002, CLOSEACK);
    EXPECT_TRUE(Has(JVSTATE_STOP_ACK | JVSTATE_CLOSE_ACK));
    // Detaching clears both waits without any packet from 1001, since a plug-in that is gone can
    // no longer answer.
    m_ctrl->DetachPlugin(Plugin(0));
    EXPECT_TRUE(Serials().empty());
    EXPECT_FALSE(Has(JVSTATE_STOP_ACK | JVSTATE_CLOSE_ACK));
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, CLOSE})) << "it got no CLOSEACK";
}

TEST_F(CtrlStop, AStopWithNobodyToWaitForSwitchesAtOnce)
{
    // No plug-ins: a recording opened for viewing is viewed at once, and left at once.
    Make(0);
    const std::string path = MakeRecording("alone.jvr");
    // With no acknowledgement to wait for, the switch is complete when the call returns, so the
    // mode is checked without an Answer or a Pump.
    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);
    EXPECT_FALSE(Has(JVSTATE_STOP_ACK | JVSTATE_VIEWRECORD_PENDING | JVSTATE_RESTART));
    ASSERT_NE(m_ctrl->GetRecording(), nullptr);
    m_ctrl->StopPlugins();
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION);
    EXPECT_EQ(m_ctrl->GetRecording(), nullptr);

    // Exclusive mode whose plug-in is not running: nobody owes an answer, so nothing waits.
    m_ctrl->GetPlugins().push_back(std::make_unique<JVPluginRecord>(1001));
    m_ctrl->GetState().SetMode(JVMODE_EXCLUSIVE);
    m_ctrl->SetExclusivePlugin(nullptr);
    m_sent.clear();
    m_ctrl->StopPlugins();
    EXPECT_FALSE(Has(JVSTATE_STOP_ACK));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE) << "exclusive mode ended";
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_SHAREDMODE}));
}

TEST_F(CtrlStop, ViewingARecordingBeginsAfterTheStopAndEndsByThePreviousMode)
{
    MakeRunning(2);
    const std::string path = MakeRecording("viewed.jvr");
    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    // Mode none bridges the time between the request and the last acknowledgement. NONEMODE goes
    // out before STOP, so plug-ins have left their old mode when they stop.
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_NONE);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_NONEMODE, STOP}));
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);
    ASSERT_EQ(m_sent.back().code, static_cast<uint32_t>(JVPROTOCOL_VIEWRECORDMODE));
    // The payload is the path with a closing zero byte. The byte is added as a one-character
    // string because appending the literal "\0" would add nothing.
    EXPECT_EQ(std::string(m_sent.back().data.begin(), m_sent.back().data.end()),
              path + std::string(1, '\0'));
    EXPECT_EQ(CodesTo(1002).back(), static_cast<uint32_t>(JVPROTOCOL_VIEWRECORDMODE))
        << "view record gets no START: the plug-ins read the file themselves";

    // The mode before was not a recording: leaving it closes the plug-ins.
    m_sent.clear();
    // Leaving the view sends STOP, and after the acknowledgements CLOSE and CONFIGMODE. The test
    // never answers CLOSE with CLOSEACK, so the records stay and still receive the new mode.
    m_ctrl->StopPlugins();
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, CLOSE, JVPROTOCOL_CONFIGMODE}));

    // A file that cannot be read is reported and nothing waits.
    m_sent.clear();
    EXPECT_FALSE(m_ctrl->OpenRecording(m_dir + "/missing.jvr"));
    EXPECT_FALSE(Has(JVSTATE_VIEWRECORD_PENDING | JVSTATE_STOP_ACK));
    ASSERT_TRUE(PumpUntil([&] { return Logged("Error opening file"); }));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION)
        << "back to the mode it left, not stranded in mode none";
}

TEST_F(CtrlStop, TheCommunicationErrorComesAfterTheLastStopAcknowledgement)
{
    MakeRunning(2);
    // The hold is set at once, but the message waits for the stop. The Pump that follows gives a
    // premature message the chance to appear before the log is checked.
    m_ctrl->EndAcquisition();
    EXPECT_TRUE(Has(JVSTATE_HOLD));
    Pump();
    EXPECT_FALSE(Logged("There was an error during communication"));
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    ASSERT_TRUE(PumpUntil([&] { return Logged("There was an error during communication"); }));
    EXPECT_FALSE(Has(JVSTATE_RESTART));
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP})) << "held: nothing starts again";
}

// Runs a configuration both ways: SAVECONFIG from the window asks every plug-in for its own, and
// SAVECONFIG from a plug-in with a number asks for a kept one back.
TEST_F(CtrlStop, PluginConfigurationsAreCollectedAndHandedBackByNumber)
{
    Make(2);
    m_ctrl->RequestPluginConfigs();
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_SAVECONFIG}));
    EXPECT_TRUE(Has(JVSTATE_CONFIG_ACK));
    // Builds the CONFIG payload: executable path, zero byte, XML, zero byte. The two zeros are
    // what separates the parts, so neither part may contain one.
    const auto config = [](const std::string& path, const std::string& xml)
    {
        std::vector<uint8_t> data(path.begin(), path.end());
        data.push_back(0);
        data.insert(data.end(), xml.begin(), xml.end());
        data.push_back(0);
        return data;
    };
    Answer(1002, JVPROTOCOL_CONFIG, config("/opt/b", "<config n=\"b\"/>"));
    EXPECT_TRUE(Has(JVSTATE_CONFIG_ACK));
    // If this were taken, there would be three kept entries or a changed /opt/b; the size and the
    // first entry below rule out both.
    Answer(1002, JVPROTOCOL_CONFIG, config("/opt/x", "<late/>")); // not asked any more: ignored
    Answer(1001, JVPROTOCOL_CONFIG, config("/opt/a", "<config n=\"a\"/>"));
    EXPECT_FALSE(Has(JVSTATE_CONFIG_ACK));
    const auto& kept = m_ctrl->GetProjectPlugins();
    ASSERT_EQ(kept.size(), 2u);
    // Entries are kept in the order the answers came, not in plug-in order: 1002 answered first
    // and is entry 0, 1001 is entry 1, and number matches that position.
    EXPECT_EQ(kept[0].executable, "/opt/b");
    EXPECT_EQ(kept[1].xml, "<config n=\"a\"/>");
    EXPECT_EQ(kept[1].number, 1);

    m_sent.clear();
    // The number is four bytes, lowest first, so this asks for entry 1. The reply holds just the
    // XML and its zero byte, without the path.
    std::vector<uint8_t> number{1, 0, 0, 0};
    Answer(1001, JVPROTOCOL_SAVECONFIG, number);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].code, static_cast<uint32_t>(JVPROTOCOL_CONFIG));
    EXPECT_EQ(std::string(m_sent[0].data.begin(), m_sent[0].data.end()),
              std::string("<config n=\"a\"/>") + '\0');
    // Only entries 0 and 1 exist, so the request is dropped and m_sent still holds the one earlier
    // reply.
    Answer(1001, JVPROTOCOL_SAVECONFIG, {7, 0, 0, 0});
    EXPECT_EQ(m_sent.size(), 1u) << "no entry 7: no answer";
}

TEST_F(CtrlStop, ARecordingWhoseOutputNeverStartedLeavesNothingArmed)
{
    // Without an instrument the recording's output cannot start: the acquisition ends, the
    // recording ends with it, and a later stop does not switch to recording again.
    MakeRunning(2);
    MakeRecording("unused.jvr"); // makes the folder
    // Succeeds because the file can be made; the missing instrument shows only later, when the
    // plug-ins have stopped and the output is to start.
    ASSERT_TRUE(m_ctrl->StartContinuousRecording(m_dir + "/never.jvr"));
    // The first pair of answers completes the stop before the recording. The failed output then
    // ends the acquisition with a stop of its own, which the second pair completes.
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_FALSE(Has(JVSTATE_RECORD_ARMED));
    ASSERT_TRUE(PumpUntil([&] { return Logged("There was an error during communication"); }));
    m_sent.clear();
    // A recording still armed would use this stop to switch modes and send RECORDMODE; only STOP
    // may appear.
    m_ctrl->StopPlugins();
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP}));
}

namespace
{
// Binary mode keeps every byte as it is, since the contents are compared, cut and written back.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the function returns and can be opened at once.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace

// Makes one good file, then derives each case from its bytes by replacing the version and cutting
// the end. Each case checks which questions were asked and what the file holds once the view is
// closed.
TEST_F(CtrlStop, OpeningAsksToRecoverATornFileAndToUpdateOneOlderThanVersion106)
{
    Make(0);
    MakeRecording("unused.jvr");
    // Two rows with the time columns every recording of the program starts with.
    const std::string made = m_dir + "/made.jvr";
    {
        JVRec rec(JVREC_NORMAL,
                  NewRecordHeader({yrk::test::ColumnRq("DATE_MS", -1, 6),
                                   yrk::test::ColumnRq("TIME_MS", -1, 7), apptest::Voltage()}));
        ASSERT_TRUE(rec.Create(made));
        ASSERT_TRUE(rec.AppendRow(1000, {0.0, 1000.0, 230.5}));
        ASSERT_TRUE(rec.AppendRow(2000, {0.0, 2000.0, 230.625}));
        ASSERT_TRUE(rec.Flush());
        rec.Close();
    }
    const std::string bytes = ReadAll(made);
    JVRec probe;
    ASSERT_TRUE(probe.LoadFile(made));
    // Read from the file just written, so the expected version after an update or repair follows
    // the program instead of being fixed here.
    const std::string current = probe.GetHeader()->GetVersion().ToStdString();
    const uint32_t rowSize = probe.GetRowSize();
    probe.Close();
    const std::string versionAttribute = "version=\"" + current + "\"";
    // Each case replaces this text at the position found, and std::string::replace throws if that
    // position is npos.
    ASSERT_NE(bytes.find(versionAttribute), std::string::npos);

    // The one answer of a case goes to every box it shows. The captions in asked are in order: a
    // torn file of version 1.05 is asked about its rows first and its version second.
    const struct
    {
        const char* name;
        const char* version;
        bool torn;
        int answer;
        std::vector<wxString> asked;
        const char* versionAfter; // nullptr: the program's own
        bool rowCountedAfter;     // the header counts only the whole rows
    } cases[] = {
        {"1.06 as it is", "1.06", false, 0, {}, "1.06", true},
        {"1.05 updated", "1.05", false, wxID_YES, {"Outdated recording file"}, nullptr, true},
        {"1.05 left", "1.05", false, wxID_NO, {"Outdated recording file"}, "1.05", true},
        // A repaired header is written by this program: it carries its version.
        {"torn, recovered", "1.06", true, wxID_YES, {"Inconsistent recording"}, nullptr, true},
        {"torn, left", "1.06", true, wxID_NO, {"Inconsistent recording"}, "1.06", false},
        {"torn 1.05, both",
         "1.05",
         true,
         wxID_YES,
         {"Inconsistent recording", "Outdated recording file"},
         nullptr,
         true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string file = bytes;
        file.replace(file.find(versionAttribute), versionAttribute.size(),
                     "version=\"" + std::string(c.version) + "\"");
        // The header counts two rows; a torn last write left one and a half.
        if (c.torn)
            file.resize(file.size() - rowSize / 2);
        // Opening can rewrite the file, so each case gets its own copy.
        const std::string path = m_dir + "/case" + std::to_string(n++) + ".jvr";
        WriteAll(path, file);

        // The recorded boxes are shared by all cases, so they are emptied here, and the preset
        // answer is put back to 0 as soon as the file is open.
        guitest::RecordedBoxes().shown.clear();
        guitest::RecordedBoxes().answer = c.answer;
        ASSERT_TRUE(m_ctrl->OpenRecording(path));
        guitest::RecordedBoxes().answer = 0;
        std::vector<wxString> asked;
        for (const auto& box : guitest::RecordedBoxes().shown)
            asked.push_back(box.caption);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);

        // Leaves the view before the file is loaded again, and brings the window back to
        // configuration mode for the next case.
        m_ctrl->StopPlugins();
        EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION);
        JVRec back;
        ASSERT_TRUE(back.LoadFile(path));
        EXPECT_EQ(back.GetHeader()->GetVersion().ToStdString(),
                  c.versionAfter ? c.versionAfter : current);
        // After a refused recovery the header still counts two rows and the check fails; after a
        // recovery it counts the one whole row left.
        EXPECT_EQ(back.CheckNumRows(), c.rowCountedAfter);
        if (c.rowCountedAfter)
        {
            EXPECT_EQ(back.GetNumRows(), c.torn ? 1u : 2u) << "only whole rows are counted";
        }
    }
}
