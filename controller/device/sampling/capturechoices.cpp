/*
 * Reads a comma-separated text such as "u1, I2" into sampling quantities, ignoring case and blanks
 * around items and accepting channels 1 to 8.
 */
#include "controller/device/sampling/capturechoices.h"

#include <wx/tokenzr.h>

namespace yrk
{

bool JVParseSamplingQuantities(const wxString& text, std::vector<JVSamplingRq>& quantities)
{
    // Filled aside, so a bad item or an empty text leaves the caller's list unchanged.
    std::vector<JVSamplingRq> parsed;
    wxStringTokenizer items(text, ",");
    while (items.HasMoreTokens())
    {
        const wxString item = items.GetNextToken().Trim().Trim(false);
        long channel = 0;
        if (item.length() < 2 || !wxString("uip").Contains(item.Lower().Left(1)) ||
            !item.Mid(1).ToLong(&channel) || channel < 1 || channel > 8)
        {
            return false;
        }
        parsed.emplace_back(static_cast<char>(item.Lower()[0].GetValue()),
                            static_cast<int>(channel), 0, 0);
    }
    if (parsed.empty())
    {
        return false;
    }
    quantities = parsed;
    return true;
}

} // namespace yrk
