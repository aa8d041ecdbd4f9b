/*
 * Escapes text in a single pass over the input, so the ampersands it writes are not escaped again.
 */
#include "controller/app/core/jvhtml.h"

namespace yrk
{

wxString JVHtmlEscape(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        // HTML would fold a bare newline into a space, so it becomes a line break.
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace yrk
