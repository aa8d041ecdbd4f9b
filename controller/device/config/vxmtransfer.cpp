// Download and upload of the configuration device's values, one command exchange per value.
#include "controller/device/config/vxmuploadcheck.h"
#include "controller/device/settings/vxmconfigdevice.h"
#include "controller/device/tools/yrkevent.h"

#include <wx/intl.h>

namespace yrk
{

namespace
{

// w of t values: the share done before the w-th value, rounded half up, never 100.
int Progress(size_t w, size_t t)
{
    return static_cast<int>((w * 200 + (t + 1)) / (2 * (t + 1)));
}

wxString ProgressText(bool upload, size_t w, size_t t, int percent)
{
    if (w == t)
        return upload ? _("Upload finished") : _("Download finished, saving to file...");
    const wxString sentence =
        upload ? _("The configuration settings of your VXM device are being uploaded...\n")
               : _("The configuration settings of your VXM device are being downloaded...\n");
    return sentence + wxString::Format("%d%% ", percent) + _("finished");
}

wxString TransferError(const wxString& command, const wxString& detail)
{
    return _("An error occurred while transferring data") + "\n" +
           wxString::Format(_("The command %s has caused the following error:"), command) + "\n" +
           detail;
}

void NoteFailed(wxArrayString* failed, const wxString& name)
{
    if (failed)
        failed->Add(name);
}

// An error-queue answer that holds no error begins with the number 0 ("0,\"No error\"").
bool ErrorQueueIsEmpty(const wxString& errors)
{
    wxString text = errors;
    text.Trim(false);
    long code = 0;
    const wxString number = text.BeforeFirst(',');
    return number.ToLong(&code) && code == 0;
}

// The set text of a writable value, or empty with the reason why it cannot be sent. The
// checks before an upload have refused such values already; this is the last guard for any
// other caller, by the same rule.
wxString SetTextOf(const VXMConfigValue& value, wxString& reason)
{
    reason = SettingValueProblem(value);
    return reason.empty() ? value.GetSetString() : wxString();
}

} // namespace

wxString VXMConfigDevice::NoAnswerText()
{
    return _("The VXM device does not answer. The transfer was stopped.");
}

int VXMConfigDevice::Upload(wxEvtHandler* handler, const std::atomic<bool>* stop,
                            wxArrayString* failed)
{
    if (!IsConnected())
        return TransferNotConnected;
    YRKEventSender sender(handler);
    SetLanguage(kLanguageShort);
    VXMConfigValueArray& values = GetConfigValues();
    const size_t t = values.GetCount();
    for (size_t w = 1; w <= t; ++w)
    {
        if (stop && stop->load())
            return TransferStopped;
        const VXMConfigValue& value = values[w - 1];
        const int p = Progress(w, t);
        sender.PostStatus(p, ProgressText(true, w, t, p));
        // A value that could not be read was reported then; its text is no setting.
        if (value.IsReadOnly() || value.IsFailed())
            continue;
        wxString reason;
        const wxString set = SetTextOf(value, reason);
        if (set.empty())
        {
            sender.PostMessage(-1, TransferError(value.GetShortName(), reason));
            NoteFailed(failed, value.GetShortName());
            continue;
        }
        // The completion query confirms that the command was carried out, not that it was
        // taken: a refused value only shows in the error queue, which is read before the
        // status is cleared.
        wxString errors;
        const VXMAnswer done = Ask(set + ";*opc?", errors, VXMWait::Completion);
        if (done == VXMAnswer::Cancelled)
            return TransferStopped;
        // An answered completion still leaves the refusal in the error queue; an unanswered one
        // brought the queue already.
        const bool confirmed = done == VXMAnswer::Answered;
        if (done == VXMAnswer::Silent || (confirmed && QueryErrors(errors) != 0))
        {
            if (GetLastAnswer() == VXMAnswer::Cancelled)
                return TransferStopped;
            sender.PostMessage(-1, NoAnswerText());
            return TransferNoAnswer;
        }
        if (!confirmed || !ErrorQueueIsEmpty(errors))
        {
            sender.PostMessage(-1, TransferError(value.GetShortName(), errors));
            NoteFailed(failed, value.GetShortName());
        }
    }
    GoToLocal();
    return TransferOk;
}

int VXMConfigDevice::Download(wxEvtHandler* handler, const std::atomic<bool>* stop,
                              wxArrayString* failed)
{
    if (!IsConnected())
        return TransferNotConnected;
    YRKEventSender sender(handler);
    SetLanguage(kLanguageShort);
    VXMConfigValueArray& values = GetConfigValues();
    const size_t t = values.GetCount();
    for (size_t w = 1; w <= t; ++w)
    {
        if (stop && stop->load())
            return TransferStopped;
        VXMConfigValue& value = values[w - 1];
        const int p = Progress(w, t);
        sender.PostStatus(p, ProgressText(false, w, t, p));
        // An instrument that answers neither the question nor the error query after it has
        // stopped answering: the rest of the values are not asked.
        wxString answer;
        const VXMAnswer asked = Ask(value.GetQueryString(), answer);
        if (asked == VXMAnswer::Answered)
        {
            value.SetValue(answer);
            value.SetFailed(false);
            continue;
        }
        if (asked == VXMAnswer::Cancelled)
            return TransferStopped;
        if (asked == VXMAnswer::Silent)
        {
            sender.PostMessage(-1, NoAnswerText());
            // This value and every one after it were not read: the caller counts them.
            for (size_t left = w; left <= t; ++left)
                NoteFailed(failed, values[left - 1].GetShortName());
            return TransferNoAnswer;
        }
        const wxString errors = answer;
        sender.PostMessage(-1, TransferError(value.GetShortName(), errors));
        NoteFailed(failed, value.GetShortName());
        value.SetValue(errors);
        value.SetFailed(true);
    }
    GoToLocal();
    return TransferOk;
}

} // namespace yrk
