// The preferences dialog on a real store in the test's HOME: what it shows for missing, stored
// and damaged entries, each change in ~/.Juvano at once (read back by Python's configparser
// while the dialog is still open), and the error box when the file cannot be written.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvoptionsdialog.h"
#include "controller/app/gui/log/jvlog.h"
#include "src/config/jvconfig.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/runprogram.h"

using namespace yrk;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

class LogTarget : public JVLogTarget
{
public:
    std::vector<std::pair<int, wxString>> entries;
    void AddLogEntry(int level, const wxString& text) override
    {
        entries.emplace_back(level, text);
    }
    void OpenBubble(int, const wxString&) override {}
    wxWindow* GetLogBoxParent() override { return nullptr; }
};

std::string StorePath()
{
    return std::string(ConfigLocalFilePath().utf8_str());
}

// The store's file as a fresh start of the program finds it.
void WriteStore(const std::string& text)
{
    JVSettings::Close();
    std::ofstream(StorePath(), std::ios::trunc) << text;
    JVSettings::Open();
}

// "/settings" of ~/.Juvano as Python reads it: name -> text.
std::map<std::string, std::string> SettingsOnDisk()
{
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/python3", "-c",
         "import configparser,sys\n"
         "c=configparser.ConfigParser(interpolation=None)\n"
         "c.read(sys.argv[1])\n"
         "for k,v in (c['settings'].items() if c.has_section('settings') else []):\n"
         "  print(k+'='+v)\n",
         StorePath()});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    std::map<std::string, std::string> values;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

template <typename T> T* Control(wxWindow* dialog, const char* name)
{
    auto* control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The user's change: the control's new state and the event it sends.
void Click(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

void Spin(wxSpinCtrl* spin, int value)
{
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
}

class OptionsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guitest::RecordedBoxes().shown.clear();
        JVLog::Get().SetTarget(&m_log);
    }
    void TearDown() override
    {
        JVLog::Get().SetTarget(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(StorePath(), ignored);
        WriteStore("");
    }
    LogTarget m_log;
};

TEST_F(OptionsDialog, EachChangeIsInTheFileWhileTheDialogIsOpen)
{
    WriteStore("");
    JVOptionsDialog dialog(nullptr);
    auto* digits = Control<wxSpinCtrl>(&dialog, "numdigits");
    auto* local = Control<wxCheckBox>(&dialog, "localenable");
    auto* debug = Control<wxCheckBox>(&dialog, "logdebug");
    ASSERT_TRUE(digits && local && debug);
    EXPECT_EQ(digits->GetValue(), 6);
    EXPECT_FALSE(local->GetValue());
    EXPECT_FALSE(debug->GetValue());
    EXPECT_TRUE(SettingsOnDisk().empty()) << "opening writes nothing";

    Spin(digits, 3);
    EXPECT_EQ(SettingsOnDisk(), (std::map<std::string, std::string>{{"numdigits", "3"}}));
    Click(local, true);
    Click(debug, true);
    EXPECT_EQ(SettingsOnDisk(), (std::map<std::string, std::string>{
                                    {"numdigits", "3"}, {"localenable", "1"}, {"logdebug", "1"}}));
    EXPECT_TRUE(JVLog::IsDebugEnabled()) << "debug logging follows the box at once";
    Click(debug, false);
    Spin(digits, 9);
    EXPECT_EQ(SettingsOnDisk(), (std::map<std::string, std::string>{
                                    {"numdigits", "9"}, {"localenable", "1"}, {"logdebug", "0"}}));
    EXPECT_FALSE(JVLog::IsDebugEnabled());
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());

    // A dialog opened afterwards shows what was written.
    JVOptionsDialog again(nullptr);
    EXPECT_EQ(Control<wxSpinCtrl>(&again, "numdigits")->GetValue(), 9);
    EXPECT_TRUE(Control<wxCheckBox>(&again, "localenable")->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(&again, "logdebug")->GetValue());
}

TEST_F(OptionsDialog, StoredEntriesAreReadAsEachControlNeedsThem)
{
    struct Case
    {
        const char* file;
        int digits;
        bool local, debug;
        bool debugLine; // "illegal config key type for numdigits"
    } cases[] = {
        {"[settings]\nnumdigits=4\nlocalenable=1\nlogdebug=0\n", 4, true, false, false},
        {"[settings]\nnumdigits=abc\nlogdebug=1\n", 6, false, true, true},
        {"[settings]\nnumdigits=abc\n", 6, false, false, false}, // debug logging is off
        {"[settings]\nnumdigits=\nlocalenable=yes\nunknown=5\n", 6, false, false, false},
        {"[other]\nnumdigits=4\n", 6, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        WriteStore(c.file);
        m_log.entries.clear();
        JVOptionsDialog dialog(nullptr);
        guitest::Pump();
        EXPECT_EQ(Control<wxSpinCtrl>(&dialog, "numdigits")->GetValue(), c.digits);
        EXPECT_EQ(Control<wxCheckBox>(&dialog, "localenable")->GetValue(), c.local);
        EXPECT_EQ(Control<wxCheckBox>(&dialog, "logdebug")->GetValue(), c.debug);
        bool line = false;
        for (const auto& [level, text] : m_log.entries)
            line |= level == JVLOG_DEBUG && text == "illegal config key type for numdigits";
        EXPECT_EQ(line, c.debugLine);
    }
}

// The box says why: the store's file and the system's reason, once (the store does not tell
// it again in the log).
TEST_F(OptionsDialog, AStoreThatCannotBeWrittenGivesTheErrorBox)
{
    WriteStore("[settings]\nnumdigits=5\n");
    JVOptionsDialog dialog(nullptr);
    auto* digits = Control<wxSpinCtrl>(&dialog, "numdigits");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->GetValue(), 5);
    // The file's place is taken by a folder that is not empty: the new file cannot replace it
    // (this holds for root too, where permissions would not).
    std::filesystem::remove(StorePath());
    std::filesystem::create_directory(StorePath());
    std::ofstream(StorePath() + "/keep") << "x";

    Spin(digits, 7);
    auto& shown = guitest::RecordedBoxes().shown;
    ASSERT_EQ(shown.size(), 1u);
    // Once, in the box, with the system's reason.
    EXPECT_EQ(shown[0].text, "Error setting option\nThe settings could not be saved to '" +
                                 ConfigLocalFilePath() + "'.\nIs a directory");
    guitest::Pump();
    for (const auto& [level, text] : m_log.entries)
        EXPECT_NE(level, JVLOG_ERROR) << "said a second time: " << text;
    EXPECT_TRUE(shown[0].style & wxICON_ERROR);
    EXPECT_EQ(digits->GetValue(), 7) << "the control keeps the new value";
    Click(Control<wxCheckBox>(&dialog, "localenable"), true);
    EXPECT_EQ(shown.size(), 2u);
}

} // namespace
