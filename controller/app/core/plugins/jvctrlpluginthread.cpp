/*
 * Turns a plug-in's socket traffic into events queued for the target, until a stop request or the
 * end of the connection.
 */
#include "controller/app/core/plugins/jvctrlpluginthread.h"

#include "src/protocol/jvsocket.h"
#include "src/threads/jvevent.h"

namespace yrk
{

JVCtrlPluginThread::JVCtrlPluginThread(JVSocket& socket, int serial, wxEvtHandler* target)
    : m_socket(socket), m_serial(serial), m_target(target)
{
}

int JVCtrlPluginThread::Entry()
{
    JVEvent event(JVEVT_PLUGIN_MESSAGE);
    event.SetId(m_serial);
    if (IsStopRequested())
    {
        return 0;
    }
    while (m_socket.IsConnected() && !IsStopRequested())
    {
        JVProtocol_Data packet;
        // An idle connection gives false with nothing consumed; a broken frame closes it.
        if (ReceivePacket(m_socket, packet))
        {
            // The packet goes to the heap because the local one dies with this turn of the loop.
            event.SetExtra(new JVProtocol_Data(std::move(packet)));
            m_target->QueueEvent(event.Clone());
        }
    }
    if (!IsStopRequested())
    {
        // Clears the last packet's pointer, which the receiver already owns.
        event.SetExtra(nullptr);
        m_target->QueueEvent(event.Clone());
    }
    return 0;
}

} // namespace yrk
