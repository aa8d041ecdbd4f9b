#include "controller/scripteditor/core/scriptfile.h"

#include "controller/scripteditor/core/scripttext.h"
#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"
#include "src/common/jvcommon.h"

#include <wx/intl.h>

#include <string>

namespace yrk
{

bool ReadScriptFile(const wxString& path, wxString& text, wxString& error)
{
    std::string bytes;
    int code = 0;
    switch (ReadFileContents(path.utf8_string(), MaxScriptFileSize, bytes, &code))
    {
    case ReadFileResult::Ok:
        text = ScriptBytesToText(bytes);
        return true;
    case ReadFileResult::CannotOpen:
        error = wxString::Format(_("Cannot open the file '%s': %s"), path, JVSystemErrorText(code));
        return false;
    case ReadFileResult::NotAFile:
        error = wxString::Format(_("Cannot open '%s': it is not a regular file."), path);
        return false;
    case ReadFileResult::TooLarge:
        error = wxString::Format(_("Cannot open the file '%s': it is larger than %d MB."), path,
                                 int(MaxScriptFileSize / (1024 * 1024)));
        return false;
    case ReadFileResult::CannotRead:
        break;
    }
    error = wxString::Format(_("Cannot read the file '%s': %s"), path, JVSystemErrorText(code));
    return false;
}

bool WriteScriptFile(const wxString& path, const wxString& text, int eolMode, wxString& error)
{
    int code = 0;
    if (ReplaceFileContents(path.utf8_string(), ScriptTextToBytes(text, eolMode), &code))
        return true;
    error = wxString::Format(_("Cannot write the file '%s': %s"), path, JVSystemErrorText(code));
    return false;
}

} // namespace yrk
