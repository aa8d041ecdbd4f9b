/*
 * Serves a pseudo-terminal whose slave is reached through a symbolic link. Open makes the pair,
 * sets the slave raw at the given speed and publishes the link last, so whoever follows it finds
 * the terminal configured. Close undoes this, and the destructor runs it too.
 */
#include "tools/vxmsim/link/ptylink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "tools/vxmsim/link/serialspeed.h"
#include "tools/vxmsim/link/servedpath.h"

namespace yrk::sim
{

PtyLink::~PtyLink()
{
    Close();
}

bool PtyLink::Open(const std::string& link, long baud, std::string& error)
{
    m_baud = baud;
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
    {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* slaveName = ptsname(m_master);
    if (!slaveName)
    {
        error = "no slave name for the pseudo-terminal";
        return false;
    }
    // Copied at once, since ptsname returns a static buffer that a later call may overwrite.
    const std::string slavePath = slaveName;
    // Held open until Close: on Linux, reads on the master fail with EIO once no slave is open.
    m_slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
    {
        error = "cannot open " + slavePath + ": " + std::strerror(errno);
        return false;
    }
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, ToSpeed(baud));
    cfsetospeed(&tio, ToSpeed(baud));
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!ClearServedPath(link, ServedKind::SymbolicLink, error))
        return false;
    if (::symlink(slavePath.c_str(), link.c_str()) != 0)
    {
        error = "cannot make the link " + link + ": " + std::strerror(errno);
        return false;
    }
    // Recorded only once the link exists, so Close does not unlink a path that was refused above.
    m_link = link;
    return true;
}

void PtyLink::Close()
{
    if (!m_link.empty())
        ::unlink(m_link.c_str());
    m_link.clear();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    // Back to -1, so a second Close, such as the destructor's, does nothing.
    m_master = m_slave = -1;
}

int PtyLink::UnreadBytes() const
{
    int count = 0;
    if (m_slave < 0 || ioctl(m_slave, TIOCINQ, &count) != 0)
        return 0;
    return count;
}

bool PtyLink::SpeedMatches() const
{
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
        return true;
    return cfgetospeed(&tio) == ToSpeed(m_baud);
}

} // namespace yrk::sim
