// How a time is typed over in place: the digits each caret position takes, the hours' second
// digit lowered for a leading "2", the caret skipping separators, the navigation keys, the field
// steps, and texts read with the entry's own format (milliseconds included).
#include "controller/devicegui/time/timetyping.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

using namespace yrk;

namespace
{

std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

TEST(TimeTyping, DigitsByCaretPosition)
{
    struct Row
    {
        const char* before;
        long caret;
        char digit;
        const char* after; // nullptr: refused
        long caretAfter;
    };
    const Row rows[] = {
        {"09:41", 0, '2', "23:41", 1},  // the second digit is lowered to 3
        {"19:41", 0, '2', "23:41", 1},  {"13:41", 0, '2', "23:41", 1},
        {"09:41", 0, '3', nullptr, 0},  {"09:41", 0, '1', "19:41", 1},
        {"09:41", 1, '7', "07:41", 3},  // after "0" the hour takes 4 to 9, then skips the ":"
        {"23:41", 1, '7', nullptr, 1},  {"23:41", 1, '3', "23:41", 3},
        {"09:41", 2, '5', "09:51", 4},  // on the separator: the next position
        {"09:41", 2, '6', nullptr, 2},  {"09:41", 3, '6', nullptr, 3},
        {"09:41", 3, '9', nullptr, 3},  {"09:41", 3, '5', "09:51", 4},
        {"09:41", 4, '6', "09:46", 6},  {"09:41", 4, '9', "09:49", 6},
        {"09:41", 5, '0', nullptr, 5},  // beyond the text at precision 0
        {"09:41:30", 6, '6', nullptr, 6}, {"09:41:30", 7, '9', "09:41:39", 8},
        {"09:41:30", 5, '4', "09:41:40", 7},
        {"09:41:30:000", 8, '4', "09:41:30:400", 10}, // the milliseconds take 0 to 5 only
        {"09:41:30:400", 10, '5', "09:41:30:450", 11},
        {"09:41:30:450", 11, '5', "09:41:30:455", 12},
        {"09:41:30:450", 10, '6', nullptr, 10},       {"09:41:30:450", 9, '9', nullptr, 9},
        {"09:41:30:450", 12, '1', nullptr, 12},
    };
    for (const Row& r : rows)
    {
        wxString text = r.before;
        long caret = r.caret;
        const bool typed = TypeTimeDigit(text, caret, r.digit);
        const std::string what = std::string(r.before) + " at " + std::to_string(r.caret) + " '" +
                                 r.digit + "'";
        EXPECT_EQ(typed, r.after != nullptr) << what;
        EXPECT_EQ(S(text), r.after ? r.after : r.before) << what;
        EXPECT_EQ(caret, r.caretAfter) << what;
    }
}

TEST(TimeTyping, NavigationFieldsAndSteps)
{
    EXPECT_EQ(TimeCaretAfterKey(WXK_TAB, 0, 1, 8), 3);
    EXPECT_EQ(TimeCaretAfterKey(WXK_TAB, 7, 1, 8), 8);
    EXPECT_EQ(TimeCaretAfterKey(WXK_END, 0, 0, 5), 5);
    EXPECT_EQ(TimeCaretAfterKey(WXK_END, 0, 1, 8), 8);
    EXPECT_EQ(TimeCaretAfterKey(WXK_END, 0, 2, 12), 12);
    EXPECT_EQ(TimeCaretAfterKey(WXK_HOME, 7, 2, 12), 0);
    EXPECT_EQ(TimeCaretAfterKey(WXK_LEFT, 0, 2, 12), 0);
    EXPECT_EQ(TimeCaretAfterKey(WXK_LEFT, 4, 2, 12), 3);
    EXPECT_EQ(TimeCaretAfterKey(WXK_RIGHT, 4, 2, 12), 5);
    EXPECT_EQ(TimeCaretAfterKey('a', 4, 2, 12), -1);

    const std::pair<long, std::pair<long, long>> fields[] = {
        {0, {0, 2}}, {2, {0, 2}}, {3, {3, 5}}, {5, {3, 5}},
        {6, {6, 8}}, {8, {6, 8}}, {9, {9, 12}}, {12, {9, 12}},
    };
    for (const auto& [p, range] : fields)
    {
        long from = -1, to = -1;
        TimeFieldSelection(p, from, to);
        EXPECT_EQ(from, range.first) << p;
        EXPECT_EQ(to, range.second) << p;
    }
    EXPECT_EQ(TimeFieldStep(2), wxTimeSpan::Hour());
    EXPECT_EQ(TimeFieldStep(4), wxTimeSpan::Minute());
    EXPECT_EQ(TimeFieldStep(7), wxTimeSpan::Second());
    EXPECT_EQ(TimeFieldStep(10), wxTimeSpan::Millisecond());

    // Up at the minutes of 10:59 gives 11:00.
    const wxDateTime t(1, wxDateTime::Mar, 2025, 10, 59, 0, 0);
    EXPECT_EQ(S((t + TimeFieldStep(4)).Format(TimeFormat(0))), "11:00");
}

TEST(TimeTyping, TextsAreReadWithTheEntrysFormat)
{
    const wxDateTime base(1, wxDateTime::Mar, 2025, 8, 15, 20, 250);
    wxDateTime t;
    ASSERT_TRUE(ParseTimeText("10:20:30:456", 2, base, t));
    EXPECT_EQ(t.GetMillisecond(), 456) << "typed milliseconds are kept";
    EXPECT_EQ(S(t.Format("%Y-%m-%d %H:%M:%S")), "2025-03-01 10:20:30") << "the date stays";
    // A time typed is the time shown: what the format does not show is zero, not the seconds
    // and milliseconds of the time it was typed over.
    ASSERT_TRUE(ParseTimeText("10:20", 0, base, t));
    EXPECT_EQ(S(t.Format("%Y-%m-%d %H:%M:%S")), "2025-03-01 10:20:00");
    EXPECT_EQ(t.GetMillisecond(), 0);
    ASSERT_TRUE(ParseTimeText("10:20:30", 1, base, t));
    EXPECT_EQ(t.GetMillisecond(), 0);
    EXPECT_EQ(TimeAsShown(base, 1), wxDateTime(1, wxDateTime::Mar, 2025, 8, 15, 20, 0));
    EXPECT_EQ(TimeAsShown(base, 0), wxDateTime(1, wxDateTime::Mar, 2025, 8, 15, 0, 0));
    EXPECT_EQ(TimeAsShown(base, 2), base);
    EXPECT_FALSE(ParseTimeText("10:20:30:456x", 2, base, t));
    EXPECT_FALSE(ParseTimeText("10-20", 0, base, t));
    EXPECT_FALSE(ParseTimeText("", 1, base, t));
    EXPECT_EQ(TimeTextLength(2), 12) << "the limit holds the whole text at precision 2";
    EXPECT_EQ(S(base.Format(TimeFormat(2))), "08:15:20:250");
    EXPECT_EQ(int(S(base.Format(TimeFormat(2))).size()), TimeTextLength(2));
    EXPECT_EQ(int(S(base.Format(TimeFormat(1))).size()), TimeTextLength(1));
    EXPECT_EQ(int(S(base.Format(TimeFormat(0))).size()), TimeTextLength(0));
}

} // namespace
