// The frame itself: construction, menus and tool bar, the commands, the form's fields and
// colours, unsaved changes, the error box and the manual.
#include "plugins/addon_drive/gui/motorframe.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "plugins/addon_drive/core/motormanual.h"
#include "plugins/addon_drive/core/motorscript.h"
#include "plugins/addon_drive/gui/motorspecpanel.h"
#include "plugins/shared/frame/jvtoolpicture.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

namespace
{

#include "addon_drive_icon.inc"

// Background colours of the fields: the first marks a text its field refuses, white an accepted
// one.
const wxColour kInvalid(kInvalidRed, kInvalidGreen, kInvalidBlue);
const wxColour kValid(255, 255, 255);

} // namespace

MotorFrame::MotorFrame(JVPlugApp& app) : JVPluginFrame(app, _("Motor"), wxDefaultSize)
{
    // No resize border and no maximize box, in keeping with the fixed size set below.
    SetWindowStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
    const wxBitmap icon = wxBitmap::NewFromPNGData(kDriveIconPng, sizeof kDriveIconPng);
    if (icon.IsOk())
    {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(icon);
        SetIcon(frameIcon);
    }
    // This order is the one the values, the script and the parameter files share; ApplyValues and
    // ReadValues walk it by index.
    for (const std::string& name : MotorFieldNames())
        m_fieldNames.push_back(name);

    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    CreateMotorSpecPanel(m_panel, true, true);
    Bind(wxEVT_MENU, &MotorFrame::OnMenu, this);
    // Text events travel up from the fields to the frame, so one handler serves the whole form. It
    // must be bound before the first SetFieldText below, or that field would not get its colour.
    Bind(wxEVT_TEXT, &MotorFrame::OnTextChanged, this);
    Bind(wxEVT_CLOSE_WINDOW, &MotorFrame::OnClose, this);
    CreateBars();

    // The frame takes the form's size and keeps it.
    SetAutoLayout(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // Equal lower and upper limits keep the window at the size the sizer has just fitted.
    SetSizeHints(GetSize(), GetSize());
    m_panel->Layout();

    // A text change, so "mk" turns white at once.
    SetFieldText(dynamic_cast<wxTextCtrl*>(FindWindow(kTorqueAdjustmentFieldId)), "0");
    m_saveDir = m_loadDir = wxGetCwd();
    // Opened last, when the panel, the fields and the bars it may be asked about exist.
    m_testDoor = JVPluginTestDoor::Open(*this);
}

MotorFrame::~MotorFrame()
{
    // The door was opened on this frame, so it goes first, while the other members are still
    // there.
    m_testDoor.reset();
}

wxMenuBar* MotorFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVPluginFrame::CreateMenuBar();
    // The base class's bar must already have a first menu; the entries go in front of what that
    // menu holds, with the separator at position 3 dividing the two groups.
    wxMenu* file = bar->GetMenu(0);
    file->Insert(0, ID_LOAD, _("Load from file"));
    file->Insert(1, ID_SAVE, _("Save to file"));
    file->Insert(2, ID_RESET, _("Delete this form"));
    file->InsertSeparator(3);
    auto* device = new wxMenu;
    device->Append(ID_SEND, _("Send data to VXM"));
    device->Append(ID_DELETE_SCRIPT, _("Delete scriptform in VXM"));
    bar->Append(device, _("Device"));
    auto* help = new wxMenu;
    help->Append(ID_MANUAL, _("Open manual"));
    bar->Append(help, _("Help"));
    return bar;
}

wxToolBar* MotorFrame::CreateToolBar()
{
    wxToolBar* bar = JVPluginFrame::CreateToolBar();
    // wxTRANSLATE only marks these texts for the catalogue; the translation happens in the loop
    // below, when the tool is added.
    const struct
    {
        int id;
        const char* file;
        const char* label;
        const char* tip;
        wxArtID fallback;
    } tools[] = {
        {ID_LOAD, "fileopen.png", wxTRANSLATE("Load file"),
         wxTRANSLATE("Loads parameters from a file"), wxART_FILE_OPEN},
        {ID_SAVE, "filesave.png", wxTRANSLATE("Save file"),
         wxTRANSLATE("Saves the parameters to a file"), wxART_FILE_SAVE},
        {ID_RESET, "delete.png", wxTRANSLATE("Reset form"), wxTRANSLATE("Resets this form"),
         wxART_DELETE},
        {ID_SEND, "vxm_send.png", wxTRANSLATE("Send to VXM"),
         wxTRANSLATE("Sends the parameters to the VXM"), wxART_GO_FORWARD},
        {ID_DELETE_SCRIPT, "vxm_delete.png", wxTRANSLATE("Delete script"),
         wxTRANSLATE("Deletes the parameters in VXM's scripteditor"), wxART_CROSS_MARK},
    };
    for (const auto& tool : tools)
    {
        // Sets the file tools and the instrument tools apart as two groups.
        if (tool.id == ID_LOAD || tool.id == ID_SEND)
            bar->AddSeparator();
        const wxBitmap picture = JVToolPicture(GetApp().GetAppDir(), tool.file, tool.fallback);
        bar->AddTool(tool.id, wxGetTranslation(tool.label), picture, wxGetTranslation(tool.tip));
    }
    return bar;
}

void MotorFrame::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_EXIT:
        // Without force, so OnClose can still veto when the user cancels the question about
        // unsaved changes.
        Close(false);
        break;
    case ID_LOAD:
        LoadFromFile();
        break;
    case ID_SAVE:
        SaveToFile();
        break;
    case ID_SEND:
        SendFormula();
        break;
    case ID_DELETE_SCRIPT:
        DeleteScript();
        break;
    case ID_RESET:
        ResetForm();
        break;
    case ID_MANUAL:
        OpenPdf(GetManualPath());
        break;
    default:
        break;
    }
}

void MotorFrame::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed asks nothing and goes straight to Destroy, so unsaved input is
    // then lost.
    if (event.CanVeto() && AskSaveChanges())
    {
        event.Veto();
        return;
    }
    Destroy();
}

wxTextCtrl* MotorFrame::FindField(const wxString& name) const
{
    // Null when no window has the name or when it is not a text field; callers have to test for
    // it.
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name));
}

void MotorFrame::OnTextChanged(wxCommandEvent& event)
{
    auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (!field)
        return;
    const std::string name = field->GetName().utf8_string();
    // Any change that is not the program's own is the user's: typing, pasting, deleting.
    if (!m_settingText)
        field->MarkDirty();
    // The colour only informs. Whether a value may be sent or saved is decided again in
    // ReadValues.
    const bool valid = m_rules.IsValid(name, event.GetString().utf8_string());
    field->SetBackgroundColour(valid ? kValid : kInvalid);
    Refresh(true);
}

void MotorFrame::SetFieldText(wxTextCtrl* field, const wxString& text)
{
    if (!field)
        return;
    // A text from the program, with its change event (the colour follows); the field counts
    // as unmodified.
    m_settingText = true;
    // SetValue sends its change event before it returns, so OnTextChanged runs while the flag is
    // set and does not mark the field as modified. ChangeValue would send no event and leave the
    // old colour.
    field->SetValue(text);
    m_settingText = false;
    field->DiscardEdits();
}

bool MotorFrame::ApplyValues(const std::vector<wxString>& texts)
{
    // Checked before the first field is touched, so a wrong count leaves the form as it was.
    if (texts.size() != m_fieldNames.size())
        return false;
    for (size_t i = 0; i < texts.size(); ++i)
        SetFieldText(FindField(m_fieldNames[i]), texts[i]);
    return true;
}

bool MotorFrame::ReadValues(std::vector<double>& values)
{
    // All or nothing: the first missing or invalid field empties the list again, shows one message
    // and ends the reading, so callers never see part of the values.
    values.clear();
    for (const wxString& name : m_fieldNames)
    {
        const wxTextCtrl* field = FindField(name);
        double value = 0.0;
        if (!field || !ParseFieldValue(name.utf8_string(), field->GetValue().utf8_string(), value))
        {
            values.clear();
            ShowError(_("Some values are invalid (highlighted in yellow)"));
            return false;
        }
        values.push_back(value);
    }
    return true;
}

std::string MotorFrame::BuildVariableBlock()
{
    std::vector<double> values;
    if (!ReadValues(values))
        return std::string();
    // The namespace is needed: inside the class the plain name means this method, which hides the
    // free function.
    return yrk::BuildVariableBlock(MotorFieldNames(), values);
}

bool MotorFrame::HasUnsavedChanges() const
{
    for (const wxString& name : m_fieldNames)
    {
        const wxTextCtrl* field = FindField(name);
        // An edited but invalid field alone raises no question. If another edited field is valid
        // the question comes, but saving then fails in ReadValues until the invalid one is
        // corrected.
        if (field && field->IsModified() &&
            m_rules.IsValid(name.utf8_string(), field->GetValue().utf8_string()))
            return true;
    }
    return false;
}

bool MotorFrame::AskSaveChanges()
{
    if (!HasUnsavedChanges())
        return false;
    // Yes goes on only if the file was really written, No goes on without saving, and Cancel
    // returns true, which stops the caller.
    const int answer = JVPluginMessageBox(
        _("You have unsaved changes in the input form, do you want to save them now?"),
        _("Unsaved changes"), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxSTAY_ON_TOP, this);
    if (answer == wxYES)
        return !SaveToFile();
    return answer != wxNO;
}

void MotorFrame::ClearModified()
{
    for (const wxString& name : m_fieldNames)
        if (wxTextCtrl* field = FindField(name))
            field->DiscardEdits();
}

void MotorFrame::ShowError(const wxString& message)
{
    // A plug-in on its way out tells nothing: the controller closing it, or gone, refused
    // nothing the user asked for, and nobody may be there to answer the box.
    if (GetApp().IsClosing())
        return;
    JVPluginMessageBox(message, _("An error occured"), wxOK | wxICON_EXCLAMATION, this);
}

void MotorFrame::ResetForm()
{
    if (HasUnsavedChanges() && AskSaveChanges())
        return;
    // One empty text per field, so the count matches and ApplyValues clears the whole form; the
    // torque adjustment field then gets back the "0" it has at start-up.
    ApplyValues(std::vector<wxString>(m_fieldNames.size()));
    SetFieldText(dynamic_cast<wxTextCtrl*>(FindWindow(kTorqueAdjustmentFieldId)), "0");
    ClearModified();
}

wxString MotorFrame::GetManualPath() const
{
    // Plug-ins live in the "plugins" folder of the application.
    wxString folder = GetApp().GetAppDir();
    // GetPath drops the last part of the path: "/opt/app/plugins" gives "/opt/app". This relies on
    // a folder without a separator at its end, which would otherwise be kept whole. With no folder
    // known, the working folder takes its place.
    folder = folder.empty() ? wxGetCwd() : wxFileName(folder).GetPath();
    // The name goes through the catalogue, so a translation can point to a manual in its own
    // language.
    return wxString::FromUTF8(ResolveManualPath(
        wxString(_(".\\manual\\Torque_Manual_color.pdf")).utf8_string(), folder.utf8_string()));
}

void MotorFrame::OpenPdf(const wxString& path)
{
    // The caller owns the returned object, hence the unique_ptr; null means the system knows no
    // type for this extension.
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("pdf"));
    if (!type)
    {
        ShowError(_("Cannot find a programm that is associated with PDF files."));
        return;
    }
    wxString command;
    // The command itself is never run. It only shows whether a program is registered for the type;
    // the launch below leaves the choice of program to the system.
    const bool known =
        type->GetOpenCommand(&command, wxFileType::MessageParameters(path, wxEmptyString));
    type.reset();
    // Started with the path as one argument, whatever it holds; without waiting for it.
    if (!known || command.empty() || !wxLaunchDefaultApplication(path))
        ShowError(_("Cannot open the programm, which is associated with PDF files."));
}

} // namespace yrk
