/*
 * Serves one instrument to a controller on a pseudo-terminal and, when asked, to clients on a Unix
 * socket, from a single poll() loop. Open() must succeed before Run(), which goes on until the
 * stop descriptor or a failing poll() ends it. Bytes received go to the connection's Session; its
 * answers are taken out again by FlushPty, at the pace of the line, or by a client's read frame.
 * The sessions share the instrument, so records of continuous output go to the session that asked
 * for them, found by its id.
 */
#include "tools/vxmsim/serve/server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tools/vxmsim/link/gpibprotocol.h"
#include "tools/vxmsim/link/servedpath.h"

namespace yrk::sim
{

namespace
{
// The session number of the pseudo-terminal; GPIB connections count from 100.
constexpr int kPtySession = 1;
// How long drop-after waits for the controller to read the last records.
constexpr int64_t kDropGraceMs = 5000;
// poll() gives no sign that the controller has emptied its queue, so the loop looks again this
// often while a drop is pending.
constexpr int kDropPollMs = 10;
// Bytes written to the master side reach the controller's input queue a little
// later, so that queue is not trusted to be empty before this.
constexpr int64_t kDropSettleMs = 200;
constexpr int64_t kNsPerMs = 1000000;
} // namespace

Server::Server(const Options& options, Instrument& instrument, CommandLog* log)
    : m_options(options), m_instrument(instrument), m_log(log)
{
}

Server::~Server()
{
    for (auto& client : m_gpibClients)
        ::close(client.fd);
    // Closing the socket leaves its file behind, so that is removed separately.
    if (m_gpibListen >= 0)
    {
        ::close(m_gpibListen);
        ::unlink(m_options.gpibSocket.c_str());
    }
}

bool Server::Open(std::string& error)
{
    if (!m_pty.Open(m_options.link, m_options.baud, error))
        return false;
    m_ptySession = std::make_unique<Session>(m_instrument, m_options.fault, m_log, kPtySession);
    if (m_options.paced)
        m_paced = std::make_unique<PacedLine>(m_options.baud);
    if (m_options.gpibSocket.empty())
        return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equal length is refused too: strcpy() also writes the terminating zero, so a sun_path of 108
    // bytes takes 107 characters.
    if (m_options.gpibSocket.size() >= sizeof addr.sun_path)
    {
        error = "GPIB socket path too long";
        return false;
    }
    std::strcpy(addr.sun_path, m_options.gpibSocket.c_str());
    // bind() fails on a path that exists, so this must come first.
    if (!ClearServedPath(m_options.gpibSocket, ServedKind::Socket, error))
        return false;
    m_gpibListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_gpibListen < 0 ||
        ::bind(m_gpibListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_gpibListen, 16) != 0)
    {
        error = "cannot listen on " + m_options.gpibSocket + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The times compared are absolute milliseconds, negative for nothing due. At 5000, 5020 and 5300
// give 20, an overdue 4990 gives 0, and 9000 alone gives 1000. GPIB sessions are left out: their
// output leaves in answer to a read frame, which wakes poll() itself.
int Server::PollTimeoutMs(int64_t nowNs) const
{
    // Rounded down, while a paced byte's time below is rounded up, so that wait is not too short:
    // at 5000.2 ms a byte due at 5000.7 gives 5001 - 5000 = 1 ms. Both rounded down would give 0
    // and a busy loop.
    const int64_t now = nowNs / kNsPerMs;
    int64_t next = -1;
    auto consider = [&](int64_t due)
    {
        if (due >= 0 && (next < 0 || due < next))
            next = due;
    };
    if (m_ptySession && m_pty.IsOpen())
        consider(m_ptySession->NextDueMs());
    consider(m_instrument.NextRecordDueMs());
    if (m_dropAtMs >= 0)
        consider(now + kDropPollMs);
    // The next byte of a paced line, rounded up to the millisecond poll() counts in, but only
    // while the pace holds the pending bytes back. Bytes it lets go wait for the pseudo-terminal
    // to take them (POLLOUT): a controller that stops reading fills the line, and a time-out of
    // a byte already due would have the loop spin until it reads again.
    if (m_paced && !m_ptyPending.empty() && !PtyMayWrite(nowNs))
        consider((m_paced->NextNs() + kNsPerMs - 1) / kNsPerMs);
    if (next < 0)
        return 1000;
    return int(std::max<int64_t>(0, std::min<int64_t>(next - now, 1000)));
}

void Server::Run(int stopFd)
{
    while (true)
    {
        // One moment for the pace's POLLOUT and the time-out alike: taken apart, a byte that
        // falls due between them would be waited for by neither.
        const int64_t pollNs = SteadyNowNs();
        std::vector<pollfd> fds;
        fds.push_back({stopFd, POLLIN, 0});
        // Kept for the whole pass, since fds[1] is the terminal just when it was open here.
        const bool ptyOpen = m_pty.IsOpen();
        if (ptyOpen)
        {
            short events = POLLIN;
            if (!m_ptyPending.empty() && PtyMayWrite(pollNs))
                events |= POLLOUT;
            fds.push_back({m_pty.MasterFd(), events, 0});
        }
        // The listener's index; client i follows at gpibBase + 1 + i. With the terminal open these
        // start at 2 and 3, once it was dropped at 1 and 2.
        const size_t gpibBase = fds.size();
        if (m_gpibListen >= 0)
            fds.push_back({m_gpibListen, POLLIN, 0});
        for (const auto& client : m_gpibClients)
            fds.push_back({client.fd, POLLIN, 0});

        const int ready = ::poll(fds.data(), fds.size(), PollTimeoutMs(pollNs));
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
        {
            // Starts as the stop byte, so a read that gives nothing, as from a closed pipe, ends
            // the loop too.
            char byte = kStopByte;
            if (::read(stopFd, &byte, 1) != 1 || byte == kStopByte)
                return;
            m_instrument.FailNextQueries();
            // Logged once armed, so that a test waits for it before the query it means.
            if (m_log)
                m_log->Write("<failing queries armed>");
        }
        const int64_t now = SteadyNowMs();
        if (ptyOpen && (fds[1].revents & POLLIN))
            ServePty(now);
        ServeOutput(now);
        FlushPty(now);
        // The terminal closes once our own bytes are written, the settling time is over, and the
        // controller has read its queue or the grace has run out. With the last record at 1000 ms,
        // that is from 1200 on, and from 6000 even with bytes unread.
        if (m_dropAtMs >= 0 && m_ptyPending.empty() && now >= m_dropCheckFromMs &&
            (m_pty.UnreadBytes() == 0 || now >= m_dropAtMs))
        {
            m_pty.Close();
            m_dropAtMs = -1;
        }
        if (m_gpibListen < 0)
            continue;
        // Counted before AcceptGpib() adds a client: a new one has no entry in fds until the next
        // pass.
        const size_t clients = m_gpibClients.size();
        std::vector<bool> keep(clients, true);
        for (size_t i = 0; i < clients; ++i)
        {
            GpibClient& client = m_gpibClients[i];
            if (fds[gpibBase + 1 + i].revents)
                keep[i] = ServeGpib(client, now);
            if (client.dropWhenRead && client.session->NextDueMs() < 0)
                keep[i] = false;
        }
        // Backwards, so that erasing one moves just those already looked at.
        for (size_t i = clients; i-- > 0;)
            if (!keep[i])
            {
                ::close(m_gpibClients[i].fd);
                m_gpibClients.erase(m_gpibClients.begin() + long(i));
            }
        if (fds[gpibBase].revents & POLLIN)
            AcceptGpib();
    }
}

void Server::ServeOutput(int64_t now)
{
    while (m_instrument.IsOutputRunning() && m_instrument.NextRecordDueMs() <= now)
    {
        const int source = m_instrument.OutputSource();
        Session* target = nullptr;
        if (source == kPtySession && m_pty.IsOpen())
            target = m_ptySession.get();
        for (auto& client : m_gpibClients)
            if (client.session->Id() == source)
                target = client.session.get();
        if (!target)
        {
            // The connection that asked for the output is gone.
            m_instrument.StopOutput();
            return;
        }
        std::string record = m_instrument.MakeRecord(now);
        // One broken block; the records after it are whole again.
        if (m_options.fault.kind == FaultKind::MalformedAfter &&
            m_recordsSent == m_options.fault.records && !record.empty() && record.back() == '\n')
            record.back() = 'X';
        target->Queue(record, now);
        // Counts the records of all sessions together. The malformed test above sees the count
        // before this step: with malformed-after=2, counts 0 and 1 pass whole and the third record
        // gets the X.
        ++m_recordsSent;
        if (m_options.fault.kind == FaultKind::DropAfter &&
            m_recordsSent >= m_options.fault.records)
        {
            m_instrument.StopOutput();
            if (source == kPtySession)
            {
                m_dropAtMs = now + kDropGraceMs;
                m_dropCheckFromMs = now + kDropSettleMs;
            }
            else
            {
                // The last record may still lie in the session, so the client is just marked;
                // Run() closes it when nothing is left to read.
                for (auto& client : m_gpibClients)
                    if (client.session->Id() == source)
                        client.dropWhenRead = true;
            }
            return;
        }
    }
}

void Server::ServePty(int64_t now)
{
    char buffer[4096];
    // Ends at the first read that gives nothing, so the master side has to be non-blocking: a
    // blocking read would hold up the records and the GPIB clients.
    while (true)
    {
        const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        // A controller at another speed sends bytes the instrument cannot make
        // sense of: they are lost, and nothing is answered.
        if (!m_pty.SpeedMatches())
            continue;
        m_ptySession->Receive(buffer, size_t(n), now);
    }
}

bool Server::PtyMayWrite(int64_t nowNs) const
{
    return !m_paced || m_paced->Ready(nowNs) > 0;
}

void Server::FlushPty(int64_t now)
{
    if (!m_pty.IsOpen())
        return;
    bool end = false;
    // Taken before new output is added: Wake() is for a line that was at rest, not for one with
    // bytes still waiting.
    const bool idle = m_ptyPending.empty();
    while (m_ptySession->HasDueOutput(now))
        m_ptyPending += m_ptySession->TakeOutput(SIZE_MAX, now, end);
    const int64_t nowNs = SteadyNowNs();
    if (m_paced && idle && !m_ptyPending.empty())
        m_paced->Wake(nowNs);
    while (!m_ptyPending.empty())
    {
        const size_t ready =
            m_paced ? std::min(m_ptyPending.size(), m_paced->Ready(nowNs)) : m_ptyPending.size();
        if (ready == 0)
            return;
        const ssize_t n = ::write(m_pty.MasterFd(), m_ptyPending.data(), ready);
        if (n <= 0)
            return;
        // Counts what was written, not what was allowed, since write() may take less; the rest
        // stays pending.
        if (m_paced)
            m_paced->Sent(size_t(n));
        m_ptyPending.erase(0, size_t(n));
    }
}

void Server::AcceptGpib()
{
    const int fd = ::accept4(m_gpibListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A fresh id for each connection keeps output that a closed client started from reaching a
    // later one: ServeOutput finds no session with the old id and stops it.
    m_gpibClients.push_back(
        {fd, {}, std::make_unique<Session>(m_instrument, m_options.fault, m_log, m_nextGpibId++)});
}

bool Server::ServeGpib(GpibClient& client, int64_t now)
{
    char buffer[4096];
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    client.input.append(buffer, size_t(n));
    // A stream keeps no frame borders: one recv() may bring several frames or part of one, and an
    // unfinished frame stays in input.
    while (client.input.size() >= gpib::kHeaderSize)
    {
        const uint32_t length = gpib::GetU32(client.input.data() + 1);
        // Checked before waiting for the payload, which would otherwise collect as many bytes as
        // the header claims.
        if (length > gpib::kMaxPayload)
            return false;
        if (client.input.size() < gpib::kHeaderSize + length)
            break;
        const char type = client.input[0];
        const std::string payload = client.input.substr(gpib::kHeaderSize, length);
        client.input.erase(0, gpib::kHeaderSize + length);
        if (!HandleGpibFrame(client, type, payload, now))
            return false;
    }
    return true;
}

bool Server::HandleGpibFrame(GpibClient& client, char type, const std::string& framePayload,
                             int64_t now)
{
    std::string reply;
    std::string payload = framePayload;
    if (type != gpib::kAddress)
    {
        if (payload.size() < gpib::kDeadlineSize)
            return false;
        // A point in time on the clock of SteadyNowNs(), not a duration; 0 means no deadline.
        const uint64_t by = gpib::GetU64(payload.data());
        payload.erase(0, gpib::kDeadlineSize);
        // The board gave up on this transfer before we came to it: the instrument never took
        // these bytes, nor gave any.
        if (by != 0 && uint64_t(SteadyNowNs()) > by)
            return SendGpib(client, gpib::Frame(gpib::kLate, ""));
    }
    switch (type)
    {
    case gpib::kAddress:
    {
        std::string address;
        gpib::PutU32(address, uint32_t(m_options.address));
        reply = gpib::Frame(gpib::kAddress, address);
        break;
    }
    case gpib::kWrite:
        client.session->Receive(payload.data(), payload.size(), now);
        reply = gpib::Frame(gpib::kAck, "");
        break;
    case gpib::kRead:
    {
        if (payload.size() < 8)
            return false;
        const uint32_t max = gpib::GetU32(payload.data());
        // The cast by way of int32_t lets a negative value through: 0xFFFFFFFF becomes -1.
        const int eos = int(int32_t(gpib::GetU32(payload.data() + 4)));
        bool end = false;
        const std::string data = client.session->TakeOutput(max, now, end, eos);
        // The first byte carries the end flag, so a read that finds no data still gets an answer.
        reply = gpib::Frame(gpib::kData, std::string(1, end ? '\1' : '\0') + data);
        break;
    }
    case gpib::kClear:
        // Clears this client's session alone, whereas kLocal below acts on the instrument all
        // sessions share.
        client.session->Clear();
        if (m_log)
            m_log->Write("<device clear>");
        reply = gpib::Frame(gpib::kAck, "");
        break;
    case gpib::kLocal:
        m_instrument.GoToLocal();
        if (m_log)
            m_log->Write("<go to local>");
        reply = gpib::Frame(gpib::kAck, "");
        break;
    default:
        return false;
    }
    return SendGpib(client, reply);
}

bool Server::SendGpib(GpibClient& client, const std::string& reply)
{
    size_t done = 0;
    while (done < reply.size())
    {
        // send() may take part of the reply, so the next turn goes on from done. MSG_NOSIGNAL
        // turns a client that has gone into an error here; without it SIGPIPE could end the whole
        // simulator.
        const ssize_t n = ::send(client.fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace yrk::sim
