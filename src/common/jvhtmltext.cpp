/*
 * Makes texts and paths fit for HTML and for URLs. The three functions share no state and each
 * returns a new string; which one fits depends on where the text will stand: as page text, inside
 * a link, or as the location of a file.
 */
#include "src/common/jvhtmltext.h"

#include <wx/filename.h>
#include <wx/filesys.h>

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
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
        }
    }
    return out;
}

wxString JVPercentEncode(const wxString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        // Unsigned, as a UTF-8 byte above 0x7F could be negative in a plain char and index outside
        // the table. "é" is the bytes C3 A9 and gives "%C3%A9".
        const auto b = static_cast<unsigned char>(utf8.data()[i]);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~' || b == '/')
            out += wxUniChar(b);
        else
        {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

wxString JVFileUrl(const wxString& path)
{
    // The library escapes what would break the location ("#", "%", blanks, '"', "&"); the rest
    // of what an HTML attribute would read as markup is escaped here.
    wxString url = wxFileSystem::FileNameToURL(wxFileName(path));
    // These come after the library's own escaping: done before it, the "%" of "%27" would be
    // escaped again.
    url.Replace("'", "%27");
    url.Replace("<", "%3C");
    url.Replace(">", "%3E");
    return url;
}

} // namespace yrk
