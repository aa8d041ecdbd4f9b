// What a user is told of a recording file that could not be made.
#include "src/recfile/jvrec.h"

#include <wx/intl.h>

#include "src/common/jvcommon.h"
#include "src/files/jvfileproblem.h"

namespace yrk
{

// Picks the text from the failure the recording itself keeps, so the caller need not pass an
// error. Without a failure the result is empty; a value without a case of its own would give an
// empty text too, as the switch has no default.
wxString JVRecCreateProblem(const JVRec& recording)
{
    wxString reason;
    switch (recording.GetCreateFailure())
    {
    case JVRec::CreateFailure::None:
        return wxString();
    case JVRec::CreateFailure::NoHeader:
        reason = _("The recording has no header.");
        break;
    case JVRec::CreateFailure::AlreadyOpen:
        reason = _("The recording is open already.");
        break;
    case JVRec::CreateFailure::HeaderTooLarge:
        reason = _("The recording's header does not fit the 30000 bytes a recording file keeps "
                   "for it.");
        break;
    case JVRec::CreateFailure::CannotOpen:
        reason = JVSystemErrorText(recording.GetOpenError());
        break;
    case JVRec::CreateFailure::NotAFile:
        // No error number of the recording is used here; the fixed kNotAFileError selects the
        // text.
        reason = JVSaveErrorText(kNotAFileError);
        break;
    case JVRec::CreateFailure::CannotWrite:
        reason = JVSystemErrorText(recording.GetWriteError());
        break;
    }
    return reason;
}

} // namespace yrk
