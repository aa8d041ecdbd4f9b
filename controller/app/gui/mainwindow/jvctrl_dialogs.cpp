// The dialogs the commands open: options, about, and the recordings' file choice.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "controller/app/gui/dialogs/jvaboutdialog.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvoptionsdialog.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/startpage/jvwindowplace.h"
#include "controller/device/fetch/valuerecorddecoder.h"

namespace yrk
{

void JVCtrl::ShowOptionsDialog()
{
    JVTestNote("options dialog");
    JVOptionsDialog dialog(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.ShowModal();
}

void JVCtrl::ShowAboutDialog()
{
    JVTestNote("about dialog");
    JVAboutDialog dialog(this, wxID_ANY, _("Information"));
    dialog.ShowModal();
}

void JVCtrl::CreateClientArea()
{
    m_clientArea = new JVClientArea(this);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_clientArea, 1, wxEXPAND);
    SetSizer(box);
    box->SetSizeHints(this);
    // The hints make the window as narrow as its narrowest content; the device view's identity
    // and links read better with room beside the picture, and the tool bar shows every tool only
    // when it is as wide as they are (else the last ones, Start and Stop, hide behind its
    // overflow arrow), in every language. Given as the client size: the window manager's frame
    // is not known yet, and the library would take its room from a window size.
    wxSize size = box->GetMinSize();
    size.IncTo(wxSize(900, -1));
    if (const wxToolBar* tools = GetToolBar())
        size.IncTo(wxSize(tools->GetBestSize().x, -1));
    size.DecTo(JVWorkAreaOf(*this).GetSize() - (GetSize() - GetClientSize()));
    SetClientSize(size);
}

void JVCtrl::RecordCommand(JVRecordKind kind)
{
    StartRecording(kind);
}

} // namespace yrk
