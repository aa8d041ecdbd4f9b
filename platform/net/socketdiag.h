// The kernel's socket diagnostics (NETLINK_SOCK_DIAG, inet_diag) asked for one TCP socket by its
// four addresses and ports. The kernel finds it in its table of connections by those alone, so
// the answer costs the same however many sockets the machine has; the tables in /proc/net list
// every socket and grow with them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/socketowner.h"

namespace yrk
{

class SocketDiag
{
public:
    enum class Answer
    {
        Found,
        NotFound,   // no socket with these ends (it has gone), or one the kernel does not name
        Unavailable // the diagnostics cannot be asked (see GetProblem)
    };

    // Opens its netlink socket at the first question. `protocol` is the netlink protocol asked;
    // only tests give another one (to play a system without the diagnostics).
    explicit SocketDiag(int protocol = -1);
    ~SocketDiag();
    SocketDiag(const SocketDiag&) = delete;
    SocketDiag& operator=(const SocketDiag&) = delete;

    // The socket whose own end is `local` and whose other end is `remote`: its owner and inode.
    // A question gets its answer within a second or counts as unavailable. One thread at a time.
    Answer Find(const SocketEnd& local, const SocketEnd& remote, SocketTableEntry& entry);

    // Why the last question counted as unavailable ("socket: Permission denied"), in English.
    const std::string& GetProblem() const { return m_problem; }

private:
    bool Open();
    void Fail(const std::string& what, int error);

    int m_protocol;
    int m_fd = -1;
    uint32_t m_sequence = 0;
    std::string m_problem;
};

} // namespace yrk
