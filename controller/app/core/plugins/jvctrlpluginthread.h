// The reader thread of one connected plug-in: it receives packets from the plug-in's socket and
// posts each one to the main window as JVEVT_PLUGIN_MESSAGE (id = the plug-in's serial, extra =
// the packet, which the receiver frees). It touches no window and no record but its socket.
#pragma once

#include "src/protocol/jvprotocol.h"
#include "src/threads/jvthread.h"

class wxEvtHandler;

namespace yrk
{

class JVSocket;

class JVCtrlPluginThread : public JVThread
{
public:
    JVCtrlPluginThread(JVSocket& socket, int serial, wxEvtHandler* target);

protected:
    // When the connection ends without a stop request, one last event with no packet (extra
    // null) tells the main window that the plug-in is gone.
    int Entry() override;

private:
    JVSocket& m_socket;
    int m_serial;
    wxEvtHandler* m_target;
};

} // namespace yrk
