#include "platform/io/serialport.h"

#include "platform/io/deadline.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace yrk
{

namespace
{

struct SpeedCode
{
    int rate;
    speed_t code;
};

// Only the rates the termios interface names; anything else is refused.
const SpeedCode kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedFor(int rate, speed_t& code)
{
    for (const SpeedCode& s : kSpeeds)
    {
        if (s.rate == rate)
        {
            code = s.code;
            return true;
        }
    }
    return false;
}

} // namespace

wxSerialPort::~wxSerialPort()
{
    Close();
}

int wxSerialPort::Open(const char* devname, const void* settings)
{
    if (m_fd >= 0)
        Close();
    if (devname == nullptr)
        return -1;
    const SerialSettings defaults;
    const SerialSettings& s = settings ? *static_cast<const SerialSettings*>(settings) : defaults;

    int fd;
    do
        fd = ::open(devname, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // A port in use stays untouched: the lock is taken before any setting changes, and while
    // we hold it nobody else (the search's probes, another controller) gets the port. flock
    // holds against programs that lock too, TIOCEXCL against every other open of the terminal
    // (root excepted).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
    {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return -1;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // VMIN 1 with O_NONBLOCK: no data is EAGAIN, so a read of 0 bytes can only
    // mean a hang-up (with VMIN 0 the two look alike).
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
    {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return -1;
    }
    m_fd = fd;
    ClearPutBack();
    if (SetBaudRate(s.baudRate) != 0)
    {
        Close();
        return -1;
    }
    // Stale answers of an earlier session are dropped. Output is left alone: on a
    // pseudo-terminal, flushing it would throw away what the last session wrote and the other
    // side has not read yet (a "GTL" just before a reconnect).
    ::tcflush(m_fd, TCIFLUSH);
    return 0;
}

int wxSerialPort::Close()
{
    ClearPutBack();
    if (m_fd < 0)
        return -1;
    // Lets the last command go out before the port closes; bounded, because a
    // line held by flow control may never drain (tcdrain could wait for ever).
    Deadline drain(1000);
    int queued = 0;
    while (::ioctl(m_fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !drain.Expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The exclusive mark belongs to the terminal, not to our descriptor: it would outlive our
    // close while another side (a pseudo-terminal's owner) keeps the terminal open.
    ::ioctl(m_fd, TIOCNXCL);
    const int r = ::close(m_fd);
    m_fd = -1;
    m_baud = 0;
    return r == 0 ? 0 : -1;
}

int wxSerialPort::Ioctl(int cmd, void* args)
{
    if (cmd != IOCTL_RESET || m_fd < 0)
        return -1;
    ClearPutBack();
    return ::tcflush(m_fd, TCIOFLUSH) == 0 ? 0 : -1;
}

int wxSerialPort::SetBaudRate(int rate)
{
    speed_t code;
    if (m_fd < 0 || !SpeedFor(rate, code))
        return -1;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return -1;
    if (::cfsetispeed(&tio, code) != 0 || ::cfsetospeed(&tio, code) != 0)
        return -1;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return -1;
    // tcsetattr succeeds when any part of the change was taken: check the speed.
    termios now{};
    if (::tcgetattr(m_fd, &now) != 0 || ::cfgetospeed(&now) != code)
        return -1;
    m_baud = rate;
    return 0;
}

int wxSerialPort::Read(char* buf, size_t len)
{
    if (m_fd < 0)
        return -1;
    if (len == 0)
        return 0;
    const size_t taken = TakePutBack(buf, len);
    if (taken > 0)
        return static_cast<int>(taken);
    for (;;)
    {
        const ssize_t n = ::read(m_fd, buf, len);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return -1; // end of file: the other side hung up
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1; // EIO once a pseudo-terminal's master is closed
    }
}

int wxSerialPort::Write(const char* buf, size_t len)
{
    if (m_fd < 0)
        return -1;
    if (len == 0)
        return 0;
    for (;;)
    {
        const ssize_t n = ::write(m_fd, buf, len);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

bool wxSerialPort::IsHungUp() const
{
    if (m_fd < 0)
        return false;
    // Hang-up and error are reported whatever is asked for; nothing is read or waited for.
    pollfd p{m_fd, 0, 0};
    int r = 0;
    do
        r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int wxSerialPort::Wait(short events, long timeoutMs)
{
    if (m_fd < 0)
        return -1;
    Deadline deadline(timeoutMs);
    for (;;)
    {
        pollfd p{m_fd, events, 0};
        const long wait = std::min(deadline.RemainingMs(), static_cast<long>(INT_MAX));
        const int r = ::poll(&p, 1, static_cast<int>(wait));
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;
        if (p.revents & events)
            return 1; // a read or write then tells whether the device is still there
        return -1;    // POLLHUP, POLLERR or POLLNVAL alone: the device is gone
    }
}

int wxSerialPort::WaitForInput(long timeoutMs)
{
    return Wait(POLLIN, timeoutMs);
}

int wxSerialPort::WaitForOutput(long timeoutMs)
{
    return Wait(POLLOUT, timeoutMs);
}

} // namespace yrk
