// The menu exchanges on a scripted transport: the quote rule of answer lines, bytes after the
// line end kept, the poll's answer read character by character, and the bounds that keep an
// instrument streaming without end from hanging a dialog or growing its memory.
#include "controller/menus/core/vxmmenuio.h"
#include "tests/controller/menus/scriptedio.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace yrk;

using menustest::ScriptedIO;

TEST(VXMMenuIO, AnswerLinesFollowTheQuoteRule)
{
    ScriptedIO io;
    // The line end inside the open quotes belongs to the answer; the one after the closing quote
    // ends it. The first read therefore returns both lines with their quotes, and "next" has to
    // wait for the second read.
    io.input = "\"BOXSIZER CHILDREN=1\nTEXT LABEL='a'\"\nnext\n";
    std::string line;
    EXPECT_EQ(ReadMenuLine(io, line, 1000, 1000), VXMLineRead::Found);
    EXPECT_EQ(line, "\"BOXSIZER CHILDREN=1\nTEXT LABEL='a'\"");
    EXPECT_EQ(ReadMenuLine(io, line, 1000, 1000), VXMLineRead::Found);
    EXPECT_EQ(line, "next") << "what followed the line end stayed for the next read";
    // No line end ever comes, so the read runs out its 20 ms and still hands over what had
    // arrived.
    io.input = "partial";
    EXPECT_EQ(ReadMenuLine(io, line, 20, 1000), VXMLineRead::TimedOut);
    EXPECT_EQ(line, "partial");
}

TEST(VXMMenuIO, AnEndlessAnswerIsCutAndTheDrainEnds)
{
    ScriptedIO io;
    io.endless = true;
    std::string line;
    const auto start = std::chrono::steady_clock::now();
    // The time-out of 60000 ms lies far beyond the 20 seconds allowed at the end of this test, so
    // only the size limit can end the read in time.
    EXPECT_EQ(ReadMenuLine(io, line, 60000, 4096), VXMLineRead::TooLong);
    // The cut may overshoot the limit, but by no more than 256 characters.
    EXPECT_LE(line.size(), 4096u + 256u);
    // The input never runs dry, so a drain that returns exactly its maximum was stopped by that
    // bound.
    EXPECT_EQ(DrainMenuInput(io, 4096), vxmmenu::kMaxDrainBytes);
    std::string answer;
    EXPECT_EQ(QueryMenuDescription(io, "*tst? 13\n", 60000, answer), VXMLineRead::TooLong);
    EXPECT_LE(answer.size(), vxmmenu::kMaxDescriptionBytes + 256);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(VXMMenuIO, DescriptionQueryDrainsWritesAndReads)
{
    ScriptedIO io;
    io.input = "stale output\n";
    bool repainted = false;
    // The answer exists only once the command is written; a read ahead of the write could find
    // nothing but the stale line.
    io.onWrite = [](ScriptedIO& self) { self.input = "\"BOXSIZER\"\n"; };
    std::string answer;
    EXPECT_EQ(QueryMenuDescription(io, "*tst? 15\n", 1000, answer, [&] { repainted = true; }),
              VXMLineRead::Found);
    EXPECT_EQ(io.written, "*tst? 15\n");
    EXPECT_TRUE(repainted);
    EXPECT_EQ(answer, "\"BOXSIZER\"");
    EXPECT_EQ(RemoveDoubleQuotes(answer), "BOXSIZER");
}

TEST(VXMMenuIO, SupportTestWantsThreeCharacters)
{
    // The length decides, quotes included and line end excluded: "0" in quotes and abc both have
    // three characters, "10" in quotes has four, a bare 0 has one.
    const struct
    {
        const char* answer;
        bool supported;
    } cases[] = {{"\"0\"\n", true},   {"\"1\"\n", true}, {"abc\n", true},
                 {"\"10\"\n", false}, {"0\n", false},    {"\n", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        ScriptedIO io;
        io.onWrite = [&](ScriptedIO& self) { self.input = c.answer; };
        EXPECT_EQ(TestMenuSupport(io), c.supported);
        EXPECT_EQ(io.written, "*tst? 12\n");
    }
}

TEST(VXMMenuIO, PollAnswers)
{
    // The two flags are independent: a quoted 1 counts as a change only when a semicolon follows,
    // and a non-zero error number such as -222 means refused.
    const struct
    {
        const char* line;
        bool changed, refused;
    } cases[] = {
        {"\"0\";0,\"No error\"", false, false},
        {"\"1\";0,\"No error\"", true, false},
        {"\"0\";-222,\"Data out of range\"", false, true},
        {"\"1\";-113,\"Undefined header\"", true, true},
        {"\"1\"", false, false},
        {"\"1\";", true, false},
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const VXMPollResult result = InterpretPollAnswer(c.line);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(result.refused, c.refused);
    }
    ScriptedIO io;
    io.input = "left over\n";
    io.onWrite = [](ScriptedIO& self) { self.input = "\"1\";-222,\"Data out of range\"\n"; };
    const VXMPollResult polled = PollMenu(io);
    // Both questions go out as one line, and its single answer sets both flags.
    EXPECT_EQ(io.written, "*tst? 12;errall?\n");
    EXPECT_TRUE(polled.changed);
    EXPECT_TRUE(polled.refused);
}
