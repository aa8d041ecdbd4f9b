// The main window's projects: saving collects every plug-in's configuration and holds the
// restart until the file is written, save-as asks before it replaces a file, a failed save is
// reported, closing asks whether to save, and opening starts only scanned programs; a damaged
// file starts nothing. Also the plug-in scan as the window makes it (its box, its menu items).
#include <wx/filedlg.h>
#include <wx/menu.h>

#include <filesystem>

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/projectfiletestdata.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using guitest::Pump;
using guitest::PumpUntil;
using guitest::RecordedBoxes;

// Drives a real main window whose plug-ins are bare records: packets meant for them collect in
// m_sent, and the tests play the plug-ins by calling Answer with a serial. Program starts go to a
// callback that notes the command line in m_started, while message boxes and file dialogs are
// answered through recorders. A test first prepares settings and files, then makes the window,
// triggers a project action and feeds the replies in a chosen order, checking packets, files,
// title and log between the steps. Boxes and settings outlive a single test, so the fixture resets
// them around each one.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// These are typed as uint32_t like Sent::code, so a check such as CodesTo(1001).back() against
// SAVECONFIG compares equal types without a cast.
constexpr uint32_t STOP = JVPROTOCOL_STOP;
constexpr uint32_t START = JVPROTOCOL_START;
constexpr uint32_t CLOSE = JVPROTOCOL_CLOSE;
constexpr uint32_t CLOSEACK = JVPROTOCOL_CLOSEACK;
constexpr uint32_t STOPACK = JVPROTOCOL_STOPACK;
constexpr uint32_t SAVECONFIG = JVPROTOCOL_SAVECONFIG;

// Builds the payload of a JVPROTOCOL_CONFIG answer: the executable's path and the XML, each ended
// by a zero byte. "/opt/a" with "<a/>" gives 6 + 1 + 4 + 1 = 12 bytes.
std::vector<uint8_t> ConfigAnswer(const std::string& path, const std::string& xml)
{
    std::vector<uint8_t> data(path.begin(), path.end());
    data.push_back(0);
    data.insert(data.end(), xml.begin(), xml.end());
    data.push_back(0);
    return data;
}

class CtrlProject : public guitest::CtrlFixture
{
protected:
    // Makes no window, because the window scans the plug-in folder while it is being made; a test
    // that needs packages must write key::Plugins before it calls MakeWithStarter.
    void SetUp() override
    {
        m_dir = yrk::test::MakeTempDir("ctrlproject");
        RecordedBoxes().shown.clear();
        RecordedBoxes().answer = 0;
    }
    // The base class goes first, so the window is gone before its dialog recorder, its settings
    // and its folder are taken away.
    void TearDown() override
    {
        guitest::CtrlFixture::TearDown();
        JVSetFileDialogRecorder({});
        JVSettings::Write(key::Plugins, wxString());
        RecordedBoxes().answer = 0;
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // The starter is set only after Make has shown the window and handled its events, so m_started
    // holds just the starts requested from then on.
    void MakeWithStarter(int plugins)
    {
        Make(plugins);
        m_ctrl->SetPluginStarter([this](const std::vector<wxString>& argv)
                                 { m_started.push_back(argv); });
    }
    bool Has(uint32_t flag) const { return m_ctrl->GetState().HasFlags(flag); }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    std::string Port() const { return std::to_string(m_ctrl->GetServerPort()); }

    std::string m_dir;
    // One entry for each requested start, holding the program and its arguments in order.
    std::vector<std::vector<wxString>> m_started;
};

TEST_F(CtrlProject, ASaveCollectsEveryPluginsConfigurationInTheOrderOfTheAnswers)
{
    MakeWithStarter(2);
    const std::string path = File("two.jvp");
    m_ctrl->SaveProjectTo(wxString::FromUTF8(path));
    // SAVECONFIG follows STOP at once, without waiting for the plug-in's STOPACK.
    EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, SAVECONFIG}));
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, SAVECONFIG}));
    Answer(1001, STOPACK);
    Answer(1002, STOPACK);
    // The later plug-in answers first on purpose: the file must then list /opt/b before /opt/a,
    // which tells the order of answers from the order of the plug-in list.
    Answer(1002, JVPROTOCOL_CONFIG, ConfigAnswer("/opt/b", "<config n=\"b\"/>"));
    EXPECT_FALSE(std::filesystem::exists(path)) << "one answer is still owed";
    Answer(1001, JVPROTOCOL_CONFIG, ConfigAnswer("/opt/a", "<config n=\"a\"/>"));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(Has(JVSTATE_CONFIG_ACK));
    EXPECT_EQ(m_ctrl->GetTitle(), wxString("Juvano 1.18: [two] ") + path);

    JVProject back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(path)));
    ASSERT_EQ(back.GetPlugins().size(), 2u);
    EXPECT_EQ(back.GetPlugins()[0].executable, "/opt/b");
    EXPECT_EQ(back.GetPlugins()[0].xml, "<config n=\"b\"/>");
    EXPECT_EQ(back.GetPlugins()[1].executable, "/opt/a");
    EXPECT_FALSE(back.HasDevice());
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(CodesTo(1001).back(), SAVECONFIG) << "it was idle: nothing starts again";
}

TEST_F(CtrlProject, TheAcquisitionStartsAgainOnlyOnceTheFileIsWrittenOrFailed)
{
    for (const bool fails : {false, true})
    {
        MakeWithStarter(2);
        m_ctrl->GetState().SetMode(JVMODE_INTERACTIVE);
        // With both flags cleared the window counts as acquiring, so the save owes the plug-ins a
        // START afterwards; the idle window of the previous test owes none.
        m_ctrl->GetState().ClearFlags(JVSTATE_IDLE | JVSTATE_HOLD);
        // The fixture's list lives through both passes, so the packets of the first must not count
        // in the second.
        m_sent.clear();
        // The folder "no folder" is never created, so the second pass fails when it writes the
        // file.
        const std::string path = fails ? File("no folder/x.jvp") : File("running.jvp");
        m_ctrl->SaveProjectTo(wxString::FromUTF8(path));
        Answer(1001, STOPACK);
        Answer(1002, STOPACK);
        EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, SAVECONFIG}))
            << "no START while the configuration is still to be read";
        Answer(1001, JVPROTOCOL_CONFIG, ConfigAnswer("/opt/a", "<a/>"));
        Answer(1002, JVPROTOCOL_CONFIG, ConfigAnswer("/opt/b", "<b/>"));
        EXPECT_EQ(std::filesystem::exists(path), !fails);
        // The failed save must release the restart just as the good one does, and with a single
        // START.
        EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{STOP, SAVECONFIG, START})) << fails;
        EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, SAVECONFIG, START})) << fails;
        EXPECT_FALSE(Has(JVSTATE_RESTART | JVSTATE_CONFIG_ACK));
        delete m_ctrl;
        // TearDown deletes whatever m_ctrl still points to, so the pointer is cleared after the
        // window is deleted by hand.
        m_ctrl = nullptr;
        Pump();
    }
}

TEST_F(CtrlProject, SaveAsAndAFirstSaveAskBeforeTheyReplaceAFile)
{
    MakeWithStarter(0);
    std::vector<long> styles;
    // The recorder captures this by reference: it stays empty, which means cancelled, for the
    // first two dialogs and is filled before the third.
    wxString answer;
    JVSetFileDialogRecorder(
        [&](const wxString& message, const wxString&, const wxString&, const wxString& wildcard,
            long style)
        {
            EXPECT_EQ(message, "Please choose a filename to save");
            EXPECT_EQ(wildcard, "Juvano projects (*.jvp)|*.jvp");
            styles.push_back(style);
            return answer;
        });
    // Cancelled: nothing happens.
    EXPECT_FALSE(m_ctrl->SaveProject());
    m_ctrl->SaveProjectAs();
    EXPECT_EQ(m_ctrl->GetProject().GetPath(), "");
    answer = wxString::FromUTF8(File("chosen"));
    m_ctrl->SaveProjectAs();
    // One dialog comes from SaveProject, which has no path to use yet, and two from SaveProjectAs.
    ASSERT_EQ(styles.size(), 3u);
    for (long style : styles)
        EXPECT_TRUE((style & wxFD_SAVE) && (style & wxFD_OVERWRITE_PROMPT)) << style;
    EXPECT_EQ(m_ctrl->GetProject().GetPath(), answer + ".jvp") << "the extension is added";
    EXPECT_TRUE(std::filesystem::exists(File("chosen.jvp")));
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "chosen");
}

// The name as text, the system's reason after it; the project keeps its name and path (and the
// title says so), before it had one and after it had one.
TEST_F(CtrlProject, AFailedSaveIsReportedWithTheProjectsNameAsText)
{
    MakeWithStarter(0);
    const wxString title = m_ctrl->GetTitle();
    // The folder "missing" does not exist, which gives the system's reason, and the name "<b>x"
    // must reach the log escaped, as otherwise it would be read as markup.
    m_ctrl->SaveProjectTo(wxString::FromUTF8(File("missing/<b>x.jvp")));
    ASSERT_TRUE(PumpUntil(
        [&]
        { return Logged("Error saving project <i>&lt;b&gt;x</i>\nNo such file or directory"); }));
    EXPECT_EQ(m_ctrl->GetProject().GetPath(), "");
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "no project");
    EXPECT_EQ(m_ctrl->GetTitle(), title);

    const wxString kept = wxString::FromUTF8(File("kept.jvp"));
    // A good save comes in between, so that the next failure has a name, a path and a title it
    // could wrongly replace.
    m_ctrl->SaveProjectTo(kept);
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->GetProject().GetPath() == kept; }));
    const wxString keptTitle = m_ctrl->GetTitle();
    m_ctrl->SaveProjectTo(wxString::FromUTF8(File("missing/other.jvp")));
    ASSERT_TRUE(PumpUntil(
        [&] { return Logged("Error saving project <i>other</i>\nNo such file or directory"); }));
    EXPECT_EQ(m_ctrl->GetProject().GetPath(), kept);
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "kept");
    EXPECT_EQ(m_ctrl->GetTitle(), keptTitle);
}

TEST_F(CtrlProject, ClosingAskWhetherToSaveAndCancelKeepsEverything)
{
    MakeWithStarter(2);
    // Setting the path names the project "kept" without writing a file, so the check further down
    // can show that answering No saves nothing.
    m_ctrl->GetProject().SetPath(wxString::FromUTF8(File("kept.jvp")));
    RecordedBoxes().answer = wxID_CANCEL;
    m_ctrl->NewProject();
    ASSERT_EQ(RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(RecordedBoxes().shown[0].caption, "Exit..");
    EXPECT_EQ(RecordedBoxes().shown[0].text, "Do you want to save project 'kept'?");
    // Cancel must come before the first STOP, or the plug-ins would be halted for a close that
    // does not happen.
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "kept");

    // No: the plug-ins close, last first, and the new project follows the last one.
    RecordedBoxes().answer = wxID_NO;
    m_ctrl->NewProject();
    EXPECT_EQ(CodesTo(1002), (std::vector<uint32_t>{STOP, CLOSE}));
    Answer(1002, STOPACK);
    Answer(1001, STOPACK);
    Answer(1002, CLOSEACK);
    // Plug-in 1001 still owes its CLOSEACK, so the old project has to stay until then.
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "kept");
    Answer(1001, CLOSEACK);
    EXPECT_TRUE(m_ctrl->GetPlugins().empty());
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "no project");
    EXPECT_EQ(m_ctrl->GetProject().GetPath(), "");
    EXPECT_FALSE(std::filesystem::exists(File("kept.jvp")));

    // Yes: saved first, then closed.
    m_ctrl->GetPlugins().push_back(std::make_unique<JVPluginRecord>(1003));
    m_ctrl->GetProject().SetPath(wxString::FromUTF8(File("saved.jvp")));
    RecordedBoxes().answer = wxID_YES;
    m_sent.clear();
    m_ctrl->NewProject();
    Answer(1003, STOPACK);
    Answer(1003, JVPROTOCOL_CONFIG, ConfigAnswer("/opt/c", "<c/>"));
    EXPECT_TRUE(std::filesystem::exists(File("saved.jvp")));
    // The save contributes STOP and SAVECONFIG, the close that follows it STOP and CLOSE. Each
    // STOP gets its own STOPACK: the one before the configuration belongs to the save, the one
    // below to the close.
    EXPECT_EQ(CodesTo(1003), (std::vector<uint32_t>{STOP, SAVECONFIG, STOP, CLOSE}));
    Answer(1003, STOPACK);
    Answer(1003, CLOSEACK);
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "no project");
}

TEST_F(CtrlProject, ADamagedProjectStartsNothingAndIsNamedAsText)
{
    MakeWithStarter(0);
    const std::string path = File("<i>bad.jvp");
    // The bytes start like a zip archive but no valid one follows, so opening fails on the content
    // rather than on a missing file. The temporary stream closes at the end of the statement,
    // before the project is opened.
    std::ofstream(path) << "PK\x03\x04 broken";
    m_ctrl->OpenProject(wxString::FromUTF8(path));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return Logged(
                wxString::FromUTF8("Error opening file <i>" + m_dir + "/&lt;i&gt;bad.jvp</i>"));
        }));
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(m_ctrl->GetProject().GetName(), "no project");
}

TEST_F(CtrlProject, OpeningStartsOnlyScannedProgramsWithTheirNumbers)
{
    apptest::PluginDir folder;
    ASSERT_TRUE(folder.AddAs("addon_chart"));
    JVSettings::Write(key::Plugins, wxString::FromUTF8(folder.Dir()));
    MakeWithStarter(0);
    const wxString chart = wxString::FromUTF8(folder.Path("addon_chart"));
    ASSERT_EQ(m_ctrl->GetPluginDescriptors().size(), 1u);

    JVProject project;
    // Only the program's name counts here: the folder and ".exe" are dropped, and the entry starts
    // the scanned addon_chart instead.
    project.AddPlugin("C:\\prog\\addon_chart.exe", "<zero/>");
    project.AddPlugin("/usr/bin/touch", "<one/>");
    project.AddPlugin(chart, "<two/>");
    // A project of a newer program.
    std::string document = project.BuildDocument();
    const std::string version = "software_version=\"1.18\"";
    // The text must be present, since replace throws when find returns npos.
    document.replace(document.find(version), version.size(), "software_version=\"1.19\"");
    const std::string path = File("three.jvp");
    ASSERT_TRUE(apptest::WriteZip(path, {{"project.xml", document},
                                         {"plugin_0.xml", "<zero/>"},
                                         {"plugin_1.xml", "<one/>"},
                                         {"plugin_2.xml", "<two/>"}}));
    m_ctrl->OpenProject(wxString::FromUTF8(path));
    Pump();
    // The number after -c is the entry's place in the project file, not a count of starts: entry 1
    // is skipped, and the last one still gets 2.
    const std::vector<std::vector<wxString>> expected = {{chart, "-c", "0", "-p", Port()},
                                                         {chart, "-c", "2", "-p", Port()}};
    EXPECT_EQ(m_started, expected) << "the foreign program never runs";
    EXPECT_TRUE(Logged("This project has been created with Juvano v.1.19."));
    EXPECT_TRUE(Logged(wxString::FromUTF8("Cannot load the plugin because the file '" +
                                          folder.Dir() + "/touch' cannot be found.")));
    EXPECT_TRUE(Logged("Plugin '/usr/bin/touch' could not be found! It will be removed from "
                       "project 'no project' if you save it."));
    EXPECT_EQ(m_ctrl->GetTitle(), wxString("Juvano 1.18: [no project] ") + path);

    // A plug-in started with a number gets that entry's configuration.
    m_ctrl->GetPlugins().push_back(std::make_unique<JVPluginRecord>(1001));
    // In this direction SAVECONFIG is the plug-in's request for its configuration. The four bytes
    // are the entry number, lowest byte first, so 2, 0, 0, 0 asks for entry 2, and the reply is
    // its XML with a closing zero.
    Answer(1001, SAVECONFIG, {2, 0, 0, 0});
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(std::string(m_sent[0].data.begin(), m_sent[0].data.end()),
              std::string("<two/>") + '\0');
}

TEST_F(CtrlProject, TheScanFillsTheStartPluginMenuAndItsCommandsAreStartLinks)
{
    apptest::PluginDir folder;
    // Nine packages are one more than the menu takes: all nine are described, but only eight get
    // an item, with the ids 1034 to 1034 + 7 = 1041.
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(folder.AddTestPlugin("addon_" + std::to_string(i),
                                         apptest::PluginMeta("P" + std::to_string(i), "P")));
    JVSettings::Write(key::Plugins, wxString::FromUTF8(folder.Dir()));
    MakeWithStarter(0);
    auto* bar = new wxMenuBar;
    auto* menu = new wxMenu;
    // The scan must remove this item; if it only appended, the count below would be 9.
    menu->Append(5000, "stale");
    bar->Append(new wxMenu, "File");
    bar->Append(menu, "Start plugin");
    m_ctrl->SetMenuBar(bar);
    // The scan made with the window had no menu bar to fill, so it is repeated now that one is
    // set.
    m_ctrl->ScanPlugins();
    EXPECT_EQ(m_ctrl->GetPluginDescriptors().size(), 9u);
    ASSERT_EQ(menu->GetMenuItemCount(), 8u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 1034);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "P1");
    EXPECT_EQ(menu->FindItemByPosition(7)->GetId(), 1041);
    ASSERT_EQ(m_ctrl->GetPluginMenuItems().size(), 8u);

    // Without an instrument or a recording nothing starts.
    wxCommandEvent command(wxEVT_MENU, 1041);
    m_ctrl->ProcessWindowEvent(command);
    ASSERT_TRUE(PumpUntil([&] { return Logged("You cannot start plugins until you either"); }));
    EXPECT_TRUE(m_started.empty());
}

TEST_F(CtrlProject, AFolderWithoutPackagesIsToldOnce)
{
    apptest::PluginDir folder;
    JVSettings::Write(key::Plugins, wxString::FromUTF8(folder.Dir()));
    MakeWithStarter(0);
    // SetUp emptied the list of boxes, so this one comes from the scan made with the window.
    ASSERT_EQ(RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(RecordedBoxes().shown[0].caption, "Message");
    EXPECT_EQ(RecordedBoxes().shown[0].text,
              wxString::FromUTF8("No plugins found in directory '" + folder.Dir() + "'!"));
    EXPECT_TRUE(m_ctrl->GetPluginDescriptors().empty());
}

} // namespace
