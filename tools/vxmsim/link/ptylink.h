#pragma once
// The serial side: a pseudo-terminal whose slave side is reachable through a
// symbolic link, in raw mode at the instrument's speed.
#include <string>

namespace yrk::sim
{

class PtyLink
{
public:
    ~PtyLink();
    bool Open(const std::string& link, long baud, std::string& error);
    // Closes both sides and removes the link (also used for drop-after).
    void Close();
    int MasterFd() const { return m_master; }
    bool IsOpen() const { return m_master >= 0; }
    // Whether the controller's side is set to the instrument's speed. The slave's
    // settings are those of the one terminal, so the descriptor we keep open on it
    // sees what the controller set with tcsetattr.
    bool SpeedMatches() const;
    // Bytes sent to the controller that it has not read yet.
    int UnreadBytes() const;

private:
    int m_master = -1;
    int m_slave = -1;
    long m_baud = 0;
    std::string m_link;
};

} // namespace yrk::sim
