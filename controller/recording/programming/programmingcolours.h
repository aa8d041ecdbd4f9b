// The background a page gives an entry it cannot use.
#pragma once

#include <wx/colour.h>

namespace yrk
{

inline wxColour BadEntryColour()
{
    return wxColour(255, 255, 128);
}

// w/10, truncated, times tenths: control widths follow the page's font.
int ProgrammingWidth(const wxWindow* page, int tenths);

} // namespace yrk
