// How a time of day is typed into the time entry: its formats by precision, which digit the
// caret position takes, where the caret goes, which field a position belongs to and the step of
// that field. No window: the time controls use these and the tests check them as a table.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

namespace yrk
{

// Precision 0 "%H:%M", 1 "%H:%M:%S", 2 "%H:%M:%S:%l".
wxString TimeFormat(int precision);
// The characters of the format's text: 5, 8 or 12.
int TimeTextLength(int precision);

// Whether the digit is taken at caret position p of the text (typing overwrites in place):
// "0" to "2" always, "3" except at 0, "4" to "9" at 1 after a "0" or "1", "4" and "5" above 1,
// "6" to "9" at 4 and 7 (the second digits of minutes and seconds).
bool TimeDigitAccepted(const wxString& text, long p, wxUniChar digit);
// Types the digit at caret position p: false (nothing changed) when it is refused or would fall
// beyond the text. A "2" for the hours lowers a second hour digit above "3" to "3" first. On a
// separator (2, 5, 8) the digit goes to the next position; the caret then moves past it, and
// past the separator after the first digits of hours and minutes.
bool TypeTimeDigit(wxString& text, long& caret, wxUniChar digit);

// The caret after a navigation key (WXK_TAB, WXK_END, WXK_HOME, WXK_LEFT, WXK_RIGHT); -1 for
// any other key.
long TimeCaretAfterKey(int keyCode, long caret, int precision, long length);
// The field of caret position p as a selection [from, to): hours, minutes, seconds or
// milliseconds.
void TimeFieldSelection(long p, long& from, long& to);
// One unit of the field at caret position p.
wxTimeSpan TimeFieldStep(long p);

// The text read with the format of the precision, on the date of `base` (today when it is
// invalid); the fields the format lacks are zero. False when the text is no such time.
bool ParseTimeText(const wxString& text, int precision, const wxDateTime& base,
                   wxDateTime& result);
// The time as the format of the precision shows it: the fields it lacks made zero. A time the
// user types or steps is the time shown, not one with hidden seconds or milliseconds.
wxDateTime TimeAsShown(const wxDateTime& time, int precision);

} // namespace yrk
