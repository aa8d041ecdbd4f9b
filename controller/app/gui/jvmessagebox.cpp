/*
 * Shows message boxes and single-choice dialogs, or hands their text to a recorder and returns its
 * answer with no window opened. The two recorders are kept for the whole process, and an empty one
 * means the real dialog is shown. When JUVANO_TEST_MESSAGES names a file at install time, both
 * recorders and the report viewer's are set to append a line there for each event. JVTestNote
 * writes to the same file and does nothing when none is named.
 */
#include "controller/app/gui/jvmessagebox.h"

#include "controller/device/report/pdfreport.h"

#include <wx/choicdlg.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace yrk
{

namespace
{
JVMessageBoxRecorder& Recorder()
{
    // Built on the first call, so it exists however early it is asked for; the returned reference
    // lets the setter replace it.
    static JVMessageBoxRecorder recorder;
    return recorder;
}

JVChoiceRecorder& ChoiceRecorder()
{
    static JVChoiceRecorder recorder;
    return recorder;
}

const char* TestFile()
{
    const char* path = std::getenv("JUVANO_TEST_MESSAGES");
    return (path && *path) ? path : nullptr;
}

void AppendLine(const wxString& line)
{
    static std::mutex lock;
    const char* path = TestFile();
    if (!path)
    {
        return;
    }
    std::lock_guard<std::mutex> hold(lock);
    if (FILE* f = std::fopen(path, "a"))
    {
        wxString one = line;
        // A text with line breaks still takes one line in the file.
        one.Replace("\n", "\\n");
        std::fputs(one.utf8_str().data(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
} // namespace

int JVDefaultAnswer(long style)
{
    // wxYES_NO | wxNO_DEFAULT gives wxID_NO; wxOK | wxCANCEL gives wxID_OK.
    if (style & wxYES_NO)
    {
        return (style & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    }
    return wxID_OK;
}

int JVMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (Recorder())
    {
        return Recorder()(text, caption, style);
    }
    wxMessageDialog box(parent, text, caption, style);
    return box.ShowModal();
}

void JVSetMessageBoxRecorder(const JVMessageBoxRecorder& recorder)
{
    Recorder() = recorder;
}

int JVSingleChoice(const wxString& text, const wxString& caption, const wxArrayString& choices,
                   const wxSize& size, wxWindow* parent)
{
    if (ChoiceRecorder())
    {
        const int answer = ChoiceRecorder()(text, caption, choices);
        // With three choices, 0 to 2 pass and 3 becomes -1. An empty list gives -1 even when the
        // recorder answers 0.
        return (answer >= 0 && static_cast<size_t>(answer) < choices.size()) ? answer : -1;
    }
    if (choices.empty())
    {
        return -1;
    }
    wxSingleChoiceDialog dialog(parent, text, caption, choices);
    dialog.SetSize(size);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

void JVSetChoiceRecorder(const JVChoiceRecorder& recorder)
{
    ChoiceRecorder() = recorder;
}

void JVInstallTestRecorderFromEnvironment()
{
    if (!TestFile())
    {
        return;
    }
    JVSetMessageBoxRecorder(
        [](const wxString& text, const wxString& caption, long style)
        {
            AppendLine("box " + caption + ": " + text);
            return JVDefaultAnswer(style);
        });
    JVSetChoiceRecorder(
        [](const wxString& text, const wxString& caption, const wxArrayString& choices)
        {
            AppendLine("choice " + caption + ": " + text + " [" + wxJoin(choices, '|', 0) + "]");
            const char* choice = std::getenv("JUVANO_TEST_CHOICE");
            return (choice && std::string(choice) == "cancel") ? -1 : 0;
        });
    // A finished report is noted instead of opened in a viewer nobody looks at.
    PDFReport::SetViewerRecorder(
        [](const wxString& path)
        {
            AppendLine("viewer " + path);
            return 0;
        });
}

void JVTestNote(const wxString& line)
{
    AppendLine(line);
}

bool JVDialogsRecorded()
{
    // Looks at the message box recorder only; a choice recorder set alone does not count.
    return static_cast<bool>(Recorder());
}

} // namespace yrk
