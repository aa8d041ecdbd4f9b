// The form's rules without windows: the colour rule of each field, the conversion of a text to
// the number that is sent and saved (finite decimals only, in any process locale), and the
// six-decimal format of the script and the files.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "plugins/addon_drive/core/motorfields.h"

using namespace yrk;

TEST(MotorFields, NamesInTheOrderOfFilesAndScripts)
{
    EXPECT_EQ(MotorFieldNames(),
              (std::vector<std::string>{"pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"}));
}

TEST(MotorFields, ColourRuleOfEveryKindOfText)
{
    const MotorFieldRules rules;
    const struct
    {
        const char* text;
        bool unsignedValid; // any field but "mk"
        bool signedValid;   // "mk"
    } cases[] = {
        {"", false, false},    {"   ", false, false},  {" 5", false, false},
        {"5 ", false, false},  {"5", true, true},      {"007", true, true},
        {"5.", true, true},    {"12.75", true, true},  {".5", false, false},
        {"+5", false, false},  {"5,5", false, false},  {"1.2.3", false, false},
        {"1e3", false, false}, {"-5", false, true},    {"-2.5", false, true},
        {"-", false, false},   {"--5", false, false},  {"12a", false, false},
        {"5-", false, false},  {"\xB5", false, false},
    };
    for (const auto& c : cases)
    {
        for (const std::string& name : MotorFieldNames())
        {
            const bool expected = name == "mk" ? c.signedValid : c.unsignedValid;
            EXPECT_EQ(rules.IsValid(name, c.text), expected) << name << " '" << c.text << "'";
        }
    }
}

// A paste has no length limit: every length is judged, at once and in a fixed stack (100 000
// digits used to recurse through the matcher until the stack ran out). The longest number the
// form writes itself, the largest double with six decimals and a sign, is still a value.
TEST(MotorFields, TextsOfAnyLengthAreJudgedAndTheLongestWrittenNumberIsStillValid)
{
    const MotorFieldRules rules;
    const std::string largest = FormatSixDecimals(std::numeric_limits<double>::max());
    const std::string digits(100000, '7');
    const struct
    {
        std::string text;
        bool unsignedValid;
        bool signedValid;
    } cases[] = {
        {largest, true, true},
        {"-" + largest, false, true},
        {"-" + largest + "0", false, false}, // one character more than the form ever writes
        {largest + "0", true, true},
        {largest + "00", false, false},
        {digits, false, false},
        {"-" + digits, false, false},
        {digits + ".5", false, false},
        {digits + "a", false, false},
    };
    ASSERT_EQ(("-" + largest).size(), MotorFieldRules::MaxValidLength);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.text.size() << " characters: " << c.text.substr(0, 12) << "...");
        EXPECT_EQ(rules.MatchesUnsigned(c.text), c.unsignedValid);
        EXPECT_EQ(rules.MatchesSigned(c.text), c.signedValid);
        for (const std::string& name : MotorFieldNames())
            EXPECT_EQ(rules.IsValid(name, c.text), name == "mk" ? c.signedValid : c.unsignedValid)
                << name;
    }
}

TEST(MotorFields, OnlyFiniteDecimalsConvert)
{
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"5500", true, 5500},     {"11.2", true, 11.2},
        {"  7.5", true, 7.5}, // leading blanks are skipped
        {"\t-2.5", true, -2.5},   {"+3", true, 3},
        {".5", true, 0.5},        {"5.", true, 5},
        {"1e1", true, 10}, // exponents stay
        {"2.5E-3", true, 0.0025}, {"1e+2", true, 100},
        {"1e-400", true, 0}, // too small to tell from 0
        {"", false, 0},           {" ", false, 0},
        {"5 ", false, 0}, // something left over
        {"12a", false, 0},        {"1e", false, 0},
        {"1e+", false, 0},        {".", false, 0},
        {"-", false, 0},          {"5,5", false, 0},
        {"inf", false, 0},        {"-Infinity", false, 0},
        {"nan", false, 0},        {"NAN(123)", false, 0},
        {"0x10", false, 0},       {"0X1p3", false, 0},
        {"1e309", false, 0}, // beyond a double
        {"-1e400", false, 0},
    };
    for (const auto& c : cases)
    {
        double value = -99.0;
        EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << "'" << c.text << "'";
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -99.0) << "left as it was: " << c.text;
    }
}

TEST(MotorFields, ThePolesMustBeAboveZero)
{
    double value = 0;
    EXPECT_FALSE(ParseFieldValue("pz", "0", value));
    EXPECT_FALSE(ParseFieldValue("pz", "-2", value));
    EXPECT_FALSE(ParseFieldValue("pz", "1e-400", value));
    EXPECT_TRUE(ParseFieldValue("pz", "1e1", value));
    EXPECT_EQ(value, 10.0);
    // Zero is a number like any other in the other fields.
    EXPECT_TRUE(ParseFieldValue("mk", "0", value));
    EXPECT_TRUE(ParseFieldValue("rk", "0", value));
}

TEST(MotorFields, NumbersIgnoreTheProcessLocale)
{
    // A German number locale would read "7,5" and write a comma: neither may happen.
    const std::string dir = JUVANO_BINARY_DIR "/locale";
    setenv("LOCPATH", dir.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale in " << dir;
    double value = 0;
    EXPECT_TRUE(ParseDecimal("7.5", value));
    EXPECT_EQ(value, 7.5);
    EXPECT_FALSE(ParseDecimal("7,5", value));
    EXPECT_EQ(FormatSixDecimals(-2.5), "-2.500000");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(MotorFields, SixDecimalsAsPrintfWrites)
{
    const double values[] = {0.0,
                             -0.0,
                             5500.0,
                             11.2,
                             0.82,
                             1.3,
                             -2.5,
                             1e-7,
                             5e-7,
                             2.5e-6,
                             1e22,
                             1.5e300,
                             123456789.1234565,
                             0.1};
    for (double v : values)
    {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", v);
        EXPECT_EQ(FormatSixDecimals(v), expected) << v;
    }
    EXPECT_EQ(FormatSixDecimals(std::numeric_limits<double>::max()).size(), 316u);
}
