/*
 * Picks the controller's next mode from an occasion, the current and previous mode and the pending
 * flags, and builds the packet for a mode code. Neither function changes the state: an empty
 * result means no switch, and setting the mode or clearing the flag that led to it is left to the
 * caller.
 */
#include "controller/app/core/state/jvmodeswitch.h"

#include "src/common/jvcommon.h"

namespace yrk
{

std::optional<JVMode> JVNextMode(JVModeOccasion occasion, const JVCtrlState& state,
                                 bool pluginsConnected)
{
    const JVMode mode = state.GetMode();
    switch (occasion)
    {
    case JVModeOccasion::Construction:
        return state.IsRestricted() ? JVMODE_NONE : JVMODE_CONFIGURATION;
    case JVModeOccasion::PluginConnected:
        if (mode == JVMODE_CONFIGURATION)
        {
            return JVMODE_INTERACTIVE;
        }
        return std::nullopt;
    case JVModeOccasion::AllStopped:
        // The order ranks requests pending together: flags 0xC0 (exclusive and armed) give
        // exclusive mode, and the armed flag stays set.
        if (state.HasFlags(JVSTATE_EXCLUSIVE_PENDING))
        {
            return JVMODE_EXCLUSIVE;
        }
        if (state.HasFlags(JVSTATE_RECORD_ARMED))
        {
            return JVMODE_RECORDING;
        }
        if (state.HasFlags(JVSTATE_VIEWRECORD_PENDING))
        {
            return JVMODE_VIEW_RECORD;
        }
        return std::nullopt;
    case JVModeOccasion::ModeEnded:
        if (mode == JVMODE_VIEW_RECORD && state.IsRestricted())
        {
            return JVMODE_NONE;
        }
        // Must follow the restricted test, which would otherwise be missed. A view record entered
        // straight from a recording falls through, so connected plug-ins bring it back to
        // interactive mode.
        if (mode == JVMODE_VIEW_RECORD && state.GetPreviousMode() != JVMODE_RECORDING)
        {
            return JVMODE_CONFIGURATION;
        }
        if (mode == JVMODE_RECORDING || mode == JVMODE_EXCLUSIVE || mode == JVMODE_VIEW_RECORD)
        {
            return pluginsConnected ? JVMODE_INTERACTIVE : JVMODE_CONFIGURATION;
        }
        return std::nullopt;
    case JVModeOccasion::OpenRecording:
        return JVMODE_NONE;
    case JVModeOccasion::CloseAll:
        if (mode == JVMODE_INTERACTIVE)
        {
            return JVMODE_CONFIGURATION;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

JVProtocol_Data JVModePacket(uint32_t code, const wxString& recordingPath, uint32_t exclusiveSerial)
{
    JVProtocol_Data packet(code);
    if (code == JVPROTOCOL_RECORDMODE || code == JVPROTOCOL_VIEWRECORDMODE)
    {
        // Paths are UTF-8 bytes on the wire.
        const wxScopedCharBuffer bytes = recordingPath.utf8_str();
        packet.m_data.assign(bytes.data(), bytes.data() + bytes.length());
        // The buffer's length excludes the terminator, so it is added here; an empty path still
        // sends one byte.
        packet.m_data.push_back(0);
    }
    else if (code == JVPROTOCOL_EXCLUSIVEMODE)
    {
        // Sized first, because PutU32LE gets only a bare pointer into the vector.
        packet.m_data.resize(4);
        PutU32LE(packet.m_data.data(), exclusiveSerial);
    }
    return packet;
}

} // namespace yrk
