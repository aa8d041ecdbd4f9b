/*
 * Turns a recording into ready-made texts. With rows, start and duration come from the first and
 * last row; without rows, from the header's time and the moment passed in. The ending text is left
 * empty.
 */
#include "controller/recording/recordingstats.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"

namespace yrk
{

JVRecordingStats JVMakeRecordingStats(const JVRec& recording, const wxDateTime& now)
{
    JVRecordingStats stats;
    const uint32_t rows = recording.GetNumRows();
    stats.rows = wxString::Format("%u", rows);

    const wxULongLong size = wxFileName::GetSize(recording.GetPath());
    // A file that cannot be read says so instead of a size that would look real.
    stats.fileSize = size == wxInvalidSize
                         ? wxString(_("unknown"))
                         : wxString::Format("%ld Bytes", static_cast<long>(size.GetValue()));

    wxDateTime start;
    wxTimeSpan duration;
    if (rows > 0)
    {
        start = recording.GetDateTime(0);
        duration = recording.GetDateTime(rows - 1) - start;
    }
    else
    {
        const int64_t seconds = recording.GetHeader() ? recording.GetHeader()->GetTime() : 0;
        start = wxDateTime(static_cast<time_t>(seconds));
        duration = now - start;
    }
    stats.start = start.IsValid() ? start.Format("%c") : wxString();
    // Each unit shows what the larger ones leave over: 90061 seconds give 1:01:01:01. A recording
    // with a single row has a duration of zero.
    stats.duration = duration.Format("%D:%H:%M:%S");
    return stats;
}

} // namespace yrk
