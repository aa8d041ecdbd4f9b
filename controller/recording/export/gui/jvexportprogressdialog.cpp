#include "controller/recording/export/gui/jvexportprogressdialog.h"

#include <wx/intl.h>
#include <wx/progdlg.h>

namespace yrk
{

namespace
{
JVExportProgressWatcher& Watcher()
{
    static JVExportProgressWatcher watcher;
    return watcher;
}
} // namespace

void JVSetExportProgressWatcher(const JVExportProgressWatcher& watcher)
{
    Watcher() = watcher;
}

JVExportProgressDialog::JVExportProgressDialog()
    // Auto-hide: at 100 the dialog would otherwise run a modal loop of its own until closed;
    // the outcome is told by the export dialog once this one is gone.
    : m_dialog(std::make_unique<wxProgressDialog>(
          _("Exporting..."), _("Exporting to file..."), 100, nullptr,
          wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_SMOOTH | wxPD_AUTO_HIDE))
{
    m_dialog->SetName("exportprogress");
}

JVExportProgressDialog::~JVExportProgressDialog() = default;

bool JVExportProgressDialog::Update(int percent)
{
    if (m_cancelled)
    {
        return false;
    }
    // The last step belongs to Finish: reaching the maximum hides the dialog.
    percent = std::max(0, std::min(percent, 99));
    if (percent != m_percent)
    {
        m_percent = percent;
        if (Watcher())
        {
            Watcher()(*m_dialog, percent, wxString());
        }
        if (!m_dialog->Update(percent))
        {
            m_cancelled = true;
        }
    }
    else if (m_dialog->WasCancelled())
    {
        m_cancelled = true;
    }
    return !m_cancelled;
}

void JVExportProgressDialog::Finish(const wxString& text, int value)
{
    if (Watcher())
    {
        Watcher()(*m_dialog, value, text);
    }
    // After a cancel the dialog takes no more updates; its text still changes.
    if (m_cancelled || m_dialog->WasCancelled())
    {
        m_dialog->Update(std::min(value, 99), text);
        return;
    }
    m_dialog->Update(value, text);
}

} // namespace yrk
