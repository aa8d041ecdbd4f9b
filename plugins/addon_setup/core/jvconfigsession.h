// What the configuration plug-in does about the controller's mode switches, without windows.
// The controller announces modes that mean nothing to this plug-in before it grants exclusive
// access (the mode every newcomer gets right after the hello, the stop before the switch), and
// a switch may arrive while the frame is still being made or is busy talking to the instrument:
// the session notes every switch at once and hands out one step when the frame is free.
#pragma once

#include <cstdint>

#include <wx/string.h>

namespace yrk
{

enum class JVConfigStep
{
    None,    // nothing to do
    Build,   // the first grant: the pages (or the notice) are made
    Rebuild, // a further grant: the four pages are made again, not added to
    End      // exclusive access ended after it was held: the plug-in ends
};

class JVConfigSession
{
public:
    // A mode switch; exclusive: this plug-in holds exclusive access now.
    void OnModeChanged(bool exclusive);
    // The step the frame takes now; End stays once it came.
    JVConfigStep Next();

    bool HasHeld() const { return m_held; }
    bool IsEnding() const { return m_ending; }
    int GetGrants() const { return m_grants; }

private:
    bool m_held = false;
    bool m_grantPending = false;
    bool m_ending = false;
    int m_grants = 0;
};

// Why the controller refused exclusive access, for the user: the controller's status code.
wxString JVExclusiveRefusalText(uint32_t status);

} // namespace yrk
