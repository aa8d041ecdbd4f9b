#include "controller/app/core/plugins/server/jvserver.h"

#include <wx/event.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace yrk
{

std::pair<uint16_t, uint16_t> JVServer::PortRange()
{
    const std::pair<uint16_t, uint16_t> fallback{FirstPort, LastPort};
    const char* text = std::getenv("JUVANO_PLUGIN_PORTS");
    if (!text)
    {
        return fallback;
    }
    const std::string range = text;
    const size_t dash = range.find('-');
    if (dash == std::string::npos)
    {
        return fallback;
    }
    char* end = nullptr;
    const long first = std::strtol(range.c_str(), &end, 10);
    if (end != range.c_str() + dash)
    {
        return fallback;
    }
    const long last = std::strtol(range.c_str() + dash + 1, &end, 10);
    if (*end != '\0' || first < 1 || last > 65535 || first > last)
    {
        return fallback;
    }
    return {static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
}

JVServer::JVServer(wxEvtHandler* target, AcceptHandler onAccept)
    : m_target(target), m_onAccept(std::move(onAccept))
{
}

JVServer::~JVServer()
{
    Close();
}

bool JVServer::Open(std::pair<uint16_t, uint16_t> range)
{
    Close();
    for (uint32_t port = range.first; port <= range.second; ++port)
    {
        if (m_socket.Listen(static_cast<uint16_t>(port)))
        {
            m_stop = false;
            m_thread = std::thread([this] { AcceptLoop(); });
            return true;
        }
    }
    return false;
}

void JVServer::Close()
{
    *m_alive = false;
    m_stop = true;
    if (m_thread.joinable())
    {
        m_thread.join();
    }
    m_socket.Close();
    m_alive = std::make_shared<std::atomic<bool>>(true);
}

void JVServer::AcceptLoop()
{
    // The accept wait is short so that Close never waits long for this thread.
    while (!m_stop)
    {
        // A main window that does not take connections as fast as they come (a client
        // connecting in a loop), or holds its most connections still to introduce themselves
        // (silent clients), gets no unbounded queue of open descriptors: the next ones wait in
        // the system's backlog until it has caught up, and a plug-in among them is served then,
        // not turned away.
        if (m_waiting->load() + m_newcomers.load() >= MaxNewcomers)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::unique_ptr<JVSocket> accepted = m_socket.Accept(100);
        if (!accepted)
        {
            continue;
        }
        ++*m_waiting;
        // CallAfter needs a copyable call: the socket travels in a shared holder.
        auto holder = std::make_shared<std::unique_ptr<JVSocket>>(std::move(accepted));
        auto alive = m_alive;
        auto waiting = m_waiting;
        AcceptHandler handler = m_onAccept;
        m_target->CallAfter(
            [holder, alive, waiting, handler]
            {
                --*waiting;
                if (*alive && *holder)
                {
                    handler(std::move(*holder));
                }
            });
    }
}

} // namespace yrk
