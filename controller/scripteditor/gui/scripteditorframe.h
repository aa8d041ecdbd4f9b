// The script editor window: the script text control, the state pane, the editor's own
// instrument connection, the command database, script files, the help book and printing.
#pragma once

#include "controller/device/link/devicedata.h"
#include "controller/device/settings/vxmconfigdevice.h"
#include "controller/scripteditor/core/scriptcommandhelp.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

class wxHtmlHelpController;
class wxPreviewFrame;
class wxPrintData;
class wxPageSetupDialogData;
class wxStyledTextCtrl;
class wxStyledTextEvent;
class wxToolBar;
class wxWindowDisabler;

namespace yrk
{

class MyStyledTextCtrl;

// The boxes and file dialogs of the editor. Empty functions show the library's own; the
// controller hands in its message box, so that its test recorder sees the editor's boxes too.
struct ScriptEditorDialogs
{
    // Returns the button pressed (wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL). parent is the
    // editor: its boxes belong to it, so that the box is centred on it and the editor, the
    // program's only enabled window, is the one in front once the box has gone.
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>
        messageBox;
    // The chosen path, empty when cancelled. save: a save dialog, else an open dialog.
    std::function<wxString(bool save, const wxString& title)> chooseFile;
};

class ScriptEditorFrame : public wxFrame
{
public:
    enum
    {
        ID_QUIT = 6000,
        ID_NEW = 6004,
        ID_OPEN = 6005,
        ID_SAVE = 6006,
        ID_SAVE_AS = 6007,
        ID_PRINT = 6008,
        ID_PREVIEW = 6009,
        ID_EDITOR = 6010,
        ID_STATE_PANE = 6011,
        ID_SETTINGS = 6012,
        ID_RECEIVE = 6013,
        ID_SEND = 6014,
        ID_CLEAR_STATE = 6015,
        ID_HELP = 6017,
        ID_UNDO = 6018,
        ID_REDO = 6019,
        ID_COPY = 6020,
        ID_CUT = 6021,
        ID_PASTE = 6022
    };

    // With a transport, the editor talks over it (the controller lends its open connection)
    // instead of opening the port of the identity again; ReleaseTransport gives it back.
    ScriptEditorFrame(const DeviceData& data, const wxString& databasePath,
                      const wxString& helpBookPath, const wxString& resourcePath, wxWindow* parent,
                      const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      std::unique_ptr<wxIOBase> transport = nullptr);
    ~ScriptEditorFrame() override;

    void SetDialogs(const ScriptEditorDialogs& dialogs) { m_dialogs = dialogs; }
    // Called once the window has closed (hidden): the controller's event loop ends.
    void SetClosedHandler(std::function<void()> handler) { m_onClosed = std::move(handler); }

    // All other windows of the program disabled (true) or enabled again (false).
    void MakeModal(bool modal);
    // The lent transport, once the editor is done with it; nullptr when none was lent.
    std::unique_ptr<wxIOBase> ReleaseTransport();

    void SendScript();
    void ReceiveScript();
    void AppendState(const wxString& text);
    void ShowConnectionState(bool connected);
    void UpdateTitle();
    bool ConfirmDiscard();
    bool LoadScriptNames();
    void ShowCommandHelp(int position, const wxString& name);
    void StyleScript(int endStyled, int position);
    bool PrintScript();
    bool PreviewScript();

    // The file commands without their dialogs: false (with the reason shown) when the file
    // could not be read or written. Save keeps the text marked changed when it fails.
    bool OpenFile(const wxString& path);
    bool SaveFile(const wxString& path);

    MyStyledTextCtrl* GetEditor() const { return m_editor; }
    wxStyledTextCtrl* GetStatePane() const { return m_statePane; }
    VXMConfigDevice& GetDevice() { return m_device; }
    const wxString& GetFileName() const { return m_fileName; }
    wxToolBar* GetTools() const { return m_toolBar; }
    wxHtmlHelpController* GetHelp() const { return m_help.get(); }
    wxPreviewFrame* GetPreviewFrame() const { return m_preview.get(); }
    // The process-wide print settings (the printer chosen in the last print dialog).
    static wxPrintData* GetPrintData();

private:
    void BuildMenus();
    void BuildToolBar();
    void SetUpEditor();
    void SetUpStatePane();
    void GiveShortcutsToTheMenus();
    void OnControlKey(wxKeyEvent& event);
    void Connect(const DeviceData& data, std::unique_ptr<wxIOBase> transport);
    static void FreePrintRecords();
    void ApplyMargins(bool lineNumbers);
    wxBitmap ToolPicture(const wxString& name) const;

    int Ask(const wxString& text, const wxString& caption, long style);
    wxString ChooseFile(bool save, const wxString& title);

    void OnMenu(wxCommandEvent& event);
    void OnNew();
    void OnOpen();
    void OnSave(bool askName);
    void OnSettings();
    void OnClose(wxCloseEvent& event);
    void OnStyleNeeded(wxStyledTextEvent& event);
    void OnModified(wxStyledTextEvent& event);
    void OnSavePoint(wxStyledTextEvent& event);
    void StyleStatePane(int position);
    void SelectCharacter(int position);
    void EndConnection();

    MyStyledTextCtrl* m_editor = nullptr;
    wxStyledTextCtrl* m_statePane = nullptr;
    VXMConfigDevice m_device;
    ScriptCommandHelp m_database;
    wxString m_fileName;
    std::unique_ptr<wxHtmlHelpController> m_help;
    wxToolBar* m_toolBar = nullptr;
    wxString m_databasePath;
    wxString m_helpBookPath;
    wxString m_resourcePath;

    // The menus' shortcuts that the text controls hand on to their menu items.
    struct Shortcut
    {
        int modifiers; // wxMOD_ALT, wxMOD_CONTROL, wxMOD_SHIFT as the key event has them
        int key;
        int id;
    };
    std::vector<Shortcut> m_shortcuts;
    ScriptEditorDialogs m_dialogs;
    std::function<void()> m_onClosed;
    std::unique_ptr<wxWindowDisabler> m_disabler;
    bool m_lent = false;
    std::unique_ptr<wxIOBase> m_returned;
    wxWeakRef<wxPreviewFrame> m_preview;
    // What the title shows now; a new window has shown nothing yet.
    bool m_titleShown = false;
    wxString m_titleFile;
    bool m_titleChanged = false;
};

} // namespace yrk
