/*
 * Carries the menu dialog's questions to the instrument and runs that dialog modally. A question
 * is written to the device, one line is awaited for a wait chosen by the kind of question, and the
 * result is reported as found, timed out, failed or ended. After a failed write or wait the
 * session's cancelled state decides between ended and the other outcomes.
 */
#include "controller/app/gui/commands/jvremotedialogcommand.h"

#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/link/vxmdevice.h"
#include "controller/menus/gui/pages/wxremotevxmdialog.h"
#include "src/common/jvcommon.h"

namespace yrk
{

namespace
{

VXMWait WaitFor(VXMMenuQuestion kind)
{
    switch (kind)
    {
    case VXMMenuQuestion::Support:
        return VXMWait::MenuSupport;
    case VXMMenuQuestion::Poll:
        return VXMWait::MenuPoll;
    case VXMMenuQuestion::Page:
        break;
    }
    return VXMWait::Answer;
}

} // namespace

VXMLineRead JVRemoteMenuAsker::Ask(VXMMenuQuestion kind, const std::string& question,
                                   std::string& answer, const std::function<void()>& afterWrite)
{
    // Cleared first, so a result other than Found leaves the caller an empty answer, not the
    // previous one.
    answer.clear();
    // The support test leaves waiting input as it is; every other question drops it first.
    const bool written = kind == VXMMenuQuestion::Support
                             ? m_device.WriteStream(question.data(), question.size())
                             : m_device.Write(FromLatin1(question)) > 0;
    if (!written)
        return VXMSession::IsCancelled() ? VXMLineRead::Ended : VXMLineRead::Failed;
    // Runs only once the question is out and before the wait blocks; a failed write never reaches
    // it.
    if (afterWrite)
        afterWrite();
    wxString line;
    const VXMAnswer result = m_device.AwaitLine(line, WaitFor(kind));
    if (result == VXMAnswer::Answered)
    {
        answer = ToLatin1(line);
        return VXMLineRead::Found;
    }
    // Unanswered with the instrument still answering: a question its firmware does not know.
    return VXMSession::IsCancelled() ? VXMLineRead::Ended : VXMLineRead::TimedOut;
}

bool JVRemoteMenuAsker::Send(const std::string& line)
{
    return m_device.WriteStream(line.data(), line.size());
}

void JVRunRemoteDialog(wxWindow* parent, const wxString& title, wxIOBase* transport,
                       VXMMenuAsker* asker, int timeoutMs, const wxString& windowName)
{
    if (!transport)
        return;
    wxRemoteVxmDialog dialog(parent, wxID_ANY, title, transport, timeoutMs, wxDefaultPosition,
                             wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, windowName,
                             asker);
    // The link can already have ended while the dialog was being constructed, so this is tested
    // before the modal loop starts.
    if (dialog.HasLinkEnded())
        return;
    JVTestNote("remote configuration shown");
    dialog.ShowModal();
}

} // namespace yrk
