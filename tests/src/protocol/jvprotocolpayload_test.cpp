/*
 * Exercises the payload layer without a socket: packets are put together in memory and handed
 * straight to the length check, the reader and the decoders. The tests move from the minimum
 * length of a code, through the reading and writing of single fields, to the blocks of request
 * records and back to whole request objects. Encoders and decoders are run against each other,
 * while malformed input is built by hand because the encoders would not produce it. The byte
 * values behind the encoders are pinned by the golden cases of the protocol test.
 */
#include "src/protocol/jvprotocolpayload.h"

#include <gtest/gtest.h>

#include "src/common/jvcommon.h"

using namespace yrk;

namespace
{

using Dir = JVProtocolDirection;

// Copies by the string's own length, so zero bytes inside it survive, provided the caller built
// the string with an explicit count.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Gives records that differ in their first byte alone, which is enough to tell from a decoded
// block which record it starts with. Records(2) is 124 bytes, with 'A' at offset 0 and 'B' at
// offset 62; Records(0) is empty.
std::vector<uint8_t> Records(size_t count)
{
    std::vector<uint8_t> bytes(count * JVPROTOCOL_RECORD_SIZE);
    for (size_t i = 0; i < count; ++i)
        bytes[i * JVPROTOCOL_RECORD_SIZE] = static_cast<uint8_t>('A' + i); // the name "A", "B"...
    return bytes;
}

JVProtocol_Data Packet(uint32_t code, std::vector<uint8_t> data)
{
    return JVProtocol_Data(code, std::move(data));
}

// The name doubles as the request string. The channel and the range show up in the display name:
// "U" with channel 2 and range 1 to 40 reads "U2 (1:40)".
JVRq Request(const char* name, int channel, int first, int last)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(name);
    rq.SetChannel(channel);
    rq.SetList(first, last);
    rq.SetDataType(2);
    rq.GetModes().SetMask(0xFFFFFFFF);
    return rq;
}

} // namespace

// The smallest well-formed packet of each code that carries fields passes the check; one byte
// less does not, so a receiver that checks first never reads a field that is not there.
TEST(JVProtocolPayload, MinimumLengthGuardsEveryCodeWithFields)
{
    struct Case
    {
        uint32_t code;
        // Part of the key, since one code can carry different fields each way: the configuration
        // needs one byte towards the plug-in but two towards the controller, where it holds two
        // zero-terminated texts.
        Dir dir;
        std::vector<uint8_t> smallest;
    };
    const std::vector<uint8_t> zero{0};
    const Case cases[] = {
        {JVPROTOCOL_CONFIG, Dir::ToPlugin, zero},
        {JVPROTOCOL_CONFIG, Dir::ToController, {0, 0}},
        {JVPROTOCOL_ADDREQUESTS, Dir::ToController, {0, 0, 0, 0}},
        {JVPROTOCOL_STATUS, Dir::ToPlugin, {0, 0, 0, 0}},
        {JVPROTOCOL_RECORDMODE, Dir::ToPlugin, zero},
        {JVPROTOCOL_EXCLUSIVEMODE, Dir::ToPlugin, {0, 0, 0, 0}},
        {JVPROTOCOL_SELECTVALUES, Dir::ToController, {0, 0, 0, 0}},
        {JVPROTOCOL_REQUESTSADDED, Dir::ToPlugin, std::vector<uint8_t>(8)},
        {JVPROTOCOL_REQUESTSREMOVED, Dir::ToPlugin, std::vector<uint8_t>(4)},
        {JVPROTOCOL_HELLO, Dir::ToPlugin, std::vector<uint8_t>(8)},
        {JVPROTOCOL_HELLO, Dir::ToController, zero},
        {JVPROTOCOL_SAVECONFIG, Dir::ToController, std::vector<uint8_t>(4)},
        {JVPROTOCOL_DEVICECMD, Dir::ToController, zero},
        {JVPROTOCOL_SEMAPHORE, Dir::ToPlugin, std::vector<uint8_t>(4)},
        {JVPROTOCOL_VIEWRECORDMODE, Dir::ToPlugin, zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(JVProtocolCodeName(c.code).ToStdString() +
                     (c.dir == Dir::ToPlugin ? " to plug-in" : " to controller"));
        EXPECT_TRUE(JVProtocolHasMinLength(Packet(c.code, c.smallest), c.dir));
        // Needs a non-empty smallest packet, because end() - 1 of an empty vector is not a valid
        // iterator. A new row in the table must therefore have at least one byte.
        std::vector<uint8_t> shorter(c.smallest.begin(), c.smallest.end() - 1);
        EXPECT_FALSE(JVProtocolHasMinLength(Packet(c.code, shorter), c.dir));
    }
    // Codes without data in a direction accept an empty packet; so do unknown codes.
    for (uint32_t code : {2u, 8u, 15u, 16u, 17u, 19u, 20u, 23u, 24u, 0u, 99u})
        EXPECT_TRUE(JVProtocolHasMinLength(Packet(code, {}), Dir::ToPlugin)) << code;
    // Both codes stand in the table above for the opposite direction with four bytes, so passing
    // here shows that the check looks at the direction as well as the code.
    EXPECT_TRUE(JVProtocolHasMinLength(Packet(JVPROTOCOL_SAVECONFIG, {}), Dir::ToPlugin));
    EXPECT_TRUE(JVProtocolHasMinLength(Packet(JVPROTOCOL_STATUS, {}), Dir::ToController));
}

TEST(JVProtocolPayload, ReaderNeverPassesThePacketEnd)
{
    // Two texts, the second without its zero byte: the first reads, the second fails.
    const JVProtocol_Data p = Packet(1, Bytes(std::string("/opt/plug\0<config", 17)));
    // The 17 bytes are nine of path, its zero byte and seven of "<config". The first text moves
    // the position to 10, leaving seven bytes with no terminator among them.
    JVPacketReader reader(p);
    std::string text;
    ASSERT_TRUE(reader.ReadText(text));
    EXPECT_EQ(text, "/opt/plug");
    const size_t pos = reader.GetPosition();
    EXPECT_FALSE(reader.ReadText(text));
    EXPECT_EQ(reader.GetPosition(), pos) << "a failed read consumes nothing";
    uint32_t word = 0;
    EXPECT_TRUE(reader.ReadU32(word));  // "<con"
    EXPECT_FALSE(reader.ReadU32(word)); // only "fig" left
    // Three bytes remain. The refused skip must leave them in place, or the next one, which lands
    // exactly on the end, would fail too.
    EXPECT_FALSE(reader.Skip(4));
    EXPECT_TRUE(reader.Skip(3));
    EXPECT_FALSE(reader.ReadText(text)) << "nothing left";

    JVPacketReader empty(nullptr, 0);
    EXPECT_FALSE(empty.ReadText(text));
    EXPECT_FALSE(empty.ReadU32(word));

    std::string path, xml;
    // The first text of this packet is complete, yet decoding fails as a whole because the second
    // has no end.
    EXPECT_FALSE(DecodePluginConfig(p, path, xml));
    EXPECT_TRUE(DecodePluginConfig(Packet(1, Bytes(std::string("/p\0<c/>\0", 8))), path, xml));
    EXPECT_EQ(path, "/p");
    EXPECT_EQ(xml, "<c/>");
}

TEST(JVProtocolPayload, WriterEndsTextsWithOneZeroByte)
{
    JVPacketWriter writer;
    writer.AppendText("FRMT 0\n").AppendI32(-1).AppendText(std::string("a\0b", 3));
    // The last text is cut at its inner zero byte, so 'b' is never written; otherwise the receiver
    // would take it for the start of another field. The sum is 8 + 4 + 2 = 14 bytes.
    const std::vector<uint8_t> expected = {'F', 'R',  'M',  'T',  ' ',  '0', '\n',
                                           0,   0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    EXPECT_EQ(writer.GetData(), expected);
    const JVProtocol_Data p = writer.Take(JVPROTOCOL_DEVICECMD);
    EXPECT_EQ(p.m_code, JVPROTOCOL_DEVICECMD);
    EXPECT_EQ(p.GetLength(), 14u);
}

TEST(JVProtocolPayload, RecordBlocksOfTheRequestCodes)
{
    // Starts at a value that no packet below carries, so reading 1 later proves the decoder stored
    // it.
    uint32_t flag = 7;
    JVRecordBlock block, list;

    // Code 4: the data after the flag must be whole records.
    std::vector<uint8_t> add = JVPacketWriter().AppendU32(1).GetData();
    const std::vector<uint8_t> two = Records(2);
    add.insert(add.end(), two.begin(), two.end());
    ASSERT_TRUE(DecodeAddRequests(Packet(4, add), flag, block));
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(block.m_count, 2u);
    EXPECT_EQ(block.Record(1)[0], 'B');
    // Leaves 123 bytes after the flag, one short of two records. The packet is refused rather than
    // cut down to one record.
    add.pop_back();
    EXPECT_FALSE(DecodeAddRequests(Packet(4, add), flag, block));
    EXPECT_FALSE(DecodeAddRequests(Packet(4, {0, 0}), flag, block));
    EXPECT_TRUE(DecodeAddRequests(Packet(4, {0, 0, 0, 0}), flag, block));
    EXPECT_EQ(block.m_count, 0u);

    // Code 5: 100 bytes are one record; the rest is ignored.
    EXPECT_EQ(DecodeRemoveRequests(Packet(5, std::vector<uint8_t>(100))).m_count, 1u);
    // Unlike code 4, this decoder has no failure result: too little data simply gives a count of
    // zero.
    EXPECT_EQ(DecodeRemoveRequests(Packet(5, {})).m_count, 0u);

    // Code 11: n = 1 with three records: one added, two in the list.
    ASSERT_TRUE(DecodeRequestsAdded(Packet(11, EncodeRequestsAdded(1, Records(1), Records(2))),
                                    flag, block, list));
    // On the wire the records run A, A, B. The count takes the first, and the list must begin
    // right behind it to read A, B.
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(block.m_count, 1u);
    ASSERT_EQ(list.m_count, 2u);
    EXPECT_EQ(list.Record(0)[0], 'A');
    EXPECT_EQ(list.Record(1)[0], 'B');

    // Code 12: n = 1 with four records: two make the pair, two the list.
    ASSERT_TRUE(DecodeRequestsRemoved(Packet(12, EncodeRequestsRemoved(Records(2), Records(2))),
                                      block, list));
    // The count on the wire is in pairs, so n = 1 covers 2 × 1 records and the list starts at the
    // third.
    EXPECT_EQ(block.m_count, 2u);
    EXPECT_EQ(list.m_count, 2u);
}

TEST(JVProtocolPayload, CountsThatClaimMoreRecordsThanSentAreRefused)
{
    JVRecordBlock a, b;
    uint32_t flag;
    struct Case
    {
        const char* name;
        uint32_t code;
        uint32_t n;
        size_t records;
    };
    // Doubling 0x80000000 in 32 bits gives 0, which would match the zero records sent and let the
    // packet through; the comparison has to hold without that wrap.
    const Case cases[] = {
        {"code 11, n above the records", 11, 3, 2},
        {"code 11, n of 4 billion", 11, 0xFFFFFFFF, 1},
        {"code 12, 2n above the records", 12, 2, 3},
        {"code 12, 2n overflowing 32 bits", 12, 0x80000000, 0},
        {"code 12, n of 4 billion", 12, 0xFFFFFFFF, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JVPacketWriter w;
        // Code 11 has a flag ahead of its count, whereas code 12 begins with the count.
        if (c.code == 11)
            w.AppendU32(0);
        w.AppendU32(c.n);
        const std::vector<uint8_t> recs = Records(c.records);
        w.AppendBytes(recs.data(), recs.size());
        const JVProtocol_Data p = w.Take(c.code);
        EXPECT_FALSE(c.code == 11 ? DecodeRequestsAdded(p, flag, a, b)
                                  : DecodeRequestsRemoved(p, a, b));
    }
    // Four bytes hold the flag but no count; the two bytes below do not even make a count.
    EXPECT_FALSE(DecodeRequestsAdded(Packet(11, {0, 0, 0, 0}), flag, a, b));
    EXPECT_FALSE(DecodeRequestsRemoved(Packet(12, {1, 0}), a, b));
}

TEST(JVProtocolPayload, ValuePositionsAreWholePairs)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    JVPacketWriter w;
    w.AppendU32(2).AppendU32(1).AppendU32(3).AppendU32(4).AppendU32(7).AppendU32(2);
    ASSERT_TRUE(DecodeValuePositions(w.Take(3), pairs));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 1}, {3, 4}, {7, 2}};
    EXPECT_EQ(pairs, expected);
    EXPECT_FALSE(DecodeValuePositions(Packet(3, std::vector<uint8_t>(12)), pairs));
    // Twelve bytes are one and a half pairs. Neither the complete first pair nor the three pairs
    // of the earlier call may remain after the failure.
    EXPECT_TRUE(pairs.empty());
}

TEST(JVProtocolPayload, RequestsSurviveTheirRecords)
{
    const std::vector<JVRq> requests = {Request("DATE_MS", -1, -1, -1), Request("U", 2, 1, 40),
                                        Request("P", 1, -1, -1)};
    const std::vector<uint8_t> bytes = EncodeRecords(requests);
    // Records follow one another without header or padding, 3 × 62 = 186 bytes, so a receiver can
    // work out their number from the length alone.
    ASSERT_EQ(bytes.size(), 3 * JVPROTOCOL_RECORD_SIZE);
    const JVProtocol_Data p =
        Packet(11, EncodeRequestsAdded(0, EncodeRecords({requests[1]}), bytes));
    uint32_t flag;
    JVRecordBlock added, list;
    ASSERT_TRUE(DecodeRequestsAdded(p, flag, added, list));
    const std::vector<JVRq> back = DecodeRecords(list);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ(back[i].GetDisplayName(), requests[i].GetDisplayName());
        EXPECT_EQ(back[i].GetRequestString(), requests[i].GetRequestString());
        EXPECT_EQ(back[i].GetModes().GetMask(), 0xFFFFFFFFu);
    }
    // The size is asserted first because the next line indexes the result.
    ASSERT_EQ(DecodeRecords(added).size(), 1u);
    EXPECT_EQ(DecodeRecords(added)[0].GetDisplayName(), "U2 (1:40)");
}
