// The main window never changes modes, requests or recordings while plug-ins fetch rows: it stops
// them, waits for every acknowledgement and then performs the pending change in one place,
// OnAllPluginsAcked. Closing works alike with the close acknowledgements and AfterPluginsClosed.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/recording/gui/jvpostrecdlg.h"
#include "controller/recording/recordingstats.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"

namespace yrk
{

std::vector<JVPluginRecord*> JVCtrl::StopTargets() const
{
    std::vector<JVPluginRecord*> targets;
    const bool exclusive = m_state.GetMode() == JVMODE_EXCLUSIVE;
    for (const auto& plugin : m_plugins)
    {
        if (!exclusive || plugin.get() == m_exclusive || plugin->IsRemovePending())
        {
            targets.push_back(plugin.get());
        }
    }
    return targets;
}

void JVCtrl::SendStopToPlugins()
{
    for (JVPluginRecord* plugin : StopTargets())
    {
        SendPacketTo(*plugin, JVProtocol_Data(JVPROTOCOL_STOP));
    }
}

void JVCtrl::StopPlugins()
{
    // A failing write inside a stop can end the acquisition, whose own stop is this one.
    if (m_stopping)
    {
        return;
    }
    m_stopping = true;
    if (IsInstrumentConnected())
    {
        WriteToInstrument("STOP\n");
        WriteToInstrument("RESET\n");
    }
    StopContinuousOutput();
    const std::vector<JVPluginRecord*> targets = StopTargets();
    for (JVPluginRecord* plugin : targets)
    {
        plugin->SetStopAcknowledged(false);
    }
    SendStopToPlugins();
    m_state.SetFlags(JVSTATE_IDLE);
    m_stopping = false;
    // Nobody to wait for (no plug-ins, or in exclusive mode none that was running): the switch
    // happens now, or the flag would wait for an answer that never comes.
    if (targets.empty())
    {
        OnAllPluginsAcked();
        return;
    }
    m_state.SetFlags(JVSTATE_STOP_ACK);
}

void JVCtrl::StopForRestart()
{
    m_state.SetFlags(JVSTATE_RESTART);
    StopPlugins();
}

void JVCtrl::CloseAllPlugins()
{
    m_state.SetFlags(JVSTATE_CLOSE_ACK);
    if (m_state.GetMode() != JVMODE_VIEW_RECORD)
    {
        StopPlugins();
    }
    if (m_plugins.empty())
    {
        AfterPluginsClosed();
        return;
    }
    // Last first: the plug-in started last goes first.
    std::vector<JVPluginRecord*> order;
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it)
    {
        order.push_back(it->get());
    }
    for (JVPluginRecord* plugin : order)
    {
        plugin->SetCloseAcknowledged(false);
        SendPacketTo(*plugin, JVProtocol_Data(JVPROTOCOL_CLOSE));
    }
}

void JVCtrl::OnCloseAll()
{
    const bool interactive = m_state.GetMode() == JVMODE_INTERACTIVE;
    CloseAllPlugins();
    if (interactive && m_state.GetMode() == JVMODE_INTERACTIVE)
    {
        SwitchToConfigMode();
    }
}

bool JVCtrl::AllStopAcked()
{
    for (const auto& plugin : m_plugins)
    {
        if (!plugin->IsStopAcknowledged())
        {
            return false;
        }
    }
    m_state.ClearFlags(JVSTATE_STOP_ACK);
    return true;
}

bool JVCtrl::AllCloseAcked() const
{
    for (const auto& plugin : m_plugins)
    {
        if (!plugin->IsCloseAcknowledged())
        {
            return false;
        }
    }
    return true;
}

bool JVCtrl::AllConfigAcked() const
{
    for (const auto& plugin : m_plugins)
    {
        if (!plugin->IsConfigAcknowledged())
        {
            return false;
        }
    }
    return true;
}

void JVCtrl::OnStopAck(JVPluginRecord& record)
{
    if (record.IsStopAcknowledged())
    {
        return;
    }
    record.SetStopAcknowledged(true);
    if (record.IsRemovePending())
    {
        SendPacketTo(record, JVProtocol_Data(JVPROTOCOL_CLOSEACK));
        RemovePlugin(record);
    }
    ContinuePendingWaits();
}

void JVCtrl::OnCloseAck(JVPluginRecord& record)
{
    if (record.IsCloseAcknowledged())
    {
        return;
    }
    record.SetCloseAcknowledged(true);
    // The plug-in waits for this answer before it ends.
    SendPacketTo(record, JVProtocol_Data(JVPROTOCOL_CLOSEACK));
    RemovePlugin(record);
    ContinuePendingWaits();
}

void JVCtrl::DetachPlugin(JVPluginRecord& record)
{
    record.SetRemovePending(true);
    RemovePlugin(record);
    ContinuePendingWaits();
}

void JVCtrl::ContinuePendingWaits()
{
    // A plug-in that went owes nothing any more: each wait it held up may be over now. The stop
    // comes first, as its switch may be what the close waits for.
    if (m_state.HasFlags(JVSTATE_STOP_ACK) && AllStopAcked())
    {
        OnAllPluginsAcked();
    }
    if (m_state.HasFlags(JVSTATE_CONFIG_ACK) && AllConfigAcked())
    {
        FinishSaveProject();
    }
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK) && AllCloseAcked())
    {
        AfterPluginsClosed();
    }
}

void JVCtrl::AfterPluginsClosed()
{
    if (m_project && m_project->HasDevice() && g_device)
    {
        SaveDeviceParams(g_device->GetDeviceData());
    }
    m_state.ClearFlags(JVSTATE_CLOSE_ACK);
    JVTestNote("plugins closed");
    const bool quit = m_pendingQuit;
    if (m_pendingCloseProject)
    {
        CloseProject();
    }
    // A quit goes first: a signal's quit may come while another action waits, and the session
    // must end.
    if (quit)
    {
        m_pendingNewProject = m_pendingOpenProject = m_pendingCloseProject = false;
        m_pendingOpenRecording = false;
        StopContinuousOutput();
        // The window goes once; a second close request finds it already going.
        m_pendingQuit = false;
        m_shutDown = true;
        if (m_quitTimer)
        {
            m_quitTimer->Stop();
        }
        DestroyWhenNoModalLoop();
        return;
    }
    if (m_pendingNewProject)
    {
        NewProject();
    }
    else if (m_pendingOpenProject)
    {
        OpenProject(m_pendingProjectPath);
    }
    else if (m_pendingOpenRecording)
    {
        m_pendingOpenRecording = false;
        OpenRecording(m_pendingRecordingPath);
    }
    m_pendingNewProject = m_pendingOpenProject = m_pendingCloseProject = false;
    m_pendingOpenRecording = false;
}

void JVCtrl::OnAllPluginsAcked()
{
    const JVMode mode = m_state.GetMode();
    JVTestNote(wxString::Format("all stopped mode=%d flags=0x%x", mode, m_state.GetFlags()));
    if (mode == JVMODE_RECORDING || mode == JVMODE_CAPTURED)
    {
        const bool view = mode == JVMODE_CAPTURED;
        bool offerView = false;
        wxString path;
        JVRecordingStats stats;
        if (m_recording)
        {
            path = m_recording->GetPath();
            if (mode == JVMODE_RECORDING)
            {
                if (m_recording->Flush() && m_recording->GetWriteError() == 0)
                {
                    JVLog::Message(
                        wxString::Format(_("Your record was saved to '%s'"), JVHtmlEscape(path)));
                    stats = JVMakeRecordingStats(*m_recording, wxDateTime::Now());
                    if (m_acquisitionEnded)
                    {
                        stats.ending = m_lineLost
                                           ? _("The recording ended because the device was lost.")
                                           : _("The recording ended because of an error during "
                                               "communication with the device.");
                    }
                    // Asked once this switch is over: the question runs an event loop of its
                    // own, in which plug-ins come and go. A quit does not ask.
                    offerView = !m_pendingQuit;
                }
                else
                {
                    LogSaveError(path, JVSystemErrorText(m_recording->GetWriteError()));
                    // A recording that its file ended (a full disk, a file-size limit) lost no
                    // instrument: the reason above is the whole story.
                    m_acquisitionEnded = false;
                }
            }
            m_recording->Close();
        }
        if (m_decoder)
        {
            m_decoder->SetAppendRows(false);
        }
        m_recording.reset();
        m_evaluateTriggers = false;
        // A recording whose output never started is over too: nothing is armed any more.
        m_state.ClearFlags(JVSTATE_RECORD_ARMED);
        if (view && !path.empty())
        {
            OpenRecording(path);
            return;
        }
        if (mode == JVMODE_RECORDING && g_device)
        {
            m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
        }
        BackToInteractive();
        if (offerView)
        {
            CallAfter([this, path, stats] { OfferToViewRecording(path, stats); });
        }
    }
    else if (m_state.HasFlags(JVSTATE_RECORD_ARMED))
    {
        m_acquisitionEnded = false;
        m_shm->SetCounter(0);
        m_state.SetMode(JVMODE_RECORDING);
        SendModeToPlugins(JVPROTOCOL_RECORDMODE);
        if (!m_decoder)
        {
            m_decoder = std::make_unique<ValueRecordDecoder>(this, m_requestList->GetEntries());
        }
        m_decoder->Rebuild(m_requestList->GetEntries());
        // A continuous recording appends every row from the start; step and triggered ones
        // append when they are told to.
        m_decoder->SetAppendRows(
            !m_state.HasFlags(JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING));
        m_evaluateTriggers = m_state.HasFlags(JVSTATE_TRIGGERED_RECORDING);
        if (m_recording)
        {
            m_catalogue->SetFromRequests(m_recording->GetRequests());
        }
    }
    else if (m_state.HasFlags(JVSTATE_VIEWRECORD_PENDING))
    {
        m_acquisitionEnded = false;
        m_state.SetMode(JVMODE_VIEW_RECORD);
        SendModeToPlugins(JVPROTOCOL_VIEWRECORDMODE);
        JVTestNote("viewing");
        if (m_recording)
        {
            m_catalogue->SetFromRequests(m_recording->GetRequests());
        }
        LaunchViewingPlugins();
    }
    else if (mode == JVMODE_VIEW_RECORD)
    {
        FinishViewRecord();
    }
    else if (mode == JVMODE_EXCLUSIVE)
    {
        FinishExclusiveMode();
    }
    else if (m_state.HasFlags(JVSTATE_EXCLUSIVE_PENDING))
    {
        m_state.SetMode(JVMODE_EXCLUSIVE);
        SendModeToPlugins(JVPROTOCOL_EXCLUSIVEMODE);
        m_acquisitionEnded = false;
        JVLog::Message(_("Starting exclusive mode. <u>You cannot request new values until the "
                         "plugin requiring exclusive mode exits.</u>"));
    }
    else if (m_state.HasFlags(JVSTATE_SELECT_PENDING))
    {
        m_state.ClearFlags(JVSTATE_SELECT_PENDING);
        if (m_selectFor && FindPlugin(m_selectFor) != nullptr)
        {
            ShowValueSelection(*FindPlugin(m_selectFor));
        }
    }

    if (m_acquisitionEnded)
    {
        JVLog::Error(
            _("There was an error during communication with the device. Please check:\n\n#1 "
              "Is a device present?\n#2 Is the connection fast enough?\n#3 Is your PC fast "
              "enough to handle the incoming data?\n#4 If you are in record mode: Do you have "
              "enough diskspace available?\n#5 Are you requesting invalid values?\n\nYou can "
              "restart to receive data by clicking on 'Plugins->Start all'"));
        m_acquisitionEnded = false;
        m_state.ClearFlags(JVSTATE_RESTART);
    }

    const JVMode now = m_state.GetMode();
    if (now == JVMODE_CONFIGURATION)
    {
        return;
    }
    if (now == JVMODE_INTERACTIVE && m_plugins.empty())
    {
        SwitchToConfigMode();
        return;
    }
    if (m_state.HasFlags(JVSTATE_RESTART))
    {
        m_state.ClearFlags(JVSTATE_RESTART);
        // While a project is being saved the instrument's configuration is still to be read:
        // the acquisition starts again once the file is written.
        if (m_state.HasFlags(JVSTATE_CONFIG_ACK))
        {
            m_restartAfterSave = true;
            return;
        }
        StartAcquisition();
    }
}

void JVCtrl::BackToInteractive()
{
    if (m_plugins.empty())
    {
        SwitchToConfigMode();
        return;
    }
    m_state.SetMode(JVMODE_INTERACTIVE);
    SendModeToPlugins(JVPROTOCOL_SHAREDMODE);
}

void JVCtrl::FinishViewRecord()
{
    if (g_device && IsInstrumentConnected())
    {
        m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
    }
    else
    {
        m_catalogue->Clear();
    }
    if (m_state.IsRestricted())
    {
        m_state.SetMode(JVMODE_NONE);
        SendModeToPlugins(JVPROTOCOL_NONEMODE);
    }
    else if (m_plugins.empty() || m_state.GetPreviousMode() == JVMODE_RECORDING)
    {
        BackToInteractive();
    }
    else
    {
        CloseAllPlugins();
        SwitchToConfigMode();
    }
    if (m_recording)
    {
        m_recording->Close();
    }
    m_recording.reset();
}

void JVCtrl::FinishExclusiveMode()
{
    // The relay has stopped: the plug-in holds the instrument no more, and an exclusive start
    // that failed is not pending any more.
    m_exclusive = nullptr;
    m_state.ClearFlags(JVSTATE_EXCLUSIVE_PENDING);
    InitSession();
    bool changed = false;
    if (g_device)
    {
        int number = 0;
        if (g_device->QueryMeasuringMode(number))
        {
            changed = MeasuringMode(number).GetValue() != m_measuringMode.GetValue();
            m_measuringMode = MeasuringMode(number);
        }
        // A question the program's end forbade is no failure, and silence is told on its own.
        else if (IsFailureToReport(g_device->GetLastAnswer()))
        {
            JVLog::Error(_("Error updating measuring mode"));
        }
        m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
    }
    BackToInteractive();
    if (changed)
    {
        // Asked once this switch is over: the question runs an event loop of its own.
        CallAfter([this] { OfferRemovalOfInvalidValues(); });
    }
}

void JVCtrl::OfferToViewRecording(const wxString& path, const JVRecordingStats& stats)
{
    JVPostRecDlg dialog(this, stats);
    const int answer = JVShowModal(dialog);
    // While the dialog was open another recording, a close or a quit may have begun.
    if (answer == wxID_OK && !m_pendingQuit && !m_recording &&
        !m_state.HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_RECORD_ARMED))
    {
        OpenRecording(path);
    }
}

void JVCtrl::OfferRemovalOfInvalidValues()
{
    if (m_pendingQuit || m_state.HasFlags(JVSTATE_CLOSE_ACK))
    {
        return;
    }
    // What the instrument delivers in its new mode; the list of every mode's values would find
    // nothing missing.
    const CatalogueValueList& offered = m_catalogue->GetOfferedValues();
    std::vector<JVRq> invalid;
    if (!m_requestList->CollectUnavailable(m_requestList->GetRequests(), offered, invalid))
    {
        return;
    }
    const int answer = JVMessageBox(
        _("You have changed the measuring mode, which made some values in the opened plugins "
          "invalid.\nDo you want to remove the invalid values?"),
        _("Measuring mode changed"), wxYES_NO | wxICON_WARNING | wxSTAY_ON_TOP, this);
    if (answer != wxID_YES)
    {
        return;
    }
    // Plug-ins may have gone while the question was open. A removal that stops the acquisition
    // restarts it; an idle one stays idle.
    const bool idle = m_state.HasFlags(JVSTATE_IDLE);
    RemoveRequestsNotIn(offered);
    for (const JVRq& request : invalid)
    {
        JVLog::Warning(wxString::Format(_("Measuring value <i>%s</i> has been removed."),
                                        JVHtmlEscape(request.GetDisplayName())));
    }
    if (idle)
    {
        m_state.ClearFlags(JVSTATE_RESTART);
    }
}

} // namespace yrk
