// What the record decoder and the fetch thread need of the window that owns them: its mode,
// its shared memory, its recording, its plug-in count, the instrument's transport, and the
// entries through which the fetch thread hands words and bytes on and reports its end.
// The main window implements it; tests implement it without any window.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class wxEvtHandler;

namespace yrk
{

class JVRec;
class wxIOBase;
class wxSHM;

// The controller's operating modes.
enum JVMode
{
    JVMODE_NONE = 0,
    JVMODE_INTERACTIVE = 1, // rows go to the plug-ins through shared memory
    JVMODE_EXCLUSIVE = 2,   // one plug-in owns the instrument
    JVMODE_RECORDING = 3,
    JVMODE_CAPTURED = 4, // sampling values captured, view pending
    JVMODE_VIEW_RECORD = 5,
    JVMODE_CONFIGURATION = 6
};

// Every member is called from the fetch thread. The owner changes what they answer only while
// no fetch thread runs.
class JVFetchOwner
{
public:
    virtual ~JVFetchOwner() = default;

    virtual int GetMode() const = 0;
    // The shared memory the plug-ins read rows from (interactive mode) or the recording's row
    // count from (recording mode); nullptr when there is none.
    virtual wxSHM* GetSharedMemory() = 0;
    // The recording being written; nullptr outside recording mode.
    virtual JVRec* GetRecording() = 0;
    // How many plug-ins take rows: semaphore pairs 0 to count - 1 of the shared memory.
    virtual unsigned GetPluginCount() const = 0;
    // The connected instrument's transport; nullptr when none is connected.
    virtual wxIOBase* GetDeviceIO() = 0;

    // Binary mode: one batch of words that the block parser produced. False ends the
    // acquisition: the thread stops reading and posts the fetch end (unless it is being stopped,
    // when the end is the owner's own doing). The main window passes them to its decoder's
    // AddWords, evaluates its triggers after each row, and answers false on a result other than 1.
    virtual bool OnDeviceData(const uint32_t* words, size_t count) = 0;
    // Text mode: bytes as the instrument sent them, for the exclusive plug-in.
    virtual void ForwardToExclusivePlugin(const char* bytes, size_t length) = 0;

    // Receives the fetch thread's events: JVEVT_FETCH_END and its log lines (JVEVT_LOG).
    virtual wxEvtHandler* GetFetchEventTarget() = 0;
};

// Every event of a fetch thread carries the number of the acquisition it belongs to (the
// number the owner gave the thread), so that the owner can drop what an earlier one sent.
// Queues JVEVT_FETCH_END (id -1, the acquisition as its number) to the owner's event target;
// safe from any thread.
void PostFetchEnd(JVFetchOwner& owner, int acquisition);
// Queues a log line (JVEVT_LOG, the acquisition as its id, the level as its number).
void PostFetchLog(JVFetchOwner& owner, int acquisition, int level, const wxString& text);

// The log level that is always written but shows no bubble.
constexpr int JVLOG_LEVEL_TRACE = 5;

} // namespace yrk
