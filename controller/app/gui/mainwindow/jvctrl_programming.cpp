// The record-programming dialog as the main window holds it: made once, its clock request
// answered by setting the instrument's clock.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/dateevt.h>

#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/recording/programming/recordprogrammingdialog.h"

namespace yrk
{

void JVCtrl::CreateProgrammingDialog()
{
    m_programmingDialog = new RecordProgrammingDialog(
        *m_triggers, this, wxID_ANY, _("Program recording"), wxPoint(10, 120), wxDefaultSize,
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    m_programmingDialog->SetMessageBox(
        [](const wxString& text, const wxString& caption, long style, wxWindow* parent)
        { return JVMessageBox(text, caption, style, parent); });
    m_programmingDialog->SetRequestSource([this] { return m_requestList->GetRequests(); });
    Bind(
        wxEVT_DATE_CHANGED, [this](wxDateEvent& event) { OnSetDeviceTime(event.GetDate()); },
        m_programmingDialog->GetId());
}

void JVCtrl::DestroyProgrammingDialog()
{
    // Deleted at once, not at the next idle time: events its pages queued must not reach them
    // once the trigger list they edit is gone.
    delete m_programmingDialog;
    m_programmingDialog = nullptr;
}

bool JVCtrl::TriggersUsePCClock() const
{
    return m_programmingDialog && m_programmingDialog->UsesPCClock();
}

} // namespace yrk
