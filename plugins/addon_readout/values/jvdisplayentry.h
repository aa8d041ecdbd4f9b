// The numeric display's entries and the rules that need no window: how tall an entry is, which
// values of a row it shows, how entries follow the requests the controller adds and removes.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include "src/common/jvcommon.h"

namespace yrk
{

class VXMDataFormatter;

// One shown request. Copied and assigned member by member.
struct DisplayEntry
{
    wxColour m_colour;
    wxFont m_font;
    JVRq m_rq;
    // The request's first value among the plug-in's value columns; -1 while the plug-in's
    // request list does not hold the request (its values then show as missing).
    int m_firstColumn = -1;
    // The newest values, one per value of the request.
    std::vector<double> m_values;
    bool m_keep = true;
    int m_itemHeight = 0;
    int m_lineHeight = 0;
    wxString m_label;
};

// The request's display name with its list range and unit, then ": ".
wxString JVDisplayLabel(const JVRq& request);
// One line for fewer than two values, else the label's line and one per value; 5 pixels more.
int JVDisplayItemHeight(size_t valueCount, int lineHeight);
// The number of values an entry of the request shows (0 for a request no row could carry).
size_t JVDisplayValueCount(const JVRq& request);

// The first column of every entry's request in the plug-in's request list (the value counts of
// the requests in front of it), -1 for a request the list does not hold.
void JVDisplayUpdateColumns(std::vector<DisplayEntry>& entries, const std::vector<JVRq>& requests);
// Each entry takes its own values from the row, from its first column on; a column the row does
// not reach, and every value of an entry whose request is not listed, is missing (NaN).
void JVDisplayTakeRow(std::vector<DisplayEntry>& entries, const double* row, size_t rowLength);
// Every value 0.
void JVDisplayClearValues(std::vector<DisplayEntry>& entries);

// The controller's removal: pairs of (the request as held, what remains of it). A list that
// keeps a part takes that part's range; a second pair of the same request puts a copy with the
// second part right behind it (a range cut in the middle becomes two entries); anything else
// goes. Pairs whose request no entry shows are passed over. The indexes of the entries whose
// request changed (to be measured again), after the removal.
std::vector<size_t> JVDisplayRemove(std::vector<DisplayEntry>& entries,
                                    const std::vector<JVRq>& pairs);
// Keeps exactly the entries whose request is listed (marks cleared first).
void JVDisplayKeep(std::vector<DisplayEntry>& entries, const std::vector<JVRq>& requests);

// The text of one value by its column's formatter, with SI prefix and unit for numbers; "----"
// for a missing value or a column without formatter.
wxString JVDisplayValueText(VXMDataFormatter* formatter, double value);

} // namespace yrk
