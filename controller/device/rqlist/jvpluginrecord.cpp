/*
 * Holds one plug-in's connection and name. The destructor and both setters go through StopThread
 * when something is replaced, so the old reader has ended before its socket is destroyed.
 */
#include "controller/device/rqlist/jvpluginrecord.h"

#include "src/protocol/jvsocket.h"
#include "src/threads/jvthread.h"

namespace yrk
{

JVPluginRecord::JVPluginRecord(int serial) : m_serial(serial), m_name(IntToString(serial))
{
}

JVPluginRecord::~JVPluginRecord()
{
    StopThread();
}

void JVPluginRecord::SetSocket(std::unique_ptr<JVSocket> socket)
{
    // The socket has to be set before its reader, as this call also deletes a thread set earlier.
    StopThread();
    m_socket = std::move(socket);
}

void JVPluginRecord::SetThread(std::unique_ptr<JVThread> thread)
{
    if (m_thread)
    {
        StopThread();
    }
    m_thread = std::move(thread);
}

void JVPluginRecord::StopThread()
{
    if (m_socket)
    {
        m_socket->Disconnect();
    }
    if (m_thread)
    {
        m_thread->Stop();
        m_thread.reset();
    }
}

void JVPluginRecord::SetName(const wxString& name)
{
    // With serial 1001, a first call with "Scope" gives "Scope (ID: 1001)".
    m_name = name + " (ID: " + m_name + ")";
}

std::vector<JVRq> JVPluginRecord::GetRequests() const
{
    std::vector<JVRq> requests;
    requests.reserve(m_ranges.size());
    for (const JVRqRange& range : m_ranges)
    {
        requests.push_back(range.GetRequest());
    }
    return requests;
}

} // namespace yrk
