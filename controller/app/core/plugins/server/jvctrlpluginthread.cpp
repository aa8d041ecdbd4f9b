/*
 * Reads packets from one plug-in's socket and queues them to the main window, with a limit on how
 * many may wait there. Entry loops over waiting for room, receiving and posting; PacketHandled,
 * called from the main window, gives the room back. The two counters are shared between these
 * threads and guarded by m_lock. Until the hello arrives, packets are held in a local list under a
 * fixed deadline.
 */
#include "controller/app/core/plugins/server/jvctrlpluginthread.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "src/protocol/jvsocket.h"
#include "src/threads/jvevent.h"

namespace yrk
{

JVCtrlPluginThread::JVCtrlPluginThread(JVSocket& socket, int serial, wxEvtHandler* target)
    : m_socket(socket), m_serial(serial), m_target(target)
{
}

void JVCtrlPluginThread::PacketHandled(size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Both subtractions stop at 0, since an unsigned counter that wrapped would leave the
        // reader waiting for good.
        m_unhandled -= std::min<size_t>(m_unhandled, 1);
        m_unhandledBytes -= std::min(m_unhandledBytes, bytes);
    }
    m_room.notify_one();
}

bool JVCtrlPluginThread::WaitForRoom()
{
    // Room is tested before a packet's size is known, so the bytes may pass the bound by one
    // packet; the next round then waits.
    std::unique_lock<std::mutex> lock(m_lock);
    // The stop request and the end of the connection come without a notification: the wait
    // looks at them again every little while.
    while (m_unhandled >= MaxUnhandledPackets || m_unhandledBytes >= MaxUnhandledBytes)
    {
        if (IsStopRequested() || !m_socket.IsConnected())
        {
            return false;
        }
        m_room.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}

int JVCtrlPluginThread::Entry()
{
    using Clock = std::chrono::steady_clock;
    JVEvent event(JVEVT_PLUGIN_MESSAGE);
    event.SetId(m_serial);
    if (IsStopRequested())
    {
        return 0;
    }
    const Clock::time_point introductionDue =
        Clock::now() + std::chrono::milliseconds(IntroductionMs);
    bool introduced = false;
    // What came before the hello, in its order: handed on only after the hello.
    std::vector<JVProtocol_Data> early;
    auto post = [&](JVProtocol_Data&& packet)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Counted before the event is queued: otherwise the main window could handle the
            // packet first, its decrement would stop at 0, and the later increment would never be
            // taken back.
            ++m_unhandled;
            m_unhandledBytes += packet.m_data.size();
        }
        event.SetExtra(new JVProtocol_Data(std::move(packet)));
        m_target->QueueEvent(event.Clone());
    };
    while (m_socket.IsConnected() && !IsStopRequested())
    {
        JVProtocolTimeouts timeouts;
        if (!introduced)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  introductionDue - Clock::now())
                                  .count();
            if (left <= 0)
            {
                m_socket.Disconnect();
                break;
            }
            // The receive must not idle past the deadline: with 500 ms left, it waits at most 500
            // ms, and the next round closes the connection.
            timeouts.m_idleMs = std::min<int>(timeouts.m_idleMs, static_cast<int>(left));
        }
        if (!WaitForRoom())
        {
            break;
        }
        JVProtocol_Data packet;
        JVFrameFilter filter;
        if (!introduced)
        {
            filter.m_maxLength = MaxEarlyLength;
        }
        // An idle connection gives false with nothing consumed; a broken frame closes it.
        if (!ReceivePacket(m_socket, packet, timeouts, filter))
        {
            // The loop condition tells the two apart: an idle connection is read again, a closed
            // one ends the loop.
            continue;
        }
        if (introduced)
        {
            post(std::move(packet));
        }
        else if (packet.m_code == JVPROTOCOL_HELLO)
        {
            introduced = true;
            // The hello overtakes the held packets, which then follow in their order of arrival.
            post(std::move(packet));
            for (JVProtocol_Data& held : early)
            {
                post(std::move(held));
            }
            early.clear();
        }
        else if (early.size() < MaxEarlyPackets)
        {
            early.push_back(std::move(packet));
        }
        else
        {
            m_socket.Disconnect();
        }
    }
    if (!IsStopRequested())
    {
        // The event object is reused and still points to the last packet, which the receiver
        // frees; without the reset it would be handed over twice.
        event.SetExtra(nullptr);
        m_target->QueueEvent(event.Clone());
    }
    return 0;
}

} // namespace yrk
