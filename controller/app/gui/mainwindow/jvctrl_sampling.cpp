// The main window's side of sampling values: the spectrum recording made from a captured
// sampling-value recording.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/recording/fft/spectrumfile.h"
#include "src/gui/jvfiledialogs.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

namespace yrk
{

bool JVCtrl::MayReplaceFile(const wxString& path)
{
    return !wxFileName::FileExists(path) || JVReplaceQuestionWith(JVMessageBox)(path, this);
}

bool JVCtrl::MayWriteSpectrumBeside(const JVRec& sampling)
{
    // The file beside the capture may be an earlier analysis the user keeps.
    return MayReplaceFile(SpectrumPathFor(sampling.GetPath()));
}

namespace
{
// What failed, then the reason on a line of its own.
void LogWithReason(const wxString& format, const wxString& path, const wxString& reason)
{
    JVLog::Error(wxString::Format(format, JVHtmlEscape(path)) + "\n" + JVHtmlEscape(reason));
}
} // namespace

void JVCtrl::LogSaveError(const wxString& path, const wxString& reason)
{
    LogWithReason(_("An error occured while saving the record to '%s'"), path, reason);
}

void JVCtrl::LogCreateError(const wxString& path, const wxString& reason)
{
    LogWithReason(_("Failed to start record mode. File '%s' could not be used for writing!"), path,
                  reason);
}

std::unique_ptr<JVRec> JVCtrl::WriteSpectrumRecording(const JVRec& sampling)
{
    const auto* header = dynamic_cast<const JVWaveRecordHeader*>(sampling.GetHeader());
    if (!header)
    {
        JVLog::Error(_("Error opening the recorded file."));
        return nullptr;
    }
    const wxString path = SpectrumPathFor(sampling.GetPath());
    SpectrumFileResult result =
        WriteSpectrumFile(sampling, path, SpectrumFirstBin(header->GetWaveformParams()));
    for (const wxString& warning : result.warnings)
    {
        JVLog::Warning(warning);
    }
    if (!result.Ok())
    {
        LogSaveError(path, result.error);
        return nullptr;
    }
    JVLog::Message(wxString::Format(_("Your record was saved to '%s'"), JVHtmlEscape(path)));
    return std::move(result.recording);
}

} // namespace yrk
