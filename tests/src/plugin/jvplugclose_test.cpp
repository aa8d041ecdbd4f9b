// Goodbyes between a plug-in and its controller, and the instrument proxy in exclusive mode.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include <wx/log.h>

#include "src/plugin/wxioproxy.h"
#include "src/shm/jvshm.h"
#include "src/threads/jvevent.h"
#include "tests/src/plugin/plugtest_support.h"
#include "tests/support/waitscale.h"

using namespace yrk;
using namespace yrk::test;
using rawpeer::U32;

// Frame 19 from the controller raises the close event and the exit request, but the link stays up
// until ExitCleanUp has exchanged the acknowledgements: 20 out, then 20 back.
TEST_F(PlugLinkTest, ControllerCloseIsAcknowledgedAndAwaitsTheFinalAck)
{
    ASSERT_TRUE(Start());
    int closes = 0;
    m_app->GetEventTarget()->Bind(JVEVT_CLOSE, [&](JVEvent&) { ++closes; });
    ASSERT_TRUE(SendAndPump(19, "", [&] { return m_app->IsExitRequested(); }));
    EXPECT_EQ(m_app->GetExitReason(), JVPLUG_EXIT_CLOSED_BY_CONTROLLER);
    EXPECT_EQ(closes, 1);
    // ExitCleanUp blocks while it waits for the final 20, so the controller's side has to run in a
    // thread of its own.
    std::thread controller(
        [&]
        {
            // The plug-in's goodbye comes first; a STOP meanwhile is still answered.
            if (m_ctrl.Read().code == 20)
            {
                m_ctrl.Send(15);
                if (m_ctrl.Read().code == 17)
                    m_ctrl.Send(20);
            }
        });
    m_app->ExitCleanUp();
    controller.join();
    EXPECT_TRUE(m_app->IsDeregistered());
    EXPECT_EQ(m_app->GetSocket(), nullptr);
}

// Here ExitCleanUp starts the goodbye itself with 19. While it waits for the 20 it must still
// serve a stop, frame 15, with its acknowledgement 17.
TEST_F(PlugLinkTest, PluginCloseSendsCloseAndAnswersTheStopBeforeTheAck)
{
    ASSERT_TRUE(Start());
    std::vector<uint32_t> seen;
    std::thread controller(
        [&]
        {
            seen.push_back(m_ctrl.Read().code); // 19
            m_ctrl.Send(15);
            seen.push_back(m_ctrl.Read().code); // 17
            m_ctrl.Send(20);
        });
    m_app->ExitCleanUp();
    controller.join();
    EXPECT_EQ(m_app->GetExitReason(), JVPLUG_EXIT_CLOSED_BY_PLUGIN);
    // The thread fills the vector without a lock, so it may be read only after the join.
    EXPECT_EQ(seen, (std::vector<uint32_t>{19, 17}));
}

// Nobody answers the 19, so only the time-out lets CleanUp return, and the plug-in counts as
// deregistered all the same. The frame waits in the socket, which is why it can be read
// afterwards.
TEST_F(PlugLinkTest, AControllerThatNeverAnswersTheGoodbyeIsLeftAfterTheTimeOut)
{
    ASSERT_TRUE(Start());
    m_app->SetDeRegisterTimeout(300);
    m_app->CleanUp();
    EXPECT_TRUE(m_app->IsDeregistered());
    EXPECT_EQ(m_ctrl.Read().code, 19u);
}

TEST_F(PlugLinkTest, AVanishedControllerEndsThePluginWithoutPackets)
{
    ASSERT_TRUE(Start());
    int closes = 0;
    m_app->GetEventTarget()->Bind(JVEVT_CLOSE, [&](JVEvent&) { ++closes; });
    m_ctrl.Drop();
    ASSERT_TRUE(Pump(*m_app, [&] { return m_app->IsExitRequested(); }));
    EXPECT_EQ(m_app->GetExitReason(), JVPLUG_EXIT_CONNECTION_LOST);
    EXPECT_EQ(closes, 1);
    m_app->ExitCleanUp(); // nothing to wait for
    // The lost connection raised the first close event and ExitCleanUp raises another, so a
    // handler has to cope with being called twice.
    EXPECT_EQ(closes, 2);
}

// The connection is accepted and dropped before the controller has sent a single frame, so the
// exit path must not rely on anything a hello would have set.
TEST_F(PlugLinkTest, LostBeforeTheHelloEndsWithoutWaiting)
{
    m_app->SetArguments({"plug", "-p", m_ctrl.PortText()});
    ASSERT_TRUE(m_app->Init("Table"));
    ASSERT_TRUE(m_ctrl.Accept());
    m_ctrl.Drop();
    ASSERT_TRUE(Pump(*m_app, [&] { return m_app->IsExitRequested(); }));
    m_app->ExitCleanUp();
    EXPECT_EQ(m_app->GetExitReason(), JVPLUG_EXIT_CONNECTION_LOST);
}

// Open asks for exclusive mode with frame 2 and for the status with frame 6; a status of 0 grants
// it. Until then each call fails with -1 and sends nothing, which the silent link confirms.
TEST_F(PlugLinkTest, ProxyTalksToTheInstrumentOnlyWhileExclusive)
{
    ASSERT_TRUE(Start({}, 5));
    wxIOProxy* proxy = m_app->GetIOProxy();
    ASSERT_NE(proxy, nullptr);
    char buf[10];
    EXPECT_EQ(proxy->Write("X", 1), -1);
    EXPECT_EQ(proxy->Read(buf, sizeof buf), -1);
    EXPECT_EQ(proxy->Close(), -1);
    EXPECT_EQ(proxy->IsOpen(), 0);
    EXPECT_TRUE(m_ctrl.Silent(100));

    std::string command;
    std::thread controller(
        [&]
        {
            if (m_ctrl.Read().code != 2 || m_ctrl.Read().code != 6)
                return;
            // A stop arrives while Open is still waiting for its status. It has to be acknowledged
            // with 17 before the FRMT command goes out as frame 18.
            m_ctrl.Send(15);
            m_ctrl.Send(9, U32(5));
            m_ctrl.Send(6, U32(0));
            const RawFrame stopAck = m_ctrl.Read();
            const RawFrame frmt = m_ctrl.Read();
            if (stopAck.code == 17 && frmt.code == 18)
                command = frmt.data;
        });
    EXPECT_EQ(proxy->Open(), 0);
    controller.join();
    // The length of 8 takes in the newline and the closing zero byte, which travels with the text.
    EXPECT_EQ(command, std::string("FRMT 0\n", 8));
    EXPECT_EQ(proxy->IsOpen(), 1);

    // Opened again while exclusive: no new request, but the status and the text format.
    m_ctrl.Send(6, U32(0));
    EXPECT_EQ(proxy->Open(), 0);
    EXPECT_EQ(m_ctrl.Read().code, 6u);
    EXPECT_EQ(m_ctrl.Read().code, 18u);

    EXPECT_EQ(proxy->Write("FRMT 0", 6), 6);
    RawFrame f = m_ctrl.Read();
    EXPECT_EQ(f.code, 18u);
    // Six characters and the zero byte make seven, yet Write reports only the six it was given.
    EXPECT_EQ(f.data.size(), 7u);
    // The text ends at the zero byte; every byte given counts as written.
    EXPECT_EQ(proxy->Write("AB\0CD", 5), 5);
    EXPECT_EQ(m_ctrl.Read().data, std::string("AB", 3));

    // Four bytes for a read of ten: the rest of the buffer is cleared.
    m_ctrl.Send(2, "abcd");
    // The filler makes bytes that Read failed to clear visible in the comparison below.
    std::memset(buf, 'z', sizeof buf);
    int got = 0;
    // Read returns 0 when nothing has arrived yet, so it is repeated until the frame is there,
    // with a bound on the attempts.
    for (int i = 0; i < 2000 && got == 0; ++i)
        got = proxy->Read(buf, sizeof buf);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(buf, 10), std::string("abcd\0\0\0\0\0\0", 10));
    EXPECT_EQ(proxy->Read(buf, sizeof buf), 0);

    // Bytes that come while nobody reads are kept; a short read keeps the rest.
    ASSERT_TRUE(SendAndPump(2, "12345", [&] { return proxy->GetReplySize() == 5; }));
    // Two of the five kept bytes are taken; "345" stays in front of whatever comes next.
    EXPECT_EQ(proxy->Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "12");
    std::string line;
    m_ctrl.Send(2, "6\nnext");
    // The kept "345" and the new "6" form one line. The end mark is consumed but not returned.
    EXPECT_EQ(proxy->ReadUntilEOS(line, "\n", 20000), 0);
    EXPECT_EQ(line, "3456");

    // Close also waits for a status reply. ReadCode drops other frames until the 6 comes, so the
    // answer cannot be given too early.
    std::thread giveBack(
        [&]
        {
            if (m_ctrl.ReadCode(6).code == 6)
                m_ctrl.Send(6, U32(0));
        });
    EXPECT_EQ(proxy->Close(), 0);
    giveBack.join();
}

// The status 5, sent in advance, is not 0, so Open fails although its request, frame 2, did go
// out.
TEST_F(PlugLinkTest, ProxyOpenRefusedWhenTheControllerSaysNo)
{
    ASSERT_TRUE(Start());
    m_ctrl.Send(6, U32(5));
    EXPECT_EQ(m_app->GetIOProxy()->Open(), -1);
    EXPECT_EQ(m_ctrl.Read().code, 2u);
}

// Random packets never crash or hang the plug-in; the link still works after them.
TEST_F(PlugLinkTest, RandomPacketsLeaveThePluginWorking)
{
    wxLogNull quiet; // the damaged paths and texts are reported, thousands of times
    // With the segment in place, frames that switch to shared memory have something to attach to.
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    ASSERT_TRUE(Start());
    std::atomic<bool> done{false};
    // Replies have to be read all the time, or full socket buffers could block both ends. The
    // short poll lets the thread notice the done flag.
    std::thread drain(
        [&]
        {
            char buf[4096];
            while (!done)
            {
                pollfd pfd{m_ctrl.GetFd(), POLLIN, 0};
                if (poll(&pfd, 1, 20) > 0 && recv(m_ctrl.GetFd(), buf, sizeof buf, 0) <= 0)
                    break;
            }
        });
    // The fixed seed gives the same sequence of packets on every run; the deadline may cut it
    // short on a slow machine.
    std::mt19937 random(12345);
    // The goodbye codes 19 and 20 are left out, because a close would rightly end the plug-in and
    // defeat the check for no exit request.
    const uint32_t codes[] = {1,  2,  3,  6,  7,  8,  9,  11, 12, 13,
                              14, 15, 16, 21, 22, 23, 24, 0,  25, 99};
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(10));
    for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < end; ++i)
    {
        const uint32_t code = codes[random() % std::size(codes)];
        std::string data(random() % 140, '\0');
        // Three bytes in four are 0, 1 or 2, so many fields hold small numbers; the others take
        // any value.
        for (char& c : data)
            c = static_cast<char>(random() % 4 == 0 ? random() : random() % 3);
        // The position is at most 7 and the count at most 3, so a slice ends at 10 or below.
        if (code == 3)
            data = U32(random() % 8) + U32(random() % 4); // slices that fit the mapping
        m_ctrl.Send(code, data);
        if (i % 8 == 0)
            Pump(*m_app, [] { return true; });
        m_app->PollSocket();
    }
    // Frames are handled in order, so the serial 77 shows that the plug-in got through everything
    // sent before it.
    m_ctrl.Send(13, U32(77) + U32(0));
    // This has to stay an EXPECT: an ASSERT would return with the drain thread still joinable, and
    // its destructor would end the process.
    EXPECT_TRUE(Pump(
        *m_app, [&] { return m_app->GetSerial() == 77; }, 60000));
    EXPECT_FALSE(m_app->IsExitRequested());
    // The flag must be set before the join, as the open link gives the thread no other reason to
    // stop.
    done = true;
    drain.join();
}

// The magic number is right and only the length is impossible. The plug-in gives the link up with
// the same exit reason as for a vanished controller.
TEST_F(PlugLinkTest, GarbageOnTheWireEndsTheLinkCleanly)
{
    ASSERT_TRUE(Start());
    // A frame announcing more than any packet may hold cannot be framed again.
    m_ctrl.SendRaw(U32(0x01233210) + U32(1) + U32(0xFFFFFF00) + "junk");
    ASSERT_TRUE(Pump(*m_app, [&] { return m_app->IsExitRequested(); }));
    EXPECT_EQ(m_app->GetExitReason(), JVPLUG_EXIT_CONNECTION_LOST);
}
