#include "src/protocol/jvprotocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <thread>

#include "src/protocol/jvprotocolpayload.h"
#include "src/protocol/jvsocket.h"
#include "tests/src/protocol/rawpeer.h"
#include "tests/support/runprogram.h"

using namespace yrk;
using rawpeer::FromHex;
using rawpeer::Link;
using rawpeer::ToHex;
using rawpeer::U32;

namespace
{

const std::string kStart = "10322301";
const std::string kEnd = "23011032";

// A raw request record: name "U1", everything else zero.
std::string Record()
{
    std::string r(yrk::JVPROTOCOL_RECORD_SIZE, '\0');
    r[0] = 'U';
    r[1] = '1';
    return r;
}

// A frame built by hand, independent of the encoder under test.
std::string Frame(uint32_t code, const std::string& data = "")
{
    return U32(0x01233210) + U32(code) + U32(static_cast<uint32_t>(data.size())) + data +
           U32(0x32100123);
}

std::vector<uint8_t> AsBytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Short time-outs keep the hostile cases quick; the peers never rely on them being short.
JVProtocolTimeouts Quick()
{
    JVProtocolTimeouts t;
    t.m_idleMs = 300;
    t.m_stallMs = 500;
    t.m_writeMs = 500;
    return t;
}

struct GoldenCase
{
    uint32_t code;
    std::vector<uint8_t> data;
    std::string hex; // code, length and data; the marks are added around it
};

std::vector<GoldenCase> GoldenCases()
{
    const std::string rec = ToHex(Record());
    auto text = [](const char* s) { return JVPacketWriter().AppendText(s).GetData(); };
    auto u32 = [](uint32_t v) { return JVPacketWriter().AppendU32(v).GetData(); };
    return {
        {1, text("<c/>"), "01000000 05000000 3c632f3e00"},
        {2, AsBytes("42\n"), "02000000 03000000 34320a"},
        {3, JVPacketWriter().AppendU32(2).AppendU32(1).AppendU32(3).AppendU32(4).GetData(),
         "03000000 10000000 02000000 01000000 03000000 04000000"},
        {4, JVPacketWriter().AppendU32(0).AppendBytes(Record().data(), 62).GetData(),
         "04000000 42000000 00000000" + rec},
        {5, AsBytes(Record()), "05000000 3e000000" + rec},
        {6, u32(10), "06000000 04000000 0a000000"},
        {7, text("/r"), "07000000 03000000 2f7200"},
        {8, {}, "08000000 00000000"},
        {9, u32(1001), "09000000 04000000 e9030000"},
        {10, u32(1), "0a000000 04000000 01000000"},
        {11, EncodeRequestsAdded(1, AsBytes(Record()), AsBytes(Record())),
         "0b000000 84000000 01000000 01000000" + rec + rec},
        {12, EncodeRequestsRemoved(AsBytes(Record() + Record()), AsBytes(Record())),
         "0c000000 be000000 01000000" + rec + rec + rec},
        {13, JVPacketWriter().AppendU32(1001).AppendU32(1).GetData(),
         "0d000000 08000000 e9030000 01000000"},
        {14, JVPacketWriter().AppendI32(-1).GetData(), "0e000000 04000000 ffffffff"},
        {15, {}, "0f000000 00000000"},
        {16, {}, "10000000 00000000"},
        {17, {}, "11000000 00000000"},
        {18, text("FRMT 0\n"), "12000000 08000000 46524d5420300a00"},
        {19, {}, "13000000 00000000"},
        {20, {}, "14000000 00000000"},
        {21, u32(3), "15000000 04000000 03000000"},
        {22, text("/r"), "16000000 03000000 2f7200"},
        {23, {}, "17000000 00000000"},
        {24, {}, "18000000 00000000"},
    };
}

} // namespace

TEST(JVProtocol, EveryCodeHasItsName)
{
    EXPECT_EQ(JVProtocolCodeName(JVPROTOCOL_CONFIG), "JVPROTOCOL_CONFIG");
    EXPECT_EQ(JVProtocolCodeName(13), "JVPROTOCOL_HELLO");
    EXPECT_EQ(JVProtocolCodeName(JVPROTOCOL_CONFIGMODE), "JVPROTOCOL_CONFIGMODE");
    std::set<wxString> names;
    for (uint32_t code = 1; code <= 24; ++code)
        names.insert(JVProtocolCodeName(code));
    EXPECT_EQ(names.size(), 24u);
    EXPECT_EQ(JVProtocolCodeName(0), "unknown code 0");
    EXPECT_EQ(JVProtocolCodeName(25), "unknown code 25");
}

TEST(JVProtocol, EachCodeGoesOnTheWireAsItsGoldenBytesAndReadsBack)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    for (const GoldenCase& c : GoldenCases())
    {
        SCOPED_TRACE(JVProtocolCodeName(c.code).ToStdString());
        const std::string golden = FromHex(kStart + c.hex + kEnd);
        ASSERT_TRUE(SendPacket(*link.ours, JVProtocol_Data(c.code, c.data)));
        EXPECT_EQ(ToHex(rawpeer::Read(link.peer, golden.size())), ToHex(golden));

        // The golden bytes written by a raw peer are read back as the same packet.
        ASSERT_TRUE(rawpeer::Write(link.peer, golden));
        JVProtocol_Data got;
        ASSERT_TRUE(ReceivePacket(*link.ours, got));
        EXPECT_EQ(got.m_code, c.code);
        EXPECT_EQ(got.m_data, c.data);
    }
}

TEST(JVProtocol, EmptyPacketIsSixteenBytesAndMarksAreNotCompared)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    ASSERT_TRUE(SendEmptyPacket(*link.ours, JVPROTOCOL_STOP));
    EXPECT_EQ(rawpeer::Read(link.peer, 16).size(), 16u);

    // Wrong marks around a frame: position alone finds it.
    ASSERT_TRUE(rawpeer::Write(link.peer, U32(0xDEADBEEF) + U32(18) + U32(2) + "A" + '\0' + U32(0) +
                                              U32(0) + U32(17) + U32(0) + U32(1)));
    JVProtocol_Data got;
    ASSERT_TRUE(ReceivePacket(*link.ours, got));
    EXPECT_EQ(got.m_code, 18u);
    EXPECT_EQ(got.m_data, AsBytes(std::string("A", 2)));
    ASSERT_TRUE(ReceivePacket(*link.ours, got));
    EXPECT_EQ(got.m_code, 17u);
    EXPECT_TRUE(got.m_data.empty());
}

TEST(JVProtocol, IdleConnectionFailsWithoutConsumingAndStaysUsable)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    JVProtocol_Data got;
    EXPECT_FALSE(ReceivePacket(*link.ours, got, Quick()));
    EXPECT_TRUE(link.ours->IsConnected());

    ASSERT_TRUE(rawpeer::Write(link.peer, Frame(6)));
    ASSERT_TRUE(ReceivePacket(*link.ours, got, Quick()));
    EXPECT_EQ(got.m_code, 6u);
}

TEST(JVProtocol, ConnectionOnlyToLoopbackAndFailsWithoutListener)
{
    JVServerSocket server;
    ASSERT_TRUE(server.Listen(0));
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    ASSERT_EQ(getsockname(server.GetDescriptor(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);

    JVSocket client;
    ASSERT_TRUE(client.Connect(server.GetPort(), 20000));
    auto accepted = server.Accept(20000);
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(
        SendPacket(client, JVProtocol_Data(JVPROTOCOL_HELLO, AsBytes(std::string("T", 2)))));
    JVProtocol_Data got;
    ASSERT_TRUE(ReceivePacket(*accepted, got));
    EXPECT_EQ(got.m_code, JVPROTOCOL_HELLO);

    const uint16_t port = server.GetPort();
    accepted.reset();
    client.Close();
    server.Close();
    JVSocket nobody;
    EXPECT_FALSE(nobody.Connect(port, 2000));
    EXPECT_FALSE(nobody.IsConnected());
    EXPECT_FALSE(SendEmptyPacket(nobody, JVPROTOCOL_STOP));
    EXPECT_FALSE(ReceivePacket(nobody, got));
}

// What a hostile or broken peer writes before it stops: the receive must fail, close the
// connection (the stream can no longer be read in step) and never hang.
TEST(JVProtocol, BrokenFramesCloseTheConnection)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool peerCloses; // after writing; otherwise the peer stalls
    };
    const Case cases[] = {
        {"length of 4 GiB", U32(0x01233210) + U32(1) + U32(0xFFFFFFFF) + "abc", false},
        {"length just above the bound", U32(0x01233210) + U32(1) + U32(JVPROTOCOL_MAX_LENGTH + 1),
         false},
        {"stall after the start mark", U32(0x01233210), false},
        {"stall inside the code", U32(0x01233210) + "\x01\x00", false},
        {"stall inside the data", U32(0x01233210) + U32(18) + U32(100) + "0123456789", false},
        {"stall before the end mark", U32(0x01233210) + U32(18) + U32(2) + "A" + '\0', false},
        {"cut off inside the data", U32(0x01233210) + U32(18) + U32(100) + "0123456789", true},
        {"cut off inside the length", U32(0x01233210) + U32(18) + "\x10", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Link link;
        ASSERT_TRUE(link.Ok());
        ASSERT_TRUE(rawpeer::Write(link.peer, c.bytes));
        if (c.peerCloses)
            shutdown(link.peer, SHUT_WR);
        JVProtocol_Data got(99, {1, 2, 3});
        EXPECT_FALSE(ReceivePacket(*link.ours, got, Quick()));
        EXPECT_EQ(got.m_code, 0u);
        EXPECT_TRUE(got.m_data.empty());
        EXPECT_FALSE(link.ours->IsConnected());
        // Later bytes are never taken for a new frame: every call fails at once.
        if (!c.peerCloses)
            rawpeer::Write(link.peer, Frame(6));
        EXPECT_FALSE(ReceivePacket(*link.ours, got, Quick()));
        EXPECT_TRUE(rawpeer::WaitForEnd(link.peer)) << "the peer learns that we gave up";
    }
}

TEST(JVProtocol, PauseBetweenFieldsShorterThanTheStallLimitIsTolerated)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    JVProtocolTimeouts t;
    t.m_idleMs = 200;
    t.m_stallMs = 20000;
    std::thread peer(
        [&]()
        {
            const std::string frame = Frame(18, std::string("STOP\n", 6));
            rawpeer::Write(link.peer, frame.substr(0, 4));
            // Longer than the idle time-out: a begun frame is given the stall limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            rawpeer::Write(link.peer, frame.substr(4));
        });
    JVProtocol_Data got;
    bool ok = false;
    // The first attempt may find the connection idle; a begun frame is never given up early.
    for (int attempt = 0; attempt < 50 && !ok && link.ours->IsConnected(); ++attempt)
        ok = ReceivePacket(*link.ours, got, t);
    peer.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(got.m_code, 18u);
    EXPECT_EQ(got.GetLength(), 6u);
}

namespace
{

// Sets the peak back to what is resident now; false when the system does not let it.
bool ResetPeakResident()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5" << std::flush;
    return bool(out);
}

} // namespace

// A peer that announces a large packet and sends a few bytes now and then, or that sends a frame
// a field at a time with pauses each shorter than the stall limit: the receive gives up within
// the stall limit from the frame's first byte, closes the connection, and never holds more
// memory than the bytes that came.
TEST(JVProtocol, AFrameThatTricklesIsAbandonedInTimeAndCostsOnlyWhatArrived)
{
    const std::string frame = Frame(18, std::string("STOP\n", 6));
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces; // written one after the other, kGap apart
    };
    const Case cases[] = {
        {"the fields one by one",
         {frame.substr(0, 4), frame.substr(4, 4), frame.substr(8, 4), frame.substr(12, 6),
          frame.substr(18)}},
        {"16 MiB announced, bytes trickled",
         {U32(0x01233210) + U32(1) + U32(JVPROTOCOL_MAX_LENGTH) + "0123456789", "a", "b", "c", "d",
          "e", "f", "g", "h", "i", "j"}},
    };
    const JVProtocolTimeouts t = Quick();
    constexpr auto kGap = std::chrono::milliseconds(200);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Link link;
        ASSERT_TRUE(link.Ok());
        const bool peakKnown = ResetPeakResident();
        const long before = yrk::test::ProcessStatusField(0, "VmHWM");
        std::atomic<bool> done{false};
        std::thread peer(
            [&]()
            {
                for (size_t i = 0; i < c.pieces.size() && !done; ++i)
                {
                    if (i > 0)
                        std::this_thread::sleep_for(kGap);
                    if (!rawpeer::Write(link.peer, c.pieces[i]))
                        break;
                }
            });
        // The first piece is there before the receive begins: the stall limit counts from it.
        ASSERT_TRUE(link.ours->WaitForRead(20000));
        JVProtocol_Data got;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ReceivePacket(*link.ours, got, t);
        const auto took = std::chrono::steady_clock::now() - start;
        done = true;
        peer.join();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(link.ours->IsConnected());
        EXPECT_TRUE(got.m_data.empty());
        EXPECT_LT(took, std::chrono::milliseconds(t.m_stallMs) + 4 * kGap)
            << "abandoned within the stall limit, not at the frame's end";
        if (peakKnown && before > 0)
        {
            EXPECT_LT(yrk::test::ProcessStatusField(0, "VmHWM") - before, 4 * 1024)
                << "kB held at the peak";
        }
    }
}

TEST(JVProtocol, PeerKilledMidSendEndsTheReceive)
{
    JVServerSocket server;
    ASSERT_TRUE(server.Listen(0));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const int fd = rawpeer::Connect(server.GetPort());
        const std::string frame = Frame(1, std::string(5000, 'x'));
        rawpeer::Write(fd, frame.substr(0, 2000));
        const char one = 1;
        (void)!write(ready[1], &one, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    auto ours = server.Accept(20000);
    ASSERT_TRUE(ours);
    char one;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    JVProtocol_Data got;
    EXPECT_FALSE(ReceivePacket(*ours, got, Quick()));
    EXPECT_FALSE(ours->IsConnected());
}

TEST(JVProtocol, SendToAPeerThatStopsReadingOrLeavesNeitherHangsNorKills)
{
    {
        // The peer never reads: the send gives up after its time-out with part of the frame
        // written, and then the connection is closed.
        Link link;
        ASSERT_TRUE(link.Ok());
        const std::vector<uint8_t> big(JVPROTOCOL_MAX_LENGTH, 0x55);
        EXPECT_FALSE(SendPacket(*link.ours, JVProtocol_Data(JVPROTOCOL_CONFIG, big), Quick()));
        EXPECT_FALSE(link.ours->IsConnected());
        EXPECT_TRUE(rawpeer::WaitForEnd(link.peer));
    }
    {
        // The peer never reads and every frame so far went whole: for a sender that serves many
        // peers the first send that cannot be made closes the connection, even when not a byte
        // of its frame went out, and the sends after it fail at once.
        Link link;
        ASSERT_TRUE(link.Ok());
        const std::vector<uint8_t> small(4, 1);
        bool failed = false;
        for (int i = 0; i < 1000000 && !failed; ++i)
            failed = !SendPacketOrClose(*link.ours, JVPROTOCOL_STATUS, small.data(), small.size(),
                                        Quick());
        EXPECT_TRUE(failed);
        EXPECT_FALSE(link.ours->IsConnected());
        EXPECT_TRUE(rawpeer::WaitForEnd(link.peer));
        // A packet refused for its length leaves the connection as it was.
        Link other;
        ASSERT_TRUE(other.Ok());
        const std::vector<uint8_t> tooBig(JVPROTOCOL_MAX_LENGTH + 1);
        EXPECT_FALSE(
            SendPacketOrClose(*other.ours, JVPROTOCOL_CONFIG, tooBig.data(), tooBig.size()));
        EXPECT_TRUE(other.ours->IsConnected());
    }
    {
        // The peer has gone: no SIGPIPE, sends fail soon.
        Link link;
        ASSERT_TRUE(link.Ok());
        link.ClosePeer();
        bool failed = false;
        for (int i = 0; i < 100 && !failed; ++i)
        {
            failed = !SendPacket(
                *link.ours, JVProtocol_Data(JVPROTOCOL_EXCLUSIVEIO, std::vector<uint8_t>(1000, 1)));
            if (!failed)
                link.ours->WaitForRead(50); // lets the peer's reset arrive
        }
        EXPECT_TRUE(failed);
        EXPECT_FALSE(link.ours->IsConnected());
    }
}

TEST(JVProtocol, OverlongPacketIsRefusedBeforeAnythingIsWritten)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    const std::vector<uint8_t> tooBig(JVPROTOCOL_MAX_LENGTH + 1);
    EXPECT_FALSE(SendPacket(*link.ours, JVProtocol_Data(JVPROTOCOL_CONFIG, tooBig)));
    EXPECT_TRUE(link.ours->IsConnected());
    ASSERT_TRUE(SendEmptyPacket(*link.ours, JVPROTOCOL_START));
    EXPECT_EQ(ToHex(rawpeer::Read(link.peer, 16)), ToHex(Frame(JVPROTOCOL_START)));
}

// The fetch thread relays instrument output while the GUI thread sends: their frames must
// never mix on the wire.
TEST(JVProtocol, ConcurrentSendersNeverInterleaveFrames)
{
    Link link;
    ASSERT_TRUE(link.Ok());
    constexpr int kPerThread = 300;
    auto sender = [&](uint32_t code, uint8_t fill, size_t size)
    {
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(
                SendPacket(*link.ours, JVProtocol_Data(code, std::vector<uint8_t>(size, fill))));
    };
    std::thread a(sender, JVPROTOCOL_EXCLUSIVEIO, 0xAA, 3000);
    std::thread b(sender, JVPROTOCOL_DEVICECMD, 0xBB, 7);
    int seen[2] = {0, 0};
    bool intact = true;
    for (int i = 0; i < 2 * kPerThread && intact; ++i)
    {
        const std::string header = rawpeer::Read(link.peer, 12);
        ASSERT_EQ(header.size(), 12u);
        const uint32_t code = static_cast<uint8_t>(header[4]);
        const uint32_t length = static_cast<uint8_t>(header[8]) | static_cast<uint8_t>(header[9])
                                                                      << 8;
        const std::string rest = rawpeer::Read(link.peer, length + 4);
        const bool isA = code == JVPROTOCOL_EXCLUSIVEIO && length == 3000 &&
                         rest.substr(0, length) == std::string(3000, '\xAA');
        const bool isB = code == JVPROTOCOL_DEVICECMD && length == 7 &&
                         rest.substr(0, length) == std::string(7, '\xBB');
        intact = (isA || isB) && rest.substr(length) == U32(0x32100123);
        ++seen[isA ? 0 : 1];
    }
    a.join();
    b.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(seen[0], kPerThread);
    EXPECT_EQ(seen[1], kPerThread);
}
