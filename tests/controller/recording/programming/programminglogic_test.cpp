// What the pages decide without their windows: the duration the four fields spell and back, and
// the limit text a typed SI number becomes.
#include <gtest/gtest.h>

#include "controller/recording/programming/programminglogic.h"

using namespace yrk;

// The fields stand for days, hours, minutes and seconds, so 1, 02, 03, 04 is 24 + 2 = 26 hours, 3
// minutes and 4 seconds. Nothing is clamped: 2, 25, 61, 3600 gives 48 + 25 hours, 61 minutes and
// another hour, 75 h 1 min in all.
TEST(ProgrammingLogic, DurationFieldsReadAsDecimalIntegers)
{
    struct Case
    {
        std::array<wxString, 4> fields;
        wxTimeSpan duration;
    };
    const Case cases[] = {
        {{"0", "00", "2", "01"}, wxTimeSpan::Minutes(2) + wxTimeSpan::Seconds(1)},
        {{"1", "02", "03", "04"},
         wxTimeSpan::Hours(26) + wxTimeSpan::Minutes(3) + wxTimeSpan::Seconds(4)},
        // Not a number counts as 0; units beyond their range add up.
        {{"", "x", "5", ""}, wxTimeSpan::Minutes(5)},
        {{"2", "25", "61", "3600"},
         wxTimeSpan::Hours(48 + 25 + 1) + wxTimeSpan::Minutes(1) + wxTimeSpan::Hours(1)},
        {{"0", "00", "00", "00"}, wxTimeSpan()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DurationFromFields(c.fields), c.duration)
            << c.fields[0] << ":" << c.fields[1] << ":" << c.fields[2] << ":" << c.fields[3];
}

TEST(ProgrammingLogic, AProgrammedDurationFillsTheFieldsAndReadsBack)
{
    for (const wxTimeSpan& d :
         {wxTimeSpan::Seconds(1),
          wxTimeSpan::Hours(26) + wxTimeSpan::Minutes(3) + wxTimeSpan::Seconds(4),
          wxTimeSpan::Days(12) + wxTimeSpan::Seconds(59)})
    {
        const auto fields = FieldsFromDuration(d);
        EXPECT_EQ(DurationFromFields(fields), d) << d.Format().utf8_string();
    }
    // The round trip above would pass with any padding, so the exact texts are checked here: days
    // without a leading zero, the other fields with two digits.
    const auto fields = FieldsFromDuration(wxTimeSpan::Hours(26) + wxTimeSpan::Minutes(3));
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "02");
    EXPECT_EQ(fields[2], "03");
    EXPECT_EQ(fields[3], "00");
}

TEST(ProgrammingLogic, ATypedLimitBecomesTheNumberItMeans)
{
    // A prefix multiplies (0.04k is 40), a comma counts as the decimal point, and a percent sign
    // is dropped without dividing by 100.
    const std::pair<const char*, const char*> limits[] = {
        {"1k", "1000"}, {"1 k", "1000"}, {"1,5", "1.5"}, {"0.04k", "40"},
        {"12%", "12"},  {"2G", "2e+09"}, {"7,", "7"},
    };
    for (const auto& [typed, limit] : limits)
    {
        const auto text = LimitFromTyped(typed);
        ASSERT_TRUE(text) << typed;
        EXPECT_EQ(*text, limit) << typed;
    }
    // An exponent may come out, as in 2e+09, but typing one is refused, as is a prefix without
    // digits.
    for (const char* refused : {"-3", "abc", "", "1e3", "k"})
        EXPECT_FALSE(LimitFromTyped(refused)) << refused;
}
