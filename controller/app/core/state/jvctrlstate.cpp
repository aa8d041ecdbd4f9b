/*
 * Holds the controller's mode and state flags and answers from them what a plug-in may do and
 * whether the program may close. SetMode and SetFlags change the state; CheckAccess and
 * DecideClose judge it, with the owner supplying the connection and the plug-in that has exclusive
 * access. Without an owner the instrument counts as not connected.
 */
#include "controller/app/core/state/jvctrlstate.h"

#include <wx/intl.h>

#include <ctime>

#include "controller/device/rqlist/jvpluginrecord.h"
#include "src/protocol/jvprotocol.h"

namespace yrk
{

void JVCtrlState::SetFlags(uint32_t f)
{
    m_flags |= f;
    // Each of these bits restarts its own wait, even if it was already set: SetFlags(3) restarts 1
    // and 2 and leaves 4 alone. The time has whole seconds, so the count tells apart two waits
    // begun within the same second.
    for (int kind : {1, 4, 2})
    {
        if (f & static_cast<uint32_t>(kind))
        {
            WaitStart& w = m_waitStarts[kind];
            w.time = static_cast<int64_t>(std::time(nullptr));
            ++w.count;
        }
    }
}

JVCtrlState::WaitStart JVCtrlState::GetWaitStart(int kind) const
{
    // Looking up with find adds no entry; a kind that was never set gives a default WaitStart.
    const auto it = m_waitStarts.find(kind);
    return it == m_waitStarts.end() ? WaitStart() : it->second;
}

void JVCtrlState::SetMode(JVMode mode)
{
    // The previous mode skips JVMODE_NONE: going from interactive to none to recording leaves
    // interactive as the previous mode.
    if (m_mode != JVMODE_NONE)
    {
        m_previousMode = m_mode;
    }
    m_mode = mode;
    if (m_owner)
    {
        m_owner->ShowStatusText(ModeText(mode), 2);
    }
}

wxString JVCtrlState::ModeText(int mode)
{
    switch (mode)
    {
    case JVMODE_NONE:
        return _("none mode");
    case JVMODE_INTERACTIVE:
        return _("interactive mode");
    case JVMODE_EXCLUSIVE:
        return _("exclusive mode");
    case JVMODE_RECORDING:
        return _("recording mode");
    case JVMODE_VIEW_RECORD:
        return _("view record mode");
    case JVMODE_CONFIGURATION:
        return _("config mode");
    default:
        return _("unknown mode");
    }
}

// Maps a mode to its protocol constant; interactive mode is the protocol's shared mode, and an
// unknown mode gives 0.
uint32_t JVCtrlState::ModeCode(int mode)
{
    switch (mode)
    {
    case JVMODE_NONE:
        return JVPROTOCOL_NONEMODE;
    case JVMODE_INTERACTIVE:
        return JVPROTOCOL_SHAREDMODE;
    case JVMODE_EXCLUSIVE:
        return JVPROTOCOL_EXCLUSIVEMODE;
    case JVMODE_RECORDING:
        return JVPROTOCOL_RECORDMODE;
    case JVMODE_VIEW_RECORD:
        return JVPROTOCOL_VIEWRECORDMODE;
    case JVMODE_CONFIGURATION:
        return JVPROTOCOL_CONFIGMODE;
    default:
        return 0;
    }
}

int JVCtrlState::CheckAccess(int kind, JVPluginRecord& record)
{
    const int result = Access(kind, record);
    // The result is kept in the record because Access returns it again for a kind it does not
    // know.
    record.SetLastResult(result);
    return result;
}

int JVCtrlState::Access(int kind, const JVPluginRecord& record) const
{
    const bool connected = m_owner && m_owner->IsInstrumentConnected();
    // Compares addresses, so the caller must pass the very record the owner holds, not a copy.
    const bool isExclusive = m_owner && m_owner->GetExclusivePlugin() == &record;
    switch (kind)
    {
    case JVACCESS_REMOVE_VALUES:
    case JVACCESS_ADD_VALUES:
        if (m_mode == JVMODE_NONE)
        {
            return 3;
        }
        if (m_mode == JVMODE_EXCLUSIVE)
        {
            return 5;
        }
        // Viewing a recording needs no instrument, so values may be changed there while nothing is
        // connected.
        return (connected || m_mode == JVMODE_VIEW_RECORD) ? 0 : 12;
    case JVACCESS_COMMAND_TEXT:
        if (m_mode == JVMODE_EXCLUSIVE && isExclusive)
        {
            return connected ? 0 : 12;
        }
        return 6;
    case JVACCESS_EXCLUSIVE:
        // The order of the checks decides which code is returned: a pending close acknowledgement
        // gives 2 whatever the mode.
        if (HasFlags(JVSTATE_CLOSE_ACK))
        {
            return 2;
        }
        if (m_mode == JVMODE_NONE)
        {
            return 3;
        }
        if (m_mode == JVMODE_EXCLUSIVE)
        {
            // The plug-in that already has exclusive access gets 0 again, even with no instrument
            // connected; another one gets 5.
            return isExclusive ? 0 : 5;
        }
        if (m_mode == JVMODE_RECORDING || m_mode == JVMODE_VIEW_RECORD)
        {
            return 4;
        }
        return connected ? 0 : 12;
    default:
        return record.GetLastResult();
    }
}

JVCloseDecision JVCtrlState::DecideClose(bool canVeto) const
{
    // This comes first, so a close that cannot be refused is Forced even during a recording.
    if (!canVeto)
    {
        return JVCloseDecision::Forced;
    }
    if (HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_CONFIG_ACK | JVSTATE_RECORD_ARMED) ||
        m_mode == JVMODE_RECORDING)
    {
        return JVCloseDecision::Veto;
    }
    return JVCloseDecision::Quit;
}

} // namespace yrk
