// Numbers typed with SI prefixes and units, one table: what is read, with which unit, and what is
// refused. Values are compared exactly with the number times its factor in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "controller/recording/sivalue.h"

using yrk::SIValue;

namespace
{

struct Case
{
    const wchar_t* text;
    bool valid;
    double number; // before the factor
    double factor;
    const wchar_t* unit;
};

// The case's name in the test list: its text, spelled out.
void PrintTo(const Case& c, std::ostream* out)
{
    wxString text(c.text);
    text.Replace("\t", "\\t");
    *out << '"' << text.utf8_string() << '"';
}

const Case kCases[] = {
    {L"20.5k", true, 20.5, 1e3, L""},  {L"1M", true, 1.0, 1e6, L""},
    {L"1,5m", true, 1.5, 1e-3, L""},   {L"2G", true, 2.0, 1e9, L""},
    {L"470n", true, 470.0, 1e-9, L""}, {L"3u", true, 3.0, 1e-6, L""},
    {L"4T", true, 4.0, 1e12, L""},     {L" 2 0 k ", true, 20.0, 1e3, L""},
    {L"5m", true, 5.0, 1e-3, L""},     {L"5ms", true, 5.0, 1e-3, L"s"},
    {L"12%", true, 12.0, 1.0, L"%"},   {L"20K", true, 20.0, 1.0, L"K"},
    {L"3p", true, 3.0, 1.0, L"p"},     {L".5", true, 0.5, 1.0, L""},
    {L"7,", true, 7.0, 1.0, L""},      {L"1k", true, 1.0, 1e3, L""},
    {L"1kV", true, 1.0, 1e3, L"V"},    {L"25\u00B0C", true, 25.0, 1.0, L"\u00B0C"},
    {L"0.04k", true, 0.04, 1e3, L""},  {L"20", true, 20.0, 1.0, L""},
    {L"", false, 0, 0, L""},           {L"k", false, 0, 0, L""},
    {L".", false, 0, 0, L""},          {L",", false, 0, 0, L""},
    {L"1.2.3", false, 0, 0, L""},      {L"1e3", false, 0, 0, L""},
    {L"-5", false, 0, 0, L""},         {L"1\t", false, 0, 0, L""},
    {L"1 2\tk", false, 0, 0, L""},     {L"abc1", false, 0, 0, L""},
};

class SIValueTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(SIValueTable, ReadsOrRefusesTheText)
{
    const Case& c = GetParam();
    const SIValue v{wxString(c.text)};
    EXPECT_EQ(v.IsValid(), c.valid);
    EXPECT_EQ(v.GetUnit(), wxString(c.unit));
    if (c.valid)
    {
        EXPECT_EQ(v.GetValue(), c.number * c.factor);
    }
    else
    {
        uint64_t bits = 0;
        const double value = v.GetValue();
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(bits, 0x000000007FFFFFFFull);
        // No NaN: a caller that uses it anyway gets a number, and as a float exactly 0.
        EXPECT_FALSE(std::isnan(value));
        EXPECT_EQ(static_cast<float>(value), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SIValueTable, ::testing::ValuesIn(kCases));

} // namespace
