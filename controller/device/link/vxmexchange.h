// One exchange of the GUI thread with the instrument: whatever one event handler asks, from its
// start until it returns to the event loop that called it. The window is held while it runs, so
// an instrument that has fallen silent may cost it one time-out, never one per question: once a
// question of the exchange went unanswered the next answer is waited for only briefly
// (VXMDevice::kRecheckMs), and once that one does not come either the instrument counts as
// silent and nothing more is asked until the exchange ends. An answer that comes, or a new
// connection, ends the suspicion. Handlers run by a loop inside the exchange (a modal dialog's, the
// script editor's) open exchanges of their own; what they found silent stays so for the one around
// them. Per thread: a thread without an open exchange waits its full time-outs.
#pragma once

namespace yrk
{

class VXMExchange
{
public:
    // loop: the event loop the handler runs in (any key that tells loops apart). Inside an
    // exchange of the same loop, nothing new is opened.
    explicit VXMExchange(const void* loop);
    ~VXMExchange();
    VXMExchange(const VXMExchange&) = delete;
    VXMExchange& operator=(const VXMExchange&) = delete;

    // This object opened the exchange (it is the outermost of its loop).
    bool IsOpener() const { return m_opener; }

    // An exchange is open on the calling thread.
    static bool IsOpen();
    // A question of the open exchange went unanswered, and no answer came since.
    static bool WasUnanswered();
    // The instrument counts as silent in the open exchange.
    static bool IsSilent();
    static void NoteUnanswered();
    static void NoteAnswered();
    static void NoteSilent();
    // A new connection: the instrument gets its chance again (what was told stays told).
    static void NoteReconnected();
    // The user has been told that the instrument does not answer.
    static void NoteTold();
    // The instrument went silent in the open exchange and the user has not been told.
    static bool IsSilentUntold();

    struct State
    {
        bool open = false;
        const void* loop = nullptr;
        bool unanswered = false;
        bool silent = false;
        bool told = false;
    };

private:
    bool m_opener = false;
    State m_outer;
};

} // namespace yrk
