/*
 * Exchanges framed requests and replies with a simulator over one stream socket, with at most one
 * frame outstanding. Start queues a frame in m_out and sends what fits; Await drains the rest,
 * then gathers m_in until a whole reply is there, and only that clears m_inFlight. Transfer
 * settles an earlier frame before it runs both steps, while Finish is the waiting half alone. The
 * buffers have no lock, so calls on one object must not overlap.
 */
#include "tools/gpibdouble/simconnection.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/vxmsim/link/gpibprotocol.h"

namespace yrk::gpibdouble
{

namespace proto = yrk::sim::gpib;

namespace
{

// What one receive takes at most; a read's reply holds up to the count asked for.
constexpr size_t kReceiveSize = 65536;

// EINTR counts as waiting too: the caller polls and tries again.
bool WouldWait(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

SimConnection::~SimConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int SimConnection::WaitFor(short events, Clock::time_point by) const
{
    for (;;)
    {
        // Rounded up, since 0.4 ms left would otherwise become 0 and end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(by - Clock::now()).count();
        // At the time given the socket is looked at once more: a reply already there counts.
        pollfd p{m_fd, events, 0};
        // The cap keeps the wait within poll's int; a longer one goes round the loop again.
        const int ready = ::poll(&p, 1, left > 0 ? int(std::min<long long>(left, 1000000)) : 0);
        // A hang-up or socket error also counts as ready; the send or recv that follows reports
        // it.
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return -1;
        if (ready == 0 && left <= 0)
            return 0;
    }
}

SimConnection::Outcome SimConnection::Await(Clock::time_point by, char& replyType,
                                            std::string& reply)
{
    // A frame partly sent must be completed first, or the next frame's bytes would be read as its
    // remainder.
    while (!m_out.empty())
    {
        const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            m_out.erase(0, size_t(n));
            continue;
        }
        if (n == 0 || !WouldWait(errno))
            return Outcome::Gone;
        const int ready = WaitFor(POLLOUT, by);
        if (ready <= 0)
            return ready == 0 ? Outcome::TimedOut : Outcome::Gone;
    }
    for (;;)
    {
        // Looked at before polling, because an earlier call that timed out may have left part of
        // the reply here.
        if (m_in.size() >= proto::kHeaderSize)
        {
            const uint32_t length = proto::GetU32(m_in.data() + 1);
            // Checked before the payload is gathered, so a bad length cannot make m_in grow
            // without end.
            if (length > proto::kMaxPayload)
                return Outcome::Gone;
            if (m_in.size() >= proto::kHeaderSize + length)
            {
                replyType = m_in[0];
                reply = m_in.substr(proto::kHeaderSize, length);
                m_in.erase(0, proto::kHeaderSize + length);
                m_inFlight = false;
                return Outcome::Done;
            }
        }
        const int ready = WaitFor(POLLIN, by);
        if (ready <= 0)
            return ready == 0 ? Outcome::TimedOut : Outcome::Gone;
        const size_t had = m_in.size();
        m_in.resize(had + kReceiveSize);
        const ssize_t n = ::recv(m_fd, &m_in[had], kReceiveSize, MSG_DONTWAIT);
        // Trims the buffer to what arrived; after a failed recv it is back at its old size.
        m_in.resize(had + size_t(n > 0 ? n : 0));
        if (n == 0 || (n < 0 && !WouldWait(errno)))
            return Outcome::Gone;
    }
}

SimConnection::Outcome SimConnection::Transfer(char type, const std::string& payload,
                                               Clock::time_point giveUpAt,
                                               Clock::time_point replyBy, char& replyType,
                                               std::string& reply)
{
    if (m_fd < 0)
        return Outcome::Gone;
    if (m_inFlight)
    {
        char staleType = 0;
        std::string stale;
        const Outcome earlier = Await(replyBy, staleType, stale);
        // The new frame is not sent in this case, and the earlier one keeps its place.
        if (earlier != Outcome::Done)
            return earlier;
        // Only a read sent while nothing early was held can bring bytes here.
        if (staleType == proto::kData && !stale.empty())
        {
            // Byte 0 is the END flag, so a reply of five bytes adds four here.
            m_early.append(stale, 1, std::string::npos);
            m_earlyEnd = stale[0] != 0;
        }
    }
    // Cannot be refused: the descriptor was checked above and Await has cleared m_inFlight.
    Start(type, payload, giveUpAt);
    return Await(replyBy, replyType, reply);
}

bool SimConnection::Start(char type, const std::string& payload, Clock::time_point giveUpAt)
{
    if (m_fd < 0 || m_inFlight)
        return false;
    std::string body;
    if (type != proto::kAddress)
    {
        const auto since = giveUpAt.time_since_epoch();
        proto::PutU64(
            body,
            giveUpAt == Clock::time_point{}
                ? 0
                : uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()));
    }
    body += payload;
    m_out = proto::Frame(type, body);
    m_inFlight = true;
    // Handed over now as far as the socket takes it; Finish sends the rest.
    const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // After a failed send the frame stays whole in m_out, and Await tries it again.
    if (n > 0)
        m_out.erase(0, size_t(n));
    return true;
}

SimConnection::Outcome SimConnection::Finish(Clock::time_point replyBy, char& replyType,
                                             std::string& reply)
{
    if (m_fd < 0 || !m_inFlight)
        return Outcome::Gone;
    // After TimedOut the frame is still in flight, so Finish may be called again for the same
    // reply.
    return Await(replyBy, replyType, reply);
}

} // namespace yrk::gpibdouble
