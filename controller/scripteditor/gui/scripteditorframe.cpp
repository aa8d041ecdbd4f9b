// The editor window's construction, menus, tool bar, title, files and closing.
#include "controller/scripteditor/gui/scripteditorframe.h"

#include "controller/scripteditor/core/editorsettings.h"
#include "controller/scripteditor/core/scriptfile.h"
#include "controller/scripteditor/core/scripttoken.h"
#include "controller/scripteditor/gui/mystyledtextctrl.h"
#include "src/gui/jvfiledialogs.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/printdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace yrk
{

namespace
{

constexpr int kMarginWidth = 20;
const char* const kFileFilter = "Script files (*.scp)|*.scp";

// Both handler lists belong to the whole process, and the library owns what is added, so each
// handler is added only when none is found. This must run before the first ToolPicture call, which
// needs both.
void AddFileSystemHandlers()
{
    // The controller may have registered one already.
    if (!wxFileSystem::HasHandlerForPath("file:x.rsc#zip:x.png"))
        wxFileSystem::AddHandler(new wxZipFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

} // namespace

// The order of construction matters: the menu bar and both text controls must exist before
// GiveShortcutsToTheMenus reads the one and binds to the others, and the database is opened before
// LoadScriptNames reads from it.
ScriptEditorFrame::ScriptEditorFrame(const DeviceData& data, const wxString& databasePath,
                                     const wxString& helpBookPath, const wxString& resourcePath,
                                     wxWindow* parent, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, std::unique_ptr<wxIOBase> transport)
    : wxFrame(parent, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"),
      m_databasePath(databasePath), m_helpBookPath(helpBookPath), m_resourcePath(resourcePath)
{
    AddFileSystemHandlers();
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxBitmap icon = ToolPicture("vxmsed.png");
    if (icon.IsOk())
    {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(icon);
        SetIcon(frameIcon);
    }

    m_help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    // Without the book file the help controller still exists, so the help command can call it
    // without a null check.
    if (wxFileName::FileExists(m_helpBookPath))
        m_help->AddBook(wxFileName(m_helpBookPath), false);

    BuildMenus();
    auto* box = new wxBoxSizer(wxVERTICAL);
    BuildToolBar();
    box->Add(m_toolBar, 0, wxEXPAND);
    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 1);
    m_editor = new MyStyledTextCtrl(this, ID_EDITOR);
    box->Add(m_editor, 1, wxEXPAND | wxALL, 2);
    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 1);
    box->Add(new wxStaticText(this, wxID_ANY, _("Script and connection state"), wxDefaultPosition,
                              wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL, "staticText"),
             0, wxEXPAND | wxALL, 1);
    // Added with proportion 0, the pane keeps its height of 60 while the editor, with proportion
    // 1, takes the remaining space.
    m_statePane = new wxStyledTextCtrl(this, ID_STATE_PANE, wxDefaultPosition, wxSize(-1, 60));
    box->Add(m_statePane, 0, wxEXPAND | wxALL, 2);
    SetUpEditor();
    SetUpStatePane();
    GiveShortcutsToTheMenus();

    wxStatusBar* status = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    status->SetFieldsCount(1);
    // Pane -1 stops the frame from writing menu and tool help texts into the status bar, where
    // they would replace other messages.
    SetStatusBarPane(-1);

    SetSizer(box);
    SetAutoLayout(true);

    Connect(data, std::move(transport));
    m_database.Open(m_databasePath);
    LoadScriptNames();
    // The process-wide print records, made by each editor that opens.
    GetPrintData();

    // The handlers are bound only now, so changes made to the editor while it was being set up do
    // not reach them.
    Bind(wxEVT_MENU, &ScriptEditorFrame::OnMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &ScriptEditorFrame::OnClose, this);
    // Styled text events travel up to the parent window, so this one binding receives the style
    // requests of both controls, which both use the container lexer.
    Bind(wxEVT_STC_STYLENEEDED, &ScriptEditorFrame::OnStyleNeeded, this);
    // Bound to the editor itself and not to the frame, so that text written to the state pane does
    // not count as a change of the script.
    m_editor->Bind(wxEVT_STC_MODIFIED, &ScriptEditorFrame::OnModified, this);
    m_editor->Bind(wxEVT_STC_SAVEPOINTREACHED, &ScriptEditorFrame::OnSavePoint, this);
    m_editor->Bind(wxEVT_STC_SAVEPOINTLEFT, &ScriptEditorFrame::OnSavePoint, this);

    UpdateTitle();
    // Comes last, so it replaces the size given to the constructor and lays out the finished
    // sizer.
    SetSize(500, 600);
}

ScriptEditorFrame::~ScriptEditorFrame()
{
    // A preview still open prints from this editor: it goes first.
    if (m_preview)
        m_preview->Destroy();
    m_database.Close();
    // The help controller was created with this frame as its parent window, so it goes while the
    // frame still exists.
    m_help.reset();
    FreePrintRecords();
    MakeModal(false);
    // After an ordinary close OnClose has already called EndConnection, so that method must
    // tolerate a second call.
    EndConnection();
}

// The part of a label after the tab is its shortcut. It is translated with the label and read back
// by GiveShortcutsToTheMenus, so menu text and working key cannot differ.
void ScriptEditorFrame::BuildMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_NEW, _("&New\tCtrl-N"));
    file->Append(ID_OPEN, _("Open &File\tCtrl-O"));
    file->Append(ID_SAVE, _("&Save File\tCtrl-S"));
    file->Append(ID_SAVE_AS, _("&Save As File"));
    file->AppendSeparator();
    file->Append(ID_PRINT, _("&Print\tCtrl-P"));
    file->Append(ID_PREVIEW, _("Page&view"));
    file->AppendSeparator();
    file->Append(ID_QUIT, _("E&xit\tAlt-F4"));
    auto* edit = new wxMenu;
    edit->Append(ID_UNDO, _("&Undo\tCtrl-Z"));
    edit->Append(ID_REDO, _("&Redo\tCtrl-Y"));
    edit->AppendSeparator();
    edit->Append(ID_CUT, _("Cu&t\tCtrl-X"));
    edit->Append(ID_COPY, _("&Copy\tCtrl-C"));
    edit->Append(ID_PASTE, _("&Paste\tCtrl-V"));
    auto* sync = new wxMenu;
    sync->Append(ID_SEND, _("&Send Script\tCtrl-G"));
    sync->Append(ID_RECEIVE, _("&Receive Script\tCtrl-L"));
    sync->Append(ID_CLEAR_STATE, _("&Clear State\tCtrl-Shift-C"));
    auto* help = new wxMenu;
    help->Append(ID_HELP, _("Vxmsed &Help\tF1"));
    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(sync, _("&Sync"));
    bar->Append(help, _("&Help"));
    // The frame takes ownership of the bar and, through it, of the menus. GetMenuBar returns null
    // until this call.
    SetMenuBar(bar);
}

// Every failure, from a missing archive to an undecodable image, ends in an empty bitmap, so
// callers must test IsOk before using the result.
wxBitmap ScriptEditorFrame::ToolPicture(const wxString& name) const
{
    wxFileSystem fs;
    // OpenFile hands over a new object that the caller must delete. With the resource path "x.rsc"
    // and the name "help.png" the location is "file:x.rsc#zip:help.png".
    std::unique_ptr<wxFSFile> file(fs.OpenFile("file:" + m_resourcePath + "#zip:" + name));
    if (file && file->GetStream())
    {
        // A zip member cannot seek, and finding the format needs that: read it whole first.
        wxMemoryOutputStream bytes;
        bytes.Write(*file->GetStream());
        wxMemoryInputStream in(bytes);
        // Silences the image library's log messages until the end of this block; a picture that
        // cannot be decoded shows only in IsOk.
        wxLogNull quiet;
        wxImage image(in, wxBITMAP_TYPE_ANY);
        if (image.IsOk())
            return wxBitmap(image);
    }
    return wxBitmap();
}

// The tools use the same ids as the menu items, and a tool click arrives as a menu event, so
// OnMenu serves both.
void ScriptEditorFrame::BuildToolBar()
{
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxNO_BORDER, "toolbar");
    m_toolBar->SetToolBitmapSize(wxSize(22, 22));
    // A row without a label stands for a separator. The texts are kept untranslated here and
    // looked up in the loop, so the catalogue needs these exact strings.
    const struct
    {
        int id;
        const char* label;
        const char* tip;
        const char* picture;
    } tools[] = {
        {ID_QUIT, "Quit", "Close the plugin", "quit.png"},
        {0, nullptr, nullptr, nullptr},
        {ID_NEW, "New script", "Start a new script", "filenew.png"},
        {ID_OPEN, "Open script", "Open an existing script", "fileopen.png"},
        {ID_SAVE, "Save script", "Save the script", "filesave.png"},
        {ID_SAVE_AS, "Save script as", "Save the script with a new name", "filesaveas.png"},
        {0, nullptr, nullptr, nullptr},
        {ID_RECEIVE, "Load script from VXM", "Load the script from the VXM", "download.png"},
        {ID_SEND, "Send script to VXM", "Send the script to the VXM", "upload.png"},
        {0, nullptr, nullptr, nullptr},
        {ID_SETTINGS, "Editor settings", "Change the editor settings", "configure.png"},
        {0, nullptr, nullptr, nullptr},
        {ID_HELP, "Help", "Display the application help", "help.png"},
    };
    for (const auto& tool : tools)
    {
        if (!tool.label)
        {
            m_toolBar->AddSeparator();
            continue;
        }
        wxBitmap picture = ToolPicture(tool.picture);
        if (!picture.IsOk())
        {
            // A damaged archive costs the picture, not the tool.
            picture = wxBitmap(22, 22);
        }
        m_toolBar->AddTool(tool.id, wxGetTranslation(tool.label), picture,
                           wxGetTranslation(tool.tip));
    }
    // Must follow the last tool: the bar does not show added tools before it is realized.
    m_toolBar->Realize();
}

void ScriptEditorFrame::SetUpEditor()
{
    // Copies the default style over all the others, so it has to come before the style specs,
    // which it would otherwise wipe out.
    m_editor->StyleClearAll();
    for (int style = 0; style < SCRIPT_STYLE_COUNT; ++style)
        m_editor->StyleSetSpec(style, kScriptStyleSpecs[style]);
    m_editor->StyleSetUnderline(SCRIPT_STYLE_COMMAND, true);
    // With the container lexer the control does no styling of its own but asks through
    // wxEVT_STC_STYLENEEDED.
    m_editor->SetLexer(wxSTC_LEX_CONTAINER);
    // The mode governs only line ends typed from now on; ConvertEOLs is what changes those already
    // in the text.
    m_editor->SetEOLMode(wxSTC_EOL_CRLF);
    m_editor->ConvertEOLs(wxSTC_EOL_CRLF);
    // A tab is drawn as wide as one blank, since scripts use tabs where the instrument has blanks.
    m_editor->SetTabWidth(1);
    m_editor->SetUseHorizontalScrollBar(false);
    m_editor->SetMarginType(1, wxSTC_MARGIN_NUMBER);
    m_editor->SetMarginWidth(1, kMarginWidth);
    m_editor->EmptyUndoBuffer();
    m_editor->CallTipSetBackground(wxColour(253, 253, 166));
    // Every insertion is seen before it happens, so that a character the instrument cannot
    // take never reaches the text.
    m_editor->SetModEventMask(m_editor->GetModEventMask() | wxSTC_MOD_INSERTCHECK);
}

void ScriptEditorFrame::SetUpStatePane()
{
    m_statePane->SetMarginWidth(1, kMarginWidth);
    m_statePane->SetLexer(wxSTC_LEX_CONTAINER);
    m_statePane->StyleSetSpec(1, "fore:#007f00,bold,face:Arial,size:12");
    m_statePane->StyleSetSpec(10, "fore:#ff0000,bold,face:Arial,size:12");
    // Read-only also blocks changes made by the program, so code that writes to the pane must lift
    // it first and set it again, as the clear command in OnMenu does.
    m_statePane->SetReadOnly(true);
    m_statePane->SetUseHorizontalScrollBar(false);
}

void ScriptEditorFrame::GiveShortcutsToTheMenus()
{
    // A key reaches the focused text control before the menus see it, and the control's own
    // key map binds some of the menus' shortcuts to commands of its own (Ctrl+L cuts the line
    // instead of receiving the script). So the controls hand every shortcut a menu shows to
    // that menu's command before their own key handling sees it; the edit menu's keys stay
    // with the control, whose own commands for them are the menu's and act on the control that
    // has the focus.
    wxMenuBar* bar = GetMenuBar();
    for (size_t menu = 0; bar && menu < bar->GetMenuCount(); ++menu)
        for (const wxMenuItem* item : bar->GetMenu(menu)->GetMenuItems())
        {
            // Relies on the ids from ID_UNDO to ID_PASTE being consecutive; an id placed between
            // them in the enum would lose its shortcut here.
            if (item->GetId() >= ID_UNDO && item->GetId() <= ID_PASTE)
                continue;
            // GetAccel returns a new entry that the caller owns, or null for an item without a
            // shortcut, such as "Save As File".
            const std::unique_ptr<wxAcceleratorEntry> key{item->GetAccel()};
            if (!key)
                continue;
            const int flags = key->GetFlags();
            // Translates the menu's wxACCEL flags into the wxMOD flags that key events report.
            // "Ctrl-Shift-C" is stored as wxMOD_CONTROL | wxMOD_SHIFT, the key 'C' and
            // ID_CLEAR_STATE.
            const int modifiers = (flags & wxACCEL_ALT ? wxMOD_ALT : 0) |
                                  (flags & wxACCEL_CTRL ? wxMOD_CONTROL : 0) |
                                  (flags & wxACCEL_SHIFT ? wxMOD_SHIFT : 0);
            m_shortcuts.push_back({modifiers, key->GetKeyCode(), item->GetId()});
        }
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_editor), static_cast<wxWindow*>(m_statePane)})
        control->Bind(wxEVT_KEY_DOWN, &ScriptEditorFrame::OnControlKey, this);
}

void ScriptEditorFrame::OnControlKey(wxKeyEvent& event)
{
    // Modifiers other than these three are masked out, and the rest must match exactly:
    // Ctrl+Shift+C clears the state, while Ctrl+C matches no entry and stays the control's copy
    // command.
    const int modifiers = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
    for (const Shortcut& shortcut : m_shortcuts)
        if (shortcut.modifiers == modifiers && shortcut.key == event.GetKeyCode())
        {
            // As the menu would: a disabled item does nothing.
            ProcessCommand(shortcut.id);
            // Returning without Skip keeps the control from running its own command for the same
            // key.
            return;
        }
    event.Skip();
}

// A width of 0 hides the margin. The two controls are changed together so that their texts stay
// aligned.
void ScriptEditorFrame::ApplyMargins(bool lineNumbers)
{
    m_editor->SetMarginType(1, wxSTC_MARGIN_NUMBER);
    m_editor->SetMarginWidth(1, lineNumbers ? kMarginWidth : 0);
    m_statePane->SetMarginWidth(1, lineNumbers ? kMarginWidth : 0);
}

// Disables the application's other windows for as long as the disabler exists. Calls do not nest:
// a second true keeps the first disabler, and a single false enables the windows again.
void ScriptEditorFrame::MakeModal(bool modal)
{
    if (modal && !m_disabler)
        m_disabler = std::make_unique<wxWindowDisabler>(this);
    else if (!modal)
        m_disabler.reset();
}

// A message box function set in m_dialogs takes the place of the real dialog. It must return the
// ids ShowModal does, since callers compare with wxID_YES and not with wxYES.
int ScriptEditorFrame::Ask(const wxString& text, const wxString& caption, long style)
{
    if (m_dialogs.messageBox)
        return m_dialogs.messageBox(text, caption, style, this);
    wxMessageDialog box(this, text, caption, style);
    return box.ShowModal();
}

// An empty result means that no file was chosen; OnOpen and OnSave then stop without changing
// anything.
wxString ScriptEditorFrame::ChooseFile(bool save, const wxString& title)
{
    // The editor's own boxes tell a name refused; it asks before replacing a file itself.
    const JVMessageBoxFunction box =
        [this](const wxString& text, const wxString& caption, long style, wxWindow*)
    { return Ask(text, caption, style); };
    if (m_dialogs.chooseFile)
    {
        // The name as typed, taken as the dialog takes it.
        return JVCompletedSaveName(m_dialogs.chooseFile(save, title), kFileFilter, 0,
                                   save ? wxFD_SAVE : wxFD_OPEN, box, this);
    }
    return JVChooseFile(this, title, save ? wxString() : wxString("."), wxEmptyString, kFileFilter,
                        save ? wxFD_SAVE : wxFD_OPEN, wxString(), box);
}

void ScriptEditorFrame::UpdateTitle()
{
    const wxString file = m_fileName.empty() ? _("unnamed") : m_fileName;
    const bool changed = m_editor->GetModify();
    // Skips setting a title that is already shown. m_titleShown lets the first call through even
    // if name and flag happen to equal the stored ones.
    if (m_titleShown && file == m_titleFile && changed == m_titleChanged)
        return;
    m_titleShown = true;
    m_titleFile = file;
    m_titleChanged = changed;
    // For a changed script in a.scp this gives "a.scp [changed] - Vxmsed".
    SetTitle(wxString::Format("%s %s - Vxmsed", file, changed ? _("[changed]") : wxString()));
}

// True means the caller may drop the text. The modified flag is relative to the last save point,
// so an untouched or just saved script raises no question.
bool ScriptEditorFrame::ConfirmDiscard()
{
    if (!m_editor->GetModify())
        return true;
    // Only Yes lets the edits go: Escape and the box's close button answer neither, and a user
    // who backs out of the question keeps the text.
    return Ask(_("You have unsaved changes!\nIf you continue, all these changes\nwill be "
                 "lost!\nContinue?"),
               _("Unsaved changes!"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxID_YES;
}

void ScriptEditorFrame::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_QUIT:
        // Only asks for the close: OnClose may still veto it when the user keeps unsaved edits.
        Close();
        break;
    case ID_NEW:
        OnNew();
        break;
    case ID_OPEN:
        OnOpen();
        break;
    case ID_SAVE:
        // A script that has no file yet is saved as with "Save As", by asking for a name.
        OnSave(m_fileName.empty());
        break;
    case ID_SAVE_AS:
        OnSave(true);
        break;
    case ID_PRINT:
        PrintScript();
        break;
    case ID_PREVIEW:
        PreviewScript();
        break;
    case ID_SETTINGS:
        OnSettings();
        break;
    case ID_RECEIVE:
        ReceiveScript();
        break;
    case ID_SEND:
        SendScript();
        break;
    case ID_CLEAR_STATE:
        m_statePane->SetReadOnly(false);
        m_statePane->ClearAll();
        m_statePane->SetReadOnly(true);
        break;
    case ID_HELP:
        m_help->DisplayContents();
        break;
    case ID_UNDO:
        m_editor->Undo();
        break;
    case ID_REDO:
        m_editor->Redo();
        break;
    case ID_COPY:
        m_editor->Copy();
        break;
    case ID_CUT:
        m_editor->Cut();
        break;
    case ID_PASTE:
        m_editor->Paste();
        break;
    default:
        event.Skip();
    }
}

// Clearing the file name makes the next save ask for one, so the new script cannot overwrite the
// file edited before.
void ScriptEditorFrame::OnNew()
{
    if (!ConfirmDiscard())
        return;
    m_editor->ClearAll();
    // ClearAll can itself be undone; emptying the buffer keeps Undo from bringing the discarded
    // script back.
    m_editor->EmptyUndoBuffer();
    m_editor->SetSavePoint();
    m_fileName.clear();
    // Called explicitly because no event of the control reports the change of name.
    UpdateTitle();
}

void ScriptEditorFrame::OnOpen()
{
    // Asked before the file dialog, so a user who wants to keep the edits need not choose a file
    // first.
    if (!ConfirmDiscard())
        return;
    const wxString path = ChooseFile(false, _("Open file dialog"));
    if (!path.empty())
        OpenFile(path);
}

bool ScriptEditorFrame::OpenFile(const wxString& path)
{
    wxString text, error;
    // The file is read into a local text first, so a failure leaves the editor, its undo history
    // and the file name as they were.
    if (!ReadScriptFile(path, text, error))
    {
        Ask(error, _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    m_editor->SetText(text);
    // Otherwise Undo could bring back the former script under the new file's name.
    m_editor->EmptyUndoBuffer();
    // Set before SetSavePoint, whose event can run a handler at once, so that such a handler finds
    // the new name.
    m_fileName = path;
    m_editor->SetSavePoint();
    UpdateTitle();
    return true;
}

// Saving under the known name goes ahead without a question; only a name chosen here is checked
// against what already exists.
void ScriptEditorFrame::OnSave(bool askName)
{
    wxString path = m_fileName;
    if (askName)
    {
        path = ChooseFile(true, _("Save file dialog"));
        if (path.empty())
            return;
        // Exists is true for whatever lies at the path, not only for a regular file. Any answer
        // but Yes ends the save with nothing written.
        if (wxFileName::Exists(path) && Ask(JVReplaceFileText(path), _("Save file dialog"),
                                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
            return;
    }
    SaveFile(path);
}

bool ScriptEditorFrame::SaveFile(const wxString& path)
{
    wxString error;
    if (!WriteScriptFile(path, m_editor->GetText(), EditorSettings::Get().m_eolMode, error))
    {
        // The text stays marked as changed: nothing of it is in a file yet.
        Ask(error, _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    // The name changes only after a successful write, so a failed "Save As" leaves the script tied
    // to its former file.
    m_fileName = path;
    // Marks the text as unchanged but keeps the undo history: undoing past this point marks it as
    // changed again.
    m_editor->SetSavePoint();
    UpdateTitle();
    return true;
}

// The event is not skipped, so the default handler, which would destroy the frame, does not run;
// the frame is only hidden.
void ScriptEditorFrame::OnClose(wxCloseEvent& event)
{
    // A forced close cannot be vetoed, so the question, whose answer could not be honoured, is
    // left out.
    if (event.CanVeto() && !ConfirmDiscard())
    {
        event.Veto();
        return;
    }
    // The preview prints from this editor's text, so it must not outlive the editor's window; true
    // forces it to close.
    if (m_preview)
        m_preview->Close(true);
    // On a forced close the connection is left to the destructor, which ends it in any case.
    if (event.CanVeto())
        EndConnection();
    // The controller destroys the window once its loop has seen it hidden.
    Hide();
    // Comes last, so that nothing in this handler uses the frame's members once the callback has
    // run.
    if (m_onClosed)
        m_onClosed();
}

} // namespace yrk
