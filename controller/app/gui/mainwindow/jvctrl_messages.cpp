// What the controller does with each packet a plug-in sends, and how a plug-in's requests are
// added and removed. GUI thread only. Every packet is checked for its length before a field is
// read; a packet that does not hold what its code needs gets the result 10.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include "platform/desktop/raisewindow.h"

#include <wx/display.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include <tinyxml2.h>

#include <cstdlib>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/jvtestcontrol.h"
#include "controller/app/gui/values/jvvxmcommanddialog.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "src/plugin/jvpluginconfig.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/recfile/jvrec.h"

namespace yrk
{

namespace
{
constexpr int ResultUnusable = 10;

// One 62-byte record for each request, as the plug-in reads them.
std::vector<uint8_t> RawOf(const std::vector<JVRq>& requests)
{
    return EncodeRecords(requests);
}

std::vector<uint8_t> RawOf(const std::vector<JVRqRaw>& raws)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(raws.size() * JVPROTOCOL_RECORD_SIZE);
    for (const JVRqRaw& raw : raws)
    {
        std::vector<JVRq> one{JVRq(raw)};
        const std::vector<uint8_t> record = EncodeRecords(one);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}
} // namespace

void JVCtrl::ProcessPluginMessage(JVPluginRecord& record, const JVProtocol_Data& packet)
{
    if (!JVProtocolHasMinLength(packet, JVProtocolDirection::ToController) &&
        packet.m_code != JVPROTOCOL_REMOVEREQUESTS)
    {
        record.SetLastResult(ResultUnusable);
        return;
    }
    JVPacketReader reader(packet);
    switch (packet.m_code)
    {
    case JVPROTOCOL_CONFIG:
    {
        if (record.IsConfigAcknowledged())
        {
            record.SetLastResult(0);
            return;
        }
        std::string path, xml;
        if (!DecodePluginConfig(packet, path, xml))
        {
            record.SetLastResult(ResultUnusable);
            return;
        }
        // The project keeps the configuration, numbered by its place in the project's list,
        // exactly as the plug-in sent it.
        m_project->AddPlugin(wxString::FromUTF8(path), xml);
        record.SetConfigAcknowledged(true);
        record.SetLastResult(0);
        if (m_state.HasFlags(JVSTATE_CONFIG_ACK) && AllConfigAcked())
        {
            FinishSaveProject();
        }
        return;
    }
    case JVPROTOCOL_EXCLUSIVEIO:
    {
        const int access = CheckAccess(JVACCESS_EXCLUSIVE, record);
        if (access != 0)
        {
            record.SetLastResult(access);
            if (access == 4)
            {
                ShowRecordingRefusal();
            }
            return;
        }
        if (m_state.GetMode() == JVMODE_EXCLUSIVE && m_exclusive == &record)
        {
            LeaveExclusiveMode();
        }
        else
        {
            EnterExclusiveMode(record);
        }
        record.SetLastResult(0);
        return;
    }
    case JVPROTOCOL_ADDREQUESTS:
    {
        // The length check comes first: an empty packet carries no flag to read.
        uint32_t flag = 0;
        JVRecordBlock block;
        if (!DecodeAddRequests(packet, flag, block))
        {
            record.SetLastResult(ResultUnusable);
            return;
        }
        const std::vector<JVRq> requests = DecodeRecords(block);
        const std::vector<int> results = AddRequests(requests, &record, flag == 1);
        // Only a value the catalogue lacks is told as one the instrument does not offer. A
        // plug-in that asks again for what it receives, or for a value the recording viewed does
        // not hold, learns the refusal from its status query: the instrument is not to blame.
        // A packet's refusals are told in one line, however many records it held.
        std::vector<JVRq> notOffered;
        bool tooLarge = false;
        for (size_t i = 0; i < requests.size() && i < results.size(); ++i)
        {
            if (results[i] == JVRqListManager::NotOffered)
            {
                notOffered.push_back(requests[i]);
            }
            tooLarge = tooLarge || results[i] == JVRqListManager::TooLarge;
        }
        LogValuesNotAvailable(notOffered);
        if (tooLarge)
        {
            JVLog::Error(_("No more values can be requested. You must remove some other "
                           "measuring values before adding this one."));
        }
        return;
    }
    case JVPROTOCOL_REMOVEREQUESTS:
    {
        if (packet.m_data.empty())
        {
            return;
        }
        const int access = CheckAccess(JVACCESS_REMOVE_VALUES, record);
        if (access != 0)
        {
            return;
        }
        // A trailing part of a record is ignored.
        for (const JVRq& request : DecodeRecords(DecodeRemoveRequests(packet)))
        {
            RemoveRequest(request, &record);
        }
        return;
    }
    case JVPROTOCOL_STATUS:
    {
        JVPacketWriter answer;
        answer.AppendU32(static_cast<uint32_t>(record.GetLastResult()));
        SendPacketTo(record, answer.Take(JVPROTOCOL_STATUS));
        record.SetLastResult(0);
        return;
    }
    case JVPROTOCOL_SELECTVALUES:
    {
        const int access = CheckAccess(JVACCESS_ADD_VALUES, record);
        if (access != 0)
        {
            return;
        }
        uint32_t maximum = 0;
        reader.ReadU32(maximum);
        record.SetMaxRequests(static_cast<int>(maximum));
        if (m_catalogue->HasSupportedCommands() || m_state.GetMode() != JVMODE_INTERACTIVE)
        {
            ShowValueSelection(record);
            return;
        }
        // The instrument's value list is read while nothing fetches; the selection opens once
        // the plug-ins have stopped.
        StopForRestart();
        ReadMeasuringValueList();
        m_selectFor = record.GetSerial();
        m_state.SetFlags(JVSTATE_SELECT_PENDING);
        return;
    }
    case JVPROTOCOL_HELLO:
    {
        std::string name;
        if (!reader.ReadText(name))
        {
            record.SetLastResult(ResultUnusable);
            return;
        }
        // Its first introduction (its name is still its number) ends the start of its own
        // process, if the controller started it; a second one says nothing new.
        if (record.GetName() == IntToString(record.GetSerial()))
            m_starting.Registered(record.GetLaunchedPid());
        record.SetName(FromLatin1(name));
        JVTestNote("plugin name " + record.GetName());
        return;
    }
    case JVPROTOCOL_SAVECONFIG:
    {
        int32_t number = 0;
        reader.ReadI32(number);
        if (number == -1)
        {
            JVPacketWriter answer;
            answer.AppendText(BuildDefaultConfiguration());
            SendPacketTo(record, answer.Take(JVPROTOCOL_CONFIG));
        }
        else
        {
            // Another number names a project's plug-in entry; without one nothing is sent.
            if (const JVProjectPlugin* entry = m_project->FindPlugin(number))
            {
                JVPacketWriter answer;
                answer.AppendText(entry->xml);
                SendPacketTo(record, answer.Take(JVPROTOCOL_CONFIG));
            }
        }
        return;
    }
    case JVPROTOCOL_STOPACK:
        OnStopAck(record);
        return;
    case JVPROTOCOL_DEVICECMD:
    {
        const int access = CheckAccess(JVACCESS_COMMAND_TEXT, record);
        if (access != 0)
        {
            return;
        }
        std::string text;
        if (!reader.ReadText(text))
        {
            record.SetLastResult(ResultUnusable);
            return;
        }
        // The text goes out as it came, without its terminating zero. The write does not touch
        // the transport's input: the fetch thread reads the answer and relays it as code 2.
        if (!text.empty())
        {
            WriteToInstrument(text.data(), text.size());
        }
        return;
    }
    case JVPROTOCOL_CLOSE:
        HandleCloseRequest(record);
        return;
    case JVPROTOCOL_CLOSEACK:
        OnCloseAck(record);
        return;
    default:
        record.SetLastResult(ResultUnusable);
        return;
    }
}

std::string JVCtrl::BuildDefaultConfiguration() const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso8859-1\""));
    tinyxml2::XMLElement* root = doc.NewElement("config");
    doc.InsertEndChild(root);
    const wxRect display = wxDisplay(0u).GetGeometry();
    const JVPluginGeometry place =
        JVDefaultPluginGeometry({display.x, display.y, display.width, display.height});
    tinyxml2::XMLElement* geometry = doc.NewElement("geometry");
    geometry->SetAttribute("x", place.x);
    geometry->SetAttribute("y", place.y);
    geometry->SetAttribute("w", place.w);
    geometry->SetAttribute("h", place.h);
    root->InsertEndChild(geometry);
    const JVMode mode = m_state.GetMode();
    const std::vector<JVRq> requests =
        ((mode == JVMODE_RECORDING || mode == JVMODE_VIEW_RECORD) && m_recording)
            ? m_recording->GetRequests()
            : m_requestList->GetRequests();
    for (const JVRq& request : requests)
    {
        tinyxml2::XMLElement* element = doc.NewElement("request");
        request.SaveXML(element);
        root->InsertEndChild(element);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

std::vector<int> JVCtrl::AddRequests(const std::vector<JVRq>& requests, JVPluginRecord* record,
                                     bool flag)
{
    std::vector<int> results(requests.size(), 0);
    if (record)
    {
        const int access = CheckAccess(JVACCESS_ADD_VALUES, *record);
        if (access != 0)
        {
            std::fill(results.begin(), results.end(), access);
            return results;
        }
    }
    const JVMode mode = m_state.GetMode();
    const bool recordingMode = mode == JVMODE_RECORDING || mode == JVMODE_VIEW_RECORD;
    static const std::vector<JVRq> none;
    const std::vector<JVRq>& columns =
        (recordingMode && m_recording) ? m_recording->GetRequests() : none;
    std::vector<JVRq> added;
    for (size_t i = 0; i < requests.size(); ++i)
    {
        const JVRq& request = requests[i];
        if (mode == JVMODE_INTERACTIVE && !m_requestList->CanAdd(request))
        {
            results[i] = JVRqListManager::TooLarge;
            continue;
        }
        if (recordingMode)
        {
            if (std::find(columns.begin(), columns.end(), request) == columns.end())
            {
                results[i] = 4;
                if (record)
                {
                    record->SetLastResult(4);
                }
                continue;
            }
        }
        if (record)
        {
            JVRq accepted;
            results[i] =
                m_requestList->AddRequest(request, *record, accepted, m_catalogue->GetAllValues());
            if (results[i] == 0)
            {
                added.push_back(accepted);
            }
        }
        else
        {
            results[i] = m_requestList->AddInternalRequest(request, m_catalogue->GetAllValues());
        }
    }
    if (!added.empty())
    {
        const bool running = !m_state.HasFlags(JVSTATE_IDLE);
        if (running && mode == JVMODE_INTERACTIVE)
        {
            // The acquisition starts again with the new set once the plug-ins have stopped.
            StopForRestart();
        }
    }
    if (!added.empty() && record)
    {
        const bool otherMode = !m_state.HasFlags(JVSTATE_IDLE) && mode != JVMODE_INTERACTIVE;
        if (otherMode)
        {
            SendPacketTo(*record, JVProtocol_Data(JVPROTOCOL_STOP));
        }
        SendPacketTo(*record, JVProtocol_Data(JVPROTOCOL_REQUESTSADDED,
                                              EncodeRequestsAdded(flag ? 1u : 0u, RawOf(added),
                                                                  RawOf(record->GetRequests()))));
        if (otherMode)
        {
            SendPacketTo(*record, JVProtocol_Data(JVPROTOCOL_START));
        }
        if (const char* autostart = std::getenv("JUVANO_TEST_AUTOSTART");
            autostart && m_requestList->GetClients().size() >= size_t(std::atoi(autostart)))
        {
            // As the user's "Start all" on an idle controller.
            CallAfter(
                [this]
                {
                    if (m_state.HasFlags(JVSTATE_IDLE))
                    {
                        m_state.SetFlags(JVSTATE_HOLD);
                        OnStartAll();
                    }
                });
        }
    }
    return results;
}

int JVCtrl::AddRequest(const JVRq& request, JVPluginRecord* record, bool flag)
{
    return AddRequests({request}, record, flag).front();
}

void JVCtrl::LogValuesNotAvailable(const std::vector<JVRq>& requests)
{
    if (requests.empty())
    {
        return;
    }
    if (requests.size() == 1)
    {
        JVLog::Error(wxString::Format(_("Error adding measuring value <i>%s</i>. This value is not "
                                        "available for the connected VXM."),
                                      JVHtmlEscape(requests.front().GetDisplayName())));
        return;
    }
    // A few names say which; a packet of a thousand records must not make a line of them all.
    constexpr size_t kNamed = 3;
    wxString names;
    for (size_t i = 0; i < requests.size() && i < kNamed; ++i)
    {
        names += (i > 0 ? ", " : "") + JVHtmlEscape(requests[i].GetDisplayName());
    }
    if (requests.size() > kNamed)
    {
        names += wxString::FromUTF8(", \xE2\x80\xA6");
    }
    JVLog::Error(wxString::Format(_("Error adding %d measuring values (<i>%s</i>). These values "
                                    "are not available for the connected VXM."),
                                  int(requests.size()), names));
}

std::vector<int> JVCtrl::RemoveRequestsNotIn(const std::vector<CatalogueValue>& values)
{
    // A removal can stop the acquisition and tell plug-ins, which may go meanwhile: each is
    // found again by its serial.
    std::vector<int> serials;
    for (auto& plugin : m_plugins)
    {
        serials.push_back(plugin->GetSerial());
    }
    std::vector<int> lost;
    // Each plug-in gives up what it holds of them; what is left is the controller's own.
    for (int serial : serials)
    {
        JVPluginRecord* plugin = FindPlugin(serial);
        if (!plugin)
        {
            continue;
        }
        std::vector<JVRq> theirs;
        if (!m_requestList->CollectUnavailable(plugin->GetRequests(), values, theirs))
        {
            continue;
        }
        lost.push_back(serial);
        for (const JVRq& request : theirs)
        {
            if (JVPluginRecord* still = FindPlugin(serial))
            {
                RemoveRequest(request, still);
            }
        }
    }
    std::vector<JVRq> own;
    m_requestList->CollectUnavailable(m_requestList->GetRequests(), values, own);
    for (const JVRq& request : own)
    {
        RemoveRequest(request, nullptr);
    }
    return lost;
}

int JVCtrl::RemoveRequest(const JVRq& request, JVPluginRecord* record)
{
    const bool running = !m_state.HasFlags(JVSTATE_IDLE);
    const bool interactive = m_state.GetMode() == JVMODE_INTERACTIVE;
    if (!record)
    {
        if (running && interactive)
        {
            StopForRestart();
        }
        m_requestList->ReleaseInternalRequest(request);
        return 0;
    }
    const int access = CheckAccess(JVACCESS_REMOVE_VALUES, *record);
    if (access != 0)
    {
        return access;
    }
    std::vector<JVRqRaw> changed;
    m_requestList->RemoveRequest(request, *record, changed);
    if (changed.empty())
    {
        return 9;
    }
    if (running && interactive)
    {
        StopForRestart();
    }
    const bool otherMode = running && !interactive;
    if (otherMode)
    {
        SendPacketTo(*record, JVProtocol_Data(JVPROTOCOL_STOP));
    }
    SendPacketTo(*record, JVProtocol_Data(
                              JVPROTOCOL_REQUESTSREMOVED,
                              EncodeRequestsRemoved(RawOf(changed), RawOf(record->GetRequests()))));
    if (otherMode)
    {
        SendPacketTo(*record, JVProtocol_Data(JVPROTOCOL_START));
    }
    return 0;
}

void JVCtrl::ShowRecordingRefusal()
{
    const wxString text = _("Exclusive plugins cannot be started while recording");
    // Every refusal is logged (the plug-in learns it from its status query); a plug-in, or any
    // client of the port, that asks again and again while the box is open adds no box of its
    // own: only one is ever on the screen for it.
    if (m_recordingRefusalShown)
    {
        JVLog::ErrorEntry(text);
        return;
    }
    m_recordingRefusalShown = true;
    // The box runs an event loop of its own, in which the asking plug-in may go: it is shown
    // once the packet is done with the record.
    wxWeakRef<JVCtrl> self(this);
    CallAfter(
        [self, text]
        {
            JVLog::ErrorBox(text);
            if (self)
            {
                self->m_recordingRefusalShown = false;
            }
        });
}

void JVCtrl::HandleCloseRequest(JVPluginRecord& record)
{
    record.SetRemovePending(true);
    if (m_state.GetMode() == JVMODE_INTERACTIVE)
    {
        // Everyone stops; its stop acknowledgement removes it and the others start again.
        StopForRestart();
        return;
    }
    // Elsewhere it is stopped alone; its stop acknowledgement removes it.
    record.SetStopAcknowledged(false);
    SendPacketTo(record, JVProtocol_Data(JVPROTOCOL_STOP));
}

void JVCtrl::ShowValueSelection(JVPluginRecord& record)
{
    JVTestNote(
        wxString::Format("select values %d max=%d", record.GetSerial(), record.GetMaxRequests()));
    if (!m_valueDialog)
    {
        return;
    }
    // Shown after this packet's handling: the dialog's modal loop goes on handling packets, and
    // the plug-in may be gone by the time it runs. While boxes are recorded it is set up but
    // not run.
    const int serial = record.GetSerial();
    CallAfter(
        [this, serial]
        {
            if (JVPluginRecord* plugin = FindPlugin(serial))
            {
                m_valueDialog->SetPlugin(*plugin);
                const std::string title(plugin->GetName().utf8_str());
                if (!JVDialogsRecorded() || JVTestShowsValueSelection())
                {
                    m_valueDialog->Present();
                    // The user chose values for that plug-in: its window comes back to the
                    // front, over the controller. The toolkit gives the dialog's parent the
                    // front once the dialog has gone, in the events that follow: the plug-in's
                    // window is raised after those.
                    CallAfter(
                        [title]
                        {
                            const bool raised = RaiseWindowByTitle(title);
                            JVTestNote(wxString::Format("raised %s %d", wxString::FromUTF8(title),
                                                        raised ? 1 : 0));
                        });
                }
            }
        });
}

int JVCtrl::AddRequestFor(const JVRq& request, JVPluginRecord& plugin)
{
    return AddRequest(request, &plugin, false);
}

int JVCtrl::RemoveRequestFor(const JVRq& request, JVPluginRecord& plugin)
{
    return RemoveRequest(request, &plugin);
}

} // namespace yrk
