// Texts that come from the instrument or from files and are shown in an HTML window (message
// bubbles, pages) are escaped first, so they show as written and cannot add links or markup.
#pragma once

#include <wx/string.h>

namespace yrk
{

wxString JVHtmlEscape(const wxString& text);

} // namespace yrk
