#include "controller/app/core/plugins/server/jvserver.h"

#include <poll.h>
#include <unistd.h>
#include <wx/event.h>

#include <algorithm>
#include <cerrno>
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

JVServer::JVServer(wxEvtHandler* target, AcceptHandler onAccept, RefusalHandler onRefusals)
    : m_target(target), m_onAccept(std::move(onAccept)), m_onRefusals(std::move(onRefusals))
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
    m_inFlight = std::make_shared<InFlight>();
}

void JVServer::SetHeldOthers(size_t held)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_heldOthers = held;
}

void JVServer::SetStarted(std::vector<pid_t> started)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_started = std::move(started);
}

namespace
{

// The client closed its end (or reset it) before the connection was looked at: nobody is left
// to serve, and its socket may already be gone from the kernel's tables.
bool HasClientGone(const JVSocket& socket)
{
    pollfd pfd{socket.GetDescriptor(), POLLRDHUP, 0};
    return !socket.IsConnected() ||
           (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0);
}

} // namespace

void JVServer::AcceptLoop()
{
    // Owned by this thread for its whole run: the netlink socket it asks the kernel with.
    JVPeerLookup lookup;
    while (!m_stop)
    {
        TellRefusals();
        // The accept wait is short so that Close never waits long for this thread.
        int error = 0;
        std::unique_ptr<JVSocket> first = m_socket.Accept(100, &error);
        if (!first)
        {
            // Out of descriptors: the backlog waits until some are closed, without spinning.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            continue;
        }
        // Everything waiting now, so that a plug-in behind a crowd is looked at in this round
        // and not after the crowd has been served one by one.
        std::vector<std::unique_ptr<JVSocket>> batch;
        batch.push_back(std::move(first));
        while (batch.size() < MaxRound)
        {
            std::unique_ptr<JVSocket> next = m_socket.Accept(0);
            if (!next)
            {
                break;
            }
            batch.push_back(std::move(next));
        }
        Serve(std::move(batch), lookup);
        m_tally.LookupNotice(lookup.TakeFallbackNotice());
    }
}

void JVServer::Serve(std::vector<std::unique_ptr<JVSocket>> batch, JVPeerLookup& lookup)
{
    std::vector<std::unique_ptr<JVSocket>> open;
    std::vector<int> descriptors;
    for (auto& socket : batch)
    {
        if (HasClientGone(*socket))
        {
            m_tally.Gone();
            socket->Close();
            continue;
        }
        descriptors.push_back(socket->GetDescriptor());
        open.push_back(std::move(socket));
    }
    if (open.empty())
    {
        return;
    }
    std::vector<pid_t> started;
    size_t held = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        started = m_started;
        held = m_heldOthers;
    }
    const std::vector<JVPluginPeer> peers = lookup.LookUp(descriptors, started);
    {
        // Those that connected are not looked through again; the main window's next list has
        // them left out as well.
        std::lock_guard<std::mutex> hold(m_lock);
        for (const JVPluginPeer& peer : peers)
        {
            if (peer.launched)
            {
                m_started.erase(std::remove(m_started.begin(), m_started.end(), peer.pid),
                                m_started.end());
            }
        }
    }
    const uid_t own = geteuid();
    for (size_t i = 0; i < open.size(); ++i)
    {
        const JVPluginPeer& peer = peers[i];
        // Plug-ins are the user's own programs: a connection of another user is refused before
        // anything of it is read (every user of the machine shares the loopback interface).
        if (!peer.known)
        {
            m_tally.Unknown();
            open[i]->Close();
            continue;
        }
        if (peer.uid != own)
        {
            m_tally.OtherUser(peer.uid);
            open[i]->Close();
            continue;
        }
        if (!peer.launched)
        {
            if (held + CountInFlight(false) >= MaxConnections &&
                held + CountInFlight(true) >= MaxConnections)
            {
                // Closed unanswered: the client learns at once that it is not served, and a
                // plug-in behind it does not wait for it.
                m_tally.BeyondBound();
                open[i]->Close();
                continue;
            }
        }
        HandOver(std::move(open[i]), peer);
    }
}

void JVServer::HandOver(std::unique_ptr<JVSocket> socket, const JVPluginPeer& peer)
{
    // CallAfter needs a copyable call: the socket travels in a shared holder, which the call
    // empties under the lock of the connections in flight.
    auto holder = std::make_shared<std::unique_ptr<JVSocket>>(std::move(socket));
    auto inFlight = m_inFlight;
    if (!peer.launched)
    {
        std::lock_guard<std::mutex> hold(inFlight->lock);
        inFlight->sockets.push_back(holder);
    }
    auto alive = m_alive;
    AcceptHandler handler = m_onAccept;
    m_target->CallAfter(
        [holder, alive, inFlight, handler, peer]
        {
            std::unique_ptr<JVSocket> taken;
            {
                std::lock_guard<std::mutex> hold(inFlight->lock);
                taken = std::move(*holder);
            }
            if (*alive && taken)
            {
                handler(std::move(taken), peer);
            }
            // Out of flight once the main window counts it among those it holds (or has
            // refused it).
            std::lock_guard<std::mutex> hold(inFlight->lock);
            auto& sockets = inFlight->sockets;
            sockets.erase(std::remove(sockets.begin(), sockets.end(), holder), sockets.end());
        });
}

size_t JVServer::CountInFlight(bool dropGone)
{
    std::lock_guard<std::mutex> hold(m_inFlight->lock);
    auto& sockets = m_inFlight->sockets;
    if (dropGone)
    {
        sockets.erase(std::remove_if(sockets.begin(), sockets.end(),
                                     [this](const auto& holder)
                                     {
                                         if (!*holder || !HasClientGone(**holder))
                                         {
                                             return false;
                                         }
                                         // Its queued call finds the holder empty.
                                         holder->reset();
                                         m_tally.Gone();
                                         return true;
                                     }),
                      sockets.end());
    }
    return sockets.size();
}

void JVServer::TellRefusals()
{
    std::optional<JVPortRefusals> refusals = m_tally.Take();
    if (!refusals || !m_onRefusals)
    {
        return;
    }
    auto alive = m_alive;
    RefusalHandler handler = m_onRefusals;
    m_target->CallAfter(
        [alive, handler, told = std::move(*refusals)]
        {
            if (*alive)
            {
                handler(told);
            }
        });
}

} // namespace yrk
