#include "platform/net/socketdiag.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace yrk
{

namespace
{

// An answer is a single message of a few hundred bytes; a stale answer to an earlier question
// may come before it.
constexpr size_t kBufferSize = 8192;
// The kernel answers at once; a question unanswered this long finds the source unusable.
constexpr int kAnswerMs = 1000;

bool IsMappedV4(const SocketEnd& end)
{
    static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(end.address.data(), prefix, sizeof prefix) == 0;
}

std::string ErrorText(int error)
{
    char buffer[128];
    // The GNU variant: it returns the text, which need not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace

SocketDiag::SocketDiag(int protocol) : m_protocol(protocol < 0 ? NETLINK_SOCK_DIAG : protocol)
{
}

SocketDiag::~SocketDiag()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SocketDiag::Fail(const std::string& what, int error)
{
    m_problem = what + ": " + ErrorText(error);
    // A socket that failed once is opened again for the next question.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SocketDiag::Open()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, m_protocol);
    if (m_fd < 0)
    {
        Fail("socket", errno);
        return false;
    }
    return true;
}

SocketDiag::Answer SocketDiag::Find(const SocketEnd& local, const SocketEnd& remote,
                                    SocketTableEntry& entry)
{
    if (!Open())
        return Answer::Unavailable;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // No dump: the kernel looks the one socket up by its ends instead of listing them all.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = ++m_sequence;
    const bool v4 = IsMappedV4(local) && IsMappedV4(remote);
    request.body.sdiag_family = v4 ? AF_INET : AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_sport = htons(local.port);
    request.body.id.idiag_dport = htons(remote.port);
    if (v4)
    {
        std::memcpy(request.body.id.idiag_src, local.address.data() + 12, 4);
        std::memcpy(request.body.id.idiag_dst, remote.address.data() + 12, 4);
    }
    else
    {
        std::memcpy(request.body.id.idiag_src, local.address.data(), 16);
        std::memcpy(request.body.id.idiag_dst, remote.address.data(), 16);
    }
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, &request, sizeof request, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != ssize_t(sizeof request))
    {
        Fail("send", errno);
        return Answer::Unavailable;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
    alignas(nlmsghdr) char buffer[kBufferSize];
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            Fail("no answer", ETIMEDOUT);
            return Answer::Unavailable;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            Fail("receive", errno);
            return Answer::Unavailable;
        }
        int size = int(n);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, size);
             message = NLMSG_NEXT(message, size))
        {
            // An answer to a question that timed out before is not this one's.
            if (message->nlmsg_seq != m_sequence)
                continue;
            if (message->nlmsg_type == NLMSG_ERROR)
            {
                if (message->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                {
                    Fail("answer", EBADMSG);
                    return Answer::Unavailable;
                }
                const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(message))->error;
                // The kernel says ENOENT both for a socket it does not have and for a family
                // or protocol it has no diagnostics for: the caller tells them apart.
                if (error == ENOENT || error == 0)
                    return Answer::NotFound;
                Fail("answer", error);
                return Answer::Unavailable;
            }
            if (message->nlmsg_type == NLMSG_DONE)
                return Answer::NotFound;
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
            if (found->id.idiag_sport != htons(local.port) ||
                found->id.idiag_dport != htons(remote.port))
                return Answer::NotFound;
            // A socket no process holds any more (closed, waiting out its time, orphaned) has
            // no inode: its client has gone.
            if (found->idiag_inode == 0)
                return Answer::NotFound;
            entry.local = local;
            entry.remote = remote;
            entry.uid = static_cast<uid_t>(found->idiag_uid);
            entry.inode = found->idiag_inode;
            return Answer::Found;
        }
    }
}

} // namespace yrk
