/*
 * Checks how the block parser turns a byte stream of length-prefixed blocks into 32-bit words,
 * wherever the reads happen to cut it. Block builds well-formed input, and StreamCases pairs good
 * and broken streams with the words, end state and block count they must give. ParseInPieces plays
 * the reading side: it copies the new words out after each call, because a later call may reuse
 * the buffer. The remaining tests drive the parser directly for errors, the block limit and the
 * buffer's size.
 */
#include "controller/device/fetch/definitelengthblockparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using yrk::DefiniteLengthBlockParser;

namespace
{

using Bytes = std::string;
using Words = std::vector<uint32_t>;

// One block as the instrument sends it: "#", digit count, length, the words little endian, "\n".
Bytes Block(const Words& words, bool lineFeed = true)
{
    std::string data;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((w >> (8 * i)) & 0xFF);
    // The length counts data bytes, not words or the line feed: five words give 20 bytes and the
    // header "#220", thirty words give 120 bytes and "#3120".
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data + (lineFeed ? "\n" : "");
}

Words Concat(Words a, const Words& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Outcome
{
    Words words;
    DefiniteLengthBlockParser::State state;
    size_t blocks = 0;
};

// Feeds the stream in pieces cut at the given positions, collecting every call's words the way
// the fetch thread hands them over: only the range of the current call.
Outcome ParseInPieces(const Bytes& stream, const std::vector<size_t>& cuts)
{
    // One parser serves the whole stream, so a header or word cut in two must be completed from
    // what it kept of the previous piece.
    DefiniteLengthBlockParser parser;
    Outcome out;
    size_t begin = 0;
    std::vector<size_t> ends = cuts;
    // The stream's end closes the last piece, so an empty cut list means a single call. Cuts must
    // ascend and stay within the stream, as end - begin is unsigned.
    ends.push_back(stream.size());
    for (size_t end : ends)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data()) + begin;
        const size_t first = parser.Parse(bytes, end - begin);
        out.words.insert(out.words.end(), parser.GetBuffer() + first,
                         parser.GetBuffer() + parser.GetWritePos());
        // The parser counts blocks per call, so only the sum can be compared with an uncut read.
        out.blocks += parser.GetBlocksFinished();
        begin = end;
    }
    out.state = parser.GetState();
    return out;
}

struct StreamCase
{
    const char* name;
    Bytes stream;
    Words words;
    DefiniteLengthBlockParser::State state;
    size_t blocks;
};

std::vector<StreamCase> StreamCases()
{
    using P = DefiniteLengthBlockParser;
    // A record as the simulator sends it: date and time words, then three float values.
    const Words record1 = {0x00000000, 0xDE7B0B40, 0x3F800000, 0x40000000, 0xC2C80000};
    const Words record2 = {0x00000000, 0xDE7B0C08, 0x3F8CCCCD, 0x40066666, 0xC2C70000};
    // A block counts as finished once the byte after its data is accepted, a line feed or the next
    // "#". With "X" there, the words 1 and 2 are still delivered but the count stays 0 and the
    // good block behind is lost. A length of 6 gives one word and drops the two bytes left over.
    // The last case keeps 9 bytes, the header "#18" and 6 of data: one word and half of the next.
    return {
        {"one word",
         Bytes("#14") + Bytes("\x01\x02\x03\x04", 4) + "\n",
         {0x04030201},
         P::STATE_WAIT_HASH,
         1},
        {"two records with line feeds", Block(record1) + Block(record2), Concat(record1, record2),
         P::STATE_WAIT_HASH, 2},
        {"back to back without line feed",
         Block({7, 8}, false) + Block({9}),
         {7, 8, 9},
         P::STATE_WAIT_HASH,
         2},
        {"length not a multiple of four",
         Bytes("#16") + Bytes("\xAA\xBB\xCC\xDD\xEE\xFF", 6) + "\n",
         {0xDDCCBBAA},
         P::STATE_WAIT_HASH,
         1},
        {"three length digits", Block(Words(30, 0x11223344)), Words(30, 0x11223344),
         P::STATE_WAIT_HASH, 1},
        {"noise before the first block is skipped",
         "xyz\r\n" + Block({5}),
         {5},
         P::STATE_WAIT_HASH,
         1},
        {"garbage after a block",
         Block({1, 2}, false) + "X" + Block({3}),
         {1, 2},
         P::STATE_ERROR,
         0},
        {"digit count 0", "#0" + Block({1}), {}, P::STATE_ERROR, 0},
        {"letter as digit count", "#A4" + Bytes(4, '\0') + "\n", {}, P::STATE_ERROR, 0},
        {"letter among the length digits",
         "#2"
         "1A" +
             Bytes(16, '\0') + "\n",
         {},
         P::STATE_ERROR,
         0},
        {"block of length 0", "#10\n" + Block({1}), {}, P::STATE_ERROR, 0},
        {"block of length 0 with more digits", "#3000" + Block({1}), {}, P::STATE_ERROR, 0},
        {"stream ends inside a block", Block({1, 2}).substr(0, 9), {1}, P::STATE_DATA, 0},
    };
}

} // namespace

TEST(DefiniteLengthBlockParser, StreamsGiveTheirWordsWhetherReadAtOnceOrSplitAnywhere)
{
    for (const StreamCase& c : StreamCases())
    {
        SCOPED_TRACE(c.name);
        const Outcome whole = ParseInPieces(c.stream, {});
        EXPECT_EQ(whole.words, c.words);
        EXPECT_EQ(whole.state, c.state);
        EXPECT_EQ(whole.blocks, c.blocks);

        // Both pieces hold at least one byte. The 8-byte "one word" stream is cut at 1 to 7: in
        // the header, inside the word and just before the line feed.
        for (size_t cut = 1; cut < c.stream.size(); ++cut)
        {
            const Outcome split = ParseInPieces(c.stream, {cut});
            ASSERT_EQ(split.words, c.words) << "split at " << cut;
            ASSERT_EQ(split.state, c.state) << "split at " << cut;
            ASSERT_EQ(split.blocks, c.blocks) << "split at " << cut;
        }
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < c.stream.size(); ++cut)
            everyByte.push_back(cut);
        EXPECT_EQ(ParseInPieces(c.stream, everyByte).words, c.words) << "byte by byte";
    }
}

TEST(DefiniteLengthBlockParser, FeedReportsRejectedBytesAndErrorStateSwallowsUntilReset)
{
    DefiniteLengthBlockParser parser;
    EXPECT_FALSE(parser.Feed('x')); // not a block start: rejected, still waiting
    EXPECT_EQ(parser.GetState(), DefiniteLengthBlockParser::STATE_WAIT_HASH);
    EXPECT_TRUE(parser.Feed('#'));
    EXPECT_FALSE(parser.Feed('0'));
    EXPECT_EQ(parser.GetState(), DefiniteLengthBlockParser::STATE_ERROR);
    EXPECT_FALSE(parser.GetErrorText().empty());

    // The error state outlasts the call that caused it: even a well-formed block gives no words
    // until Reset, after which the same bytes parse normally.
    const Bytes good = Block({42});
    parser.Parse(reinterpret_cast<const uint8_t*>(good.data()), good.size());
    EXPECT_EQ(parser.GetWritePos(), 0u) << "no words while in the error state";

    parser.Reset();
    EXPECT_TRUE(parser.GetErrorText().empty());
    parser.Parse(reinterpret_cast<const uint8_t*>(good.data()), good.size());
    ASSERT_EQ(parser.GetWritePos(), 1u);
    EXPECT_EQ(parser.GetBuffer()[0], 42u);
}

TEST(DefiniteLengthBlockParser, GarbageAfterABlockNamesTheByte)
{
    DefiniteLengthBlockParser parser;
    // Without the line feed, "Q" arrives where only a line feed or "#" may follow the data.
    const Bytes stream = Block({1}, false) + "Q";
    parser.Parse(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    EXPECT_EQ(parser.GetState(), DefiniteLengthBlockParser::STATE_ERROR);
    EXPECT_EQ(parser.GetErrorText(), "error read beginning with: 'Q'");
}

TEST(DefiniteLengthBlockParser, BlockLimitStopsAfterThatManyBlocks)
{
    DefiniteLengthBlockParser parser;
    const Bytes first = Block({1, 2});
    const Bytes stream = first + Block({3}) + Block({4});
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());

    parser.Parse(bytes, stream.size(), 1);
    EXPECT_EQ(parser.GetBlocksFinished(), 1u);
    // The stop comes after the block's line feed: 3 header bytes, 8 of data and 1 line feed make
    // 12, so the next call can start right at a "#".
    EXPECT_EQ(parser.GetInputPos(), first.size());
    EXPECT_EQ(Words(parser.GetBuffer(), parser.GetBuffer() + parser.GetWritePos()), (Words{1, 2}));

    parser.Parse(bytes + parser.GetInputPos(), stream.size() - first.size());
    // Two, not three: the count starts again with each call, and so do the words, with 3 now at
    // the front of the buffer.
    EXPECT_EQ(parser.GetBlocksFinished(), 2u);
    EXPECT_EQ(Words(parser.GetBuffer(), parser.GetBuffer() + parser.GetWritePos()), (Words{3, 4}));
}

// A week of recording is millions of records; the buffer must hold one read's words, not all
// words since the acquisition started.
TEST(DefiniteLengthBlockParser, BufferStaysFlatOverALongAcquisition)
{
    DefiniteLengthBlockParser parser;
    Bytes chunk;
    Words record(100);
    for (int r = 0; r < 40; ++r)
    {
        for (size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<uint32_t>(r * 1000 + i);
        // Each record takes 406 bytes, so the chunk has 16240 and is read in four parts, the last
        // of 3955. The cuts fall inside records.
        chunk += Block(record);
    }
    uint64_t total = 0;
    bool allInOrder = true;
    for (int read = 0; read < 2000; ++read)
    {
        // Reads of at most 4095 bytes, as the fetch thread does.
        for (size_t pos = 0; pos < chunk.size(); pos += 4095)
        {
            const size_t n = std::min<size_t>(4095, chunk.size() - pos);
            const size_t first =
                parser.Parse(reinterpret_cast<const uint8_t*>(chunk.data()) + pos, n);
            for (size_t i = first; i < parser.GetWritePos(); ++i, ++total)
            {
                // The running total gives the word's place in the repeated chunk: place 255 is
                // word 55 of record 2, value 2055. A lost or doubled word would shift the
                // comparisons after it.
                const uint64_t inChunk = total % (40 * 100);
                allInOrder &= parser.GetBuffer()[i] == (inChunk / 100) * 1000 + inChunk % 100;
            }
        }
    }
    EXPECT_TRUE(allInOrder);
    EXPECT_EQ(total, 2000u * 40u * 100u);
    EXPECT_EQ(parser.GetState(), DefiniteLengthBlockParser::STATE_WAIT_HASH);
    // 4095 bytes make at most 1023 words: one step of growth, never more.
    EXPECT_LE(parser.GetCapacity(), 2 * DefiniteLengthBlockParser::GROW_WORDS);
}

TEST(DefiniteLengthBlockParser, OneCallProducingManyWordsGrowsTheBuffer)
{
    DefiniteLengthBlockParser parser;
    const Words big(4000, 0xCAFEBABE);
    const Bytes stream = Block(big);
    parser.Parse(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    ASSERT_EQ(parser.GetWritePos(), big.size());
    EXPECT_EQ(Words(parser.GetBuffer(), parser.GetBuffer() + parser.GetWritePos()), big);

    // Reset also gives back the grown storage, so one huge block does not keep its memory.
    parser.Reset();
    EXPECT_EQ(parser.GetCapacity(), DefiniteLengthBlockParser::GROW_WORDS);
    EXPECT_EQ(parser.GetWritePos(), 0u);
}
