// The controller's state: the flags that say what it waits for and what comes next, when each
// wait began, the operating mode and the mode before it, and whether another controller holds
// the shared memory. Touched by the GUI thread only.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <map>

#include "controller/app/core/state/jvmode.h"

namespace yrk
{

class JVPluginRecord;

// State flags.
enum : uint32_t
{
    JVSTATE_STOP_ACK = 0x1,
    JVSTATE_CLOSE_ACK = 0x2,
    JVSTATE_CONFIG_ACK = 0x4,
    JVSTATE_RESTART = 0x8,
    JVSTATE_IDLE = 0x10,
    JVSTATE_HOLD = 0x20,
    JVSTATE_RECORD_ARMED = 0x40,
    JVSTATE_EXCLUSIVE_PENDING = 0x80,
    JVSTATE_VIEWRECORD_PENDING = 0x100,
    JVSTATE_STEP_RECORDING = 0x200,
    JVSTATE_TRIGGERED_RECORDING = 0x400,
    JVSTATE_SELECT_PENDING = 0x1000
};

// Kinds of plug-in requests the access check knows.
enum
{
    JVACCESS_REMOVE_VALUES = 0,
    JVACCESS_ADD_VALUES = 1,
    JVACCESS_COMMAND_TEXT = 2,
    JVACCESS_EXCLUSIVE = 3
};

// What the state needs of the main window.
class JVCtrlStateOwner
{
public:
    virtual ~JVCtrlStateOwner() = default;
    virtual JVPluginRecord* GetExclusivePlugin() const = 0;
    virtual bool IsInstrumentConnected() const = 0;
    // Field 2 of the status bar; nothing when there is none.
    virtual void ShowStatusText(const wxString& text, int field) = 0;
};

// What a close request of the main window comes to.
enum class JVCloseDecision
{
    Veto,  // acknowledgements awaited, recording, or a recording armed
    Quit,  // the normal way out: ask about the project, close the plug-ins
    Forced // the close cannot be refused (the session ends): shut down what runs, then go
};

class JVCtrlState
{
public:
    struct WaitStart
    {
        int64_t time = 0; // seconds since 1970
        int count = 0;
    };

    explicit JVCtrlState(JVCtrlStateOwner* owner = nullptr) : m_owner(owner) {}

    void SetOwner(JVCtrlStateOwner* owner) { m_owner = owner; }

    uint32_t GetFlags() const { return m_flags; }
    bool HasFlags(uint32_t f) const { return (m_flags & f) != 0; }
    // Also notes when the waits for stop (1), configuration (4) and close (2) began.
    void SetFlags(uint32_t f);
    void ClearFlags(uint32_t f) { m_flags &= ~f; }
    // After a sampling-value capture the flags are replaced as a whole.
    void ReplaceFlags(uint32_t f) { m_flags = f; }
    WaitStart GetWaitStart(int kind) const;

    JVMode GetMode() const { return m_mode; }
    JVMode GetPreviousMode() const { return m_previousMode; }
    // The previous mode keeps the last mode other than none that was left.
    void SetMode(JVMode mode);

    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool restricted) { m_restricted = restricted; }

    // The access check for a plug-in's request; the result is also the record's last result.
    int CheckAccess(int kind, JVPluginRecord& record);

    JVCloseDecision DecideClose(bool canVeto) const;

    // The status text of a mode, translated.
    static wxString ModeText(int mode);
    // The packet code announcing the mode to the plug-ins; 0 for mode 4 and unknown modes.
    static uint32_t ModeCode(int mode);

private:
    int Access(int kind, const JVPluginRecord& record) const;

    uint32_t m_flags = 0;
    std::map<int, WaitStart> m_waitStarts;
    JVMode m_mode = JVMODE_NONE;
    JVMode m_previousMode = JVMODE_NONE;
    bool m_restricted = false;
    JVCtrlStateOwner* m_owner;
};

} // namespace yrk
