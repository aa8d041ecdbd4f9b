// Script files ("scp"): the editor text as ISO-8859-1 bytes. A save never leaves a half-written
// file behind: the bytes go to a temporary file beside the target, which then replaces it.
#pragma once

#include <wx/string.h>

namespace yrk
{

// The whole file as editor text (ScriptBytesToText). False with the system's reason.
bool ReadScriptFile(const wxString& path, wxString& text, wxString& error);

// Writes the text with the line ends of eolMode (ScriptTextToBytes), saved whole
// (ReplaceFileContents). False with the reason when the file could not be written; the file
// that was there before is then untouched. A link keeps leading to the file it names; a new
// file gets the permissions 0666 less the process's mask, a replaced file keeps its own.
bool WriteScriptFile(const wxString& path, const wxString& text, int eolMode, wxString& error);

} // namespace yrk
