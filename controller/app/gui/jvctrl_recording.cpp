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
    const bool wasFetching = static_cast<bool>(m_fetch);
    StopContinuousOutput();
    if (path.empty())
    {
        // The user cancelled the file dialog.
        return AbandonRecordingStart(wasFetching);
    }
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
        return AbandonRecordingStart(wasFetching);
    }
    m_recording = std::move(recording);
    m_state.ClearFlags(JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
    m_state.SetFlags(JVSTATE_RECORD_ARMED | JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
    return true;
}

bool JVCtrl::AbandonRecordingStart(bool wasFetching)
{
    // The output went off before the file was asked for: a recording that never began leaves
    // the controller as it found it, nothing armed and no step or trigger kind left behind,
    // its plug-ins not waiting on an output that stays off.
    m_state.ClearFlags(JVSTATE_RECORD_ARMED | JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
    if (m_decoder)
    {
        m_decoder->SetAppendRows(false);
    }
    JVTestNote("record not started");
    if (wasFetching && m_state.GetMode() == JVMODE_INTERACTIVE)
    {
        StopForRestart();
    }
    return false;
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
