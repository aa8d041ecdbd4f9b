// The plug-in application against a fake controller: registration, modes, request lists, status
// and the checks of packets that are too short for their fields.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include <wx/intl.h>

#include "src/config/jvconfig.h"
#include "src/config/jvlanguage.h"
#include "src/plugin/sources/jvplugsrc.h"
#include "src/shm/jvshmbase.h"
#include "src/threads/jvevent.h"
#include "tests/src/plugin/plugtest_support.h"

using namespace yrk;
using namespace yrk::test;
using rawpeer::U32;

TEST(PlugArguments, PortIsTheLastDashPValueElse4141)
{
    const struct
    {
        std::vector<wxString> args;
        uint16_t port;
    } cases[] = {
        {{"plug", "-p5000"}, 5000},
        {{"plug", "-p", "5000"}, 5000},
        {{"plug", "-p", "5000", "-p", "6000"}, 6000},
        {{"plug"}, 4141},
        {{"plug", "-c", "2", "-p"}, 4141},
        {{"plug", "-pabc"}, 4141},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JVPlugApp::ParsePort(c.args), c.port) << c.args.size();
}

TEST_F(PlugLinkTest, NoControllerListeningFailsStartUp)
{
    // The inner controller exists only to obtain a port number. It is gone at the end of the
    // block, so nothing listens on that port when Init tries to connect, and the socket must then
    // stay null.
    uint16_t port = 0;
    {
        FakeController gone;
        port = gone.GetPort();
    }
    m_app->SetArguments({"plug", "-p", wxString::Format("%u", port)});
    EXPECT_FALSE(m_app->Init("Table"));
    EXPECT_EQ(m_app->GetSocket(), nullptr);
}

TEST_F(PlugLinkTest, HelloIsAnsweredWithTheTitleThenThePluginNumber)
{
    // Bound before Init, so that no registration can pass uncounted. The count must be exactly 1
    // for one hello.
    int registered = 0;
    m_app->GetEventTarget()->Bind(JVEVT_REGISTERED, [&](JVEvent&) { ++registered; });
    m_app->SetArguments({"plug", "-p", m_ctrl.PortText(), "-c", "3"});
    ASSERT_TRUE(m_app->Init("Table"));
    ASSERT_TRUE(m_ctrl.Accept());
    // The controller's hello carries two 32-bit numbers: the serial the plug-in takes on, here 7,
    // and then a 1 that shows up as IsRestricted. Start() sends 0 in that second place.
    m_ctrl.Send(13, U32(7) + U32(1));
    // Plug-in and controller share this one thread, so the packet is handled only while Pump polls
    // the socket. Reading the answers before this point would wait for frames not yet written.
    ASSERT_TRUE(Pump(*m_app, [&] { return m_app->GetSerial() == 7; }));
    EXPECT_TRUE(m_app->IsRestricted());
    EXPECT_EQ(registered, 1);
    const RawFrame hello = m_ctrl.Read();
    EXPECT_EQ(hello.code, 13u);
    // The length 6 takes in the terminating zero: five letters and one zero byte go over the link.
    EXPECT_EQ(hello.data, std::string("Table", 6));
    const RawFrame number = m_ctrl.Read();
    EXPECT_EQ(number.code, 14u);
    EXPECT_EQ(number.data, U32(3));
}

TEST_F(PlugLinkTest, WithoutDashCNoPluginNumberIsSent)
{
    ASSERT_TRUE(Start());
    // Start() has already read the answer to the hello, so a frame of code 14 would be the one
    // thing to break this silence.
    EXPECT_TRUE(m_ctrl.Silent(300));
}

TEST_F(PlugLinkTest, EveryModeCodeSwitchesModeAndSource)
{
    ASSERT_TRUE(Start({}, 5));
    int changes = 0;
    m_app->GetEventTarget()->Bind(JVEVT_MODE_CHANGED, [&](JVEvent&) { ++changes; });
    // The plug-in is registered with serial 5. Code 9 names the holder: 5 makes this plug-in
    // exclusive, 6 gives the same mode without the access. Of these modes, only the shared one has
    // a data source.
    const struct
    {
        uint32_t code;
        std::string data;
        int mode;
        bool exclusive;
        bool source;
    } cases[] = {
        {8, "", JVPLUGIN_MODE_SHARED, false, true},
        {24, "", JVPLUGIN_MODE_CONFIG, false, false},
        {9, U32(5), JVPLUGIN_MODE_EXCLUSIVE, true, false},
        {9, U32(6), JVPLUGIN_MODE_EXCLUSIVE, false, false},
        {23, "", JVPLUGIN_MODE_NONE, false, false},
    };
    // The wait counts events instead of looking at the mode, because the two packets of code 9
    // leave the mode equal. A wait for the mode would pass on the second one before it was
    // handled.
    int expected = 0;
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SendAndPump(c.code, c.data, [&] { return changes == expected + 1; })) << c.code;
        ++expected;
        EXPECT_EQ(m_app->GetMode(), c.mode) << c.code;
        EXPECT_EQ(m_app->IsExclusive(), c.exclusive) << c.code;
        EXPECT_EQ(m_app->GetSource() != nullptr, c.source) << c.code;
    }
}

TEST_F(PlugLinkTest, RequestListsOfCodes11And12ReplaceTheListAndColumns)
{
    ASSERT_TRUE(Start());
    std::vector<JVRq> change;
    bool flag = false;
    m_app->GetEventTarget()->Bind(JVEVT_REQUESTS_ADDED,
                                  [&](JVRqListChangeEvent& e)
                                  {
                                      change = e.GetChangeList();
                                      flag = e.GetFlag();
                                  });
    // n = 1 and three records: the change is the first, the list the other two.
    const std::string added =
        U32(1) + U32(1) + RawRecord("P") + RawRecord("U", 1, 3) + RawRecord("I");
    ASSERT_TRUE(SendAndPump(11, added, [&] { return m_app->GetRequests().size() == 2; }));
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(change[0].GetName(), "P");
    // Two numbers lead a packet of code 11, the flag and n, and the records follow them. Here both
    // are 1, so the flag arrives as true.
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_app->GetRequests()[0].GetName(), "U");
    ASSERT_EQ(m_app->GetColumns().size(), 4u); // U[1..3] and I
    // U takes columns 0 to 2, so column 3 is the first one of I, the request with index 1. The
    // search for the base index goes the other way, from request 1 back to column 3.
    EXPECT_EQ(m_app->GetColumns()[3].m_requestIndex, 1);
    EXPECT_EQ(m_app->FindRequestBaseIndex(m_app->GetRequests()[1]), 3);
    EXPECT_EQ(m_app->GetColumns()[0].m_formatter.GetSeparator(), ',');

    // n = 1 and four records: the pair is the first two, the list the last two.
    std::vector<JVRq> pairs;
    m_app->GetEventTarget()->Bind(JVEVT_REQUESTS_REMOVED,
                                  [&](JVRqListChangeEvent& e) { pairs = e.GetChangeList(); });
    const std::string removed =
        U32(1) + RawRecord("A") + RawRecord("B") + RawRecord("C") + RawRecord("D");
    // The list already holds two requests from the first half of the test, so its size cannot tell
    // when this packet has been handled. The event's pair can.
    ASSERT_TRUE(SendAndPump(12, removed, [&] { return pairs.size() == 2; }));
    ASSERT_EQ(m_app->GetRequests().size(), 2u);
    EXPECT_EQ(m_app->GetRequests()[0].GetName(), "C");
    EXPECT_EQ(m_app->GetColumns().size(), 2u);
}

TEST_F(PlugLinkTest, SendersPutTheRightBytesOnTheWire)
{
    ASSERT_TRUE(Start());
    // The string returned by RawRecord lives only to the end of this statement, so the request
    // must have taken over the bytes by then.
    JVRq u(JVRqRaw::FromBytes(reinterpret_cast<const uint8_t*>(RawRecord("U").data())));
    m_app->SendAddRequests({u}, false);
    // The false of the call goes out as the leading 0. No count follows it, just the record
    // itself.
    RawFrame f = m_ctrl.Read();
    EXPECT_EQ(f.code, 4u);
    EXPECT_EQ(f.data, U32(0) + RawRecord("U"));
    m_app->SendAddRequests(std::vector<JVRq>{}, false); // nothing for an empty list
    m_app->SendRemoveRequests(std::vector<JVRq>{});
    // The next frame being code 5 proves that the empty addition sent nothing. An empty removal,
    // in contrast, does go out, as a packet without data.
    f = m_ctrl.Read();
    EXPECT_EQ(f.code, 5u);
    EXPECT_TRUE(f.data.empty());
    m_app->SetMaxRequests(1);
    m_app->SendCode10();
    f = m_ctrl.Read();
    EXPECT_EQ(f.code, 10u);
    // Code 10 carries the maximum set just before, as one 32-bit number.
    EXPECT_EQ(f.data, U32(1));
    EXPECT_TRUE(m_app->SendText("FRMT 0\n"));
    f = m_ctrl.Read();
    EXPECT_EQ(f.code, 18u);
    // Seven characters with the line feed, and the zero byte that ends the text.
    EXPECT_EQ(f.data.size(), 8u);
}

TEST_F(PlugLinkTest, StatusQueryQueuesAStopAndAnswersItAfterwards)
{
    ASSERT_TRUE(Start());
    // The STOP arrives before the answer: it waits and is handled once the status is in.
    m_ctrl.Send(15);
    // Both packets are sent before the query because QueryStatus blocks this thread, which could
    // not play the controller meanwhile.
    m_ctrl.Send(6, U32(8));
    EXPECT_EQ(m_app->QueryStatus(), 8u);
    // The plug-in's own question comes first on the wire, and the answer to the STOP follows. The
    // reverse order would mean that the STOP was handled during the wait.
    EXPECT_EQ(m_ctrl.Read().code, 6u);
    EXPECT_EQ(m_ctrl.Read().code, 17u);
}

// A controller answers nothing before the plug-in's hello: a status asked for before the
// controller's hello came (as a plug-in that opens the instrument at its start asks) is
// answered once the hello that arrives during the wait has been answered, at once; the
// registration is dispatched after the wait, and the hello is answered once.
TEST_F(PlugLinkTest, AHelloThatArrivesDuringAWaitIsAnsweredAtOnce)
{
    int registered = 0;
    m_app->GetEventTarget()->Bind(JVEVT_REGISTERED, [&](JVEvent&) { ++registered; });
    // Start() is not used here, since it would complete the registration before the query and
    // leave no hello to arrive during the wait.
    m_app->SetArguments({"plug", "-p", m_ctrl.PortText()});
    ASSERT_TRUE(m_app->Init("Table"));
    ASSERT_TRUE(m_ctrl.Accept());
    std::vector<uint32_t> seen;
    // The query blocks the test's thread, so the controller needs its own. It holds back the
    // status until it has read the plug-in's code 13. If the hello were left unanswered during the
    // wait, the query would run into its time-out and give 2 instead of 0.
    std::thread controller(
        [&]
        {
            m_ctrl.Send(13, U32(7) + U32(0));
            for (RawFrame f = m_ctrl.Read(); f.code != 0; f = m_ctrl.Read())
            {
                seen.push_back(f.code);
                if (f.code == 13)
                    break;
            }
            m_ctrl.Send(6, U32(0));
        });
    // This has to stay an EXPECT: an ASSERT would leave the function with the thread still
    // joinable, and its destructor would then end the whole test program.
    EXPECT_EQ(m_app->QueryStatus(), 0u) << "answered before its own time-out";
    // The thread fills the list of codes without a lock, so the list may be read only after the
    // join.
    controller.join();
    EXPECT_EQ(seen, (std::vector<uint32_t>{6, 13}));
    EXPECT_EQ(m_app->GetSerial(), 7);
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(m_ctrl.Silent(300)) << "one answer to the hello";
}

TEST_F(PlugLinkTest, StatusWithoutAnswerIsTwoAfterItsOwnTimeOut)
{
    ASSERT_TRUE(Start());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_app->QueryStatus(), 2u);
    // Its own 5 s, not the 10 s of the deregistration.
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the wait was not cut short. The upper one lies a second below the
    // deregistration's time-out, so that using the wrong constant would fail here.
    EXPECT_GE(waited, std::chrono::milliseconds(JVPlugApp::StatusTimeoutMs));
    EXPECT_LT(waited, std::chrono::milliseconds(JVPlugApp::DeRegisterTimeoutMs - 1000));
}

TEST_F(PlugLinkTest, AShortWaitForAnAnswerKeepsItsTimeOutAndAnswersWhatCameMeanwhile)
{
    ASSERT_TRUE(Start());
    // The instrument proxy polls with 1 ms: with nothing there it must be back at once, or the
    // plug-in's window stands still while its caller loops.
    auto start = std::chrono::steady_clock::now();
    // Code 0 stands for no packet within the time. The limit of 100 ms for a wait of 1 ms leaves
    // room for a busy machine.
    EXPECT_EQ(m_app->WaitForNextPacket(JVPROTOCOL_EXCLUSIVEIO, 1).m_code, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    // A STOP that arrives during such a wait is answered as soon as the wait is over.
    m_ctrl.Send(16);
    ASSERT_TRUE(Pump(*m_app, [&] { return m_app->IsStarted(); }));
    m_ctrl.Send(15);
    start = std::chrono::steady_clock::now();
    // Pump is avoided on purpose, as its PollSocket would handle the STOP by itself. Here it must
    // be handled through the short waits alone, and the 20 s keep a failure from looping forever.
    while (m_app->IsStarted() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        m_app->WaitForNextPacket(JVPROTOCOL_EXCLUSIVEIO, 1);
    EXPECT_FALSE(m_app->IsStarted());
    EXPECT_EQ(m_ctrl.Read().code, 17u);
}

TEST_F(PlugLinkTest, SaveConfigAnswersWithPathAndDocument)
{
    ASSERT_TRUE(Start());
    m_app->GetEventTarget()->Bind(
        JVEVT_SAVE_CONFIG,
        [](JVLoadSaveEvent& e) { e.GetXml()->InsertEndChild(e.GetXml()->NewElement("config")); });
    m_ctrl.Send(14);
    // Silent is asked for 1 ms in each round and leaves the frame in place for the Read that
    // follows.
    ASSERT_TRUE(Pump(*m_app, [&] { return !m_ctrl.Silent(1); }));
    const RawFrame f = m_ctrl.Read();
    ASSERT_EQ(f.code, 1u);
    // The data is the path, a zero byte, the document and another zero byte. The path is the
    // program's first argument, "plug". The search for the element starts at the first zero, so it
    // cannot match within the path.
    const size_t zero = f.data.find('\0');
    ASSERT_NE(zero, std::string::npos);
    EXPECT_EQ(f.data.substr(0, zero), "plug");
    EXPECT_NE(f.data.find("<config/>", zero), std::string::npos);
    EXPECT_EQ(f.data.back(), '\0');
}

TEST_F(PlugLinkTest, ConfigurationTextsThatDoNotParseAreDropped)
{
    ASSERT_TRUE(Start());
    int loads = 0;
    m_app->GetEventTarget()->Bind(JVEVT_LOAD_CONFIG, [&](JVLoadSaveEvent&) { ++loads; });
    m_ctrl.Send(1, FakeController::Text("<config><unclosed></config>"));
    m_ctrl.Send(1, "<config/>"); // no zero byte
    m_ctrl.Send(1, FakeController::Text("<config/>"));
    ASSERT_TRUE(Pump(*m_app, [&] { return loads == 1; }));
    // The condition never holds, so this pumps for the full 100 ms. Had one of the bad texts been
    // loaded, the wait above could have ended early, and the good one would raise the count to 2
    // here.
    Pump(
        *m_app, [] { return false; }, 100);
    EXPECT_EQ(loads, 1);
}

// Packets shorter than their fields, or announcing more than they hold, change nothing.
TEST_F(PlugLinkTest, MalformedPacketsAreIgnored)
{
    ASSERT_TRUE(Start({}, 5));
    ASSERT_TRUE(SendAndPump(11, U32(0) + U32(0) + RawRecord("U"),
                            [&] { return m_app->GetRequests().size() == 1; }));
    // Each row is checked against serial 5, one request and no values. For the slice that wraps
    // around, 0xFFFFFFFF + 2 is 1 in 32 bits, so a check of the plain sum would let it through.
    // Half a pair is three numbers, and even its complete first pair must not be applied.
    const struct
    {
        const char* what;
        uint32_t code;
        std::string data;
    } cases[] = {
        {"hello of 4 bytes", 13, U32(9)},
        {"exclusive mode of 2 bytes", 9, std::string(2, '\x05')},
        {"semaphore of 3 bytes", 21, std::string(3, '\x01')},
        {"requests added with more records than present", 11, U32(0) + U32(5) + RawRecord("X")},
        {"requests removed with more pairs than present", 12, U32(2) + RawRecord("X")},
        {"record mode path without zero", 7, "/tmp/none.jvr"},
        {"view record path without zero", 22, "/tmp/none.jvr"},
        {"slice beyond the mapping", 3, U32(JVShmLayout::MaxValues) + U32(2)},
        {"slice that wraps around", 3, U32(0xFFFFFFFF) + U32(2)},
        {"half a pair", 3, U32(1) + U32(1) + U32(1)},
        {"status answer of 1 byte", 6, "x"},
    };
    for (const auto& c : cases)
    {
        m_ctrl.Send(c.code, c.data);
        // The same link still works afterwards: a complete mode packet gets through.
        ASSERT_TRUE(SendAndPump(24, "", [&] { return m_app->GetMode() == JVPLUGIN_MODE_CONFIG; }))
            << c.what;
        EXPECT_EQ(m_app->GetSerial(), 5) << c.what;
        EXPECT_EQ(m_app->GetRequests().size(), 1u) << c.what;
        EXPECT_EQ(m_app->GetValueCount(), 0u) << c.what;
        EXPECT_FALSE(m_app->IsExitRequested()) << c.what;
        // Back to no mode, or the next row's wait for the configuration mode would hold at once,
        // before its malformed packet was handled.
        ASSERT_TRUE(SendAndPump(23, "", [&] { return m_app->GetMode() == JVPLUGIN_MODE_NONE; }));
    }
}

TEST_F(PlugLinkTest, AListRangeNoRecordCouldCarryGetsNoColumns)
{
    ASSERT_TRUE(Start());
    // The range 0 to 0x7FFFFFF0 would ask for 2147483633 columns. The request stays in the list
    // but gets none, so the single column belongs to I, with request index 1.
    const std::string list = U32(0) + U32(0) + RawRecord("U", 0, 0x7FFFFFF0) + RawRecord("I");
    ASSERT_TRUE(SendAndPump(11, list, [&] { return m_app->GetRequests().size() == 2; }));
    ASSERT_EQ(m_app->GetColumns().size(), 1u);
    EXPECT_EQ(m_app->GetColumns()[0].m_requestIndex, 1);
}

TEST_F(PlugLinkTest, EveryRebuildOfTheColumnsTakesTheDigitsTheStoreHoldsNow)
{
    // SetUp points HOME at this folder, so this is the store the plug-in reads. Each temporary
    // stream replaces the whole file and closes at the end of its statement, before the next
    // packet is sent.
    const std::string store = m_dir.File("home") + "/.Juvano";
    std::ofstream(store) << "[misc]\nlanguage=56\n[settings]\nnumdigits=6\n";
    ASSERT_TRUE(Start());
    const auto digits = [&] { return m_app->GetColumns().at(0).m_formatter.GetDigits(); };
    // The number of columns goes from 0 to 1, to 2 and back to 1, so each wait can end only after
    // the columns were rebuilt.
    ASSERT_TRUE(SendAndPump(11, U32(0) + U32(0) + RawRecord("U"),
                            [&] { return m_app->GetColumns().size() == 1; }));
    EXPECT_EQ(digits(), 6);
    // The controller's options write the store while the plug-in runs.
    std::ofstream(store) << "[misc]\nlanguage=56\n[settings]\nnumdigits=3\n";
    ASSERT_TRUE(SendAndPump(11, U32(0) + U32(0) + RawRecord("U") + RawRecord("I"),
                            [&] { return m_app->GetColumns().size() == 2; }));
    EXPECT_EQ(digits(), 3);
    std::ofstream(store) << "[misc]\nlanguage=56\n[settings]\nnumdigits=8\n";
    ASSERT_TRUE(SendAndPump(12, U32(1) + RawRecord("I") + RawRecord("I") + RawRecord("U"),
                            [&] { return m_app->GetColumns().size() == 1; }));
    EXPECT_EQ(digits(), 8) << "a value removed rebuilds the columns too";
}

TEST_F(PlugLinkTest, MissingLanguageIsWrittenAsEnglishAndStoredNumbersMapToTheToolkits)
{
    ASSERT_TRUE(Start());
    // SetUp creates an empty home folder, so a store found here was written by the start itself.
    std::ifstream in(m_dir.File("home") + "/.Juvano");
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(stored.find("language=56"), std::string::npos) << stored;
    EXPECT_TRUE(JVPlugApp::IsGerman(88));
    EXPECT_FALSE(JVPlugApp::IsGerman(56));
    EXPECT_FALSE(JVPlugApp::IsGerman(93));
    EXPECT_EQ(LanguageFromStoredNumber(88), wxLANGUAGE_GERMAN_AUSTRIAN);
    EXPECT_EQ(LanguageFromStoredNumber(56), wxLANGUAGE_ENGLISH);
    // A number without an entry falls back to English.
    EXPECT_EQ(LanguageFromStoredNumber(12345), wxLANGUAGE_ENGLISH);
}

TEST_F(PlugLinkTest, APollFromInsideAHandlerMakesTheRunningOneReadAgainInsteadOfNesting)
{
    ASSERT_TRUE(Start());
    int depth = 0;
    int deepest = 0;
    int changes = 0;
    m_app->GetEventTarget()->Bind(JVEVT_MODE_CHANGED,
                                  [&](JVEvent&)
                                  {
                                      // A nested call would enter before the outer one had counted
                                      // down, and the deepest value would become 2.
                                      ++depth;
                                      deepest = std::max(deepest, depth);
                                      ++changes;
                                      // A window's modal loop polls the link while the packet is
                                      // still being handled.
                                      if (changes == 1)
                                          m_app->PollSocket();
                                      --depth;
                                  });
    // Both packets are sent before the first poll, so the second can already be waiting when the
    // handler polls. The final mode shows that they were handled in order.
    m_ctrl.Send(24);
    m_ctrl.Send(23);
    ASSERT_TRUE(Pump(*m_app, [&] { return changes == 2; }));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(m_app->GetMode(), JVPLUGIN_MODE_NONE);
}
