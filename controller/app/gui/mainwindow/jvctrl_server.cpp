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
#include "src/protocol/jvprotocolpayload.h"
#include "src/protocol/jvsocket.h"
#include "src/recfile/jvrec.h"
#include "src/threads/jvevent.h"

namespace yrk
{

bool JVCtrl::OpenPluginServer()
{
    m_server = std::make_unique<JVServer>(this, [this](std::unique_ptr<JVSocket> socket)
                                          { OnAcceptPlugin(std::move(socket)); });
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

void JVCtrl::UpdateNewcomers()
{
    if (!m_server)
    {
        return;
    }
    m_server->SetNewcomers(static_cast<size_t>(
        std::count_if(m_plugins.begin(), m_plugins.end(),
                      [](const auto& plugin) {
                          return !plugin->IsIntroduced() && plugin->GetSocket() &&
                                 plugin->GetSocket()->IsConnected();
                      })));
}

void JVCtrl::OnAcceptPlugin(std::unique_ptr<JVSocket> socket)
{
    // Plug-ins are the user's own programs: a connection of another user is refused before
    // anything of it is read (every user of the machine shares the loopback interface).
    const JVPluginPeer peer = LookUpPluginPeer(*socket, m_launched.GetRunning());
    if (!peer.known || peer.uid != geteuid())
    {
        if (peer.known)
        {
            JVLog::Warning(wxString::Format(
                _("A connection of another user (user ID %u) to the plugin port was refused."),
                unsigned(peer.uid)));
        }
        else
        {
            JVLog::Trace("plug-in connection refused: its other end is not known");
        }
        JVTestNote("plugin connection refused: another user");
        socket->Close();
        return;
    }
    const size_t connected = CountIntroduced(peer.launched);
    if (connected >= JVServer::MaxConnections)
    {
        // Closed unanswered: the client learns at once that it is not served.
        const wxString text = wxString::Format(
            _("A plugin could not connect. Juvano serves at most %d plugins at once."),
            int(JVServer::MaxConnections));
        if (peer.launched)
        {
            JVLog::Warning(text);
        }
        else
        {
            JVLog::Trace(text);
        }
        JVTestNote("plugin connection refused");
        socket->Close();
        return;
    }
    auto owned = std::make_unique<JVPluginRecord>(m_nextSerial);
    JVPluginRecord& record = *owned;
    record.SetSocket(std::move(socket));
    record.SetLaunched(peer.launched);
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
    UpdateNewcomers();
}

void JVCtrl::IntroducePlugin(JVPluginRecord& record)
{
    if (CountIntroduced(record.IsLaunched()) >= JVServer::MaxConnections)
    {
        const wxString text = wxString::Format(
            _("The plugin %s could not connect. Juvano serves at most %d plugins at once."),
            record.GetName(), int(JVServer::MaxConnections));
        if (record.IsLaunched())
        {
            JVLog::Warning(text);
        }
        else
        {
            JVLog::Trace(text);
        }
        JVTestNote("plugin connection refused");
        record.GetSocket()->Disconnect();
        return;
    }
    record.SetIntroduced(true);
    UpdateNewcomers();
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
        if (!record->IsIntroduced())
        {
            JVLog::Trace(wxString::Format("plug-in connection %d closed before its hello",
                                          record->GetSerial()));
        }
        OnPluginConnectionLost(*record);
        UpdateNewcomers();
        return;
    }
    // Its reader reads on once the packets it posted are handled; the packet is handled here,
    // whatever the handling does with the record.
    if (auto* thread = dynamic_cast<JVCtrlPluginThread*>(record->GetThread()))
    {
        thread->PacketHandled(packet->m_data.size());
    }
    const bool hello = packet->m_code == JVPROTOCOL_HELLO && !record->IsIntroduced();
    ProcessPluginMessage(*record, *packet);
    if (hello && (record = FindPlugin(event.GetId())) != nullptr)
    {
        IntroducePlugin(*record);
    }
}

void JVCtrl::OnPluginConnectionLost(JVPluginRecord& record)
{
    // A plug-in whose connection ended (it died, or closed without CLOSE) answers nothing any
    // more: it goes now, as if it had closed, so no row waits on its semaphore and no stop or
    // close waits for its acknowledgement.
    JVLog::Trace(wxString::Format("plug-in %s disconnected", record.GetName()));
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
    UpdateNewcomers();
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
    UpdateNewcomers();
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
