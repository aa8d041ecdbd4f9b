// The main window's side of the watchdog: it answers the watchdog's polls with the
// acknowledgements still owed, and when a plug-in owes one for too long lets the user detach it,
// so that the waiting action can finish.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/intl.h>

#include <algorithm>
#include <stdexcept>

#include "controller/app/core/state/jvwatchdog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/rqlist/jvpluginrecord.h"

namespace yrk
{

namespace
{
// The acknowledgement kinds in the order they are reported; each kind is also its state flag.
constexpr int kKinds[] = {JVSTATE_STOP_ACK, JVSTATE_CONFIG_ACK, JVSTATE_CLOSE_ACK};

bool Owes(const JVPluginRecord& record, int kind)
{
    switch (kind)
    {
    case JVSTATE_STOP_ACK:
        return !record.IsStopAcknowledged();
    case JVSTATE_CLOSE_ACK:
        return !record.IsCloseAcknowledged();
    case JVSTATE_CONFIG_ACK:
        return !record.IsConfigAcknowledged();
    default:
        return false;
    }
}
} // namespace

void JVCtrl::StartWatchdog()
{
    m_watchdog = std::make_unique<JVWatchdog>(this);
    Bind(JVEVT_WATCHDOG_POLL, &JVCtrl::OnWatchdogPoll, this);
    Bind(JVEVT_PLUGIN_NOT_RESPONDING, &JVCtrl::OnPluginNotResponding, this);
    if (m_watchdog->Create() != wxTHREAD_NO_ERROR || m_watchdog->Run() != wxTHREAD_NO_ERROR)
    {
        m_watchdog.reset();
    }
}

void JVCtrl::StopWatchdog()
{
    m_watchdog.reset();
}

void JVCtrl::OnWatchdogPoll(JVWatchdogEvent& event)
{
    if (!m_watchdog)
    {
        return;
    }
    try
    {
        JVWatchdogUser guard(*m_watchdog, event.GetInt());
        std::vector<JVAckWaitingInfo>* list = event.GetAckList();
        if (!list)
        {
            return;
        }
        for (int kind : kKinds)
        {
            if (!m_state.HasFlags(static_cast<uint32_t>(kind)))
            {
                continue;
            }
            JVAckWaitingInfo info;
            info.m_kind = kind;
            const JVCtrlState::WaitStart start = m_state.GetWaitStart(kind);
            info.m_waitStart = start.time;
            info.m_waitCount = start.count;
            for (const auto& plugin : m_plugins)
            {
                if (Owes(*plugin, kind))
                {
                    info.AddRecord(plugin.get(), plugin->GetSerial());
                }
            }
            list->push_back(info);
        }
        if (std::atomic<bool>* done = event.GetDoneFlag())
        {
            *done = true;
        }
    }
    catch (const std::runtime_error&)
    {
        // A poll the watchdog gave up on: its list is no longer ours to fill.
    }
}

void JVCtrl::OnPluginNotResponding(JVWatchdogEvent& event)
{
    if (!m_watchdog)
    {
        return;
    }
    // The report is copied under the guard and the lock is left before the user is asked: the
    // question runs an event loop, and a watchdog that is being stopped meanwhile needs the lock
    // to move its serial on.
    std::vector<JVAckWaitingInfo> infos;
    try
    {
        JVWatchdogUser guard(*m_watchdog, event.GetInt());
        if (const std::vector<JVAckWaitingInfo>* list = event.GetAckList())
        {
            infos = *list;
        }
    }
    catch (const std::runtime_error&)
    {
        // A report the watchdog abandoned (it is stopping).
        return;
    }
    // The reported plug-ins that are still here, each once. Records are found again by serial:
    // a reported one may have gone meanwhile.
    std::vector<int> serials;
    for (const JVAckWaitingInfo& info : infos)
    {
        for (int serial : info.m_serials)
        {
            if (FindPlugin(serial) &&
                std::find(serials.begin(), serials.end(), serial) == serials.end())
            {
                serials.push_back(serial);
            }
        }
    }
    if (!serials.empty())
    {
        wxArrayString choices;
        for (int serial : serials)
        {
            choices.Add(wxString::Format("%d", serial));
        }
        const int chosen =
            JVSingleChoice(_("The following plugins do not respond. Do you "
                             "want to detach them from the controller?"),
                           _("Plugin does not respond"), choices, wxSize(200, 150), this);
        // OK detaches every plug-in listed, whichever row is chosen; cancel detaches none.
        if (chosen >= 0)
        {
            DetachUnresponsive(serials, infos);
        }
    }
    if (!m_watchdog)
    {
        return;
    }
    try
    {
        JVWatchdogUser guard(*m_watchdog, event.GetInt());
        if (std::atomic<bool>* done = event.GetDoneFlag())
        {
            *done = true;
        }
    }
    catch (const std::runtime_error&)
    {
        // The watchdog gave the report up while the user was asked: the flag is no longer ours.
    }
}

void JVCtrl::DetachUnresponsive(const std::vector<int>& serials,
                                const std::vector<JVAckWaitingInfo>& infos)
{
    for (const JVAckWaitingInfo& info : infos)
    {
        const int kind = info.m_kind;
        for (int serial : info.m_serials)
        {
            // Each detachment may end a wait or begin the switch after it: the kind is looked at
            // again for every plug-in.
            if (!m_state.HasFlags(static_cast<uint32_t>(kind)) ||
                std::find(serials.begin(), serials.end(), serial) == serials.end())
            {
                continue;
            }
            // Already gone through an earlier kind, or it has answered meanwhile: nothing to do.
            JVPluginRecord* record = FindPlugin(serial);
            if (!record || !Owes(*record, kind))
            {
                continue;
            }
            JVLog::Trace(wxString::Format("plug-in %s detached", record->GetName()));
            JVTestNote(wxString::Format("plugin detached %d", serial));
            record->SetRemovePending(true);
            if (kind == JVSTATE_STOP_ACK)
            {
                // Its stop counts as answered: it is removed, and the last one's switch happens.
                OnStopAck(*record);
            }
            else
            {
                DetachPlugin(*record);
            }
        }
    }
}

} // namespace yrk
