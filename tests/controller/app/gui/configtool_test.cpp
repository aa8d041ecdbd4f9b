// The configuration tool's action controller under the test's X server, with a window that
// takes the tool's events as the main window does: per model, a configuration changed on the
// simulated instrument is downloaded into a file (checked with the sqlite3 program) and
// uploaded into a fresh instrument (checked in its command log and by asking every setting);
// then the controller's own paths: cancelled dialogs, questions, a busy tool, a cancel.
#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/device/config/vxmconfigfile.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "toolgui.h"

#include <gmock/gmock.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sqlite3.h>

using namespace yrk;
using guitest::PumpUntil;
using guitest::ToolGui;
using testing::Contains;
using testing::ElementsAre;
using testing::Pair;

// Runs the configuration tool's download and upload from the action call to the last message in
// the window. `RunAction` asks for a file, answered from a prepared list, and starts a worker; its
// messages, progress and exits reach the recording window only while the test pumps events. The
// per-model test carries one file from a source instrument to a fresh one, and the other tests
// take the paths where an action is refused, queued, fails or is cancelled. Message boxes are
// recorded outside the `ToolGui` object, so tests clear them between steps.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// A separate program opens the file, so the check does not lean on the code that wrote it. A
// failed run is noted but does not end the test; the caller then works with whatever output there
// was.
std::string Sqlite(const std::string& file, const std::string& command)
{
    const yrk::test::ProgramRun run = yrk::test::RunProgram({"/usr/bin/sqlite3", file, command});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    return run.out;
}

// Takes the sqlite3 program's default output, one row per line with '|' between the columns. There
// is no quoting, so values must hold neither '|' nor a line break. An empty last column yields no
// field: "a|" gives just "a".
std::vector<std::vector<std::string>> Rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, '|'))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The upload group of every setting of a model, from the command database's "_init" table.
std::map<std::string, int> InitGroups(const std::string& model)
{
    std::map<std::string, int> groups;
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    for (const auto& row :
         Rows(Sqlite(db, "SELECT groupid, commandlist FROM \"" + model + "_init\"")))
    {
        // One database row holds a group number and a comma-separated list of settings: a row
        // "2|URNG,MODE" would give both names group 2. `at` throws if a column is missing, and a
        // name listed twice keeps the group read last.
        std::istringstream list(row.at(1));
        std::string name;
        while (std::getline(list, name, ','))
            groups[name] = std::stoi(row.at(0));
    }
    return groups;
}

// The command word a set line begins with ("URNG" of "URNG1 300;URNG2 60;*opc?").
std::string CommandWord(const std::string& line)
{
    // The cut at the first blank or semicolon gives "URNG1", and the loop then drops the channel
    // digit. Without either separator the whole line is the word, and a word of digits alone ends
    // up empty.
    size_t end = line.find_first_of(" ;");
    std::string word = line.substr(0, end);
    while (!word.empty() && std::isdigit(static_cast<unsigned char>(word.back())))
        word.pop_back();
    return word;
}

struct ModelCase
{
    const char* model;
    // Commands sent to the source instrument in one line. Each case must contain "MODE 3", because
    // the test expects that value for every model.
    const char* changes;
    // The URNG value expected in the file after the changes, with the channels joined by
    // semicolons.
    const char* urng;
};

class ConfigToolModels : public ::testing::TestWithParam<ModelCase>
{
};

} // namespace

// The two instruments live in separate blocks: the source is gone before the target starts, so the
// settings can only travel through the file.
TEST_P(ConfigToolModels, ADownloadedConfigurationUploadsIntoAFreshInstrument)
{
    const ModelCase& c = GetParam();
    const std::string dir = yrk::test::MakeTempDir("tooljourney");
    const std::string file = dir + "/" + c.model + ".vxm";
    {
        ToolGui source(c.model);
        wxString answer;
        // `Send` is expected to report one more than the text's length: 23 for the 22 characters
        // of the VXM12 line. The error query after it shows that the instrument refused none of
        // the changes.
        ASSERT_EQ(source.Tool().GetDevice().Send(c.changes), int(strlen(c.changes)) + 1);
        ASSERT_EQ(source.Tool().GetDevice().Query("ERRALL?", answer), 0);
        ASSERT_EQ(answer, "0,\"No error\"");

        // Must be filled before `RunAction`, which opens the file dialog itself.
        source.answers = {wxString::FromUTF8(file)};
        ASSERT_EQ(source.Actions().RunAction(ConfigTool::ActionDownload),
                  ConfigToolActions::Started);
        ASSERT_TRUE(source.WaitIdle());
        EXPECT_TRUE(source.Logged(2, "Downloading configuration..."));
        EXPECT_TRUE(source.Logged(100, "Configuration saved."));
        ASSERT_EQ(source.dialogs.size(), 1u);
        EXPECT_EQ(source.dialogs[0].message, "Choose a file to save");
        EXPECT_EQ(source.dialogs[0].wildcard, "VXM Configuration Files(*.vxm)|*.vxm");
        EXPECT_EQ(source.dialogs[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        // The proposed name ends in the date and time of the download, so only its shape can be
        // compared. The 4711 is the serial number that the *IDN row has to show as well.
        EXPECT_TRUE(std::regex_match(
            source.dialogs[0].defaultFile.ToStdString(),
            std::regex(std::string(c.model) +
                       "_SN_4711_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.vxm")))
            << source.dialogs[0].defaultFile;
        // Only the value 1 is required; which other progress steps are reported is left open.
        EXPECT_THAT(source.Window().progress, Contains(1));
    }

    EXPECT_EQ(Sqlite(file, ".schema config"), std::string(kConfigTableSchema) + "\n");
    // There is deliberately no ORDER BY: the rows have to come out as they were stored, since the
    // loop below checks that order.
    const auto rows = Rows(Sqlite(file, "SELECT name, readonly, priority, value FROM config"));
    ASSERT_GT(rows.size(), 10u);
    std::map<std::string, std::vector<std::string>> byName;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // By column, [1] is the read-only flag, [2] the priority and [3] the value.
        byName[rows[i][0]] = rows[i];
        if (i > 0)
        {
            // Equal priorities may stand side by side: 1, 1, 2 passes and 2, 1 fails.
            EXPECT_LE(std::stoi(rows[i - 1][2]), std::stoi(rows[i][2])) << "rows in upload order";
        }
    }
    EXPECT_EQ(byName["*IDN"][1], "1");
    // The simulator's firmware is the one the controller recommends for the model.
    const std::string firmware = std::string(c.model) == "VXM12"    ? "3.132"
                                 : std::string(c.model) == "VXM240" ? "2.120"
                                                                    : "4.076";
    EXPECT_EQ(byName["*IDN"][3], std::string("YRK,") + c.model + ",4711," + firmware);
    EXPECT_EQ(byName["DATE"][1], "1");
    EXPECT_EQ(byName["TIME"][1], "1");
    EXPECT_EQ(byName["URNG"][3], c.urng);
    EXPECT_EQ(byName["MODE"][3], "3");

    {
        ToolGui target(c.model);
        // Lines logged up to here come from setting up the tool, not from the upload, and are cut
        // off below.
        const size_t mark = target.Sim().LoggedLines().size();
        target.answers = {wxString::FromUTF8(file)};
        ASSERT_EQ(target.Actions().RunAction(ConfigTool::ActionUpload), ConfigToolActions::Started);
        ASSERT_TRUE(target.WaitIdle());
        EXPECT_TRUE(target.Logged(2, "Uploading configuration..."));
        EXPECT_TRUE(target.Logged(100, "Upload finished."));
        // Errors carry a negative level, so this loop fails on any trouble reported along the way,
        // even if the upload finished.
        for (const auto& [level, text] : target.Window().messages)
            EXPECT_GE(level, 0) << text;
        ASSERT_EQ(target.dialogs.size(), 1u);
        EXPECT_EQ(target.dialogs[0].message, "Choose a file to load");
        EXPECT_EQ(target.dialogs[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        EXPECT_TRUE(guitest::RecordedBoxes().shown.empty()) << "a chosen file is not questioned";
        // A finished upload forgets its file, so the next one opens the dialog again instead of
        // reusing the path.
        EXPECT_TRUE(target.Tool().GetConfigFilePath().empty());

        // "GTL" needs no answer: the instrument may read it after the worker has ended.
        ASSERT_TRUE(PumpUntil([&] { return target.Sim().LoggedLines().back() == "GTL"; }, 10));
        // Copied anew after the wait, so that the closing "GTL" is surely in the list.
        const std::vector<std::string> all = target.Sim().LoggedLines();
        const std::vector<std::string> lines(all.begin() + long(mark), all.end());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "GTL");
        const std::map<std::string, int> groups = InitGroups(c.model);
        // Starts below zero, so the first set line passes with any group from 0 up.
        int last = -1;
        size_t sets = 0;
        for (const auto& line : lines)
        {
            // The appended "*opc?" marks a set line; queries and the final "GTL" lack it and are
            // not counted.
            if (line.find(";*opc?") == std::string::npos)
                continue;
            ++sets;
            const std::string word = CommandWord(line);
            EXPECT_NE(word, "*IDN");
            EXPECT_NE(word, "DATE");
            EXPECT_NE(word, "TIME");
            // Fatal on purpose: `groups.at` in the next line would throw for a word the database
            // does not list.
            ASSERT_EQ(groups.count(word), 1u) << line;
            // Groups may repeat but not fall back, which shows that the upload keeps the
            // database's order.
            EXPECT_GE(groups.at(word), last) << line;
            last = groups.at(word);
        }
        EXPECT_GT(sets, 10u);
        // The three rows left over are the read-only ones, *IDN, DATE and TIME, which the loop has
        // just shown are not sent.
        EXPECT_EQ(sets + 3, rows.size()) << "every writable row, none more";

        // Every setting now answers what the source instrument answered.
        VXMConfigDevice& device = target.Tool().GetDevice();
        // Reads the columns needed to build each setting's query as well; the value moves to
        // row[4].
        const auto full = Rows(Sqlite(
            file, "SELECT name, modes, suffix, groups, value FROM config WHERE readonly = 0"));
        ASSERT_EQ(full.size(), sets);
        for (const auto& row : full)
        {
            // Built without a value because only its query string is used. That string comes from
            // the same class the tool works with, so the question fits the setting's modes, suffix
            // and groups.
            const VXMConfigValue value(row[0], row[1], std::stoi(row[2]), std::stoi(row[3]), false,
                                       0, wxString());
            wxString answer;
            ASSERT_EQ(device.Query(value.GetQueryString(), answer), 0) << row[0];
            EXPECT_EQ(answer.ToStdString(), row[4]) << row[0];
        }
    }
    std::filesystem::remove_all(dir);
}

// Every case changes one range only: "URNG2 60" turns the second of four channels into
// "300;60;300;300". The name function puts the model into the test's name in place of a number;
// such names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Models, ConfigToolModels,
                         ::testing::Values(ModelCase{"VXM12", "URNG1 60;TACR 5;MODE 3", "60"},
                                           ModelCase{"VXM240", "URNG2 60;TACR 5 1;MODE 3",
                                                     "300;60;300;300"},
                                           ModelCase{"VXM360", "URNG2 30;TACR 5 1;MODE 3;WIRE 3 1",
                                                     "300;30;300;300;300;300;300;300"}),
                         [](const ::testing::TestParamInfo<ModelCase>& info)
                         { return std::string(info.param.model); });

// One tool serves all steps, so each step clears the messages and boxes it caused; leftovers would
// break the exact counts of the next.
TEST(ConfigToolActions, DialogsCancelledAndQuestionsAnsweredNo)
{
    const std::string dir = yrk::test::MakeTempDir("tooldialogs");
    // No answers are prepared in this test, so a file dialog that opens counts as cancelled.
    ToolGui gui("VXM240");
    ConfigToolActions& actions = gui.Actions();
    auto& boxes = guitest::RecordedBoxes();

    EXPECT_EQ(actions.RunAction(0), ConfigToolActions::NothingToDo);
    // Messages reach the window as events. Without pumping first, an empty list would prove
    // nothing, here and in the checks below.
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());

    // Download: the dialog cancelled gives a message, no box.
    EXPECT_EQ(actions.RunAction(3), ConfigToolActions::NotStarted);
    guitest::Pump();
    EXPECT_THAT(gui.Window().messages, ElementsAre(Pair(-1, "No file selected!\nSaving aborted.")));
    EXPECT_TRUE(boxes.shown.empty());
    gui.Window().messages.clear();

    // Upload: the dialog cancelled gives a box, no message, and no path.
    EXPECT_EQ(actions.RunAction(4), ConfigToolActions::NotStarted);
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text, "No file selected.\nLoading aborted.");
    EXPECT_TRUE(gui.Tool().GetConfigFilePath().empty());
    boxes.shown.clear();

    // A path left from an upload that did not start: no dialog, but a file that is gone...
    const std::string gone = dir + "/gone.vxm";
    gui.Tool().SetConfigFilePath(wxString::FromUTF8(gone));
    // A path already set must skip the file dialog; the unchanged count after each of the next two
    // uploads proves it.
    const size_t dialogs = gui.dialogs.size();
    EXPECT_EQ(actions.RunAction(4), ConfigToolActions::NotStarted);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              wxString::FromUTF8("File " + gone + " not found.\nLoading aborted."));
    EXPECT_EQ(gui.dialogs.size(), dialogs);
    boxes.shown.clear();

    // ...or the question, answered no.
    const std::string there = dir + "/there.vxm";
    // An empty configuration is enough: the file must exist for the question to appear, and after
    // a "no" the upload is not started.
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(there), VXMConfigValueArray()), 0);
    gui.Tool().SetConfigFilePath(wxString::FromUTF8(there));
    boxes.answer = wxID_NO;
    EXPECT_EQ(actions.RunAction(4), ConfigToolActions::NotStarted);
    // Put back at once, because the prepared answer would otherwise apply to every later box, in
    // other tests too.
    boxes.answer = 0;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Warning");
    EXPECT_EQ(boxes.shown[0].text, "Do you really want to write the configuration to this device?");
    EXPECT_EQ(boxes.shown[0].style, wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(gui.dialogs.size(), dialogs);
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());

    // An end event of a search probe changes nothing; so does one with no action running.
    YRKEvent probe(YRKEVT_THREAD_EXIT);
    // The user value 1 marks the event as coming from a search probe. The -1 is the result with
    // which a failed action ends, so an event wrongly taken up would show as a message.
    probe.SetUserValue(1);
    probe.SetValue(-1);
    actions.OnActionFinished(probe);
    YRKEvent stray(YRKEVT_THREAD_EXIT);
    // No user value is set here, so it looks like a real action's end; only the fact that no
    // action is running holds it back.
    stray.SetValue(-1);
    actions.OnActionFinished(stray);
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());

    // Cancel without an action: nothing to stop.
    EXPECT_EQ(actions.Cancel(), 1);
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());
    // A closed device together with a pending action stands for an action still waiting for a
    // connection. There is no worker to stop, so `Cancel` returns 1 again, but this time it
    // reports the missing device and drops the pending action.
    gui.Tool().GetDevice().Close();
    gui.Tool().SetPendingAction(4);
    EXPECT_EQ(actions.Cancel(), 1);
    guitest::Pump();
    EXPECT_THAT(gui.Window().messages,
                ElementsAre(Pair(-2, "No devices found!\nCould not connect to any device.")));
    EXPECT_EQ(gui.Tool().GetPendingAction(), 0);
    std::filesystem::remove_all(dir);
}

TEST(ConfigToolActions, ABusyToolRunsTheNextActionAfterAndFailuresEndAborted)
{
    const std::string dir = yrk::test::MakeTempDir("toolbusy");
    const std::string file = dir + "/a.vxm";
    ToolGui gui("VXM240");
    ConfigToolActions& actions = gui.Actions();
    // The first answer serves the download's save dialog, the second the upload's open dialog.
    // Both name the same file, so the queued upload reads what the download has just written.
    gui.answers = {wxString::FromUTF8(file), wxString::FromUTF8(file)};
    ASSERT_EQ(actions.RunAction(3), ConfigToolActions::Started);
    EXPECT_EQ(actions.RunAction(4), ConfigToolActions::Busy);
    // The refused action is not lost: it is remembered here and started when the download ends,
    // with no second call from the test.
    EXPECT_EQ(gui.Tool().GetPendingAction(), 4);
    // Waits for the upload's own last message, since being idle does not tell which of the two
    // actions has ended.
    ASSERT_TRUE(PumpUntil([&] { return gui.Logged(100, "Upload finished."); }, 60));
    ASSERT_TRUE(gui.WaitIdle());
    std::vector<wxString> texts;
    for (const auto& [level, text] : gui.Window().messages)
        texts.push_back(text);
    // The exact order shows that the upload began only after the file was saved.
    EXPECT_THAT(texts, ElementsAre("Downloading configuration...", "Configuration saved.",
                                   "Uploading configuration...", "Upload finished."));
    EXPECT_EQ(gui.Tool().GetPendingAction(), 0);

    // A file that cannot be made: the values were read all the same; the error is logged and
    // the action ends aborted.
    gui.Window().messages.clear();
    // The folder does not exist, so the failure comes at writing, and the system's error text has
    // to reach the user as the message's second line.
    gui.answers = {wxString::FromUTF8(dir + "/no/such/folder/b.vxm")};
    ASSERT_EQ(actions.RunAction(3), ConfigToolActions::Started);
    ASSERT_TRUE(gui.WaitIdle());
    const wxString notWritten = "Error writing configuration to file.\nNo such file or directory";
    EXPECT_THAT(gui.Window().exits.back(), Pair(-1, notWritten));
    EXPECT_TRUE(gui.Logged(-1, notWritten));
    // The abort notice has level 0 and comes last, after the error itself with level -1.
    EXPECT_EQ(gui.Window().messages.back(), std::make_pair(0, wxString("Action aborted.")));

    // A file of another model: the model is named, then the action ends aborted.
    VXMConfigValueArray other;
    // Arguments are name, modes, suffix, groups, read-only flag, priority and value. The model in
    // the *IDN value is what makes this file foreign to the VXM240 in use.
    other.Add(VXMConfigValue("*IDN", "0", 0, 0, true, 0, "YRK,VXM360,1,1.180"));
    other.Add(VXMConfigValue("MODE", "0", 0, 0, false, 1, "3"));
    const std::string foreign = dir + "/vxm360.vxm";
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(foreign), other), 0);
    gui.Window().messages.clear();
    gui.answers = {wxString::FromUTF8(foreign)};
    ASSERT_EQ(actions.RunAction(4), ConfigToolActions::Started);
    ASSERT_TRUE(gui.WaitIdle());
    EXPECT_TRUE(gui.Logged(-1, "The selected configuration file can only be used with a VXM360"));
    EXPECT_EQ(gui.Window().messages.back(), std::make_pair(0, wxString("Action aborted.")));
    // A refused file is forgotten too; otherwise the next upload would take it again without
    // asking.
    EXPECT_TRUE(gui.Tool().GetConfigFilePath().empty());
    std::filesystem::remove_all(dir);
}

// The file is first made with an instrument at normal speed, so only the upload has to bear the
// slow answers.
TEST(ConfigToolActions, CancelStopsARunningUpload)
{
    const std::string dir = yrk::test::MakeTempDir("toolcancel");
    const std::string file = dir + "/a.vxm";
    {
        ToolGui source("VXM240");
        source.answers = {wxString::FromUTF8(file)};
        ASSERT_EQ(source.Actions().RunAction(3), ConfigToolActions::Started);
        ASSERT_TRUE(source.WaitIdle());
        ASSERT_TRUE(source.Logged(100, "Configuration saved."));
    }
    // Every answer of this instrument takes two seconds: the upload is still running when
    // the user cancels it.
    ToolGui slow("VXM240", {"--fault", "slow"});
    slow.answers = {wxString::FromUTF8(file)};
    ASSERT_EQ(slow.Actions().RunAction(4), ConfigToolActions::Started);
    // The first progress value proves that the transfer is under way; a cancel before that would
    // not test stopping a running upload.
    ASSERT_TRUE(PumpUntil([&] { return !slow.Window().progress.empty(); }, 60));
    // 0 means that a running action was told to stop, in contrast to the 1 returned when there is
    // nothing to stop. The worker ends later, hence the wait after it.
    EXPECT_EQ(slow.Actions().Cancel(), 0);
    ASSERT_TRUE(slow.WaitIdle());
    // Exactly one exit, with the failure value but no text: this tells a cancel from a real error,
    // which brings its own message.
    EXPECT_THAT(slow.Window().exits, ElementsAre(Pair(-1, "")));
    EXPECT_EQ(slow.Window().messages.back(), std::make_pair(0, wxString("Action aborted.")));
    EXPECT_FALSE(slow.Logged(100, "Upload finished."));
    EXPECT_TRUE(slow.Tool().GetConfigFilePath().empty());
    const std::vector<std::string> lines = slow.Sim().LoggedLines();
    // A finished upload closes with "GTL"; a cancelled one must not send it, so the whole log is
    // searched and not just its last line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GTL"), 0)
        << "a stopped transfer leaves the instrument to the controller";
    std::filesystem::remove_all(dir);
}
