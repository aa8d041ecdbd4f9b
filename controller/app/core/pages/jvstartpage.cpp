/*
 * Works out the start page's figures, texts and rectangles from plain values, keeping no state
 * between calls. The firmware check looks the model up in a fixed table and leaves the version
 * text to the number parser.
 */
#include "controller/app/core/pages/jvstartpage.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

namespace yrk
{

namespace
{

struct FirmwareRow
{
    const char* model;
    double minimum;
    double recommended;
};

// Versions compare as decimal numbers, so 2.12 is above 2.119: a VXM240 at 2.119 meets its minimum
// but is below the recommended version.
const FirmwareRow kFirmware[] = {
    {"VXM12", 3.131, 3.132},
    {"VXM240", 2.119, 2.12},
    {"VXM360", 4.075, 4.076},
};

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double JVLeadingNumber(const wxString& text)
{
    // The instrument writes its version in C notation whatever the user's locale says.
    size_t end = 0;
    if (end < text.length() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const size_t digitsFrom = end;
    while (end < text.length() && IsDigit(text[end]))
        ++end;
    size_t digits = end - digitsFrom;
    if (end < text.length() && text[end] == '.')
    {
        size_t fraction = end + 1;
        while (fraction < text.length() && IsDigit(text[fraction]))
            ++fraction;
        digits += fraction - end - 1;
        // A lone point with no digit on either side is left out, while "3." and ".5" are taken
        // whole.
        if (fraction > end + 1 || digits > 0)
            end = fraction;
    }
    if (digits == 0)
        return 0;
    double value = 0;
    // ToCDouble fails when anything follows the number, so just the scanned part is handed over.
    if (!text.Mid(0, end).ToCDouble(&value))
        return 0;
    return value;
}

JVFirmwareCheck JVCheckFirmware(const wxString& model, const wxString& firmware)
{
    JVFirmwareCheck check;
    // Unreadable firmware text counts as 0, which is below both limits of a known model.
    check.firmware = JVLeadingNumber(firmware);
    for (const FirmwareRow& row : kFirmware)
    {
        if (model == row.model)
        {
            check.minimum = row.minimum;
            check.recommended = row.recommended;
        }
    }
    return check;
}

std::vector<wxRect> JVBubbleRects(int clientWidth, int clientHeight,
                                  const std::vector<int>& heights)
{
    std::vector<wxRect> rects;
    int x = 0;
    int y = clientHeight;
    for (int height : heights)
    {
        rects.emplace_back(x, y - height, JVBubbleWidth, height);
        x += JVBubbleWidth + 1;
        // At a width of 700, x goes 0, 301, 602; 602 + 300 exceeds 700, so the third bubble starts
        // the next row.
        if (x + JVBubbleWidth > clientWidth)
        {
            y -= 101;
            x = 0;
        }
    }
    return rects;
}

wxString JVSearchDoneMessage(int found)
{
    wxString count;
    if (found >= 2)
        count = wxString::Format(_("%i devices found"), found);
    else if (found == 1)
        count = _("One device found");
    else
        count = _("No devices could be found");
    return _("Search complete.") + "\n" + count;
}

wxRect JVFitIntoArea(const wxRect& wanted, const wxSize& minimum, const wxRect& area)
{
    // The area's limit is applied last, so it wins over a larger minimum.
    const int width = std::min(std::max(wanted.width, minimum.x), area.width);
    const int height = std::min(std::max(wanted.height, minimum.y), area.height);
    const int x = std::max(area.x, std::min(wanted.x, area.x + area.width - width));
    // With an area 1050 high from 0, a window 700 high wanted at 600 moves up to 350.
    const int y = std::max(area.y, std::min(wanted.y, area.y + area.height - height));
    return wxRect(x, y, width, height);
}

} // namespace yrk
