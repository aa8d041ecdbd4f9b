// The main window and the instrument: connecting to it, preparing its continuous output, running
// an acquisition (rows to the plug-ins through shared memory), the relay to the exclusive
// plug-in, and the end of an acquisition.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/core/state/jvshmplacement.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/models/jvvxm12.h"
#include "controller/device/models/jvvxm240.h"
#include "controller/device/models/jvvxm360.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "platform/io/iobase.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"
#include "src/threads/jvevent.h"

namespace yrk
{

namespace
{
bool IsKnownModel(const wxString& model)
{
    return model == "VXM12" || model == "VXM240" || model == "VXM360";
}

} // namespace

bool JVCtrl::WriteToInstrument(const char* data, size_t length)
{
    // While the fetch thread reads the transport, the GUI thread only writes: a write that first
    // flushed the input would take bytes the fetch thread is waiting for.
    return g_device && g_device->IsConnected() && g_device->WriteStream(data, length);
}

bool JVCtrl::WriteToInstrument(const char* line)
{
    return WriteToInstrument(line, std::char_traits<char>::length(line));
}

wxIOBase* JVCtrl::GetDeviceIO()
{
    return g_device && g_device->IsConnected() ? g_device->GetIO() : nullptr;
}

int JVCtrl::CreateDevice(const DeviceData& identity)
{
    if (g_device)
    {
        DisconnectDevice();
    }
    const wxString model = identity.GetModel();
    if (model == "VXM12")
    {
        g_device = new JVVXM12(identity);
    }
    else if (model == "VXM240")
    {
        g_device = new JVVXM240(identity);
    }
    else
    {
        g_device = new JVVXM360(identity);
    }
    return g_device->Connect();
}

int JVCtrl::ConnectToDevice(const DeviceData& identity)
{
    DevicePanel* panel = m_clientArea ? m_clientArea->GetDevicePanel() : nullptr;
    if (!IsKnownModel(identity.GetModel()))
    {
        if (panel)
            panel->SetDevice(DeviceData(), false);
        JVLog::Error(_("No compatible VXM selected for connection."));
        return -1;
    }
    if (CreateDevice(identity) < 0)
    {
        if (panel)
            panel->SetDevice(DeviceData(), false);
        return -1;
    }
    g_device->SetLanguage(1);
    g_device->Write("*CLS;FRMT 1\n");
    g_device->ClearStatus();
    int mode = 0;
    if (g_device->QueryMeasuringMode(mode))
    {
        m_measuringMode = MeasuringMode(mode);
    }
    // A question the program's end forbade is no failure, and silence is told on its own.
    else if (IsFailureToReport(g_device->GetLastAnswer()))
    {
        JVLog::Error(_("Error updating measuring mode"));
    }
    if (JVSettings::ReadBool(key::LocaleEnable, false))
    {
        g_device->Write("LEN\n");
    }
    m_lineLost = false;
    if (panel)
        panel->SetDevice(identity, true);
    SaveDeviceParams(identity);
    m_catalogue->Clear();
    if (!m_catalogue->HasSupportedCommands())
    {
        // The instrument's own command list decides which database values it offers.
        ReadValueNames();
    }
    m_catalogue->Build(identity, m_measuringMode);
    DestroySamplingDialog();
    JVTestNote("connected " + identity.GetModel());
    return 0;
}

bool JVCtrl::InitSession()
{
    if (!IsInstrumentConnected())
    {
        return true;
    }
    g_device->FlushInput();
    g_device->SetLanguage(1);
    const bool local = JVSettings::ReadBool(key::LocaleEnable, false);
    if (g_device->Write("*CLS;SYST:LANG YRK\n") <= 0)
    {
        return false;
    }
    if (local && g_device->Write("LEN\n") <= 0)
    {
        return false;
    }
    return g_device->Write("FRMT 1\n") > 0;
}

void JVCtrl::StartFetchThread(long outputWaitMs)
{
    // One fetch thread at a time; the number tells this acquisition's events from those of
    // every earlier one.
    StopAcquisitionThread();
    ++m_acquisition;
    m_fetch = std::make_unique<JVFetch>(this, m_decoder.get(), m_acquisition, outputWaitMs);
    if (m_fetch->Create() != wxTHREAD_NO_ERROR || m_fetch->Run() != wxTHREAD_NO_ERROR)
    {
        m_fetch.reset();
    }
}

bool JVCtrl::StartContinuousOutput()
{
    // The input is flushed below: no thread may be reading it then.
    StopAcquisitionThread();
    if (IsInstrumentConnected())
    {
        g_device->FlushInput();
    }
    if (m_acquisitionEnded)
    {
        EndAcquisition();
        return false;
    }
    if (!m_decoder)
    {
        m_decoder = std::make_unique<ValueRecordDecoder>(this, m_requestList->GetEntries());
    }
    const JVMode mode = m_state.GetMode();
    if (mode == JVMODE_INTERACTIVE)
    {
        m_decoder->Rebuild(m_requestList->GetEntries());
    }
    const bool binary = mode == JVMODE_INTERACTIVE || mode == JVMODE_RECORDING;
    long outputWaitMs = 0;
    if (binary && IsInstrumentConnected())
    {
        // Asked while no thread reads the line: how long a silence may last. An instrument that
        // was last found silent is not kept waiting for once more: the output goes on, and the
        // wait finds out whether it answers again.
        float cycle = 0.0f;
        if (VXMSession::WasLastFoundSilent() || g_device->QueryFloat("CYCL?", cycle) != 0)
        {
            cycle = 0.0f;
        }
        // Silent now, or the program ending: no output starts (the user is told at the job's
        // end), and the acquisition stays held for the next start.
        if (VXMSession::IsSilent() || VXMProgramEnd::IsRaised())
        {
            m_state.SetFlags(JVSTATE_HOLD);
            return false;
        }
        outputWaitMs = VXMOutputWaitMs(cycle);
    }
    StartFetchThread(outputWaitMs);
    if (binary)
    {
        const std::string query = ToLatin1(m_requestList->BuildQuery());
        if (!WriteToInstrument(query.c_str()) || !WriteToInstrument("CONT ON\n"))
        {
            if (!m_acquisitionEnded)
            {
                EndAcquisition();
            }
            return false;
        }
    }
    return true;
}

void JVCtrl::StopContinuousOutput()
{
    // The output goes off also on an instrument just found silent (its acquisition is to go on,
    // or to end in order); at the program's end it is the goodbye, sent once where the
    // instrument still listens.
    const bool failed =
        IsInstrumentConnected() && !g_device->SendGoodbye("CONT OFF") && !VXMProgramEnd::IsRaised();
    // The thread stops in any case: the end of the acquisition that a failed write leads to
    // must not find it still reading.
    StopAcquisitionThread();
    if (!failed && g_device)
    {
        // The record under way at "CONT OFF" still comes; left on the line, the next queries
        // (the checks before a recording) would read it as their answers and their own answers
        // would reach the next fetch as records.
        g_device->DrainStream();
    }
    if (!m_state.IsRestricted())
    {
        m_shm->FreeAllSemaphores();
    }
    m_shmPlugins = 0;
    if (failed && !m_acquisitionEnded)
    {
        EndAcquisition();
    }
}

unsigned JVCtrl::SetUpSharedMemory()
{
    // The pairs are made anew: no thread may still hand rows over the old ones.
    StopAcquisitionThread();
    const std::vector<JVPluginRecord*> clients = m_requestList->GetClients();
    const int first = m_shm->AllocAllSemaphores(static_cast<unsigned>(clients.size()));
    m_shmPlugins = first < 0 ? 0u : static_cast<unsigned>(clients.size());
    const unsigned total = static_cast<unsigned>(m_requestList->GetValueCount());
    m_shm->SetValueCount(total);
    for (size_t i = 0; i < clients.size() && first >= 0; ++i)
    {
        SendShmLayout(*clients[i], static_cast<unsigned>(first) + static_cast<unsigned>(i));
    }
    return total;
}

void JVCtrl::SendShmLayout(JVPluginRecord& record, unsigned semaphoreNumber)
{
    const uint32_t rowValues = static_cast<uint32_t>(m_requestList->GetValueCount());
    JVPacketWriter layout;
    for (const auto& [position, size] :
         ClipPlacements(m_requestList->GetPlacements(record), rowValues))
    {
        layout.AppendU32(position);
        layout.AppendU32(size);
    }
    SendPacketTo(record, layout.Take(JVPROTOCOL_VALUEPOS));
    JVPacketWriter number;
    number.AppendU32(semaphoreNumber);
    SendPacketTo(record, number.Take(JVPROTOCOL_SEMAPHORE));
}

void JVCtrl::StartAcquisition()
{
    const JVMode mode = m_state.GetMode();
    // Nothing goes over a line that has gone; where it cannot be opened again the acquisition
    // stays held, so that the next "Start all" tries once more.
    if (mode != JVMODE_VIEW_RECORD && !ReopenLostLine())
    {
        m_state.SetFlags(JVSTATE_HOLD);
        return;
    }
    if (m_state.HasFlags(JVSTATE_RECORD_ARMED))
    {
        if (m_recording && m_recording->GetHeader())
        {
            m_recording->GetHeader()->SetTime(static_cast<int64_t>(std::time(nullptr)));
        }
        if (!StartContinuousOutput())
        {
            return;
        }
        m_state.ClearFlags(JVSTATE_RECORD_ARMED);
    }
    else if (mode == JVMODE_VIEW_RECORD)
    {
        m_state.ClearFlags(JVSTATE_VIEWRECORD_PENDING);
        return;
    }
    else if (mode == JVMODE_EXCLUSIVE)
    {
        if (!StartContinuousOutput())
        {
            return;
        }
        m_state.ClearFlags(JVSTATE_EXCLUSIVE_PENDING);
    }
    else
    {
        LeaveOutValuesNotOffered();
        const bool haveValues = m_requestList->GetValueCount() > 0;
        if (haveValues)
        {
            SetUpSharedMemory();
        }
        // Without an instrument there is no output to start: the plug-ins only get START.
        if (!m_plugins.empty() && !m_state.HasFlags(JVSTATE_HOLD) && haveValues &&
            IsInstrumentConnected() && !StartContinuousOutput())
        {
            return;
        }
    }
    if (!m_state.HasFlags(JVSTATE_HOLD))
    {
        SendStartToPlugins();
    }
    m_state.ClearFlags(JVSTATE_IDLE);
}

void JVCtrl::LeaveOutValuesNotOffered()
{
    // Without the instrument's own command list the catalogue knows too little to judge.
    if (!IsInstrumentConnected() || !m_catalogue->HasSupportedCommands())
    {
        return;
    }
    const CatalogueValueList& offered = m_catalogue->GetAllValues();
    std::vector<JVRq> lacking;
    if (!m_requestList->CollectUnavailable(m_requestList->GetRequests(), offered, lacking))
    {
        return;
    }
    for (int serial : RemoveRequestsNotIn(offered))
    {
        if (JVPluginRecord* plugin = FindPlugin(serial))
        {
            plugin->SetLastResult(JVRqListManager::NotOffered);
        }
    }
    LogValuesNotAvailable(lacking);
}

void JVCtrl::SendStartToPlugins()
{
    if (m_state.GetMode() == JVMODE_EXCLUSIVE)
    {
        if (m_exclusive)
        {
            SendPacketTo(*m_exclusive, JVProtocol_Data(JVPROTOCOL_START));
        }
        return;
    }
    SendToAll(JVProtocol_Data(JVPROTOCOL_START), false);
}

bool JVCtrl::OnDeviceData(const uint32_t* words, size_t count)
{
    // Any other result ends the acquisition; the thread reports it.
    if (m_evaluateTriggers.load() && m_state.GetMode() == JVMODE_RECORDING)
    {
        return m_decoder->AddWords(words, count, [this] { EvaluateTriggers(); }) ==
               ValueRecordDecoder::RecordHandled;
    }
    return m_decoder->AddWords(words, count) == ValueRecordDecoder::RecordHandled;
}

void JVCtrl::ForwardToExclusivePlugin(const char* bytes, size_t length)
{
    // Read in the fetch thread while the exclusive plug-in cannot change: every mode switch
    // stops this thread first.
    JVPluginRecord* exclusive = m_exclusive;
    if (!exclusive || !exclusive->GetSocket())
    {
        return;
    }
    for (size_t at = 0; at < length; at += JVFetch::ReadSize)
    {
        const size_t n = std::min(JVFetch::ReadSize, length - at);
        // A plug-in that takes nothing holds the instrument's reading for one time-out only.
        if (!SendPacketOrClose(*exclusive->GetSocket(), JVPROTOCOL_EXCLUSIVEIO, bytes + at, n))
        {
            return;
        }
    }
}

void JVCtrl::OnStartAll()
{
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK) || !m_state.HasFlags(JVSTATE_HOLD))
    {
        return;
    }
    // The plug-ins' windows take over; the start page gives them room.
    if (m_clientArea)
        m_clientArea->HidePlugins();
    JVLog::Message(_("You are starting the interactive mode. The values will not be saved to "
                     "disk. Please press the record button to record the selected values."));
    m_state.ClearFlags(JVSTATE_HOLD);
    // Plug-ins that still owe their stop acknowledgement are not started under it: the start
    // follows the last acknowledgement, as after every other stop.
    if (m_state.HasFlags(JVSTATE_STOP_ACK))
    {
        m_state.SetFlags(JVSTATE_RESTART);
        return;
    }
    if (!m_state.HasFlags(JVSTATE_RESTART))
    {
        StartAcquisition();
    }
}

void JVCtrl::OnPauseAll()
{
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK) || m_state.HasFlags(JVSTATE_HOLD))
    {
        return;
    }
    if (m_clientArea)
        m_clientArea->ShowPlugins();
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_STEP_RECORDING);
    StopPlugins();
}

void JVCtrl::StopAcquisitionThread()
{
    if (m_fetch)
    {
        m_fetch->Stop();
        m_fetch.reset();
    }
}

void JVCtrl::ConnectForTest(const wxString& port)
{
    VXMDevice probe(DeviceData(INTERFACE_SERIAL, port, 115200));
    if (probe.Connect() < 0)
    {
        JVTestNote("connect failed");
        return;
    }
    probe.GetModel();
    const DeviceData identity = probe.GetDeviceData();
    probe.Close();
    if (ConnectToDevice(identity) == 0)
    {
        InitSession();
    }
}

void JVCtrl::NoteLostLine()
{
    if (!g_device || !g_device->IsLineLost())
    {
        return;
    }
    // The dead line is let go at once: a USB adapter plugged in again gets its old name back
    // only once nobody holds the old one. No thread may still read it then.
    StopAcquisitionThread();
    g_device->Close();
    m_lineLost = true;
    if (m_clientArea)
    {
        m_clientArea->GetDevicePanel()->SetDevice(g_device->GetDeviceData(), false);
    }
    JVTestNote("line lost");
}

bool JVCtrl::ReopenLostLine()
{
    NoteLostLine();
    if (!m_lineLost || !g_device)
    {
        return true;
    }
    // The same port with the same settings, as the reconnection looks there: the instrument
    // that answers there now is connected, as after a search.
    const DeviceData wanted = g_device->GetDeviceData();
    DeviceData found;
    if (ProbeDevice(wanted, &found) >= 0 && ConnectToDevice(found) == 0)
    {
        JVTestNote("line reopened");
        return true;
    }
    // A failed connection leaves a model object without a line: the next start tries again.
    m_lineLost = g_device != nullptr;
    if (m_clientArea)
    {
        m_clientArea->GetDevicePanel()->SetDevice(wanted, false);
    }
    JVLog::Error(wxString::Format(_("The device <i>%s</i> cannot be reached.\nPlease check the "
                                    "connection and start again, or use 'search for devices'"),
                                  JVHtmlEscape(DescribeDevice(wanted))));
    return false;
}

void JVCtrl::OnFetchEnd(JVEvent& event)
{
    // Only the running acquisition can end: an end that an earlier thread posted before it was
    // stopped arrives after that stop, perhaps after a new start, and is dropped.
    if (!m_fetch || event.GetInt() != m_acquisition)
    {
        return;
    }
    // A thread that ended while a stop already ended the acquisition: that end is under way.
    if (m_acquisitionEnded)
    {
        return;
    }
    EndAcquisition();
}

void JVCtrl::OnFetchLog(JVEvent& event)
{
    // The reasons of the fetch thread (a malformed block) are plain text; the log is HTML. A line
    // of an earlier acquisition is still true, and is kept.
    JVLog::Get().Dispatch(event.GetInt(), JVHtmlEscape(event.GetString()));
}

void JVCtrl::EndAcquisition()
{
    // One end at a time: a write that fails inside this stop does not start another.
    if (m_ending)
    {
        return;
    }
    m_ending = true;
    m_acquisitionEnded = true;
    m_state.SetFlags(JVSTATE_HOLD);
    // The communication error is shown once every plug-in has stopped.
    StopPlugins();
    NoteLostLine();
    if (IsInstrumentConnected())
    {
        // The fetch thread has stopped: the GUI thread may read the instrument again.
        g_device->Write("FRMT 0\n");
        wxString answer;
        g_device->Write("ERRALL?");
        g_device->ReadLine(answer, VXMWait::Recheck);
        g_device->Write("FRMT 1\n");
    }
    m_ending = false;
}

} // namespace yrk
