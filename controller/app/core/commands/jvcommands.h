// The main window's commands: their ids (menu items, tools and the log button share them), the
// commands this build serves, and the rule that enables each one from the controller's state.
// The rule is a plain function so that every combination of states can be checked without a
// window.
#pragma once

#include <cstdint>

namespace yrk
{

enum JVCommandId : int
{
    ID_NEW_PROJECT = 1001,
    ID_SAVE_PROJECT = 1002,
    ID_SAVE_PROJECT_AS = 1003,
    ID_OPEN_PROJECT = 1004,
    ID_QUIT = 1005,
    ID_START_ALL = 1006,
    ID_PAUSE_ALL = 1007,
    ID_CLOSE_ALL = 1008,
    ID_PREFERENCES = 1011,
    ID_START_RECORDING = 1012,
    ID_OPEN_RECORDING = 1013,
    ID_STEP_RECORDING = 1014,
    ID_EVENT_RECORDING = 1015,
    ID_SAMPLING_VALUES = 1016,
    ID_EXPORT_RECORDING = 1017,
    ID_SHOW_LOG = 1018,
    ID_RECONNECT = 1019,
    ID_DISCONNECT = 1020,
    ID_SEARCH_DEVICES = 1021,
    ID_CONFIGURE_DEVICE = 1022,
    ID_LOAD_CONFIGURATION = 1023,
    ID_SAVE_CONFIGURATION = 1024,
    ID_PROBLEM_REPORT = 1025,
    ID_DEVICE_INFO = 1026,
    ID_SCRIPT_EDITOR = 1028,
    ID_RESET_DEVICE = 1029,
    ID_INTERVAL_MENU = 1030,
    ID_INTERVAL_START = 1031,
    ID_INTERVAL_STOP = 1032,
    ID_INTERVAL_RESET = 1033,
    ID_FIRST_PLUGIN = 1034,
    ID_LAST_PLUGIN = 1041,
    ID_MANUAL = 1042,
    ID_ABOUT = 1043,
    ID_DEVICE_PANEL = 1045,
    ID_FIRST_COMMAND = 1001,
    ID_LAST_COMMAND = 1045
};

// What the rule looks at.
struct JVCommandState
{
    bool connected = false;  // an instrument object with an open connection
    bool restricted = false; // another controller holds the shared memory
    int mode = 0;            // JVMODE_*
    bool hold = false;       // plug-ins paused or the acquisition ended (state flag 0x20)
    bool armed = false;      // a recording is armed (0x40)
    bool step = false;       // the recording records single steps (0x200)
    bool recordingOpen = false;
    // The instrument's line hung up and was let go: "Start all" opens it again.
    bool lineLost = false;
};

// The state's inputs taken from the controller's flag word.
JVCommandState JVCommandStateFrom(bool connected, bool restricted, int mode, uint32_t flags,
                                  bool recordingOpen);

// Whether the rule enables the command in this state (ids outside 1001 to 1045: false).
bool JVIsCommandEnabled(int id, const JVCommandState& state);

// Whether this build serves the command at all. The commands whose dialogs are not part of the
// program yet (recording on event, sampling values, export, the instrument's setting menus and
// the script editor) stay greyed whatever the state.
bool JVIsCommandAvailable(int id);

// Both of the above: what the menus and the tool bar show.
inline bool JVCommandShownEnabled(int id, const JVCommandState& state)
{
    return JVIsCommandAvailable(id) && JVIsCommandEnabled(id, state);
}

} // namespace yrk
