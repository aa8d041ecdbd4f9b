/*
 * Couples disk access with text conversion: a size-bounded read or a replacing write handles the
 * bytes, the scripttext functions handle the characters, and a failure's code becomes a message
 * for the user.
 */
#include "controller/scripteditor/core/scriptfile.h"

#include "controller/scripteditor/core/scripttext.h"
#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"
#include "src/common/jvcommon.h"
#include "src/files/jvfileproblem.h"

#include <wx/intl.h>

#include <string>

namespace yrk
{

bool ReadScriptFile(const wxString& path, wxString& text, wxString& error)
{
    std::string bytes;
    int code = 0;
    const ReadFileResult result =
        ReadFileContents(path.utf8_string(), MaxScriptFileSize, bytes, &code);
    if (result == ReadFileResult::Ok)
    {
        // Reached only after a complete read, so a failure never leaves part of a file in text.
        text = ScriptBytesToText(bytes);
        return true;
    }
    error = JVFileProblemText(path, result, code, MaxScriptFileSize);
    return false;
}

bool WriteScriptFile(const wxString& path, const wxString& text, int eolMode, wxString& error)
{
    int code = 0;
    // The conversion finishes before the replacement begins, and code is read only after a
    // failure.
    if (ReplaceFileContents(path.utf8_string(), ScriptTextToBytes(text, eolMode), &code))
        return true;
    error = wxString::Format(_("Cannot write the file '%s': %s"), path, JVSaveErrorText(code));
    return false;
}

} // namespace yrk
