// Script files ("scp"): the editor text as ISO-8859-1 bytes. A save never leaves a half-written
// file behind: the bytes go to a temporary file beside the target, which then replaces it.
#pragma once

#include <wx/string.h>

#include <cstddef>

namespace yrk
{

// The instrument's script is a few kilobytes; the bound only keeps a file that is no script
// from filling the memory and the editor.
constexpr size_t MaxScriptFileSize = 16 * 1024 * 1024;

// The whole file as editor text (ScriptBytesToText). False with the reason, the text as it
// was, for a file that cannot be opened or read, for what is no file on the disk (a FIFO is
// refused at once, not waited on; a device is not read without end) and for a file larger
// than MaxScriptFileSize.
bool ReadScriptFile(const wxString& path, wxString& text, wxString& error);

// Writes the text with the line ends of eolMode (ScriptTextToBytes), saved whole
// (ReplaceFileContents). False with the reason when the file could not be written; the file
// that was there before is then untouched. A link keeps leading to the file it names; a new
// file gets the permissions 0666 less the process's mask, a replaced file keeps its own.
bool WriteScriptFile(const wxString& path, const wxString& text, int eolMode, wxString& error);

} // namespace yrk
