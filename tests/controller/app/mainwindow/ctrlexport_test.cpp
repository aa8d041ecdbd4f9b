// The main window's "Export recording": greyed until a recording is open, then the export dialog
// on that recording, used through the controller's own doors (form driver, file
// recorder, message recorder), the file written and its folder kept in the settings.
#include <wx/button.h>
#include <wx/listbox.h>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/recording/export/gui/jvexportdialog.h"
#include "src/common/jvhtmltext.h"
#include "src/config/jvconfig.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/src/recfile/rec_test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace yrk;
using guitest::Pump;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

class CtrlExport : public guitest::CtrlFixture
{
protected:
    void TearDown() override
    {
        JVSetFormDriver({});
        JVSetFileDialogRecorder({});
        guitest::CtrlFixture::TearDown();
    }
    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_ctrl);
        m_ctrl->ProcessWindowEvent(command);
    }

    yrk::test::TempDir m_dir;
};

// The dialog's "Export" button pressed, as its click sends it.
void PressExport(wxDialog& form)
{
    wxWindow* button = wxWindow::FindWindowByName("export", &form);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(CtrlExport, TheMenuItemOpensTheDialogOnTheOpenRecordingAndExports)
{
    ASSERT_TRUE(m_dir.Ok());
    Make(0);
    const std::string path = m_dir.File("view.jvr");
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({yrk::test::ColumnRq("U", 1, 2),
                                                 yrk::test::ColumnRq("I", 1, 2)}));
        rec.GetHeader()->SetComment("bench 4");
        ASSERT_TRUE(rec.Create(path));
        for (uint32_t r = 0; r < 5; ++r)
        {
            ASSERT_TRUE(rec.AppendRow(100ull * r, {r * 1.5, -0.5 * r}));
        }
        ASSERT_TRUE(rec.Flush());
    }

    // Nothing open: greyed, and the command does nothing.
    EXPECT_FALSE(JVCommandShownEnabled(ID_EXPORT_RECORDING, m_ctrl->GetCommandState()));
    int forms = 0;
    JVSetFormDriver([&forms](wxDialog&) { ++forms; });
    Menu(ID_EXPORT_RECORDING);
    EXPECT_EQ(forms, 0);

    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    Pump();
    ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_VIEW_RECORD);
    EXPECT_TRUE(JVCommandShownEnabled(ID_EXPORT_RECORDING, m_ctrl->GetCommandState()));

    const std::string out = m_dir.File("out.csv");
    std::vector<wxString> offeredDirs;
    JVSetFileDialogRecorder(
        [&](const wxString&, const wxString& dir, const wxString&, const wxString& wildcard, long)
        {
            offeredDirs.push_back(dir);
            EXPECT_EQ(wildcard, "CSV files(*.csv)|*.csv");
            return wxString::FromUTF8(out.c_str());
        });
    JVSettings::Write(key::ExportDir, wxString("/nowhere/before"));
    guitest::RecordedBoxes().shown.clear();
    std::vector<std::string> recorded;
    JVSetFormDriver(
        [&](wxDialog& form)
        {
            ++forms;
            EXPECT_EQ(form.GetName(), "exportdialog");
            EXPECT_EQ(form.GetTitle(), "Export");
            EXPECT_EQ(form.GetParent(), m_ctrl);
            auto* list =
                dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("recordedlist", &form));
            ASSERT_NE(list, nullptr);
            for (unsigned i = 0; i < list->GetCount(); ++i)
            {
                recorded.push_back(list->GetString(i).ToStdString());
            }
            PressExport(form);
        });
    Menu(ID_EXPORT_RECORDING);
    EXPECT_EQ(forms, 1);
    ASSERT_EQ(recorded.size(), 3u) << "the time stamp, U and I";
    EXPECT_EQ(recorded[0].rfind("TIMESTAMP", 0), 0u);
    EXPECT_EQ(offeredDirs, std::vector<wxString>{"/nowhere/before"});
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].text, "Export complete");

    const std::string csv = ReadAll(out);
    EXPECT_NE(csv.find("bench 4"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n400,"), std::string::npos) << "the last row's time stamp: " << csv;
    EXPECT_EQ(JVSettings::ReadString(key::ExportDir),
              wxString::FromUTF8(m_dir.File("").c_str()).BeforeLast('/'));
    // The recording stays open for viewing.
    EXPECT_EQ(m_ctrl->GetRecording() ? m_ctrl->GetRecording()->GetPath() : wxString(),
              wxString::FromUTF8(path.c_str()));
}

// The file door answers as the user types: a name without extension gets the filter's, through
// the controller's one file selector, and the file is written under it.
TEST_F(CtrlExport, ANameWithoutExtensionIsWrittenWithTheFiltersOne)
{
    ASSERT_TRUE(m_dir.Ok());
    Make(0);
    const std::string path = m_dir.File("view.jvr");
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({yrk::test::ColumnRq("U", 1, 2)}));
        ASSERT_TRUE(rec.Create(path));
        for (uint32_t r = 0; r < 3; ++r)
            ASSERT_TRUE(rec.AppendRow(100ull * r, {r * 1.5}));
        ASSERT_TRUE(rec.Flush());
    }
    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    Pump();
    const std::string typed = m_dir.File("run1export");
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(typed.c_str()); });
    guitest::RecordedBoxes().shown.clear();
    JVSetFormDriver(PressExport);
    Menu(ID_EXPORT_RECORDING);
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].text, "Export complete");
    EXPECT_FALSE(std::filesystem::exists(typed));
    EXPECT_NE(ReadAll(typed + ".csv").find("\n200,"), std::string::npos) << ReadAll(typed + ".csv");
}

// A settings file that cannot be written (its place taken by a folder): the recording's folder,
// stored as the recording opens, and the export's, stored as its file is chosen, each say so once
// in the log with the system's reason; the recording opens and the export is made all the same.
TEST_F(CtrlExport, FoldersThatCannotBeStoredInTheSettingsAreToldOnceEach)
{
    ASSERT_TRUE(m_dir.Ok());
    Make(0);
    const std::string path = m_dir.File("view.jvr");
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({yrk::test::ColumnRq("U", 1, 2)}));
        ASSERT_TRUE(rec.Create(path));
        ASSERT_TRUE(rec.AppendRow(100, {1.5}));
        ASSERT_TRUE(rec.Flush());
    }
    const std::string store = std::string(ConfigLocalFilePath().utf8_str());
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);
    std::ofstream(store + "/keep") << "x";
    // The log holds HTML: the text as the settings store words it, escaped.
    const wxString told =
        JVHtmlEscape("The settings could not be saved to '" + ConfigLocalFilePath() + "'.");

    ASSERT_TRUE(m_ctrl->OpenRecording(path));
    Pump();
    EXPECT_EQ(LoggedCount(told), 1) << LogText();
    const std::string out = m_dir.File("out.csv");
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(out.c_str()); });
    guitest::RecordedBoxes().shown.clear();
    JVSetFormDriver(PressExport);
    Menu(ID_EXPORT_RECORDING);
    Pump();
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].text, "Export complete");
    EXPECT_NE(ReadAll(out).find("\n0,1.5"), std::string::npos) << ReadAll(out);
    EXPECT_EQ(LoggedCount(told), 2) << LogText();
    EXPECT_NE(LogText().find("Is a directory"), std::string::npos) << LogText();
    std::filesystem::remove_all(store);
}
