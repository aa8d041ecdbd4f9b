// The record decoder: words to values by data type, the clock words to a time stamp and the two
// time values, the time-order check, and where complete records go in each mode.
#include "controller/device/fetch/valuerecorddecoder.h"

#include "fetchtestowner.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <thread>

using namespace yrk;
using namespace yrk::test;

namespace
{

// 1 * 3600 + 2 * 60 + 3 = 3723 seconds and 4 ms. The value is below 2^32, so the upper clock word
// is 0.
constexpr uint64_t kExampleMicros = 3723004000ull; // 01:02:03.004 on 1970-01-01

// Feeds one record: the clock words, then the rest. The results of AddWord, in order.
std::vector<int> Feed(ValueRecordDecoder& decoder, uint64_t micros,
                      const std::vector<uint32_t>& rest)
{
    // FinishRecord is left to the caller: AddWord only reports that the record is complete, and
    // the time check and the storing come with FinishRecord.
    std::vector<int> results;
    std::vector<uint32_t> words = ClockWords(micros);
    words.insert(words.end(), rest.begin(), rest.end());
    for (uint32_t w : words)
        results.push_back(decoder.AddWord(w));
    return results;
}

uint32_t Bits(float f)
{
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, as the
    // instrument would send it.
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Seconds since 1970 of a civil time read as UTC.
int64_t AsUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm ignores the TZ variable, where mktime would apply the zone that the test has just
    // set.
    return static_cast<int64_t>(timegm(&t));
}

} // namespace

TEST(ValueRecordDecoder, WordsBecomeValuesByDataType)
{
    struct Case
    {
        int32_t type;
        uint32_t word;
        double value;
    };
    // Types 1, 3, 4, 5 and 8 read the word as a signed 32-bit integer, types 0, 2 and 9 as the
    // bits of a float. 0xFFFFFFFF tells them apart well: -1 as an integer, not a number as a
    // float.
    const Case cases[] = {
        {1, 0xFFFFFFFFu, -1.0},
        {3, 0xFFFFFFFFu, -1.0},
        {4, 0xFFFFFFFFu, -1.0},
        {5, 0xFFFFFFFFu, -1.0},
        {8, 0xFFFFFFFFu, -1.0},
        {1, 0x80000000u, -2147483648.0},
        {5, 123456u, 123456.0},
        {2, 0x3F800000u, 1.0},
        {2, Bits(-230.25f), -230.25},
        {0, 0x3F800000u, 1.0},
        {9, 0x40490FDBu, double(3.14159274f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " word " << std::hex << c.word);
        // Without an owner there is no mode, recording or shared memory; FinishRecord then just
        // keeps the record and reports it as handled.
        ValueRecordDecoder decoder(nullptr, JVRqListManager::EntryList{});
        decoder.Rebuild({DateRq(), TimeRq(), TypedRq("X", c.type)});
        EXPECT_EQ(Feed(decoder, kExampleMicros, {c.word}).back(),
                  ValueRecordDecoder::RecordComplete);
        EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
        // Values 0 and 1 come from the clock words, so the first measured value has index 2. An
        // exact comparison works because a double holds any float or 32-bit integer without
        // rounding.
        EXPECT_EQ(decoder.GetValue(2), c.value);
    }
}

TEST(ValueRecordDecoder, AddWordTellsWhereTheRecordStands)
{
    ValueRecordDecoder decoder(nullptr, JVRqListManager::EntryList{});
    // Elements 0 to 2 make three values, which with date and time gives the five counted below.
    decoder.Rebuild({DateRq(), TimeRq(), TypedRq("U", 2, 1, 0, 2)});
    ASSERT_EQ(decoder.GetValueCount(), 5u);
    // Twice over: the second record starts again with the first request.
    for (int record = 0; record < 2; ++record)
    {
        // One result per word: 2 when a request is filled and another follows (date, time), 1
        // inside the list (its first two elements), 3 when the record is complete. The second
        // record is 1 ms later and so passes the time check.
        EXPECT_EQ(Feed(decoder, kExampleMicros + record * 1000u, {1, 2, 3}),
                  (std::vector<int>{2, 2, 1, 1, 3}));
        EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
    }
    // A request that names no value takes no word.
    JVRq invalid = TypedRq("BAD", 2);
    invalid.SetModes(MeasuringModeList());
    decoder.Rebuild({DateRq(), TimeRq(), invalid, TypedRq("I", 2)});
    EXPECT_EQ(Feed(decoder, kExampleMicros, {Bits(4.5f)}), (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
    EXPECT_EQ(decoder.GetValue(2), 4.5);
}

TEST(ValueRecordDecoder, ClockWordsGiveTheTimeStampAndBothTimeValues)
{
    // The clock words carry local wall time. Value 0 turns it into seconds since 1970 in UTC and
    // so depends on the zone; the stamp and the milliseconds of the day keep the wall time and do
    // not.
    struct Case
    {
        const char* tz;
        uint64_t micros;
        uint64_t stamp;   // ms
        double seconds;   // value 0
        double dayMillis; // value 1
    };
    // These are wall times counted as if they were UTC, which is what the clock words hold. Noon
    // in July under CEST is 10:00 UTC, hence 7200 s less in the table; in January it is 3600 s
    // less.
    const int64_t summer = AsUtc(2026, 7, 1, 12, 0, 0);
    const int64_t winter = AsUtc(2026, 1, 15, 23, 59, 59);
    // Example for CET: 3723 - 3600 = 123 s. In the last row 5 - 3600 would be negative, and -1 is
    // expected instead. Microseconds are cut, not rounded: 999999 gives 999 ms, so the winter case
    // stays on its day with 86399999.
    const Case cases[] = {
        // 3,723,004,000 µs: 3,723,004 ms, 01:02:03.004, 3,723 s plus the offset west of UTC.
        {"UTC0", kExampleMicros, 3723004, 3723, 3723004},
        {"EST5", kExampleMicros, 3723004, 3723 + 5 * 3600, 3723004},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kExampleMicros, 3723004, 3723 - 3600, 3723004},
        // Daylight-saving time takes one hour more; the date word carries the upper half.
        {"CET-1CEST,M3.5.0,M10.5.0/3", uint64_t(summer) * 1000000 + 250000,
         uint64_t(summer) * 1000 + 250, double(summer - 7200), 12 * 3600000.0 + 250},
        {"CET-1CEST,M3.5.0,M10.5.0/3", uint64_t(winter) * 1000000 + 999999,
         uint64_t(winter) * 1000 + 999, double(winter - 3600), 86399999},
        // Before 1970 in UTC: no count of seconds.
        {"CET-1", 5000000, 5000, -1, 5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.micros);
        // Set before the decoder is built and kept for the whole pass, because value 0 is worked
        // out with the zone in force.
        TimeZone zone(c.tz);
        ValueRecordDecoder decoder(nullptr, JVRqListManager::EntryList{});
        decoder.Rebuild({DateRq(), TimeRq(), TypedRq("P", 2)});
        EXPECT_EQ(Feed(decoder, c.micros, {Bits(1.0f)}).back(), ValueRecordDecoder::RecordComplete);
        ASSERT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
        EXPECT_EQ(decoder.GetTimeStamp(), c.stamp);
        EXPECT_EQ(decoder.GetValue(0), c.seconds);
        EXPECT_EQ(decoder.GetValue(1), c.dayMillis);
        std::vector<double> latest;
        uint64_t stamp = 0;
        ASSERT_TRUE(decoder.GetLatestRecord(latest, stamp));
        EXPECT_EQ(stamp, c.stamp);
        EXPECT_EQ(latest, decoder.GetRecord());
    }
}

TEST(ValueRecordDecoder, AnyStepBackOfTheClockEndsTheAcquisition)
{
    ValueRecordDecoder decoder(nullptr, JVRqListManager::EntryList{});
    decoder.Rebuild({DateRq(), TimeRq()});
    // A whole number of milliseconds, so t + 999 still falls in the same one, while t - 1000 is
    // exactly one earlier: 1765799999999 after 1765800000000.
    const uint64_t t = 1765800000000000ull; // µs in 2025
    // The list holds just the two clock requests, so the record is complete without further words.
    Feed(decoder, t, {});
    ASSERT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
    Feed(decoder, t, {}); // the same millisecond again
    EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
    Feed(decoder, t + 999, {}); // still the same millisecond
    EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
    // One millisecond back: compared in microseconds against milliseconds, this passed.
    Feed(decoder, t - 1000, {});
    EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::TimeWentBack);
    std::vector<double> latest;
    uint64_t stamp = 0;
    ASSERT_TRUE(decoder.GetLatestRecord(latest, stamp));
    EXPECT_EQ(stamp, t / 1000) << "the refused record is not the latest";

    // A new acquisition may start on a clock that was set back.
    decoder.Rebuild({DateRq(), TimeRq()});
    // Rebuild forgets the latest record and also the last time stamp; otherwise the record 60 s
    // earlier would be refused below.
    EXPECT_FALSE(decoder.GetLatestRecord(latest, stamp));
    Feed(decoder, t - 60000000, {});
    EXPECT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);
}

TEST(ValueRecordDecoder, LookupsFindTheFirstValueOfARequest)
{
    TimeZone zone("UTC0");
    const JVRq u = TypedRq("U", 2, 1, 1, 3);
    const JVRq i = TypedRq("I", 5, 2);
    ValueRecordDecoder decoder(nullptr, JVRqListManager::EntryList{});
    decoder.Rebuild({DateRq(), TimeRq(), u, i, TypedRq("I", 5, 3)});
    Feed(decoder, kExampleMicros, {Bits(230.5f), Bits(231.5f), Bits(232.5f), 7, 9});
    ASSERT_EQ(decoder.FinishRecord(), ValueRecordDecoder::RecordHandled);

    EXPECT_EQ(decoder.GetValueOf(u), 230.5);
    EXPECT_EQ(decoder.GetValueOf(i), 7.0);
    EXPECT_EQ(decoder.GetValueOf(TypedRq("I", 5, 3)), 9.0);
    // Name and type match but no entry has channel 4; a lookup that finds nothing gives 0, which
    // the caller cannot tell from a measured 0.
    EXPECT_EQ(decoder.GetValueOf(TypedRq("I", 5, 4)), 0.0);
    // A part of a list (a trigger on one element) read from the entry that holds the list.
    const struct
    {
        int first, last;
        double value;
    } parts[] = {{1, 1, 230.5}, {2, 2, 231.5}, {3, 3, 232.5}, {2, 3, 231.5},
                 {4, 4, 0.0},   {0, 1, 0.0},   {3, 4, 0.0}};
    // A part gives the value of its first element: 2:3 starts one behind the list's start, at
    // index 2 + 1 = 3, which is 231.5. A part that sticks out of 1:3 on either side is not clipped
    // but counts as not found.
    for (const auto& part : parts)
        EXPECT_EQ(decoder.GetValueOf(TypedRq("U", 2, 1, part.first, part.last)), part.value)
            << part.first << ":" << part.last;
    EXPECT_EQ(decoder.GetValueOf(TypedRq("U", 2, 2, 2, 2)), 0.0) << "another channel";
    EXPECT_EQ(decoder.GetValueByName(u.GetDisplayName()), 230.5);
    EXPECT_EQ(decoder.GetValueByName("I3"), 9.0);
    EXPECT_EQ(decoder.GetValueByName("TIME_MS"), 3723004.0);
    EXPECT_EQ(decoder.GetValueByName("NONE"), 0.0);
    EXPECT_EQ(decoder.GetValue(6), 9.0);
    // The record has seven values, 0 to 6. An index past the end gives 0, even the largest one a
    // size_t can hold.
    EXPECT_EQ(decoder.GetValue(7), 0.0);
    EXPECT_EQ(decoder.GetValue(size_t(-1)), 0.0);
}

// Recording mode against a real recording file and shared-memory counter.
class DecoderRecording : public testing::Test
{
protected:
    // The file header and the decoder are built from the same request list, so column k of the
    // file is value k of the decoder. Append rows stays clear until a test sets it.
    void SetUp() override
    {
        m_dir = MakeTempDir("decoder");
        m_path = m_dir + "/rec.jvr";
        m_requests = {DateRq(), TimeRq(), TypedRq("U", 2, 1), TypedRq("N", 1)};
        m_rec = std::make_unique<JVRec>(JVREC_NORMAL, NewRecordHeader(m_requests));
        ASSERT_TRUE(m_rec->Create(m_path));
        ASSERT_TRUE(m_shm.Allocate(JVShmLayout::Size));
        m_owner.mode = JVMODE_RECORDING;
        m_owner.recording = m_rec.get();
        m_owner.shm = &m_shm;
        m_owner.decoder.Rebuild(m_requests);
    }
    void TearDown() override
    {
        // The recording is released first, so that its file is closed before the folder goes.
        m_rec.reset();
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    // One record n seconds after the example time; the decoder's result.
    int Record(int n)
    {
        std::vector<uint32_t> words = ClockWords(kExampleMicros + uint64_t(n) * 1000000);
        words.push_back(Bits(n + 0.5f));
        // The word is the two's complement of n, which data type 1 reads back as -n. For n = 1 the
        // record holds 01:02:04.004, 1.5 and -1.
        words.push_back(uint32_t(-n));
        return m_owner.decoder.AddWords(words.data(), words.size());
    }
    // Opens the file a second time while the recording is still writing, so it counts rows that
    // have really reached the file. A file that cannot be loaded counts as 0 rows too.
    uint32_t RowsInFile() const
    {
        JVRec reader;
        return reader.LoadFile(m_path) ? reader.GetNumRows() : 0;
    }
    uint32_t Counter() const
    {
        // The first four bytes of the shared memory hold the row counter.
        uint32_t value;
        std::memcpy(&value, static_cast<const uint8_t*>(m_shm.GetView()), 4);
        return value;
    }

    // Members are built in this order and destroyed in reverse: the names are set before m_shm
    // exists, and m_owner, which points to m_shm, goes before it.
    UniqueShmNames m_names;
    TimeZone m_zone{"UTC0"};
    std::string m_dir, m_path;
    std::vector<JVRq> m_requests;
    std::unique_ptr<JVRec> m_rec;
    wxSHM m_shm{true};
    FetchTestOwner m_owner;
};

TEST_F(DecoderRecording, RowsAreWrittenOnlyWhileAppendRowsIsSet)
{
    ValueRecordDecoder& decoder = m_owner.decoder;
    EXPECT_FALSE(decoder.WriteRows(false)) << "no record decoded yet";
    ASSERT_EQ(Record(0), ValueRecordDecoder::RecordHandled);
    EXPECT_EQ(decoder.GetValue(2), 0.5);
    EXPECT_EQ(RowsInFile(), 0u);

    // Sets the switch without writing the record already decoded: record 0 is not in the file
    // later, its first row is record 1.
    decoder.WriteRows(true);
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(Record(n), ValueRecordDecoder::RecordHandled);
    EXPECT_EQ(RowsInFile(), 3u);
    EXPECT_EQ(Counter(), 3u);

    // A step recording: the switch is cleared, each step appends the latest record once.
    decoder.SetAppendRows(false);
    ASSERT_EQ(Record(4), ValueRecordDecoder::RecordHandled);
    EXPECT_EQ(RowsInFile(), 3u);
    // Writes the record decoded last, here number 4, and returns true because there was one. The
    // switch stays clear.
    EXPECT_TRUE(decoder.WriteRows(false));
    EXPECT_EQ(RowsInFile(), 4u);
    EXPECT_EQ(Counter(), 4u);

    JVRec reader;
    ASSERT_TRUE(reader.LoadFile(m_path));
    // Record 0 came before the switch was set, 1 to 3 were appended as they came, and 4 was added
    // by the step.
    const int expected[] = {1, 2, 3, 4};
    for (uint32_t row = 0; row < 4; ++row)
    {
        const int n = expected[row];
        EXPECT_EQ(reader.GetTimeStamp(row), 3723004u + 1000u * n);
        EXPECT_EQ(reader.GetValue(row, 0), 3723 + n);
        EXPECT_EQ(reader.GetValue(row, 1), 3723004 + 1000 * n);
        EXPECT_EQ(reader.GetValue(row, 2), n + 0.5);
        EXPECT_EQ(reader.GetValue(row, 3), -n);
    }
}

TEST_F(DecoderRecording, AFailedAppendEndsTheAcquisition)
{
    m_owner.decoder.WriteRows(true);
    ASSERT_EQ(Record(0), ValueRecordDecoder::RecordHandled);
    EXPECT_EQ(RowsInFile(), 1u);
    // A recording closed under the writer: nothing to append to.
    m_rec->Close();
    EXPECT_EQ(Record(1), ValueRecordDecoder::RecordingFailed);
    // A missing recording fails in the same way as a closed one as long as append rows is set.
    m_owner.recording = nullptr;
    EXPECT_EQ(Record(2), ValueRecordDecoder::RecordingFailed);
}

// Interactive mode: the row goes through the shared memory to a plug-in that waits for it.
TEST(DecoderInteractive, RowsReachTheSharedMemoryAndAStuckPluginEndsIt)
{
    UniqueShmNames names;
    TimeZone zone("UTC0");
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    // One slot for each of date, time and P, matching the list given to Rebuild below.
    ASSERT_TRUE(owner.SetValueCount(3));
    const int pair = owner.AllocAllSemaphores(1);
    ASSERT_EQ(pair, 0);
    wxSHM plugin(false);
    // The plug-in side attaches to what the owner has created, so it has to come after Allocate
    // and AllocAllSemaphores.
    ASSERT_TRUE(plugin.Connect());
    ASSERT_TRUE(plugin.ConnectSemaphores(unsigned(pair)));

    FetchTestOwner fetchOwner;
    fetchOwner.mode = JVMODE_INTERACTIVE;
    fetchOwner.shm = &owner;
    fetchOwner.plugins = 1;
    fetchOwner.decoder.Rebuild({DateRq(), TimeRq(), TypedRq("P", 2, 1)});

    for (int n = 0; n < 3; ++n)
    {
        // Steps of 0.2 s: the third record is at 3723.404 s, so value 0 stays 3723 while the stamp
        // reaches 3723404.
        std::vector<uint32_t> words = ClockWords(kExampleMicros + n * 200000u);
        words.push_back(Bits(100.0f + n));
        EXPECT_EQ(fetchOwner.decoder.AddWords(words.data(), words.size()), 1);
        ASSERT_TRUE(plugin.WaitForController());
        uint64_t stamp = 0;
        double values[3] = {};
        ASSERT_TRUE(plugin.ReadTimeStamp(stamp));
        ASSERT_TRUE(plugin.ReadValues(0, 3, values));
        EXPECT_EQ(stamp, 3723004u + 200u * n);
        EXPECT_EQ(values[0], 3723);
        EXPECT_EQ(values[1], 3723004 + 200 * n);
        EXPECT_EQ(values[2], 100 + n);
        // Gives the slot back. Without this the next record would run into the time-out, as the
        // end of the test shows.
        plugin.PostForController();
    }
    // The plug-in keeps its slot: the next record is refused after the plug-in's time-out.
    std::vector<uint32_t> words = ClockWords(kExampleMicros + 1000000);
    words.push_back(Bits(1.0f));
    // This row still finds a free slot, but the plug-in never answers it, so the failure shows
    // with the following record.
    fetchOwner.decoder.AddWords(words.data(), words.size());
    words = ClockWords(kExampleMicros + 2000000);
    words.push_back(Bits(2.0f));
    EXPECT_EQ(fetchOwner.decoder.AddWords(words.data(), words.size()),
              ValueRecordDecoder::PluginTimeout);
    owner.FreeAllSemaphores();
}
