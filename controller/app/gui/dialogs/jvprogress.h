// The displays of long actions: the progress dialog of a running device-tool action, and the
// busy message of a step that blocks the window. Both go through here, so that a test can see
// them and press the progress dialog's cancel button: with a recorder set, nothing is shown
// and the recorder answers whether to go on. While message boxes are recorded (the program's
// JUVANO_TEST_MESSAGES) and no recorder is set, both are noted in that file ("progress <title>:
// <value> <text>", "busy <text>") and the action goes on, unless JUVANO_TEST_PROGRESS is
// "cancel": then the first update is cancelled, or "show": then the dialog is also shown.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class wxBusyInfo;
class wxProgressDialog;
class wxWindow;

namespace yrk
{

class JVProgress
{
public:
    // Opens the dialog (maximum, can-abort, application-modal, auto-hide, smooth).
    JVProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent);
    ~JVProgress();
    JVProgress(const JVProgress&) = delete;
    JVProgress& operator=(const JVProgress&) = delete;

    // False when the user pressed cancel. An empty text leaves the shown one.
    bool Update(int value, const wxString& text);
    // Cancel was pressed: later updates change nothing.
    bool WasCancelled() const { return m_cancelled; }
    const wxString& GetTitle() const { return m_title; }

private:
    wxString m_title;
    int m_maximum;
    bool m_cancelled = false;
    wxProgressDialog* m_dialog = nullptr;
};

// value -1: the dialog opens (the text is its message); the answer then does not matter.
using JVProgressRecorder =
    std::function<bool(const wxString& title, int value, const wxString& text)>;
// An empty recorder shows dialogs again.
void JVSetProgressRecorder(const JVProgressRecorder& recorder);

// A busy message with the busy cursor for as long as the object lives.
class JVBusyMessage
{
public:
    JVBusyMessage(const wxString& text, wxWindow* parent);
    ~JVBusyMessage();
    JVBusyMessage(const JVBusyMessage&) = delete;
    JVBusyMessage& operator=(const JVBusyMessage&) = delete;

private:
    std::unique_ptr<wxBusyInfo> m_info;
};

} // namespace yrk
