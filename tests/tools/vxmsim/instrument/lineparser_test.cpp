// The byte-level parsers of the simulator: lines with the quote rule, commands
// split at ";", headers and arguments.
#include <gtest/gtest.h>

#include "tools/vxmsim/instrument/lineparser.h"

using namespace yrk::sim;

namespace
{

// Passes the stream to one reader as two chunks and collects the lines of both in one vector. With
// at equal to 0 or to the stream size one chunk is empty, so Feed must accept a length of zero.
std::vector<std::string> FeedSplit(const std::string& stream, size_t at)
{
    LineReader reader;
    std::vector<std::string> lines;
    reader.Feed(stream.data(), at, lines);
    reader.Feed(stream.data() + at, stream.size() - at, lines);
    return lines;
}

} // namespace

TEST(LineReader, SameLinesWhereverTheStreamIsSplit)
{
    // A quoted "\n" belongs to the line; ";" and "," stay for the command split;
    // CR LF ends a line like LF; an empty line is a line.
    const std::string stream = "*IDN?\nFORM \"a\nb;c\",1\r\n\nDATE 2026,1,2;TIME?\npartial";
    const std::vector<std::string> expected = {"*IDN?", "FORM \"a\nb;c\",1", "",
                                               "DATE 2026,1,2;TIME?"};
    // The bound is inclusive so that both empty-chunk cases run too. Some splits fall inside the
    // quoted text and one between CR and LF, so quote state and a trailing CR must survive from
    // one Feed to the next.
    for (size_t at = 0; at <= stream.size(); ++at)
        EXPECT_EQ(FeedSplit(stream, at), expected) << "split at " << at;

    // One byte per call is the hardest split: nothing can be decided by looking ahead in the
    // chunk. The tail has no line end, so it must stay in Pending and not show up as a line.
    LineReader byteByByte;
    std::vector<std::string> lines;
    for (char c : stream)
        byteByByte.Feed(&c, 1, lines);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(byteByByte.Pending(), "partial");
}

TEST(LineReader, ResetForgetsAPartialLineAndAnOpenQuote)
{
    LineReader reader;
    std::vector<std::string> lines;
    // The LF is the eighth byte but stands inside the open quote, so no line comes out. Without
    // the Reset below, the LF after *OPC? would be swallowed by the same quote.
    reader.Feed("X \"open\n", 8, lines);
    EXPECT_TRUE(lines.empty());
    reader.Reset();
    reader.Feed("*OPC?\n", 6, lines);
    EXPECT_EQ(lines, std::vector<std::string>{"*OPC?"});
}

// Empty and blank pieces yield no command: "A;;B; " gives just A and B.
TEST(SplitCommands, SemicolonsOutsideQuotesOnly)
{
    const struct
    {
        std::string line;
        std::vector<std::string> commands;
    } cases[] = {
        {"*IDN?", {"*IDN?"}},
        {"*CLS;SYST:LANG YRK", {"*CLS", "SYST:LANG YRK"}},
        {"A;;B; ", {"A", "B"}},
        {"FORM \"x;y\";*OPC?", {"FORM \"x;y\"", "*OPC?"}},
        {"ACTN;*TST? 20;*TST? 21;A1?;B2? (00:39)",
         {"ACTN", "*TST? 20", "*TST? 21", "A1?", "B2? (00:39)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommands(c.line), c.commands) << c.line;
}

// The header loses its leading colon and its "?" and is put in upper case. Arguments lose the
// blanks around them but keep their case and quotes, and an empty one between two commas keeps its
// place, so "1,,2" gives three.
TEST(ParseCommand, HeaderQueryAndArguments)
{
    const struct
    {
        std::string text;
        std::string header;
        bool query;
        std::vector<std::string> args;
    } cases[] = {
        {"*idn?", "*IDN", true, {}},
        {" :syst:lang yrk ", "SYST:LANG", false, {"yrk"}},
        {"DATE 2026, 12 ,5", "DATE", false, {"2026", "12", "5"}},
        {"*TST? 10", "*TST", true, {"10"}},
        {"B2? (00:39)", "B2", true, {"(00:39)"}},
        {"FORM \"a,b\",3", "FORM", false, {"\"a,b\"", "3"}},
        {"X 1,,2", "X", false, {"1", "", "2"}},
        {"shead? 1", "SHEAD", true, {"1"}},
    };
    for (const auto& c : cases)
    {
        const ParsedCommand parsed = ParseCommand(c.text);
        EXPECT_EQ(parsed.header, c.header) << c.text;
        EXPECT_EQ(parsed.query, c.query) << c.text;
        EXPECT_EQ(parsed.args, c.args) << c.text;
    }
}

TEST(LineReader, OverlongLineIsDroppedAndCounted)
{
    LineReader reader;
    std::vector<std::string> lines;
    const std::string huge(LineReader::kMaxLine + 10, 'A');
    reader.Feed(huge.data(), huge.size(), lines);
    EXPECT_LE(reader.Pending().size(), LineReader::kMaxLine) << "the buffer stays bounded";
    // The B still belongs to the overlong line, which is discarded up to its LF; reading resumes
    // with the line after it.
    reader.Feed("B\n*OPC?\n", 8, lines);
    EXPECT_EQ(lines, std::vector<std::string>{"*OPC?"});
    EXPECT_EQ(reader.TakeOverruns(), 1u);
    // Taking the count also clears it, so one overrun is reported once.
    EXPECT_EQ(reader.TakeOverruns(), 0u);
}
