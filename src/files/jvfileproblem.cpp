/*
 * Turns the file layer's results and errno values into translated sentences for the user. The save
 * functions reuse the system error text and the wording for reading, so a target that is not a
 * regular file is described alike.
 */
#include "src/files/jvfileproblem.h"

#include <wx/intl.h>

#include "platform/files/replacingfile.h"
#include "src/common/jvcommon.h"

namespace yrk
{

wxString JVFileProblemText(const wxString& shownPath, ReadFileResult result, int error,
                           size_t maxSize)
{
    const wxString reason = JVSystemErrorText(error);
    switch (result)
    {
    case ReadFileResult::Ok:
        return wxString();
    case ReadFileResult::CannotOpen:
        return wxString::Format(_("Cannot open the file '%s': %s"), shownPath, reason);
    case ReadFileResult::NotAFile:
        return wxString::Format(_("Cannot open '%s': it is not a regular file."), shownPath);
    case ReadFileResult::TooLarge:
        // Whole megabytes, rounded down: a bound of 1572864 bytes is shown as 1 MB.
        return wxString::Format(_("Cannot open the file '%s': it is larger than %d MB."), shownPath,
                                int(maxSize / (1024 * 1024)));
    case ReadFileResult::CannotRead:
        // Leaves the switch for the shared text below, which also serves a value outside the
        // enumeration.
        break;
    }
    return wxString::Format(_("Cannot read the file '%s': %s"), shownPath, reason);
}

wxString JVSaveErrorText(int error)
{
    return error == kNotAFileError ? _("It is not a regular file.") : JVSystemErrorText(error);
}

wxString JVSaveTargetProblem(const wxString& path)
{
    // Other results are not reported here, so an empty text does not promise that the save will
    // succeed.
    if (CheckReplaceTarget(std::string(path.fn_str())) != ReadFileResult::NotAFile)
        return wxString();
    return JVFileProblemText(path, ReadFileResult::NotAFile, 0);
}

} // namespace yrk
