// Texts that come from the instrument, from files or from the user and are put into a page of
// an HTML window (message bubbles, the start page, device pages): escaped, so they show as
// written and cannot add links or markup; paths inside links and picture locations encoded, so
// that a space, "&", a quote, "%" or "#" in a folder name reaches the file or program it names.
#pragma once

#include <wx/string.h>

namespace yrk
{

// "&", "<", ">", '"' and "'" as character references, a line break as "<br>".
wxString JVHtmlEscape(const wxString& text);
// Every byte of the text's UTF-8 form outside A-Z, a-z, 0-9, "-", ".", "_", "~" and "/" as
// "%XX"; wxURI::Unescape gives the text back.
wxString JVPercentEncode(const wxString& text);
// The "file:" location of a local file for a page or the virtual file system, with every
// character escaped that a location or an HTML attribute would misread ("file:///a%20b/x.rsc").
wxString JVFileUrl(const wxString& path);

} // namespace yrk
