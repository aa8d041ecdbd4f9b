// The instrument proxy of a plug-in against a fake controller: answer lines read from code-2
// packets as they come in pieces, what is left of an earlier answer dropped before a query, and
// no reading without exclusive access.
#include <gtest/gtest.h>

#include "src/plugin/wxioproxy.h"
#include "tests/src/plugin/plugtest_support.h"
#include "tests/support/waitscale.h"

using namespace yrk;
using namespace yrk::test;
using rawpeer::U32;

namespace
{

class ProxyTest : public PlugLinkTest
{
protected:
    // Registered as serial 5 and made the exclusive plug-in.
    bool StartExclusive()
    {
        return Start() && SendAndPump(9, U32(5), [&] { return m_app->IsExclusive(); });
    }
    wxIOProxy& Proxy() { return *m_app->GetIOProxy(); }
    // Waits until the bytes sent last are on the plug-in's socket (not yet read).
    bool Arrived()
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(20));
        while (!m_app->GetSocket()->IsDataAvailable())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

} // namespace

TEST_F(ProxyTest, ALineIsReadAcrossPacketsAndWhatFollowsItStays)
{
    ASSERT_TRUE(StartExclusive());
    // One answer in three packets, the next answer's start glued to it, a line end inside
    // quotes that ends nothing.
    ASSERT_TRUE(m_ctrl.SendRaw(FakeController::Frame(2, "-200,\"Exec") +
                               FakeController::Frame(2, "ution\nerror\"") +
                               FakeController::Frame(2, "\nYRK,VXM240,1,1.180\n")));
    std::string line;
    EXPECT_EQ(Proxy().ReadLine(line, 5000), 1);
    EXPECT_EQ(line, "-200,\"Execution\nerror\"");
    EXPECT_EQ(Proxy().ReadLine(line, 5000), 1);
    EXPECT_EQ(line, "YRK,VXM240,1,1.180");
}

TEST_F(ProxyTest, ATimeOutGivesWhatCameWithoutALineEnd)
{
    ASSERT_TRUE(StartExclusive());
    std::string line = "old";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Proxy().ReadLine(line, 300), 0);
    EXPECT_EQ(line, "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_TRUE(m_ctrl.Send(2, "0,\"No"));
    EXPECT_EQ(Proxy().ReadLine(line, 300), 0);
    EXPECT_EQ(line, "0,\"No");
}

TEST_F(ProxyTest, DropInputForgetsEveryEarlierAnswer)
{
    ASSERT_TRUE(StartExclusive());
    // One answer already taken in and partly read, two more waiting on the socket.
    ASSERT_TRUE(m_ctrl.Send(2, "first\nsecond"));
    std::string line;
    ASSERT_EQ(Proxy().ReadLine(line, 5000), 1);
    ASSERT_TRUE(
        m_ctrl.SendRaw(FakeController::Frame(2, "third\n") + FakeController::Frame(2, "fourth")));
    ASSERT_TRUE(Arrived());
    Proxy().DropInput();
    ASSERT_TRUE(m_ctrl.Send(2, "0,\"No error\"\n"));
    EXPECT_EQ(Proxy().ReadLine(line, 5000), 1);
    EXPECT_EQ(line, "0,\"No error\"");
}

TEST_F(ProxyTest, WithoutExclusiveAccessNothingIsRead)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(
        SendAndPump(9, U32(6), [&] { return m_app->GetMode() == JVPLUGIN_MODE_EXCLUSIVE; }));
    EXPECT_FALSE(m_app->IsExclusive()) << "another plug-in holds the instrument";
    std::string line = "old";
    EXPECT_EQ(Proxy().ReadLine(line, 5000), -1);
    EXPECT_EQ(line, "");
}

TEST_F(ProxyTest, AWriteSendsOnePacketAndTakesTheWholeCount)
{
    ASSERT_TRUE(StartExclusive());
    // What goes out is the text up to its first zero byte, and one zero byte; every byte given
    // counts as written, so the caller's loop of writes ends after one packet.
    const struct
    {
        std::string bytes;
        std::string sent;
    } cases[] = {
        {"FRMT 0", std::string("FRMT 0\0", 7)},
        {std::string("A\0B", 3), std::string("A\0", 2)},
        {std::string("\0rest", 5), std::string("\0", 1)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Proxy().Writev(c.bytes.data(), c.bytes.size(), 300), int(c.bytes.size()));
        const RawFrame frame = m_ctrl.Read();
        EXPECT_EQ(frame.code, 18u);
        EXPECT_EQ(frame.data, c.sent);
        EXPECT_TRUE(m_ctrl.Silent(100)) << "one packet only";
        EXPECT_EQ(Proxy().Write(c.bytes.data(), c.bytes.size()), int(c.bytes.size()));
        EXPECT_EQ(m_ctrl.Read().data, c.sent);
    }
}
