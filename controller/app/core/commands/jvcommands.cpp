/*
 * Works out which commands may run, from a plain snapshot of the controller's state.
 * JVCommandStateFrom unpacks the flag word into booleans, JVIsCommandEnabled judges an id against
 * them, and JVIsCommandAvailable judges the id alone. None of them keeps or changes shared state,
 * so equal arguments give equal answers.
 */
#include "controller/app/core/commands/jvcommands.h"

#include "controller/app/core/state/jvctrlstate.h"
#include "controller/app/core/state/jvmode.h"

namespace yrk
{

// There is no parameter for lineLost, which stays false here. A caller that knows the line was
// lost sets it on the result, or ID_START_ALL stays disabled while disconnected.
JVCommandState JVCommandStateFrom(bool connected, bool restricted, int mode, uint32_t flags,
                                  bool recordingOpen)
{
    JVCommandState s;
    s.connected = connected;
    s.restricted = restricted;
    s.mode = mode;
    s.hold = (flags & JVSTATE_HOLD) != 0;
    s.armed = (flags & JVSTATE_RECORD_ARMED) != 0;
    s.step = (flags & JVSTATE_STEP_RECORDING) != 0;
    s.recordingOpen = recordingOpen;
    return s;
}

bool JVIsCommandEnabled(int id, const JVCommandState& s)
{
    const bool recording = s.mode == JVMODE_RECORDING;
    const bool viewing = s.mode == JVMODE_VIEW_RECORD;
    const bool config = s.mode == JVMODE_CONFIGURATION;
    const bool exclusive = s.mode == JVMODE_EXCLUSIVE;
    const bool interactive = s.mode == JVMODE_INTERACTIVE;
    const bool usable = s.connected && !s.restricted;
    // Ids with a rule of their own are settled here; the rest drop through to the range tests
    // below.
    switch (id)
    {
    case ID_NEW_PROJECT:
        return !recording && !viewing;
    case ID_SAVE_PROJECT:
    case ID_SAVE_PROJECT_AS:
    case ID_OPEN_PROJECT:
        return !recording && !viewing && (config || s.hold);
    case ID_QUIT:
        return !recording;
    case ID_START_ALL:
        // After a lost line the communication error sends the user here to start again.
        return (usable || (s.lineLost && !s.restricted)) && !config && !exclusive && s.hold;
    case ID_PAUSE_ALL:
        return (usable || viewing) && !config && !exclusive && !s.hold;
    case ID_CLOSE_ALL:
        return !config && !exclusive;
    case ID_PREFERENCES:
    case ID_SHOW_LOG:
        return true;
    case ID_START_RECORDING:
    case ID_EVENT_RECORDING:
        return usable && interactive && !s.armed;
    case ID_OPEN_RECORDING:
        return !recording && !exclusive && !s.armed;
    case ID_STEP_RECORDING:
        // While recording, the command stays enabled only for a step recording, so that further
        // steps can be taken.
        return usable && (interactive || (recording && s.step));
    case ID_SAMPLING_VALUES:
        return usable && config;
    case ID_EXPORT_RECORDING:
        return s.recordingOpen && viewing;
    case ID_RECONNECT:
        return !s.connected && !s.restricted;
    case ID_DISCONNECT:
        return s.connected && !recording;
    case ID_SEARCH_DEVICES:
        return config && !s.restricted;
    case ID_DEVICE_PANEL:
        return config;
    default:
        break;
    }
    // Covers 1022 to 1029; 1027 lies inside the range but belongs to no command.
    if (id >= ID_CONFIGURE_DEVICE && id <= ID_RESET_DEVICE && id != 1027)
    {
        return usable && config;
    }
    if (id >= ID_INTERVAL_MENU && id <= ID_INTERVAL_RESET)
    {
        return usable && (interactive || recording);
    }
    // Plug-ins, the manual and the about page (1034 to 1043) need neither an instrument nor a
    // particular mode.
    if (id >= ID_FIRST_PLUGIN && id <= ID_ABOUT)
    {
        return true;
    }
    return false;
}

bool JVIsCommandAvailable(int id)
{
    switch (id)
    {
    // These four numbers have no enumerator, yet the range test below would accept them.
    case 1009:
    case 1010:
    case 1027:
    case 1044:
        return false;
    default:
        return id >= ID_FIRST_COMMAND && id <= ID_LAST_COMMAND;
    }
}

} // namespace yrk
