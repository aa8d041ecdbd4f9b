// The reader thread of one connected plug-in: it receives packets from the plug-in's socket and
// posts each one to the main window as JVEVT_PLUGIN_MESSAGE (id = the plug-in's serial, extra =
// the packet, which the receiver frees). It touches no window and no record but its socket.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "src/protocol/jvprotocol.h"
#include "src/threads/jvthread.h"

class wxEvtHandler;

namespace yrk
{

class JVSocket;

class JVCtrlPluginThread : public JVThread
{
public:
    // A connection that has not sent its hello (code 13) this long after it was accepted is
    // closed: a real plug-in answers the controller's hello at once, and one that stays silent
    // must not hold its place.
    static constexpr int IntroductionMs = 4000;
    // Before its hello a connection's packets are read but not handed on: a plug-in may ask for
    // something (exclusive access, say) before the controller's hello has reached it, and what
    // it asked is handled once its hello is. Until then a frame longer than a title, or more
    // than a few frames besides the hello, closes the connection before its data is read.
    // Plug-in titles are a few words.
    static constexpr uint32_t MaxEarlyLength = 1024;
    static constexpr size_t MaxEarlyPackets = 4;
    // The most packets, and bytes of them, posted and not yet handled by the main window. A
    // client that sends faster than the main window handles (or than it can take the answers)
    // is read no further until they are: the rest waits in the socket, not in our memory. One
    // packet of the largest length is always read.
    static constexpr size_t MaxUnhandledPackets = 64;
    static constexpr size_t MaxUnhandledBytes = JVPROTOCOL_MAX_LENGTH;

    JVCtrlPluginThread(JVSocket& socket, int serial, wxEvtHandler* target);

    // Called by the main window once it has handled one of this thread's packets (its data of
    // that many bytes).
    void PacketHandled(size_t bytes);

protected:
    // When the connection ends without a stop request, one last event with no packet (extra
    // null) tells the main window that the plug-in is gone.
    int Entry() override;

private:
    // Waits while the posted packets are at their bound; false when the thread is to end.
    bool WaitForRoom();

    JVSocket& m_socket;
    int m_serial;
    wxEvtHandler* m_target;
    std::mutex m_lock;
    std::condition_variable m_room;
    size_t m_unhandled = 0;
    size_t m_unhandledBytes = 0;
};

} // namespace yrk
