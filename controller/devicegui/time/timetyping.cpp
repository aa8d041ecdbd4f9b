/*
 * Handles typing, caret movement and field stepping of a time text with plain strings and
 * positions. Positions are fixed columns: hours at 0, minutes at 3, seconds at 6, milliseconds at
 * 9, separators at 2, 5 and 8, so formats, lengths and field functions have to agree on them.
 * TypeTimeDigit asks TimeDigitAccepted before it overwrites a character, and ParseTimeText reads
 * the finished text with the format TimeFormat gives.
 */
#include "controller/devicegui/time/timetyping.h"

#include <wx/defs.h>

namespace yrk
{

wxString TimeFormat(int precision)
{
    switch (precision)
    {
    case 0:
        return "%H:%M";
    case 1:
        return "%H:%M:%S";
    default:
        return "%H:%M:%S:%l";
    }
}

int TimeTextLength(int precision)
{
    // 12 at precision 2: the toolkit refuses a text longer than the limit, and an entry limited
    // to 11 would stay empty.
    switch (precision)
    {
    case 0:
        return 5;
    case 1:
        return 8;
    default:
        return 12;
    }
}

bool TimeDigitAccepted(const wxString& text, long p, wxUniChar digit)
{
    const wxUniChar::value_type d = digit.GetValue();
    if (d >= '0' && d <= '2')
        return true;
    if (d == '3')
        return p != 0;
    // The hour's second digit depends on its first: 7 after "1" gives 17, while 7 after "2" is
    // refused.
    if (d >= '4' && d <= '9' && p == 1 && !text.empty() && (text[0] == '0' || text[0] == '1'))
        return true;
    if ((d == '4' || d == '5') && p > 1)
        return true;
    if (d >= '6' && d <= '9')
        return p == 4 || p == 7;
    return false;
}

bool TypeTimeDigit(wxString& text, long& caret, wxUniChar digit)
{
    const long p = caret;
    if (p < 0 || !TimeDigitAccepted(text, p, digit))
        return false;
    // At 2 in "12:34" a 5 replaces the 3, giving "12:54" with the caret at 4.
    const long j = (p == 2 || p == 5 || p == 8) ? p + 1 : p;
    if (j >= long(text.length()))
        return false;
    // A 2 typed over "19:00" would make 29 hours, so the 9 becomes 3 first and the text reads
    // "23:00".
    if (p == 0 && digit == '2' && text.length() > 1)
    {
        const wxUniChar second = text[1];
        if (second != '0' && second != '1' && second != '2' && second != '3')
            text[1] = '3';
    }
    text[size_t(j)] = digit;
    caret = (j == 1 || j == 4) ? j + 2 : j + 1;
    return true;
}

long TimeCaretAfterKey(int keyCode, long caret, int precision, long length)
{
    switch (keyCode)
    {
    case WXK_TAB:
        // Three columns lead to the same digit of the next field.
        return std::min(caret + 3, length);
    case WXK_END:
        return precision == 0 ? 5 : precision == 1 ? 8 : 12;
    case WXK_HOME:
        return 0;
    case WXK_LEFT:
        return caret > 0 ? caret - 1 : 0;
    case WXK_RIGHT:
        return std::min(caret + 1, length);
    default:
        return -1;
    }
}

void TimeFieldSelection(long p, long& from, long& to)
{
    if (p <= 2)
        from = 0, to = 2;
    else if (p <= 5)
        from = 3, to = 5;
    else if (p <= 8)
        from = 6, to = 8;
    else
        from = 9, to = 12;
}

wxTimeSpan TimeFieldStep(long p)
{
    if (p <= 2)
        return wxTimeSpan::Hour();
    if (p <= 5)
        return wxTimeSpan::Minute();
    if (p <= 8)
        return wxTimeSpan::Second();
    return wxTimeSpan::Millisecond();
}

bool ParseTimeText(const wxString& text, int precision, const wxDateTime& base,
                   wxDateTime& result)
{
    const wxDateTime start = base.IsValid() ? base.GetDateOnly() : wxDateTime::Today();
    wxDateTime parsed;
    wxString::const_iterator end;
    // ParseFormat also succeeds when only the start of the text matches, so leftover characters
    // are refused here; result stays untouched on failure.
    if (!parsed.ParseFormat(text, TimeFormat(precision), start, &end) || end != text.end())
        return false;
    result = parsed;
    return true;
}

wxDateTime TimeAsShown(const wxDateTime& time, int precision)
{
    if (!time.IsValid())
        return time;
    wxDateTime shown = time;
    if (precision < 2)
        shown.SetMillisecond(0);
    if (precision < 1)
        shown.SetSecond(0);
    return shown;
}

} // namespace yrk
