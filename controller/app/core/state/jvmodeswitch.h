// Which mode the controller goes to on each occasion, and the packet that announces a mode to
// the plug-ins.
#pragma once

#include <wx/string.h>

#include <optional>

#include "controller/app/core/state/jvctrlstate.h"
#include "src/protocol/jvprotocol.h"

namespace yrk
{

enum class JVModeOccasion
{
    Construction,    // the main window is built (restricted or not)
    PluginConnected, // a plug-in registered
    AllStopped,      // every plug-in acknowledged its stop: the pending switch happens
    ModeEnded,       // a recording, exclusive mode or view record ended
    OpenRecording,   // a recording is about to be opened
    CloseAll         // the close-all command
};

// The mode the occasion leads to, or none when the mode stays.
std::optional<JVMode> JVNextMode(JVModeOccasion occasion, const JVCtrlState& state,
                                 bool pluginsConnected);

// The packet of a mode code: 7 and 22 carry the recording's path and a NUL, 9 the exclusive
// plug-in's serial as u32, every other code nothing.
JVProtocol_Data JVModePacket(uint32_t code, const wxString& recordingPath,
                             uint32_t exclusiveSerial);

} // namespace yrk
