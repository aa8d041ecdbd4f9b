// The figures shown when a recording has finished, as texts: taken from the recording once, so
// that the dialog showing them stays a thin window.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

namespace yrk
{

class JVRec;

struct JVRecordingStats
{
    wxString rows;
    wxString fileSize;
    wxString start;
    wxString duration;
    // Why the recording ended when it was not stopped (the instrument lost, say); empty after
    // a stop.
    wxString ending;
};

// now: the moment the figures are taken; a recording without rows lasts from its header's
// start time until then.
JVRecordingStats JVMakeRecordingStats(const JVRec& recording, const wxDateTime& now);

} // namespace yrk
