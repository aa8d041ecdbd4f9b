// The motor plug-in's main window: the type-plate form, its menus and tool bar, unsaved
// changes, parameter files, the manual, and the transfer of the formulas into the
// instrument's script form while the plug-in holds exclusive access. Every answer is read
// through the framework's instrument proxy, in the GUI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugins/addon_drive/core/motorfields.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "src/gui/jvpluginframe.h"

class wxCloseEvent;
class wxPanel;
class wxSizer;
class wxTextCtrl;

namespace yrk
{

class wxIOProxy;

class MotorFrame : public JVPluginFrame, public JVPluginTestTarget
{
public:
    enum CommandId
    {
        ID_LOAD = 6005,
        ID_SAVE = 6006,
        ID_SEND = 6007,
        ID_DELETE_SCRIPT = 6008,
        ID_RESET = 6009,
        ID_MANUAL = 6011,
    };
    // How long an answer of the instrument is waited for.
    static constexpr long AnswerTimeoutMs = 2500;

    explicit MotorFrame(JVPlugApp& app);
    ~MotorFrame() override;

    // Hooks of the framework's frame.
    void OnModeChanged(JVEvent& event) override;
    void LoadSettings(tinyxml2::XMLElement* config) override {}
    void SaveSettings(tinyxml2::XMLElement* config) override {}
    wxToolBar* CreateToolBar() override;
    wxMenuBar* CreateMenuBar() override;

    // The form. Fields are found by their window names among all top-level windows.
    wxTextCtrl* FindField(const wxString& name) const;
    // Sets the nine fields' texts in the order of the field names (as from the program: the
    // modified flags clear, the colours follow); false, and nothing changes, for another count.
    bool ApplyValues(const std::vector<wxString>& texts);
    // The nine numbers, or false after the invalid-values message.
    bool ReadValues(std::vector<double>& values);
    // The script's variable block, or empty after the invalid-values message.
    std::string BuildVariableBlock();
    // A field counts when typed into and valid by its own colour rule.
    bool HasUnsavedChanges() const;
    // True when the user cancelled, or chose to save and the save did not happen: the close,
    // reset or load that asked must stop.
    bool AskSaveChanges();
    void ClearModified();
    void ShowError(const wxString& message);
    void ResetForm();

    // Parameter files. SaveToFile: true once the file is written.
    bool SaveToFile();
    void LoadFromFile();

    // The instrument.
    void CheckModel();
    void SendFormula();
    void DeleteScript();
    // The script's model number after the identity check, 0 before.
    int GetScriptConstant() const { return m_sc; }

    // The manual, from the catalogue's name for it, in the application folder.
    wxString GetManualPath() const;
    void OpenPdf(const wxString& path);

    // The plug-ins' test door.
    wxFrame* GetTestFrame() override { return this; }
    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;

    const wxString& GetSaveDir() const { return m_saveDir; }
    const wxString& GetLoadDir() const { return m_loadDir; }

private:
    void OnMenu(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetFieldText(wxTextCtrl* field, const wxString& text);
    wxIOProxy& Proxy() const;
    // The status query and, once exclusive, the output format and the model check; again for
    // every mode switch that came during a wait.
    void TakeUpModeChanges();
    void WriteFormula();
    void WriteDeleteText();
    // The error query's answer after a send or delete, reported when it is not 0.
    void CheckErrorAnswer();
    // Says why the controller did not grant exclusive access (its result code).
    void ExplainRefusal(uint32_t status);
    // Parts of the test door's state line.
    wxString DescribeFields() const;
    wxString DescribeBars() const;

    wxPanel* m_panel = nullptr;
    std::vector<wxString> m_fieldNames;
    wxString m_saveDir;
    wxString m_loadDir;
    MotorFieldRules m_rules;
    int m_sc = 0;
    // Inside a wait for the instrument: a mode switch that arrives meanwhile runs afterwards.
    bool m_exchanging = false;
    // While the program sets a field's text: its change event is no typing.
    bool m_settingText = false;
    bool m_modeChangedAgain = false;
    std::unique_ptr<JVPluginTestDoor> m_testDoor;
};

} // namespace yrk
