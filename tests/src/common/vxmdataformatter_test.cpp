#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "src/common/vxmdataformatter.h"
#include "tests/support/timezone.h"

namespace yrk
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A zone ten hours east of UTC, so local dates and times differ from UTC ones.
class LocalZone : public ::testing::Test
{
private:
    test::TimeZone m_zone{"JVT-10"};
};

struct NumberCase
{
    int digits;
    char separator;
    const char* unit;
    bool showUnit;
    const char* prefix; // nullptr: Format with data type 2
    double value;
    const char* expected;
};

TEST(VXMDataFormatter, NumbersInEngineeringNotationAndWithPrefixes)
{
    const NumberCase cases[] = {
        {6, '.', "", false, nullptr, 230.15, "230.150"},
        {6, '.', "", false, nullptr, 0.012345, "12.3450E-3"},
        {6, '.', "", false, nullptr, 1234.5, "1.23450E3"},
        {6, '.', "", false, nullptr, -0.5, "-500.000E-3"},
        {6, '.', "", false, nullptr, 0.0, "0.0"},
        {6, ',', "", false, nullptr, 0.012345, "12,3450E-3"},
        {6, '.', "", false, nullptr, -0.012345, "-12.3450E-3"},
        // Rounding may leave a fourth integer digit; the exponent stays.
        {6, '.', "", false, nullptr, 999.9996, "1000.000"},
        {6, '.', "", false, nullptr, 9.9999996, "10.00000"},
        // Halves round toward +infinity.
        {3, '.', "", false, nullptr, 12.25, "12.3"},
        {3, '.', "", false, nullptr, -12.25, "-12.2"},
        {1, '.', "", false, nullptr, 2.5, "3"},
        {1, '.', "", false, nullptr, -2.5, "-2"},
        // Fewer digits than integer digits: no decimals, never a negative count.
        {2, '.', "", false, nullptr, 230.15, "230"},
        {0, '.', "", false, nullptr, 0.0456, "46E-3"},
        // Show-unit with an empty prefix.
        {6, '.', "A", true, "", 0.012345, "12.3450E-3 A"},
        {6, '.', "V", true, "", 230.15, "230.150 V"},
        {6, '.', "V", true, "", 0.0, "0.0 V"},
        // A prefix prints the unit whatever the switch says.
        {6, '.', "W", false, "k", 2500, "2.50000 kW"},
        {6, '.', "W", false, "x", 2500, "2500.000 xW"},
        {6, '.', "W", false, "k", 0.0, "0.0"},
        {6, '.', "A", false, "m", 0.0123456, "12.3456 mA"},
        {6, '.', "F", false, "p", 4.7e-11, "47.0000 pF"},
        {6, '.', "Hz", false, "G", 2.4e9, "2.40000 GHz"},
        // The separator changes every dot, the unit's too.
        {6, ',', "m.s", false, "k", 2500, "2,50000 km,s"},
        // Percent signs are text, never format directives.
        {6, '.', "%", true, "", 0.012345, "12.3450E-3 %"},
        {6, '.', "%d%s%n", false, "m", 0.5, "500.000 m%d%s%n"},
        {6, '.', "V", false, "%n", 2.5, "2.50000 %nV"},
        // Very small and very large magnitudes.
        {6, '.', "", false, nullptr, 1e-13, "100.000E-15"},
        {6, '.', "", false, nullptr, 1e-20, "0.00001E-15"},
        {6, '.', "", false, nullptr, 4.9e-324, "0.00000E-15"},
        {6, '.', "", false, nullptr, 1.5e16, "15.0000E15"},
        {6, '.', "", false, nullptr, 1e20, "100000.000E15"},
        {6, '.', "", false, "p", 1e300, "------"}, // no number fits that prefix
        // Neither a number nor finite.
        {6, '.', "V", true, "", kNaN, "------"},
        {6, '.', "V", false, "k", kInf, "------"},
        {6, '.', "V", false, "", -kInf, "------"},
    };
    for (const NumberCase& c : cases)
    {
        VXMDataFormatter f(c.digits, c.separator, 2, c.unit, true);
        f.SetShowUnit(c.showUnit);
        wxString got = c.prefix ? f.FormatWithPrefix(c.value, c.prefix) : f.Format(c.value);
        EXPECT_EQ(got.ToStdString(), c.expected)
            << "value " << c.value << " digits " << c.digits << " prefix "
            << (c.prefix ? c.prefix : "(Format)");
    }
}

TEST(VXMDataFormatter, HugeValuesPrintWholeAndStayFinite)
{
    VXMDataFormatter f;
    wxString text = f.Format(-1.5e300);
    EXPECT_TRUE(text.StartsWith("-15")) << text;
    EXPECT_TRUE(text.EndsWith(".000E15")) << text;
    EXPECT_EQ(text.Find("inf"), wxNOT_FOUND);
    EXPECT_TRUE(f.Format(std::numeric_limits<double>::max()).EndsWith("E15"));
}

TEST(VXMDataFormatter, FormatNumberPicksThePrefixAndLeavesTheUnitSwitchOff)
{
    const struct
    {
        double value;
        const char* unit;
        const char* expected;
    } cases[] = {
        {230.15, "V", "230.150 V"},      {0.012345, "A", "12.3450 mA"}, {0.0, "V", "0.0 V"},
        {-2500.0, "W", "-2.50000 kW"},   {12.5, "%", "12.5000 %"},      {1e-20, "V", "0.00000 pV"},
        {1e20, "W", "100000000.000 TW"}, {3.3e-7, "s", "330.000 ns"},   {4.5e-5, "s", "45.0000 us"},
        {kNaN, "V", "------"},           {kInf, "V", "------"},
    };
    for (const auto& c : cases)
    {
        VXMDataFormatter f(6, '.', 2, c.unit, true);
        f.SetShowUnit(true);
        EXPECT_EQ(f.FormatNumber(c.value).ToStdString(), c.expected) << c.value;
        EXPECT_FALSE(f.GetShowUnit());
    }
}

TEST(VXMDataFormatter, AutoPrefixStaysInsideItsTable)
{
    const struct
    {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, ""},     {kNaN, ""},      {kInf, ""},  {-kInf, ""},   {1.0, ""},   {999.0, ""},
        {1000.0, "k"}, {-2500.0, "k"},  {1e-3, "m"}, {9.9e-4, "u"}, {2e-9, "n"}, {5e-12, "p"},
        {1e-20, "p"},  {4.9e-324, "p"}, {3e6, "M"},  {7e9, "G"},    {1e12, "T"}, {1e300, "T"},
    };
    VXMDataFormatter f;
    for (const auto& c : cases)
        EXPECT_EQ(f.GetAutoPrefix(c.value).ToStdString(), c.expected) << c.value;
}

TEST_F(LocalZone, DataTypesOtherThanNumbers)
{
    const struct
    {
        int type;
        bool gmt;
        int digits;
        double value;
        const char* expected;
    } cases[] = {
        {1, true, 6, 3.7, "4"},
        {4, true, 6, -3.7, "-4"},
        {1, true, 6, 12345678901.0, "12345678901"},
        // Dates in the local zone (UTC+10 here).
        {3, true, 6, 0.0, "1970/01/01"},
        {6, true, 6, 365.0 * 86400 - 3600, "1971/01/01"},
        {3, true, 6, 1e300, "----"},
        // A date cell without a date (-1, where an old recording's update found none) is no
        // date, not the last day of 1969, whichever program shows it.
        {6, true, 6, -1.0, "----"},
        {3, true, 6, -86400.0, "----"},
        // Times of day: UTC while the switch is on, else local.
        {5, true, 6, 3600000.0, "01:00:00.000"},
        {7, true, 6, 86399999.0, "23:59:59.999"},
        {5, false, 6, 3600000.0, "11:00:00.000"},
        {5, true, 6, 86400001.0, "00:00:00.001"},
        {5, true, 6, 4294967296.0 + 5, "00:00:00.005"}, // only the low 32 bits count
        {5, true, 6, -1.0, "17:02:47.295"},
        {7, true, 6, 1e300, "----"},
        // Bit fields: the least significant bit leftmost.
        {8, true, 6, 5.0, "101000"},
        {8, true, 3, -1.0, "111"},
        {8, true, 34, 1.0, "1000000000000000000000000000000010"},
        {9, true, 6, 1.0, "DATATYPE: 9"},
        {0, true, 6, 1.0, "DATATYPE: 0"},
        // Neither a number nor finite, whatever the type.
        {1, true, 6, kNaN, "----"},
        {2, true, 6, kNaN, "----"},
        {2, true, 6, kInf, "----"},
        {3, true, 6, -kInf, "----"},
        {5, true, 6, kInf, "----"},
        {8, true, 6, kNaN, "----"},
    };
    for (const auto& c : cases)
    {
        VXMDataFormatter f(c.digits, ',', c.type, "V", c.gmt);
        EXPECT_EQ(f.Format(c.value).ToStdString(), c.expected)
            << "type " << c.type << " value " << c.value;
    }
}

TEST(VXMDataFormatter, DefaultsAndTheLastResultIsOverwritten)
{
    VXMDataFormatter f;
    EXPECT_EQ(f.GetDigits(), 6);
    EXPECT_EQ(f.GetSeparator(), '.');
    EXPECT_EQ(f.GetDataType(), 2);
    EXPECT_TRUE(f.GetUnit().empty());
    EXPECT_FALSE(f.GetShowUnit());
    EXPECT_TRUE(f.GetGmt());
    const wxString& result = f.Format(1.0);
    EXPECT_EQ(result, "1.00000");
    f.FormatBits(1);
    EXPECT_EQ(result, "100000") << "every call returns the one result text";
}

int g_asserts = 0;
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_asserts;
}

TEST(VXMDataFormatter, ASeparatorOutsideAsciiFallsBackToThePoint)
{
    // U+066B, the Arabic decimal separator, as a locale gives it; its UTF-8 lead byte, as the
    // first byte of a setting's text gives it; a Latin-1 middle dot.
    const wxUniChar arabic(0x066B);
    const char lead = '\xD9';
    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    g_asserts = 0;
    std::vector<VXMDataFormatter> made;
    made.emplace_back(6, arabic, 2, "A", true);
    made.emplace_back(6, lead, 2, "A", true);
    made.emplace_back(6, wxUniChar(0xB7), 2, "A", true);
    made.emplace_back(6, ',', 2, "A", true);
    made.back().SetSeparator(arabic);
    made.emplace_back(6, ',', 2, "A", true);
    made.back().SetSeparator(lead);
    for (size_t i = 0; i < made.size(); ++i)
    {
        VXMDataFormatter& f = made[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.GetSeparator(), '.');
        EXPECT_EQ(f.Format(0.012345), "12.3450E-3");
        EXPECT_EQ(f.FormatNumber(0.012345), "12.3450 mA");
        EXPECT_EQ(f.FormatWithPrefix(2500, "k"), "2.50000 kA");
        std::string out;
        f.AppendFormatted(-0.5, out);
        EXPECT_EQ(out, "-500.000E-3");
    }
    // An ASCII separator is taken as it is.
    VXMDataFormatter comma(6, wxUniChar(','), 2, "", true);
    EXPECT_EQ(comma.Format(0.012345), "12,3450E-3");
    EXPECT_EQ(g_asserts, 0);
    wxSetAssertHandler(previous);
}

// The narrow text of exports must be the wide one, byte for byte: a table of the hard cases,
// then every data type over many float cells of every size and sign.
TEST_F(LocalZone, AppendFormattedIsFormatInUtf8)
{
    const double specials[] = {0.0,      -0.0,         230.15,       0.012345,
                               1234.5,   -0.5,         999.9996,     9.9999996,
                               12.25,    -12.25,       2.5,          -2.5,
                               1e-13,    1e-20,        4.9e-324,     1.5e16,
                               1e20,     -1.5e300,     1e-300,       0.0009999995,
                               999999.5, 1e15,         1e12 - 1,     kNaN,
                               kInf,     -kInf,        86399999.0,   1210118400.0,
                               -1.0,     4294967295.0, 2147483648.0, 0.49999999999999994,
                               1e-25,    -1e-25,       7.0,          63.0};
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, -3};
    const int digitCounts[] = {0, 1, 3, 6, 9, 16, 17, 18, 40};
    const char separators[] = {'.', ',', ';'};
    uint32_t seed = 12345;
    std::vector<double> values(std::begin(specials), std::end(specials));
    for (int i = 0; i < 20000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        float f = 0.0f;
        static_assert(sizeof f == sizeof seed, "a float cell is 32 bits");
        std::memcpy(&f, &seed, sizeof f);
        values.push_back(f);
        values.push_back(static_cast<double>(static_cast<int32_t>(seed)));
    }
    size_t checked = 0;
    for (int type : types)
    {
        for (int digits : digitCounts)
        {
            for (char separator : separators)
            {
                VXMDataFormatter wide(digits, separator, type, "V", true);
                VXMDataFormatter narrow(digits, separator, type, "V", true);
                const bool fewValues = type != 2 || digits > 9 || separator == ';';
                for (size_t i = 0; i < values.size(); i += fewValues ? 97 : 1)
                {
                    const double v = values[i];
                    const std::string expected = wide.Format(v).utf8_str().data();
                    std::string got = "<";
                    narrow.AppendFormatted(v, got);
                    ASSERT_EQ(got, "<" + expected)
                        << "value " << v << " type " << type << " digits " << digits
                        << " separator " << int(separator);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 200000u);
}

} // namespace
} // namespace yrk
