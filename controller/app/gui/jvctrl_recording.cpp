// The main window's recordings: a continuous recording of the requested values, its end, and a
// finished recording opened for viewing. The switches themselves happen once the plug-ins have
// stopped (OnAllPluginsAcked).
#include "controller/app/gui/jvctrl.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "controller/app/core/jvdevicehelpers.h"
#include "controller/app/core/jvhtml.h"
#include "controller/app/core/jvsettings.h"
#include "controller/app/gui/jvmessagebox.h"
#include "controller/device/jvrqlist.h"
#include "controller/device/jvvxmbase.h"
#include "controller/device/valuerecorddecoder.h"
#include "src/jvrec.h"

namespace yrk
{

bool JVCtrl::StartContinuousRecording(const wxString& path)
{
    if (m_state.GetMode() != JVMODE_INTERACTIVE || m_recording)
    {
        JVTestNote("record refused");
        return false;
    }
    StopContinuousOutput();
    auto recording =
        std::make_unique<JVRec>(JVREC_NORMAL, NewRecordHeader(m_requestList->GetRequests()));
    if (g_device)
    {
        recording->GetHeader()->SetDeviceIdn(g_device->GetDeviceData().GetIdnString());
    }
    if (!recording->Create(path))
    {
        JVLog::Error(wxString::Format(
            _("Failed to start record mode. File '%s' could not be used for writing!"),
            JVHtmlEscape(path)));
        // The plug-ins stopped by nothing here: they run on as before.
        if (!m_state.HasFlags(JVSTATE_IDLE))
        {
            StopForRestart();
        }
        return false;
    }
    m_recording = std::move(recording);
    m_state.ClearFlags(JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
    m_state.SetFlags(JVSTATE_RECORD_ARMED | JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
    return true;
}

void JVCtrl::StopRecording()
{
    if (m_state.GetMode() != JVMODE_RECORDING)
    {
        return;
    }
    if (m_decoder)
    {
        m_decoder->SetAppendRows(false);
    }
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_STEP_RECORDING);
    StopPlugins();
}

bool JVCtrl::OpenRecording(const wxString& path)
{
    // The fetch thread reads the mode and the recording that change below: it stops first.
    const bool wasFetching = static_cast<bool>(m_fetch);
    if (m_fetch)
    {
        StopContinuousOutput();
    }
    const JVMode left = m_state.GetMode();
    m_state.SetMode(JVMODE_NONE);
    SendModeToPlugins(JVPROTOCOL_NONEMODE);
    // A cancel or an unreadable file goes back to where the controller was, with its
    // acquisition running again; never left in mode none.
    auto goBack = [this, left, wasFetching]
    {
        if (left == JVMODE_CONFIGURATION)
        {
            SwitchToConfigMode();
        }
        else if (left == JVMODE_INTERACTIVE)
        {
            BackToInteractive();
            if (wasFetching && m_state.GetMode() == JVMODE_INTERACTIVE)
            {
                StopForRestart();
            }
        }
        return false;
    };
    if (path.empty())
    {
        return goBack();
    }
    JVSettings::Write(key::RecordDir, wxFileName(path).GetPath());
    auto recording = std::make_unique<JVRec>();
    if (!recording->LoadFile(path))
    {
        JVLog::Error(wxString::Format(_("Error opening file <i>%s</i>. Please check that you have "
                                        "permissions to access the file!"),
                                      JVHtmlEscape(path)));
        return goBack();
    }
    m_recording = std::move(recording);
    m_state.SetFlags(JVSTATE_VIEWRECORD_PENDING | JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
    return true;
}

} // namespace yrk
