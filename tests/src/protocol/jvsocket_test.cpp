#include "src/protocol/jvsocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/protocol/jvprotocol.h"
#include "tests/src/protocol/rawpeer.h"

using namespace yrk;
using rawpeer::Link;

// The plug-in application peeks before it reads, so that an input event without data does not
// block; the peek must neither consume nor miss the end of the connection.
TEST(JVSocket, PeekSeesDataWithoutTakingItAndSeesThePeerLeave)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    EXPECT_FALSE(link.ours->IsDataAvailable());
    EXPECT_TRUE(link.ours->IsConnected());

    ASSERT_TRUE(rawpeer::Write(link.peer, rawpeer::U32(0x01233210) + rawpeer::U32(16) +
                                              rawpeer::U32(0) + rawpeer::U32(0x32100123)));
    ASSERT_TRUE(link.ours->WaitForRead(20000));
    EXPECT_TRUE(link.ours->IsDataAvailable());
    EXPECT_TRUE(link.ours->IsDataAvailable());
    JVProtocol_Data got;
    ASSERT_TRUE(ReceivePacket(*link.ours, got));
    EXPECT_EQ(got.m_code, 16u);

    link.ClosePeer();
    ASSERT_TRUE(link.ours->WaitForRead(20000));
    EXPECT_FALSE(link.ours->IsDataAvailable());
    EXPECT_FALSE(link.ours->IsConnected());
}

// Removing a plug-in stops its reader thread: a receive waiting on an idle connection must end
// when the connection is shut down from the GUI thread, not when its time-out runs out.
TEST(JVSocket, DisconnectWakesAReaderWaitingInAnotherThread)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    JVProtocolTimeouts patient;
    patient.m_idleMs = 120000;
    bool received = true;
    std::chrono::steady_clock::duration waited{};
    std::thread reader(
        [&]()
        {
            const auto start = std::chrono::steady_clock::now();
            JVProtocol_Data got;
            received = ReceivePacket(*link.ours, got, patient);
            waited = std::chrono::steady_clock::now() - start;
        });
    // Give the reader time to block; the outcome is the same if it has not yet begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link.ours->Disconnect();
    reader.join();
    EXPECT_FALSE(received);
    EXPECT_FALSE(link.ours->IsConnected());
    EXPECT_LT(waited, std::chrono::seconds(60)) << "woken by the shutdown, not the time-out";
    EXPECT_TRUE(rawpeer::WaitForEnd(link.peer));
}

TEST(JVSocket, ServerRefusesATakenPortAndAcceptTimesOut)
{
    JVServerSocket first;
    ASSERT_TRUE(first.Listen(0));
    JVServerSocket second;
    EXPECT_FALSE(second.Listen(first.GetPort()));
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(second.GetPort(), 0);

    EXPECT_EQ(first.Accept(50), nullptr);
    JVSocket client;
    ASSERT_TRUE(client.Connect(first.GetPort(), 20000));
    auto accepted = first.Accept(20000);
    ASSERT_NE(accepted, nullptr);
    EXPECT_TRUE(accepted->IsConnected());
}
