// Shown once a recording has been closed and saved: its figures, and whether it is to be viewed
// now. ShowModal gives wxID_OK for viewing, wxID_CANCEL for later or a close.
#pragma once

#include <wx/dialog.h>

namespace yrk
{

class JVRec;
struct JVRecordingStats;

class JVPostRecDlg : public wxDialog
{
public:
    // The recording is read while the dialog is built, not kept.
    JVPostRecDlg(wxWindow* owner, const JVRec& recording);
    JVPostRecDlg(wxWindow* owner, const JVRecordingStats& stats);

private:
    void Build(const JVRecordingStats& stats);
};

} // namespace yrk
