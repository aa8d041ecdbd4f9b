#include "platform/io/iobase.h"

#include <gtest/gtest.h>

namespace yrk
{
namespace
{

struct LineCase
{
    const char* name;
    std::string bytes;
    std::string eos;
    char quote;
    size_t end; // npos: no line end yet
};

// Each case is fed whole and split in two at every position: the finder resumes
// where it stopped, so a line end across a portion boundary must still be found
// at the same offset.
TEST(LineEndFinder, FindsTheFirstEndOutsideQuotesWhereverThePortionsSplit)
{
    const size_t none = LineEndFinder::npos;
    const LineCase cases[] = {
        {"plain", "abc\ndef\n", "\n", '"', 3},
        {"quoted end is text", "A \"x\ny\" B\nrest", "\n", '"', 9},
        {"two quoted parts", "\"\n\"\"\n\"\n", "\n", '"', 6},
        {"open quote waits", "\"abc\ndef", "\n", '"', none},
        {"no quoting", "\"a\nb\"\n", "\n", '\0', 2},
        {"two-byte end", "ab\r\ncd", "\r\n", '\0', 2},
        {"lone first byte of end", "a\rb\r\n", "\r\n", '\0', 3},
        {"empty line", "\nabc", "\n", '"', 0},
        {"nothing yet", "abc", "\n", '"', none},
    };
    for (const LineCase& c : cases)
    {
        {
            LineEndFinder whole(c.eos, c.quote);
            EXPECT_EQ(whole.Find(c.bytes.data(), c.bytes.size()), c.end) << c.name;
        }
        for (size_t split = 0; split <= c.bytes.size(); ++split)
        {
            LineEndFinder f(c.eos, c.quote);
            size_t found = f.Find(c.bytes.data(), split);
            if (found == none || found > split)
                found = f.Find(c.bytes.data(), c.bytes.size());
            EXPECT_EQ(found, c.end) << c.name << " split at " << split;
        }
    }
}

} // namespace
} // namespace yrk
