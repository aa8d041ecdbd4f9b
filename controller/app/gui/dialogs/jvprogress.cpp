/*
 * Shows the progress and busy messages of long actions, or hands them to a recorder instead.
 * Record decides for each progress message: a set recorder answers first, then the note-taking of
 * recorded message boxes, and only when neither claims it does the wxWidgets dialog act.
 * JVBusyMessage makes the same choice once, at construction.
 */
#include "controller/app/gui/dialogs/jvprogress.h"

#include <wx/busyinfo.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controller/app/gui/dialogs/jvmessagebox.h"

namespace yrk
{

namespace
{
JVProgressRecorder& Recorder()
{
    // Built at the first call, so a recorder can be set even during static initialisation.
    static JVProgressRecorder recorder;
    return recorder;
}

// The program's own recorder: notes every step; cancels the first update when asked to.
bool NoteProgress(const wxString& title, int value, const wxString& text)
{
    JVTestNote(wxString::Format("progress %s: %d %s", title, value, text));
    const char* answer = std::getenv("JUVANO_TEST_PROGRESS");
    // The opening (-1) is never refused, so "cancel" takes effect at the first real update.
    return value < 0 || !(answer && std::strcmp(answer, "cancel") == 0);
}

bool Record(const wxString& title, int value, const wxString& text, bool& recorded)
{
    recorded = true;
    if (Recorder())
        return Recorder()(title, value, text);
    if (JVDialogsRecorded())
    {
        const bool goOn = NoteProgress(title, value, text);
        // "show": noted, then the dialog is really shown, for a test that acts while it runs.
        const char* answer = std::getenv("JUVANO_TEST_PROGRESS");
        recorded = !(answer && std::strcmp(answer, "show") == 0);
        return goOn;
    }
    recorded = false;
    return true;
}
} // namespace

void JVSetProgressRecorder(const JVProgressRecorder& recorder)
{
    Recorder() = recorder;
}

JVProgress::JVProgress(const wxString& title, const wxString& message, int maximum,
                       wxWindow* parent)
    : m_title(title), m_maximum(maximum)
{
    bool recorded = false;
    Record(title, -1, message, recorded);
    if (recorded)
        return;
    m_dialog = new wxProgressDialog(title, message, maximum, parent,
                                    wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
}

JVProgress::~JVProgress()
{
    if (m_dialog)
        m_dialog->Destroy();
}

bool JVProgress::Update(int value, const wxString& text)
{
    if (m_cancelled)
        return true;
    // With a maximum of 100, 130 becomes 100 and -5 becomes 0, which also keeps -1 for the opening
    // alone; the maximum must not be negative.
    value = std::clamp(value, 0, m_maximum);
    bool recorded = false;
    bool goOn = Record(m_title, value, text, recorded);
    // The dialog is null when the opening was recorded; if the recorder has gone since, Record's
    // true stands.
    if (!recorded && m_dialog)
        goOn = m_dialog->Update(value, text);
    m_cancelled = !goOn;
    return goOn;
}

JVBusyMessage::JVBusyMessage(const wxString& text, wxWindow* parent)
{
    if (Recorder() || JVDialogsRecorded())
    {
        JVTestNote("busy " + text);
        return;
    }
    m_info = std::make_unique<wxBusyInfo>(text, parent);
}

// Defined here because unique_ptr needs the complete wxBusyInfo, which the header only declares.
JVBusyMessage::~JVBusyMessage() = default;

} // namespace yrk
