// wxSerialPort against a scripted instrument on a real pseudo-terminal.
#include "platform/io/serialport.h"

#include "tests/platform/io/ptyinstrument.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <future>

namespace yrk
{
namespace
{

using test::PtyInstrument;

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SerialSettings s;
        s.baudRate = 115200;
        ASSERT_EQ(m_port.Open(m_pty.SlavePath().c_str(), &s), 0);
        ASSERT_EQ(m_port.GetBaudRate(), 115200);
    }
    PtyInstrument m_pty;
    wxSerialPort m_port;
};

TEST_F(SerialPortTest, ReadDoesNotWaitAndReadvCollectsWithinItsTimeOut)
{
    char buf[16];
    EXPECT_EQ(m_port.Read(buf, sizeof buf), 0);

    m_pty.Feed("abcdef");
    EXPECT_EQ(m_port.Readv(buf, 6, 10000), 6);
    EXPECT_EQ(std::string(buf, 6), "abcdef");

    // Fewer bytes than asked for: the count that came once the time-out expired.
    m_pty.Feed("xy");
    EXPECT_EQ(m_port.Readv(buf, 5, 2000), 2);
    EXPECT_EQ(std::string(buf, 2), "xy");
}

TEST_F(SerialPortTest, LineReadHonoursQuotesAndKeepsTheNextLine)
{
    m_pty.Feed("0,\"No\nerror\"\nYRK,VXM240");
    std::string line;
    EXPECT_EQ(m_port.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "0,\"No\nerror\"");

    // The start of the next answer was put back; the line completes later.
    m_pty.Feed(",1,2\n");
    EXPECT_EQ(m_port.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "YRK,VXM240,1,2");
}

TEST_F(SerialPortTest, LineReadReturnsThePartialLineAtTheTimeOut)
{
    m_pty.Feed("partial");
    std::string line;
    EXPECT_EQ(m_port.ReadUntilEOS(line, "\n", 2000, '"'), 0);
    EXPECT_EQ(line, "partial");
}

TEST_F(SerialPortTest, PutBackBytesComeFirst)
{
    m_pty.Feed("cd");
    m_port.PutBack("ab", 2);
    char buf[4];
    EXPECT_EQ(m_port.Readv(buf, 4, 10000), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST_F(SerialPortTest, WritevReachesTheInstrument)
{
    const std::string line = "*IDN?\n";
    EXPECT_EQ(m_port.Writev(line.data(), line.size(), 3000), 6);
    EXPECT_TRUE(m_pty.WaitReceived("*IDN?\n"));
}

TEST_F(SerialPortTest, RefusedBaudRatesKeepThePortAsItWas)
{
    for (int rate : {0, -9600, 12345, 115201})
        EXPECT_EQ(m_port.SetBaudRate(rate), -1) << rate;
    EXPECT_EQ(m_port.GetBaudRate(), 115200);
    EXPECT_EQ(m_port.SetBaudRate(38400), 0);
    EXPECT_EQ(m_port.GetBaudRate(), 38400);
}

TEST_F(SerialPortTest, ResetDropsPutBackBytes)
{
    m_port.PutBack("stale", 5);
    EXPECT_EQ(m_port.Ioctl(IOCTL_RESET, nullptr), 0);
    char buf[8];
    EXPECT_EQ(m_port.Read(buf, sizeof buf), 0);
    EXPECT_EQ(m_port.Ioctl(12345, nullptr), -1);
}

// With no time limit the only way out of a read is noticing that the device went
// away; a generous wait for the result tells a hang from an answer.
TEST_F(SerialPortTest, AVanishedDeviceGivesErrorsNotHangs)
{
    m_pty.CloseMaster();
    auto line = std::async(std::launch::async,
                           [this]
                           {
                               std::string text;
                               return m_port.ReadUntilEOS(text, "\n", -1, '"');
                           });
    ASSERT_EQ(line.wait_for(yrk::test::Scaled(std::chrono::seconds(60))),
              std::future_status::ready);
    EXPECT_LT(line.get(), 0);

    char buf[4];
    EXPECT_LT(m_port.Readv(buf, sizeof buf, -1), 0);
    EXPECT_LT(m_port.Read(buf, sizeof buf), 0);
    EXPECT_LT(m_port.Writev("x\n", 2, 3000), 0);
    EXPECT_EQ(m_port.Close(), 0);
}

// A port in use is left alone: a second open fails before it changes anything (the speed the
// holder set stays), and once the holder closed, the port opens again.
TEST_F(SerialPortTest, APortHeldDoesNotOpenAgainUntilItIsClosed)
{
    ASSERT_EQ(m_port.SetBaudRate(57600), 0);
    wxSerialPort second;
    SerialSettings s;
    s.baudRate = 9600;
    EXPECT_EQ(second.Open(m_pty.SlavePath().c_str(), &s), -1);
    EXPECT_FALSE(second.IsOpen());
    // Any other open of the terminal is refused too, except for root, who may look: the
    // refused open changed nothing.
    const int fd = ::open(m_pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (::geteuid() != 0)
    {
        EXPECT_LT(fd, 0);
        EXPECT_EQ(errno, EBUSY);
    }
    else
    {
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(::cfgetospeed(&tio), B57600);
    }

    EXPECT_EQ(m_port.Close(), 0);
    EXPECT_EQ(second.Open(m_pty.SlavePath().c_str(), &s), 0);
    EXPECT_EQ(second.GetBaudRate(), 9600);
}

// A reconnect closes the port and opens it again at once: what the closed session wrote and the
// instrument has not read yet (its "GTL") still reaches it, while stale answers are dropped.
TEST(SerialPortReopen, KeepsWhatTheLastSessionWroteAndDropsStaleAnswers)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    // Held open beside the port, as the simulator's side does, so that no close hangs up.
    const int keep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(keep, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(keep, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(keep, TCSANOW, &raw), 0);

    SerialSettings s;
    s.baudRate = 115200;
    wxSerialPort port;
    ASSERT_EQ(port.Open(name, &s), 0);
    ASSERT_EQ(port.Write("GTL\n", 4), 4);
    ASSERT_EQ(::write(master, "stale\n", 6), 6);
    ASSERT_EQ(port.Close(), 0);
    ASSERT_EQ(port.Open(name, &s), 0);

    std::string seen;
    char buf[64];
    pollfd p{master, POLLIN, 0};
    while (seen.find('\n') == std::string::npos && ::poll(&p, 1, yrk::test::ScaledMs(2000)) > 0)
    {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, size_t(n));
    }
    EXPECT_EQ(seen, "GTL\n");
    EXPECT_EQ(port.Readv(buf, 6, 300), 0) << "the earlier session's answer is gone";
    port.Close();
    ::close(keep);
    ::close(master);
}

TEST(SerialPortOpen, FailsForWhatIsNoTerminal)
{
    wxSerialPort port;
    EXPECT_EQ(port.Open("/nonexistent/ttyS99"), -1);
    EXPECT_EQ(port.Open("/dev/null"), -1); // not a terminal
    EXPECT_FALSE(port.IsOpen());
    char buf[1];
    EXPECT_EQ(port.Read(buf, 1), -1);
    EXPECT_EQ(port.Close(), -1);
}

} // namespace
} // namespace yrk
