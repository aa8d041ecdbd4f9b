// The fetch thread over a real pseudo-terminal fed by a script: blocks in any portions become
// rows, a malformed stream, a vanished instrument or one quiet for longer than the owner's wait
// ends the acquisition with the fetch-end event, a stop ends it without one, and in exclusive
// mode every byte is relayed unchanged.
#include "controller/device/fetch/jvfetch.h"

#include "fetchtestowner.h"
#include "platform/io/serialport.h"
#include "tests/platform/io/ptyinstrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace yrk;
using namespace yrk::test;

namespace
{

std::string Block(const std::vector<uint32_t>& words)
{
    std::string data;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((w >> (8 * i)) & 0xFF);
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data + "\n";
}

// Record n: the clock 1 s further for each, then the counter and its square.
std::vector<uint32_t> Record(uint32_t n)
{
    std::vector<uint32_t> words = ClockWords(1765800000000000ull + n * 1000000ull);
    words.push_back(n);
    words.push_back(n * n);
    return words;
}

class Fetch : public testing::Test
{
protected:
    void SetUp() override
    {
        SerialSettings settings;
        settings.baudRate = 115200;
        ASSERT_EQ(m_port.Open(m_pty.SlavePath().c_str(), &settings), 0);
        m_owner.io = &m_port;
        // Recording with append rows clear: records are decoded and written nowhere.
        m_owner.mode = JVMODE_RECORDING;
        m_owner.decoder.Rebuild({DateRq(), TimeRq(), TypedRq("N", 1), TypedRq("Q", 1)});
    }
    void TearDown() override
    {
        if (m_fetch)
            m_fetch->Stop();
    }
    // outputWaitMs as the owner gives it: 0 waits for ever.
    void Start(long outputWaitMs = 0)
    {
        m_fetch = std::make_unique<JVFetch>(&m_owner, &m_owner.decoder, 0, outputWaitMs);
        ASSERT_EQ(m_fetch->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(m_fetch->Run(), wxTHREAD_NO_ERROR);
    }

    PtyInstrument m_pty;
    wxSerialPort m_port;
    FetchTestOwner m_owner;
    std::unique_ptr<JVFetch> m_fetch;
};

} // namespace

TEST_F(Fetch, BlocksInAnyPortionsBecomeRows)
{
    m_owner.mode = JVMODE_RECORDING; // append rows clear: decoded, written nowhere
    std::string stream;
    for (uint32_t n = 0; n < 40; ++n)
        stream += Block(Record(n));
    // Two blocks back to back without a line feed between them.
    std::string joined = Block(Record(40));
    joined.pop_back();
    stream += joined + Block(Record(41));
    Start();
    // Portions of growing size cut the blocks at every kind of place.
    size_t pos = 0;
    for (size_t step = 1; pos < stream.size(); ++step)
    {
        m_pty.Feed(stream.substr(pos, step % 23));
        pos += step % 23;
    }
    ASSERT_TRUE(m_owner.WaitRows(42));
    const auto rows = m_owner.Rows();
    ASSERT_EQ(rows.size(), 42u);
    for (uint32_t n = 0; n < 42; ++n)
    {
        EXPECT_EQ(rows[n].timeStamp, 1765800000000ull + n * 1000ull);
        EXPECT_EQ(rows[n].values[2], double(n));
        EXPECT_EQ(rows[n].values[3], double(n * n));
    }
    m_fetch->Stop();
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 0u) << "a requested stop posts no end";
}

class FetchMalformed : public Fetch, public testing::WithParamInterface<const char*>
{
};

TEST_P(FetchMalformed, EndsWithTheEventAndALogLine)
{
    Start();
    // A good record first: the thread is known to read when the fault comes.
    m_pty.Feed(Block(Record(0)));
    ASSERT_TRUE(m_owner.WaitRows(1));
    m_pty.Feed(GetParam());
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    m_fetch->Wait(); // the thread ended by itself
    EXPECT_EQ(m_fetch->GetParser().GetState(), DefiniteLengthBlockParser::STATE_WAIT_HASH)
        << "the parser is reset";
    const auto events = m_owner.sink.All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, JVEVT_LOG);
    EXPECT_EQ(events[0].number, JVLOG_LEVEL_TRACE);
    EXPECT_FALSE(events[0].text.empty());
    EXPECT_EQ(events[1].type, JVEVT_FETCH_END);
    EXPECT_EQ(events[1].id, -1);
}

// Digit count 0, a letter for the digit count, garbage after a block's data.
INSTANTIATE_TEST_SUITE_P(Streams, FetchMalformed, testing::Values("#0", "#A12", "#14abcdX"));

TEST_F(Fetch, VanishedInstrumentEndsWithTheEvent)
{
    Start();
    const std::string record = Block(Record(0));
    // Half a record, then the instrument is gone.
    m_pty.Feed(record + record.substr(0, 9));
    ASSERT_TRUE(m_owner.WaitRows(1));
    m_pty.CloseMaster();
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    m_fetch->Wait();
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 1u);
    EXPECT_EQ(m_owner.Rows().size(), 1u);
}

struct QuietCase
{
    const char* name;
    uint32_t records; // sent at once at the start
    bool flowing;     // then one record every 25 ms for three times the wait
};

void PrintTo(const QuietCase& c, std::ostream* out)
{
    *out << c.name;
}

class FetchQuiet : public Fetch, public testing::WithParamInterface<QuietCase>
{
};

// An instrument that sends nothing (its query refused), or no more after some records, while its
// line stays up: once the wait has passed since the last record the acquisition ends with the
// event and says why. A steady flow of records for far longer than the wait keeps it going: the
// wait counts from the last record, not from the start.
TEST_P(FetchQuiet, ALineQuietForLongerThanTheWaitEndsWithTheEvent)
{
    using Clock = std::chrono::steady_clock;
    const long waitMs = ScaledMs(300);
    // Taken before the last bytes go out: the thread cannot have seen them earlier.
    auto lastRecord = Clock::now();
    Start(waitMs);
    uint32_t fed = 0;
    for (; fed < GetParam().records; ++fed)
    {
        lastRecord = Clock::now();
        m_pty.Feed(Block(Record(fed)));
    }
    const auto flowEnds = Clock::now() + std::chrono::milliseconds(3 * waitMs);
    while (GetParam().flowing && Clock::now() < flowEnds)
    {
        lastRecord = Clock::now();
        m_pty.Feed(Block(Record(fed++)));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 0u) << "ended while the records came";
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    const auto quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastRecord);
    EXPECT_GE(quiet.count(), waitMs) << "ended before the wait had passed since the last record";
    m_fetch->Wait();
    EXPECT_EQ(m_owner.Rows().size(), fed);
    const auto events = m_owner.sink.All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, JVEVT_LOG);
    EXPECT_EQ(events[0].number, JVLOG_LEVEL_TRACE);
    EXPECT_TRUE(events[0].text.Contains(wxString::Format("%ld ms", waitMs))) << events[0].text;
    EXPECT_EQ(events[1].type, JVEVT_FETCH_END);
}

INSTANTIATE_TEST_SUITE_P(RecordsFirst, FetchQuiet,
                         testing::Values(QuietCase{"Nothing", 0, false},
                                         QuietCase{"ThreeRecords", 3, false},
                                         QuietCase{"SteadyFlow", 0, true}),
                         [](const testing::TestParamInfo<QuietCase>& info)
                         { return std::string(info.param.name); });

TEST_F(Fetch, ARefusedRecordStopsReadingWithOneEvent)
{
    Start();
    // The clock goes back one second, then a good record follows that must not be decoded.
    m_pty.Feed(Block(Record(5)) + Block(Record(4)) + Block(Record(6)));
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    m_fetch->Wait();
    EXPECT_EQ(m_owner.Failure(), ValueRecordDecoder::TimeWentBack);
    EXPECT_EQ(m_owner.Rows().size(), 1u);
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 1u)
        << "posted by the owner, not again by the thread";
}

TEST_F(Fetch, WithoutTransportOnlyBinaryModeReportsTheEnd)
{
    m_owner.io = nullptr;
    for (int mode : {JVMODE_EXCLUSIVE, JVMODE_RECORDING})
    {
        m_owner.mode = mode;
        Start();
        m_fetch->Wait();
    }
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 1u);
}

TEST_F(Fetch, ExclusiveModeRelaysEveryByteUnchanged)
{
    m_owner.mode = JVMODE_EXCLUSIVE;
    Start();
    // Answers, a block and bytes that would upset the block parser all pass as they are.
    std::string bytes = "YRK,VXM240,123,1.000\n#0garbage" + Block(Record(0));
    bytes += std::string(5000, '\x01') + "end\n";
    bytes += std::string("\0\xff", 2);
    m_pty.Feed(bytes);
    ASSERT_TRUE(m_owner.WaitForwarded(std::string("end\n") + std::string("\0\xff", 2)));
    EXPECT_EQ(m_owner.Forwarded(), bytes);
    EXPECT_TRUE(m_owner.Rows().empty());
    // A vanished instrument does not end the relay: only a stop does.
    m_pty.CloseMaster();
    m_fetch->Stop();
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 0u);
}
