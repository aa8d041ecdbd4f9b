// The start page's rules that need no window: how a found instrument's firmware compares with
// what this program needs and recommends, where the message bubbles stand, what the end of a
// device search says, and where the main window stands when the page needs more room.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

namespace yrk
{

struct JVFirmwareCheck
{
    double firmware = 0;    // the leading number of the identity's firmware text, else 0
    double minimum = 0;     // 0 for a model this program does not know
    double recommended = 0; // likewise
    bool BelowMinimum() const { return minimum > firmware; }
    bool BelowRecommended() const { return recommended > firmware; }
};

// The leading decimal number of a text (C notation, "2.119abc" gives 2.119); 0 when the text
// does not start with one.
double JVLeadingNumber(const wxString& text);
// The firmware of an identity's model word ("VXM240") against the model's minimum and
// recommended versions.
JVFirmwareCheck JVCheckFirmware(const wxString& model, const wxString& firmware);

// Bubbles stand in rows along the bottom edge of the client area, oldest first from the left,
// each row 101 pixels above the one before. `heights` are the bubbles' current heights; the
// rectangles are in client coordinates (their bottoms on the row's line).
std::vector<wxRect> JVBubbleRects(int clientWidth, int clientHeight,
                                  const std::vector<int>& heights);
constexpr int JVBubbleWidth = 300;

// The message after a device search that found `found` instruments: "Search complete." and,
// on the next line, how many.
wxString JVSearchDoneMessage(int found);

// Where a top-level window stands within the screen's work area: the wanted rectangle, at least
// `minimum` and at most the area large, moved into the area as little as it takes. A window
// whose bottom edge left the screen would hide the status bar with the mode and the clock.
wxRect JVFitIntoArea(const wxRect& wanted, const wxSize& minimum, const wxRect& area);

} // namespace yrk
