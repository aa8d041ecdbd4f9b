// Measuring modes, mode sets and the number and text helpers.
#include "src/common/jvcommon.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace yrk;

// Numbers 0 to 4 are modes, and whatever else is given ends up as -1 with the name "Invalid". The
// text form wants nothing but the number: "2" is Flick, while "2x", " 1" and the empty text are
// invalid, where LeadingInteger would still find a number in the first two.
TEST(MeasuringModeTest, ConstructionKeepsOnlyValidNumbers)
{
    struct Case
    {
        MeasuringMode mode;
        int value;
        const char* name;
    };
    const std::vector<Case> cases = {
        {MeasuringMode(), -1, "Invalid"},
        {MeasuringMode(0), 0, "Norm"},
        {MeasuringMode(4), 4, "Trans"},
        {MeasuringMode(5), -1, "Invalid"},
        {MeasuringMode(-3), -1, "Invalid"},
        {MeasuringMode(wxString("2")), 2, "Flick"},
        {MeasuringMode(wxString("2x")), -1, "Invalid"},
        {MeasuringMode(wxString("")), -1, "Invalid"},
        {MeasuringMode(wxString(" 1")), -1, "Invalid"},
        {MeasuringMode(wxString("7")), -1, "Invalid"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].mode.GetValue(), cases[i].value);
        EXPECT_EQ(cases[i].mode.GetName(), cases[i].name);
        // The text comes from the stored value, not from the number given: MeasuringMode(5) prints
        // "-1".
        EXPECT_EQ(cases[i].mode.ToString(), IntToString(cases[i].value));
    }
    // 9 is stored as -1 too, so two rejected numbers compare equal whatever they were.
    EXPECT_EQ(MeasuringMode(9), MeasuringMode(-1));
    EXPECT_NE(MeasuringMode(1), MeasuringMode(3));
}

TEST(MeasuringModeListTest, AddRemoveContainsTouchOnlyModeBits)
{
    // 31, the bits of the five modes together, is taken as a mask here, but 7 leaves the set empty
    // although its bits would be modes 0 to 2. Masks of other values go in through SetMask.
    EXPECT_EQ(MeasuringModeList(31).GetMask(), 31u);
    EXPECT_TRUE(MeasuringModeList(7).IsEmpty());

    MeasuringModeList set;
    // Mode n is bit n of the mask. Add and Remove give 0 when the number is a mode and -1 when it
    // is not, and then leave the mask alone: modes 3 and 1 make 8 + 2 = 0b1010, in spite of the
    // three refused calls between.
    EXPECT_EQ(set.Add(3), 0);
    EXPECT_EQ(set.Add(MeasuringMode(1)), 0);
    EXPECT_EQ(set.Add(5), -1);
    EXPECT_EQ(set.Add(MeasuringMode(7)), -1); // the invalid mode
    EXPECT_EQ(set.Remove(9), -1);
    EXPECT_EQ(set.GetMask(), 0b1010u);
    EXPECT_EQ(set.Remove(1), 0);
    EXPECT_EQ(set.GetMask(), 0b1000u);

    // SetMask filters nothing, so Count sees 32 bits. Contains and the two text forms look at
    // modes 0 to 4 alone: bit 7 is set, yet Contains(7) is false.
    set.SetMask(0xFFFFFFFFu);
    EXPECT_EQ(set.GetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(set.Count(), 32);
    EXPECT_TRUE(set.Contains(3));
    EXPECT_FALSE(set.Contains(7));
    EXPECT_FALSE(set.Contains(-1));
    EXPECT_EQ(set.ToNames(), "Norm,CEharm,Flick,Harm,Trans");
    EXPECT_EQ(set.ToNumbers(";"), "0;1;2;3;4");

    // A set holding only bits above the modes is not empty, but lists nothing.
    MeasuringModeList high;
    high.SetMask(1u << 20);
    EXPECT_FALSE(high.IsEmpty());
    EXPECT_EQ(high.ToNames(), "");
}

TEST(MeasuringModeListTest, ParsesTokensSkippingEverythingElse)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        uint32_t mask;
    };
    // The first row keeps 0, 3 and 4, which is 1 + 8 + 16 = 25. Each character of the delimiters
    // separates by itself. A sign or a leading zero does no harm ("+2" is 2, "01" is 1), but the
    // blank in "3 " costs that token, so the last row is left with bit 1.
    const std::vector<Case> cases = {
        {"0;;3;x;9;4", ";", 25}, {"", ";", 0},        {"2", ";", 4},
        {"1,3;4", ",;", 26},     {";-1;+2;", ";", 4}, {"01;3 ", ";", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeasuringModeList(c.text, c.delimiters).GetMask(), c.mask);
    }
}

TEST(MeasuringModeListTest, TextFormsIterationAndIntersection)
{
    MeasuringModeList set;
    set.Add(1);
    set.Add(3);
    EXPECT_EQ(set.ToNumbers(";"), "1;3");
    EXPECT_EQ(set.ToNames(), "CEharm,Harm");
    EXPECT_EQ(MeasuringModeList().ToNames(), "");
    EXPECT_EQ(MeasuringModeList().ToNumbers(";"), "");

    // Get counts the modes in the set and does not take a mode number: with 1 and 3 in it, index 1
    // is mode 3. An index outside the set gives the invalid mode.
    EXPECT_EQ(set.Get(0).GetValue(), 1);
    EXPECT_EQ(set.Get(1).GetValue(), 3);
    EXPECT_EQ(set.Get(2).GetValue(), -1);
    EXPECT_EQ(set.Get(-1).GetValue(), -1);
    // Get leaves the cursor behind the bit it returned.
    set.Get(0);
    // The argument chooses between set bits (true) and clear bits (false). A search that finds
    // nothing gives -1 and does not move the cursor, which is why the last call still finds the
    // clear bit 4.
    EXPECT_EQ(set.Next(true), 3);
    EXPECT_EQ(set.Next(true), -1);
    EXPECT_EQ(set.Next(false), 4); // the cursor stayed behind bit 3

    // First and Next walk the whole mask, not just the modes: behind the five bits of 31 the first
    // clear one is bit 5, and a full mask has none.
    EXPECT_EQ(MeasuringModeList().First(true), -1);
    EXPECT_EQ(MeasuringModeList(31).First(false), 5);
    MeasuringModeList all;
    all.SetMask(0xFFFFFFFFu);
    EXPECT_EQ(all.First(false), -1);
    // The walk has to reach bit 31 and then end. Starting at -1 makes a walk that finds nothing
    // fail the check below.
    int last = -1;
    for (int bit = all.First(true); bit >= 0; bit = all.Next(true))
    {
        last = bit;
    }
    EXPECT_EQ(last, 31);

    MeasuringModeList a("0", ";"), b("1;2", ";"), c("0;2", ";"), d("2", ";");
    EXPECT_FALSE(a.Intersects(b));
    EXPECT_TRUE(c.Intersects(d));
    MeasuringModeList copy = c;
    EXPECT_EQ(copy.GetMask(), c.GetMask());
}

TEST(HelpersTest, FormattingAndParsing)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(LongToString(-9000000000L), "-9000000000");
    EXPECT_EQ(FloatToString(1.5f), "1.500000");
    EXPECT_EQ(DoubleToString(-0.25), "-0.250000");

    struct Case
    {
        const char* text;
        bool ok;
        long value;
    };
    // The two ends of the range of long are still read, and one more is a failure, not a clamped
    // value. The lowest value is written as a subtraction because its digits without the sign do
    // not fit a long.
    const std::vector<Case> cases = {
        {"0", true, 0},
        {"-17", true, -17},
        {"+5", true, 5},
        {"9223372036854775807", true, 9223372036854775807L},
        {"-9223372036854775808", true, -9223372036854775807L - 1},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {" 12", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        long v = 12345;
        EXPECT_EQ(StringToLong(c.text, &v), c.ok);
        // After a failure the test asks nothing of v.
        if (c.ok)
        {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(HelpersTest, FormattingIgnoresTheProcessLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
    const char* set = nullptr;
    for (const char* n : names)
    {
        // setlocale gives null for a locale that is not installed, so the first name that works is
        // kept.
        if ((set = std::setlocale(LC_ALL, n)) != nullptr)
        {
            break;
        }
    }
    // The build makes a German locale of its own when the system has none.
    const std::string own = std::string(JUVANO_BINARY_DIR) + "/locale";
    // LOCPATH is set around this one call, so that later locale changes in the process do not
    // search the build folder.
    if (!set && setenv("LOCPATH", own.c_str(), 1) == 0)
    {
        set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        unsetenv("LOCPATH");
    }
    if (!set)
    {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // The text must be made before the locale goes back to "C". A formatter that followed the
    // locale would write "2,500000".
    const std::string f = ToLatin1(FloatToString(2.5f));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(f, "2.500000");
}

TEST(HelpersTest, RoundHalfUp)
{
    // Halves go up and negative input gives 0. The last row is the largest float below 0.5: adding
    // 0.5f to it in float arithmetic already rounds to 1, so a plain sum and floor would give 1
    // instead of 0.
    const std::vector<std::pair<float, float>> cases = {
        {2.5f, 3.0f},
        {2.49f, 2.0f},
        {0.5f, 1.0f},
        {-1.7f, 0.0f},
        {0.0f, 0.0f},
        {-0.5f, 0.0f},
        {16777216.0f, 16777216.0f},
        {1e30f, 1e30f},
        {0.49999997f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(RoundHalfUp(c.first), c.second);
    }
    EXPECT_EQ(RoundToInt(2.5f), 3);
    EXPECT_EQ(RoundToInt(-3.0f), 0);
    // A float beyond the range of int is held at the largest int; a bare cast of it would be
    // undefined.
    EXPECT_EQ(RoundToInt(1e30f), 2147483647);
    EXPECT_EQ(RoundToInt64(4294967296.0f), 4294967296LL);
}

TEST(HelpersTest, SplitAndRemove)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept, so the empty text still gives one piece. The separator is matched as
    // a whole ("::"), and an empty one splits nothing.
    const std::vector<Case> cases = {
        {"a,,b", ",", {"a", "", "b"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {"a,", ",", {"a", ""}},
        {"x::y::", "::", {"x", "y", ""}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const wxArrayString got = SplitString(c.text, c.separator);
        // This has to stop the test on a difference, because the loop below uses the same index
        // for both lists.
        ASSERT_EQ(got.size(), c.pieces.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].ToStdString(), c.pieces[i]);
        }
    }
    EXPECT_EQ(RemoveAll("1.000.000", "."), "1000000");
    EXPECT_EQ(RemoveAll("abc", ""), "abc");
    EXPECT_TRUE(IsDigit('0'));
    EXPECT_TRUE(IsDigit('9'));
    EXPECT_FALSE(IsDigit('a'));
    EXPECT_FALSE(IsDigit(wxUniChar(0x0663))); // an Arabic-Indic digit is no decimal digit here
}

TEST(HelpersTest, LeadingIntegerAndLatin1)
{
    struct Case
    {
        const char* text;
        int64_t value;
    };
    // Blanks in front are skipped, then a sign and digits are read up to the first other
    // character: "0x10" stops at the x and gives 0. Text without a number gives 0 as well, so a
    // caller cannot tell it from a real zero. Too large a number stays at the limit.
    const std::vector<Case> cases = {
        {"12", 12},
        {"  -7x", -7},
        {"0x10", 0},
        {"abc", 0},
        {"", 0},
        {"+3", 3},
        {"99999999999999999999", INT64_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingInteger(c.text), c.value);
    }
    EXPECT_EQ(ClampToInt32(1LL << 40), INT32_MAX);
    EXPECT_EQ(ClampToInt32(-(1LL << 40)), INT32_MIN);

    // The literal is broken before the C because C is a hex digit and would be read as part of the
    // escape.
    const wxString degree = wxString::FromUTF8("\xC2\xB0"
                                               "C");
    EXPECT_EQ(ToLatin1(degree), std::string("\xB0"
                                            "C"));
    EXPECT_EQ(FromLatin1(std::string("\xB0"
                                     "C")),
              degree);
    EXPECT_EQ(ToLatin1(wxString::FromUTF8("a\xE2\x82\xAC"
                                          "b")),
              "a?b"); // the euro sign has no byte
}
