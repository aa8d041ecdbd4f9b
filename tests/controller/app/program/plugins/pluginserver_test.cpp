// The real controller as its plug-ins meet it: a fake plug-in connects over TCP and speaks the
// packet frame byte by byte; hello, mode codes, the default configuration, the status of every
// message kind (malformed ones included), the close handshake, a plug-in that just vanishes and
// a frame that trickles in.
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/doorping.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>

#include "controller/app/core/plugins/server/jvctrlpluginthread.h"
#include "controller/app/core/plugins/server/jvportrefusals.h"
#include "src/protocol/jvprotocol.h"

using namespace apptest;

namespace
{

const std::string AppDir = JUVANO_APP_DIR;
// Any free port in the range will do: the controller takes the first it can listen on.
const std::string PortRange = "JUVANO_PLUGIN_PORTS=24100-24199";

class PluginServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = MakeTempDir();
        ASSERT_FALSE(m_home.empty());
        m_shm = UniqueShmName(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_app = std::make_unique<AppProcess>(m_home, m_shm, AppDir, std::vector<std::string>{},
                                             false, std::vector<std::string>{PortRange});
        m_port = ServerPort(*m_app);
        ASSERT_NE(m_port, 0) << m_app->Messages();
    }
    void TearDown() override
    {
        m_app.reset();
        RemoveShm(m_shm);
    }

    // Connects and reads the hello; the serial it carried. The plug-in introduces itself with
    // `title` unless it is null.
    std::unique_ptr<FakePlugin> Connect(uint32_t& serial, uint32_t& restricted, uint16_t port = 0,
                                        const char* title = FakePlugin::Title)
    {
        auto plugin = std::make_unique<FakePlugin>(port ? port : m_port, title);
        RawPacket hello;
        EXPECT_TRUE(plugin->IsConnected());
        EXPECT_TRUE(plugin->Receive(hello));
        EXPECT_EQ(hello.code, 13u);
        EXPECT_EQ(hello.data.size(), 8u);
        serial = hello.U32(0);
        restricted = hello.U32(4);
        return plugin;
    }

    std::string m_home;
    std::string m_shm;
    std::unique_ptr<AppProcess> m_app;
    uint16_t m_port = 0;
};

} // namespace

TEST_F(PluginServer, HelloSerialsAndModeCodes)
{
    uint32_t serial = 0, restricted = 9;
    auto first = Connect(serial, restricted, 0, nullptr);
    EXPECT_EQ(serial, 1001u);
    EXPECT_EQ(restricted, 0u);
    // In configuration mode the first plug-in switches everyone to interactive mode: code 8 with
    // all plug-ins, then once more as its current mode.
    RawPacket p;
    ASSERT_TRUE(first->Receive(p));
    EXPECT_EQ(p.code, 8u);
    EXPECT_TRUE(p.data.empty());
    ASSERT_TRUE(first->Receive(p));
    EXPECT_EQ(p.code, 8u);

    ASSERT_TRUE(first->SendText(13, "Table"));
    EXPECT_TRUE(m_app->WaitForMessage("plugin name Table (ID: 1001)")) << m_app->Messages();

    auto second = Connect(serial, restricted);
    EXPECT_EQ(serial, 1002u);
    ASSERT_TRUE(second->Receive(p));
    EXPECT_EQ(p.code, 8u);

    // A serial is never given twice, even after its plug-in went.
    second->Close();
    EXPECT_TRUE(m_app->WaitForMessage("plugin lost 1002")) << m_app->Messages();
    auto third = Connect(serial, restricted);
    EXPECT_EQ(serial, 1003u);

    // A second controller finds the shared memory held: restricted, mode none (23).
    const std::string home2 = MakeTempDir();
    AppProcess other(home2, m_shm, AppDir, {}, false, {PortRange});
    const uint16_t otherPort = ServerPort(other);
    ASSERT_NE(otherPort, 0) << other.Messages();
    ASSERT_NE(otherPort, m_port);
    auto viewer = Connect(serial, restricted, otherPort);
    EXPECT_EQ(serial, 1001u);
    EXPECT_EQ(restricted, 1u);
    ASSERT_TRUE(viewer->Receive(p));
    EXPECT_EQ(p.code, 23u);
    // Values cannot be requested there.
    std::vector<uint8_t> add;
    PutU32(add, 0);
    const auto record = RequestRecord("U", "U?", 1);
    add.insert(add.end(), record.begin(), record.end());
    ASSERT_TRUE(viewer->Send(4, add));
    EXPECT_EQ(viewer->Status(), 3u);
}

TEST_F(PluginServer, DefaultConfigurationHoldsGeometryAndThePseudoValues)
{
    uint32_t serial = 0, restricted = 0;
    auto plugin = Connect(serial, restricted);
    ASSERT_TRUE(plugin->SendU32(14, 0xFFFFFFFFu));
    RawPacket p;
    ASSERT_TRUE(plugin->ReceiveCode(1, p));
    ASSERT_FALSE(p.data.empty());
    EXPECT_EQ(p.data.back(), 0) << "the document ends with its zero byte";
    const std::string xml = p.Text();
    EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"iso8859-1\"?>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<config>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("w=\"640\" h=\"480\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("value=\"DATE_MS\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("value=\"TIME_MS\""), std::string::npos) << xml;

    // A number that no project entry has gets no answer: the next answer is the status.
    ASSERT_TRUE(plugin->SendU32(14, 7));
    ASSERT_TRUE(plugin->Send(6));
    ASSERT_TRUE(plugin->Receive(p));
    EXPECT_EQ(p.code, 6u);
}

TEST_F(PluginServer, StatusAfterEachMessageKind)
{
    uint32_t serial = 0, restricted = 0;
    auto plugin = Connect(serial, restricted);
    const auto record = RequestRecord("U", "U?", 1);
    auto flagged = [&](uint32_t flag, size_t recordBytes)
    {
        std::vector<uint8_t> d;
        PutU32(d, flag);
        d.insert(d.end(), record.begin(),
                 record.begin() + long(std::min(recordBytes, record.size())));
        return d;
    };
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    struct Case
    {
        const char* what;
        uint32_t code;
        std::vector<uint8_t> data;
        uint32_t status;
    };
    std::vector<uint8_t> removeTail = record;
    removeTail.insert(removeTail.end(), 38, 0);
    const Case cases[] = {
        // Interactive mode without an instrument: value requests are refused with 12.
        {"add one value", 4, flagged(1, 62), 12},
        {"add without flag or records", 4, {}, 10},
        {"add with a cut record", 4, flagged(0, 61), 10},
        {"add with only two bytes", 4, {1, 0}, 10},
        {"remove with a trailing part", 5, removeTail, 12},
        {"remove nothing", 5, {}, 0},
        {"select values", 10, {5, 0, 0, 0}, 12},
        {"select values without a maximum", 10, {}, 10},
        {"instrument text from a non-exclusive plug-in", 18, bytes(std::string("*IDN?\n") + '\0'),
         6},
        {"instrument text without its zero", 18, bytes("*IDN?"), 6},
        {"exclusive mode without an instrument", 2, {}, 12},
        {"name without its zero", 13, bytes("Table"), 10},
        {"a code only the controller sends", 3, {}, 10},
        {"stop from a plug-in", 15, {}, 10},
        {"an unknown code", 99, {1, 2, 3}, 10},
        {"code zero", 0, {}, 10},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(plugin->Send(c.code, c.data)) << c.what;
        EXPECT_EQ(plugin->Status(), c.status) << c.what;
    }
    // The status is reported once, then cleared.
    ASSERT_TRUE(plugin->Send(99));
    EXPECT_EQ(plugin->Status(), 10u);
    EXPECT_EQ(plugin->Status(), 0u);
    // Refused selections never reach the value selection.
    EXPECT_EQ(m_app->Messages().find("select values"), std::string::npos) << m_app->Messages();
}

TEST_F(PluginServer, CloseHandshakeAndAVanishedPluginLeaveTheOthersServed)
{
    uint32_t serial = 0, restricted = 0;
    auto closing = Connect(serial, restricted);
    auto killed = Connect(serial, restricted);
    auto staying = Connect(serial, restricted);

    // A plug-in that closes itself is stopped, and removed at its stop acknowledgement.
    ASSERT_TRUE(closing->Send(19));
    RawPacket p;
    ASSERT_TRUE(closing->ReceiveCode(15, p));
    ASSERT_TRUE(closing->Send(17));
    ASSERT_TRUE(closing->ReceiveCode(20, p));
    EXPECT_TRUE(closing->WaitForClose());

    // One that just disappears is removed as well, without any packet.
    killed->Close();
    EXPECT_TRUE(m_app->WaitForMessage("plugin lost 1002")) << m_app->Messages();

    // The remaining plug-in is still answered.
    ASSERT_TRUE(staying->Send(99));
    EXPECT_EQ(staying->Status(), 10u);
}

// A client that sends a frame a field at a time, each field within the stall time-out of the one
// before but the frame as a whole not: the controller gives up on it within the stall time-out
// of its first byte, closes that connection and keeps serving the others.
TEST_F(PluginServer, AFrameThatTricklesIsClosedAfterTheStallTimeOut)
{
    uint32_t serial = 0, restricted = 0;
    auto staying = Connect(serial, restricted);
    auto slow = Connect(serial, restricted);
    std::vector<uint8_t> frame;
    PutU32(frame, 0x01233210u);
    PutU32(frame, 18);
    PutU32(frame, 8);
    const std::string text("*IDN?\n\0\0", 8);
    frame.insert(frame.end(), text.begin(), text.end());
    PutU32(frame, 0x32100123u);
    const size_t fields[] = {4, 4, 4, 8, 4};
    const auto stall = std::chrono::milliseconds(yrk::JVProtocolTimeouts().m_stallMs);
    const auto gap = std::chrono::milliseconds(2000);
    std::chrono::steady_clock::time_point first;
    bool closed = false;
    size_t at = 0;
    for (size_t field : fields)
    {
        ASSERT_TRUE(slow->SendRaw(
            std::vector<uint8_t>(frame.begin() + long(at), frame.begin() + long(at + field))));
        if (at == 0)
            first = std::chrono::steady_clock::now();
        at += field;
        if ((closed = slow->WaitForClose(int(gap.count()))))
            break;
    }
    ASSERT_TRUE(closed) << "the whole frame came, in " << at << " bytes\n" << m_app->Messages();
    const auto took = std::chrono::steady_clock::now() - first;
    EXPECT_GE(took, stall - std::chrono::milliseconds(500)) << "not before its time";
    EXPECT_LT(took, stall + yrk::test::Scaled(gap)) << "closed at its time-out";
    EXPECT_LT(at, frame.size()) << "closed before the frame's last byte";
    EXPECT_TRUE(m_app->WaitForMessage("plugin lost " + std::to_string(serial)))
        << m_app->Messages();
    ASSERT_TRUE(staying->Send(99));
    EXPECT_EQ(staying->Status(), 10u);
}

// Plug-ins are the user's own programs: a client of another user is closed before anything is
// read from it, unanswered (not even the hello), and the refusal is logged; the user's own
// clients are served as before.
TEST_F(PluginServer, AClientOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a client of another user needs a test run as root (setuid to nobody)";
    const uid_t nobody = 65534;
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Only calls that are safe after a fork: what came back goes to the parent as one byte,
        // 'h' for a hello, 'c' for a connection closed unanswered, 'e' for a failure.
        char answer = 'e';
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(m_port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            {
                pollfd pfd{fd, POLLIN, 0};
                uint8_t head[8];
                if (::poll(&pfd, 1, 30000) > 0)
                {
                    const ssize_t n = ::recv(fd, head, sizeof head, MSG_WAITALL);
                    answer = n == 8 && head[4] == 13 ? 'h' : n <= 0 ? 'c' : 'e';
                }
            }
        }
        ssize_t ignored = ::write(result[1], &answer, 1);
        (void)ignored;
        ::_exit(0);
    }
    ::close(result[1]);
    char answer = 0;
    EXPECT_EQ(::read(result[0], &answer, 1), 1);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(answer, 'c') << "h: greeted as a plug-in, e: no answer or no connection";
    EXPECT_TRUE(m_app->WaitForMessage("A connection of another user (user ID 65534) to the plugin "
                                      "port was refused."))
        << m_app->Messages();

    uint32_t serial = 0, restricted = 0;
    auto own = Connect(serial, restricted);
    EXPECT_EQ(serial, 1001u) << "the refused client got no record";
    ASSERT_TRUE(own->Send(99));
    EXPECT_EQ(own->Status(), 10u);
}

// A client that sends requests as fast as it can and never reads the answers: the controller
// reads no more of them than it handles, the answer it cannot send within the send time-out
// closes that connection, and the controller's peak memory stays near its idle size.
TEST_F(PluginServer, AFloodThatReadsNoAnswerCostsNoMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its quarantine keeps freed memory resident on purpose: the peak says nothing there.
    GTEST_SKIP() << "resident memory is no measure under AddressSanitizer";
#endif
    const pid_t controller = m_app->Pid();
    uint32_t serial = 0, restricted = 0;
    auto flood = Connect(serial, restricted);
    ASSERT_EQ(flood->Status(), 0u);
    const long idleKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    ASSERT_GT(idleKb, 0);

    // Status requests (16 bytes each), a few thousand to a write, each burst followed by a
    // packet of a megabyte that needs no answer: once the answers cannot go out, what the
    // controller would read on costs it a megabyte a packet.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 4096; ++i)
    {
        PutU32(burst, 0x01233210u);
        PutU32(burst, 6);
        PutU32(burst, 0);
        PutU32(burst, 0x32100123u);
    }
    const uint32_t bigLength = 1024 * 1024;
    PutU32(burst, 0x01233210u);
    PutU32(burst, 99);
    PutU32(burst, bigLength);
    burst.insert(burst.end(), bigLength, 0x55);
    PutU32(burst, 0x32100123u);
    // A send that cannot go on is the controller reading no more, or its end of the
    // connection gone. At most half a gigabyte is offered.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool closed = false;
    for (size_t sent = 0;
         !closed && sent < 512u * 1024u * 1024u && std::chrono::steady_clock::now() < end;
         sent += burst.size())
        closed = !flood->SendRaw(burst, 1000) && flood->WasReset();
    const long peakKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    EXPECT_TRUE(closed) << "the connection stays open";
    EXPECT_LT(peakKb - idleKb, 16 * 1024) << "idle " << idleKb << " kB, peak " << peakKb;
    EXPECT_TRUE(m_app->WaitForMessage("plugin lost " + std::to_string(serial)))
        << m_app->Messages();

    auto fresh = Connect(serial, restricted);
    ASSERT_TRUE(fresh->Send(99));
    EXPECT_EQ(fresh->Status(), 10u);
}

// Before its hello a connection is not served: whatever it sends first other than a hello is
// left unanswered until it is closed for never saying hello, many at once as from one, and a
// hello longer than any title, or too many frames before a hello, close it at once. Only the
// controller's own hello and mode code reach it. What a plug-in asked for before its hello (as
// a plug-in asks for exclusive access before the controller's hello reaches it) is answered
// once it has said it, and one that then says hello is served as ever.
TEST_F(PluginServer, AConnectionIsServedOnlyOnceItHasSaidItsHello)
{
    const auto record = RequestRecord("U", "U?", 1);
    std::vector<uint8_t> add;
    PutU32(add, 0);
    add.insert(add.end(), record.begin(), record.end());
    std::vector<uint8_t> saveConfig;
    PutU32(saveConfig, 0xFFFFFFFFu);
    const std::string longTitle(2000, 'T');
    std::vector<uint8_t> longHello(longTitle.begin(), longTitle.end());
    longHello.push_back(0);
    const struct
    {
        const char* what;
        uint32_t code;
        std::vector<uint8_t> data;
    } cases[] = {
        {"the default configuration asked for", 14, saveConfig},
        {"a status query", 6, {}},
        {"values asked for", 4, add},
        {"a close", 19, {}},
        {"an unknown code", 99, {1, 2, 3}},
        {"a hello longer than any title", 13, longHello},
    };
    // First while the server holds no one, so that neither is closed for its bound.
    {
        SCOPED_TRACE("more frames before the hello than a plug-in sends");
        const auto began = std::chrono::steady_clock::now();
        FakePlugin chatty(m_port, nullptr);
        ASSERT_TRUE(chatty.IsConnected());
        for (size_t i = 0; i <= yrk::JVCtrlPluginThread::MaxEarlyPackets; ++i)
            chatty.Send(6);
        RawPacket p;
        size_t answered = 0;
        while (chatty.Receive(p, 3000))
            answered += p.code == 13 || p.code == 8 || p.code == 23 ? 0 : 1;
        EXPECT_EQ(answered, 0u);
        EXPECT_TRUE(chatty.WaitForClose(1));
        EXPECT_LT(std::chrono::steady_clock::now() - began,
                  std::chrono::milliseconds(yrk::JVCtrlPluginThread::IntroductionMs))
            << "closed before the time for a hello was up";
    }
    {
        SCOPED_TRACE("asked before its hello, answered after it");
        FakePlugin early(m_port, nullptr);
        ASSERT_TRUE(early.IsConnected());
        ASSERT_TRUE(early.SendU32(14, 0xFFFFFFFFu));
        RawPacket p;
        ASSERT_TRUE(early.ReceiveCode(13, p)) << "greeted";
        // What came with the greeting (the mode codes); a short look, so that its hello comes
        // well within the time for it also in an instrumented build.
        while (early.Receive(p, 200))
            EXPECT_NE(p.code, 1u) << "answered before its hello";
        ASSERT_TRUE(early.SendText(13, FakePlugin::Title));
        EXPECT_TRUE(early.ReceiveCode(1, p)) << "its question answered once it said hello\n"
                                             << m_app->Messages();
    }
    // As many at once as the server holds of other clients, and more.
    constexpr size_t kAtOnce = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<FakePlugin>> clients;
        for (size_t i = 0; i < kAtOnce; ++i)
        {
            clients.push_back(std::make_unique<FakePlugin>(m_port, nullptr));
            ASSERT_TRUE(clients.back()->IsConnected());
            clients.back()->Send(c.code, c.data);
        }
        size_t answered = 0, closed = 0;
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(15));
        for (auto& client : clients)
        {
            // Everything it gets until the controller closes it: at most its hello and the mode.
            RawPacket p;
            auto left = [&]
            {
                return int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 end - std::chrono::steady_clock::now())
                                                 .count()));
            };
            while (client->Receive(p, left()))
                answered += p.code == 13 || p.code == 8 || p.code == 23 ? 0 : 1;
            closed += client->WaitForClose(std::max(left(), 1)) ? 1 : 0;
        }
        EXPECT_EQ(answered, 0u) << m_app->Messages();
        EXPECT_EQ(closed, kAtOnce) << "closed unserved";
    }
    uint32_t serial = 0, restricted = 0;
    auto plugin = Connect(serial, restricted);
    ASSERT_TRUE(plugin->SendU32(14, 0xFFFFFFFFu));
    RawPacket p;
    EXPECT_TRUE(plugin->ReceiveCode(1, p)) << "served once introduced";
    EXPECT_EQ(plugin->Status(), 0u);
}

namespace
{

// The lines of the log window (as the door notes them) at that level holding the text.
size_t LoggedLines(const std::string& notes, int level, const std::string& text)
{
    std::istringstream in(notes);
    std::string line;
    size_t count = 0;
    const std::string start = "log " + std::to_string(level) + " ";
    while (std::getline(in, line))
        count += line.rfind(start, 0) == 0 && line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace

// Another user's client connecting in a loop, as fast as the controller closes it, four
// connections at a time, for 12 s: the window answers within 3 s throughout, the log holds a
// line per interval (the first at once), not one per connection, memory stays near its idle
// size, and a quit signal afterwards ends the controller within 10 s.
TEST(PluginPort, AnotherUsersFloodLeavesTheWindowAnsweringAndAQuitSignalEndsTheController)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a client of another user needs a test run as root (setuid to nobody)";
    const uid_t nobody = 65534;
    ControlledApp run("flood");
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    const pid_t controller = run.app->Pid();
    const long idleKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    ASSERT_GT(idleKb, 0);

    constexpr int kSeconds = 12;
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Only calls that are safe after a fork. The number of connections made goes to the
        // parent (0 when the child could not become the other user).
        uint32_t made = 0;
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0)
        {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            timespec start{}, now{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            int fds[4] = {-1, -1, -1, -1};
            do
            {
                for (int& fd : fds)
                {
                    if (fd < 0)
                    {
                        fd = ::socket(AF_INET, SOCK_STREAM, 0);
                        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                            ++made;
                    }
                    pollfd pfd{fd, POLLIN, 0};
                    if (::poll(&pfd, 1, 1) != 0)
                    {
                        ::close(fd);
                        fd = -1;
                    }
                }
                ::clock_gettime(CLOCK_MONOTONIC, &now);
            } while (now.tv_sec - start.tv_sec < kSeconds);
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        }
        ssize_t ignored = ::write(result[1], &made, sizeof made);
        (void)ignored;
        ::_exit(0);
    }
    ::close(result[1]);
    DoorPing ping(run);
    uint32_t made = 0;
    EXPECT_EQ(::read(result[0], &made, sizeof made), ssize_t(sizeof made));
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ping.Stop();
    const long peakKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    EXPECT_GT(made, 1000u) << "a flood";
    EXPECT_LE(ping.Longest(), 3.0) << "the window kept a door line waiting";
    EXPECT_GT(ping.Answers(), 3u);
    const std::string notes = run.app->Messages();
    const size_t lines = LoggedLines(notes, 1, "to the plugin port w");
    const size_t intervals =
        size_t(kSeconds / yrk::JVRefusalTally::Interval.count()) + 1; // the first at once
    EXPECT_GE(lines, 1u) << notes;
    EXPECT_LE(lines, intervals + 1) << "one line per interval, for " << made << " connections";
    EXPECT_NE(notes.find("(user ID 65534) to the plugin port w"), std::string::npos) << notes;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakKb - idleKb, 50 * 1024) << "idle " << idleKb << " kB, peak " << peakKb;
#endif

    // The user's own plug-in is still served (and goes), and the quit signal ends the
    // controller.
    {
        FakePlugin own(port);
        RawPacket hello;
        EXPECT_TRUE(own.ReceiveCode(13, hello, 10000)) << notes;
        EXPECT_EQ(own.Status(), 0u);
    }
    EXPECT_TRUE(run.app->WaitForMessage("plugin lost 1001"));
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(controller, SIGTERM);
    EXPECT_EQ(run.app->Wait(yrk::test::ScaledSeconds(10)), 0) << "not ended within 10 s";
    const std::string figures =
        std::to_string(made) + " connections, window's longest wait " +
        std::to_string(ping.Longest()) + " s, " + std::to_string(lines) + " log lines, memory +" +
        std::to_string(peakKb - idleKb) + " kB, SIGTERM end " +
        std::to_string(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count()) +
        " s";
    std::printf("another user's flood: %s\n", figures.c_str());
    RecordProperty("figures", figures);
    std::error_code ignored;
    std::filesystem::remove_all(run.home, ignored);
}

// A plug-in past its hello sends packets of 1,000 request records of random bytes while an
// instrument is connected: each packet's refusals are one line of the log, and the window
// answers within 5 s throughout, its door as the next plug-in, which is greeted and answered;
// memory stays within 50 MB of its idle size.
TEST(PluginPort, PacketsOfGarbageRequestsCostTheWindowAndMemoryLittle)
{
    yrk::test::SimProcess sim;
    ControlledApp run("garbage", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    const pid_t controller = run.app->Pid();
    FakePlugin plugin(port);
    ASSERT_EQ(plugin.Status(), 0u);
    const long idleKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    ASSERT_GT(idleKb, 0);

    constexpr int kPackets = 20;
    constexpr size_t kRecords = 1000;
    std::mt19937 random(59);
    DoorPing ping(run);
    for (int i = 0; i < kPackets; ++i)
    {
        std::vector<uint8_t> data;
        PutU32(data, 0);
        for (size_t b = 0; b < kRecords * 62; ++b)
            data.push_back(uint8_t(random()));
        ASSERT_TRUE(plugin.Send(4, data));
        plugin.Drain();
    }
    // Its status comes after every packet has been handled.
    EXPECT_NE(plugin.Status(), 0xFFFFFFFFu) << run.app->Messages();
    const auto connected = std::chrono::steady_clock::now();
    FakePlugin next(port);
    RawPacket hello;
    EXPECT_TRUE(next.ReceiveCode(13, hello, 10000));
    EXPECT_EQ(next.Status(), 0u);
    const double served =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - connected).count();
    ping.Stop();
    const long peakKb = yrk::test::ProcessStatusField(controller, "VmHWM");
    EXPECT_LE(ping.Longest(), 5.0) << "the window kept a door line waiting";
    EXPECT_LE(served, 5.0) << "the next plug-in waited for its hello and its answer";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakKb - idleKb, 50 * 1024) << "idle " << idleKb << " kB, peak " << peakKb;
#endif
    const std::string notes = run.app->Messages();
    const size_t lines =
        LoggedLines(notes, 0, "Error adding") + LoggedLines(notes, 0, "No more values");
    EXPECT_GE(lines, 1u) << notes;
    EXPECT_LE(lines, size_t(2 * kPackets)) << "a line per packet and kind, not per record";
    const std::string figures = "window's longest wait " + std::to_string(ping.Longest()) +
                                " s, next plug-in served in " + std::to_string(served) +
                                " s, memory +" + std::to_string(peakKb - idleKb) + " kB, " +
                                std::to_string(lines) + " log lines";
    std::printf("garbage requests: %s\n", figures.c_str());
    RecordProperty("figures", figures);
    run.app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(run.home, ignored);
}
