// The main window as the plug-ins' host: the server, accepting a plug-in, its reader thread's
// events and its removal.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <unistd.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>

#include "controller/app/core/plugins/server/jvctrlpluginthread.h"
#include "controller/app/core/plugins/server/jvpluginpeer.h"
#include "controller/app/core/plugins/server/jvserver.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/values/jvvxmcommanddialog.h"
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "src/common/jvcommon.h"
#include "src/common/jvhtmltext.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/protocol/jvsocket.h"
#include "src/recfile/jvrec.h"
#include "src/threads/jvevent.h"

namespace yrk
{

bool JVCtrl::OpenPluginServer()
{
    m_server = std::make_unique<JVServer>(
        this,
        [this](std::unique_ptr<JVSocket> socket, const JVPluginPeer& peer)
        { OnAcceptPlugin(std::move(socket), peer); },
        [this](const JVPortRefusals& refusals) { OnPortRefusals(refusals); });
    if (!m_server->Open())
    {
        m_server.reset();
        JVMessageBox(_("Failed to initialize network. Please make sure that your firewall is not "
                       "blocking Juvano"),
                     _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    // SendPacket holds the socket's send lock: the fetch thread's code 2 never interleaves. A
    // send that cannot be made within its time-out closes the connection: a plug-in that does
    // not take what it is sent holds the sender for one time-out, not one per packet.
    SetPacketSender(
        [](JVPluginRecord& record, const JVProtocol_Data& packet)
        {
            if (JVSocket* socket = record.GetSocket())
            {
                SendPacketOrClose(*socket, packet.m_code, packet.m_data.data(),
                                  packet.m_data.size());
            }
        });
    Bind(JVEVT_PLUGIN_MESSAGE, &JVCtrl::OnPluginMessage, this);
    Bind(JVEVT_FETCH_END, &JVCtrl::OnFetchEnd, this);
    Bind(JVEVT_LOG, &JVCtrl::OnFetchLog, this);
    if (const char* tty = std::getenv("JUVANO_TEST_DEVICE"); tty && *tty)
    {
        const wxString port = wxString::FromUTF8(tty);
        CallAfter([this, port] { ConnectForTest(port); });
    }
    JVTestNote(wxString::Format("server port=%u", unsigned(m_server->GetPort())));
    return true;
}

uint16_t JVCtrl::GetServerPort() const
{
    return m_server ? m_server->GetPort() : 0;
}

void JVCtrl::SendPacketTo(JVPluginRecord& record, const JVProtocol_Data& packet)
{
    if (m_sendPacket)
    {
        m_sendPacket(record, packet);
    }
}

JVPluginRecord* JVCtrl::FindPlugin(int serial) const
{
    for (const auto& plugin : m_plugins)
    {
        if (plugin->GetSerial() == serial)
        {
            return plugin.get();
        }
    }
    return nullptr;
}

size_t JVCtrl::CountIntroduced(bool launched) const
{
    // Only connections that are still open count: a record whose plug-in has just gone waits
    // for its reader's last event, and a burst of short connections must not keep the next
    // plug-in out.
    return static_cast<size_t>(std::count_if(m_plugins.begin(), m_plugins.end(),
                                             [launched](const auto& plugin)
                                             {
                                                 return plugin->IsIntroduced() &&
                                                        plugin->IsLaunched() == launched &&
                                                        plugin->GetSocket() &&
                                                        plugin->GetSocket()->IsConnected();
                                             }));
}

void JVCtrl::UpdateServer()
{
    if (!m_server)
    {
        return;
    }
    // Only connections that are still open count: a record whose plug-in has just gone waits
    // for its reader's last event, and a burst of short connections must not keep the next
    // client out.
    m_server->SetHeldOthers(
        static_cast<size_t>(std::count_if(m_plugins.begin(), m_plugins.end(),
                                          [](const auto& plugin) {
                                              return !plugin->IsLaunched() && plugin->GetSocket() &&
                                                     plugin->GetSocket()->IsConnected();
                                          })));
    m_server->SetStarted(m_launched.GetWaiting());
}

void JVCtrl::OnPortRefusals(const JVPortRefusals& refusals)
{
    const wxString users = refusals.OtherUsersText();
    if (!users.empty())
    {
        JVLog::Warning(users);
        JVTestNote(wxString::Format("plugin connections refused: another user %u",
                                    unsigned(refusals.OtherUserCount())));
    }
    const wxString rest = refusals.TraceText();
    if (!rest.empty())
    {
        JVLog::Trace(rest);
        JVTestNote(rest);
    }
    if (!refusals.lookupNotice.empty())
    {
        const wxString notice =
            "plug-in port: the owners of connections are read from the kernel's socket tables, "
            "no further than their first lines: " +
            wxString::FromUTF8(refusals.lookupNotice);
        JVLog::Trace(notice);
        JVTestNote(notice);
    }
}

void JVCtrl::OnAcceptPlugin(std::unique_ptr<JVSocket> socket, const JVPluginPeer& peer)
{
    // Who it is was found by the server before it handed the connection over: only the user's
    // own clients come here, and those of other clients only within their bound.
    if (peer.launched)
    {
        m_launched.MarkConnected(peer.pid);
        if (CountIntroduced(true) >= JVServer::MaxConnections)
        {
            // Closed unanswered: the plug-in learns at once that it is not served.
            JVLog::Warning(wxString::Format(
                _("A plugin could not connect. Juvano serves at most %d plugins at once."),
                int(JVServer::MaxConnections)));
            JVTestNote("plugin connection refused");
            socket->Close();
            UpdateServer();
            return;
        }
    }
    auto owned = std::make_unique<JVPluginRecord>(m_nextSerial);
    JVPluginRecord& record = *owned;
    record.SetSocket(std::move(socket));
    record.SetLaunchedPid(peer.launched ? int(peer.pid) : 0);
    m_plugins.push_back(std::move(owned));
    JVPacketWriter hello;
    hello.AppendU32(static_cast<uint32_t>(record.GetSerial()));
    hello.AppendU32(m_state.IsRestricted() ? 1u : 0u);
    SendPacketTo(record, hello.Take(JVPROTOCOL_HELLO));

    if (m_state.GetMode() == JVMODE_CONFIGURATION)
    {
        SwitchMode(JVModeOccasion::PluginConnected);
    }
    // In the transient mode, and in exclusive mode before its plug-in is known, the next switch
    // reaches the new plug-in.
    const JVMode mode = m_state.GetMode();
    const uint32_t code = JVCtrlState::ModeCode(mode);
    if (code != 0 && !(mode == JVMODE_EXCLUSIVE && !m_exclusive))
    {
        const wxString path = m_recording ? m_recording->GetPath() : wxString();
        const uint32_t serial = m_exclusive ? static_cast<uint32_t>(m_exclusive->GetSerial()) : 0u;
        SendPacketTo(record, JVModePacket(code, path, serial));
        // A recording that runs grows while the newcomer reads it: its fetch thread follows the
        // file only once started, so it is started as the others were.
        if (mode == JVMODE_RECORDING && !m_state.HasFlags(JVSTATE_IDLE | JVSTATE_HOLD))
        {
            SendPacketTo(record, JVProtocol_Data(JVPROTOCOL_START));
        }
    }

    auto thread =
        std::make_unique<JVCtrlPluginThread>(*record.GetSocket(), record.GetSerial(), this);
    if (thread->Create() == wxTHREAD_NO_ERROR && thread->Run() == wxTHREAD_NO_ERROR)
    {
        record.SetThread(std::move(thread));
    }
    ++m_nextSerial;
    UpdateServer();
}

bool JVCtrl::IntroducePlugin(JVPluginRecord& record, const JVProtocol_Data& hello)
{
    if (CountIntroduced(record.IsLaunched()) < JVServer::MaxConnections)
    {
        record.SetIntroduced(true);
        UpdateServer();
        return true;
    }
    // The bound holds before the hello is handled: the refused connection is named by the
    // title it sent, and nothing of it is handled.
    JVPacketReader reader(hello);
    std::string title;
    const wxString name =
        reader.ReadText(title) ? FromLatin1(title) : IntToString(record.GetSerial());
    if (record.IsLaunched())
    {
        JVLog::Warning(wxString::Format(
            _("The plugin %s could not connect. Juvano serves at most %d plugins at once."),
            JVHtmlEscape(name), int(JVServer::MaxConnections)));
    }
    // Another client's refusal is counted with those closed before their hello, when its
    // reader has ended: not logged one by one.
    JVTestNote("plugin connection refused");
    record.GetSocket()->Disconnect();
    return false;
}

void JVCtrl::OnPluginMessage(JVEvent& event)
{
    std::unique_ptr<JVProtocol_Data> packet(static_cast<JVProtocol_Data*>(event.GetExtra()));
    JVPluginRecord* record = FindPlugin(event.GetId());
    if (!record)
    {
        return;
    }
    if (!packet)
    {
        // Counted, not logged one by one: a client that connects in a loop would fill the log.
        if (!record->IsIntroduced() && m_server)
        {
            m_server->CountClosedBeforeHello();
        }
        OnPluginConnectionLost(*record);
        UpdateServer();
        return;
    }
    // Its reader reads on once the packets it posted are handled; the packet is handled here,
    // whatever the handling does with the record.
    if (auto* thread = dynamic_cast<JVCtrlPluginThread*>(record->GetThread()))
    {
        thread->PacketHandled(packet->m_data.size());
    }
    // Before its hello a connection is not served: only the hello is handled, once the bound
    // has let it in. Its reader hands on nothing else before it (what came earlier follows
    // the hello); what it posted behind a hello that was refused is dropped here.
    if (!record->IsIntroduced() &&
        (packet->m_code != JVPROTOCOL_HELLO || !record->GetSocket()->IsConnected() ||
         !IntroducePlugin(*record, *packet)))
    {
        return;
    }
    ProcessPluginMessage(*record, *packet);
}

void JVCtrl::OnPluginConnectionLost(JVPluginRecord& record)
{
    // A plug-in whose connection ended (it died, or closed without CLOSE) answers nothing any
    // more: it goes now, as if it had closed, so no row waits on its semaphore and no stop or
    // close waits for its acknowledgement.
    // One that never introduced itself is counted with the others closed before their hello.
    if (record.IsIntroduced())
    {
        JVLog::Trace(wxString::Format("plug-in %s disconnected", record.GetName()));
    }
    JVTestNote(wxString::Format("plugin lost %d", record.GetSerial()));
    const bool feeding = m_state.GetMode() == JVMODE_INTERACTIVE &&
                         !m_state.HasFlags(JVSTATE_IDLE) && !record.GetRanges().empty();
    if (feeding)
    {
        // The rows must not wait on its semaphore pair: everyone stops, and the acquisition
        // starts again with a layout without it. Its missing answer is given for it.
        record.SetRemovePending(true);
        StopForRestart();
        OnStopAck(record);
        return;
    }
    DetachPlugin(record);
}

void JVCtrl::RemovePlugin(JVPluginRecord& record)
{
    const auto it = std::find_if(m_plugins.begin(), m_plugins.end(),
                                 [&](const auto& p) { return p.get() == &record; });
    if (it == m_plugins.end())
    {
        return;
    }
    std::unique_ptr<JVPluginRecord> owned = std::move(*it);
    m_plugins.erase(it);
    // The value selection serving it lets go first.
    if (m_valueDialog && m_valueDialog->GetPlugin() == &record)
    {
        m_valueDialog->Cancel();
    }
    m_requestList->RemovePlugin(record);
    if (m_exclusive == &record)
    {
        // The relay ends (inside the stop) before the pointer goes, and the pointer goes before
        // the record: nothing may send to it afterwards.
        if (m_state.GetMode() == JVMODE_EXCLUSIVE)
        {
            LeaveExclusiveMode();
        }
        m_state.ClearFlags(JVSTATE_EXCLUSIVE_PENDING);
        m_exclusive = nullptr;
    }
    owned->StopThread();
    owned.reset();
    UpdateServer();
}

void JVCtrl::RemoveAllPlugins()
{
    m_exclusive = nullptr;
    if (m_valueDialog)
    {
        m_valueDialog->Cancel();
    }
    for (auto& plugin : m_plugins)
    {
        m_requestList->RemovePlugin(*plugin);
        plugin->StopThread();
    }
    m_plugins.clear();
    m_requestList->DeleteAll();
    UpdateServer();
}

void JVCtrl::EnterExclusiveMode(JVPluginRecord& record)
{
    // The switch happens once every plug-in has stopped; the plug-in and the pending flag are
    // set first, as a stop without anyone to wait for switches at once.
    m_exclusive = &record;
    m_state.SetFlags(JVSTATE_RESTART | JVSTATE_EXCLUSIVE_PENDING);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
}

void JVCtrl::LeaveExclusiveMode()
{
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_RESTART);
    StopPlugins();
}

} // namespace yrk
