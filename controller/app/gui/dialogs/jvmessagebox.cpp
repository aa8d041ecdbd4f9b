#include "controller/app/gui/dialogs/jvmessagebox.h"

#include "controller/device/report/document/pdfreport.h"

#include <wx/choicdlg.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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
    static JVMessageBoxRecorder recorder;
    return recorder;
}

JVChoiceRecorder& ChoiceRecorder()
{
    static JVChoiceRecorder recorder;
    return recorder;
}

JVDialogRecorder& DialogRecorder()
{
    static JVDialogRecorder recorder;
    return recorder;
}

void CollectTexts(wxWindow& window, wxArrayString& texts)
{
    for (wxWindow* child : window.GetChildren())
    {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
        {
            texts.push_back(text->GetLabel());
        }
        CollectTexts(*child, texts);
    }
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
        one.Replace("\n", "\\n");
        std::fputs(one.utf8_str().data(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
} // namespace

int JVDefaultAnswer(long style)
{
    if (style & wxYES_NO)
    {
        return (style & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    }
    return wxID_OK;
}

namespace
{
int ShowBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    wxMessageDialog box(parent, text, caption, style);
    return box.ShowModal();
}

// The parent of the box being recorded, for a recorder that shows it for real.
wxWindow*& CurrentBoxParent()
{
    static wxWindow* parent = nullptr;
    return parent;
}
} // namespace

int JVMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (Recorder())
    {
        // Read by the recorder before the box's own loop runs, and kept no longer: a window
        // may go while that loop runs.
        CurrentBoxParent() = parent;
        const int answer = Recorder()(text, caption, style);
        CurrentBoxParent() = nullptr;
        return answer;
    }
    return ShowBox(text, caption, style, parent);
}

JVMessageBoxRecorder JVSetMessageBoxRecorder(const JVMessageBoxRecorder& recorder)
{
    JVMessageBoxRecorder previous = Recorder();
    Recorder() = recorder;
    return previous;
}

namespace
{
int ShowChoice(const wxString& text, const wxString& caption, const wxArrayString& choices,
               const wxSize& size, wxWindow* parent)
{
    if (choices.empty())
    {
        return -1;
    }
    wxSingleChoiceDialog dialog(parent, text, caption, choices);
    // GTK's scroll bars need more height than a list of a row or two is given: below it they
    // are laid out at a negative size. The list gets the room of about six rows.
    constexpr int kListHeight = 150;
    for (wxWindow* child : dialog.GetChildren())
    {
        if (auto* list = dynamic_cast<wxListBox*>(child))
        {
            list->SetMinSize(wxSize(-1, kListHeight));
        }
    }
    dialog.GetSizer()->Fit(&dialog);
    // The size asked for is the least one: the text and buttons keep the room they need.
    wxSize fitting = dialog.GetSize();
    fitting.IncTo(size);
    dialog.SetSize(fitting);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

// The size and parent of the choice being recorded, for a recorder that shows it for real.
struct ShownChoice
{
    wxSize size;
    wxWindow* parent = nullptr;
};

ShownChoice& CurrentChoice()
{
    static ShownChoice current;
    return current;
}
} // namespace

int JVSingleChoice(const wxString& text, const wxString& caption, const wxArrayString& choices,
                   const wxSize& size, wxWindow* parent)
{
    if (ChoiceRecorder())
    {
        CurrentChoice() = {size, parent};
        const int answer = ChoiceRecorder()(text, caption, choices);
        CurrentChoice() = {};
        return (answer >= 0 && static_cast<size_t>(answer) < choices.size()) ? answer : -1;
    }
    return ShowChoice(text, caption, choices, size, parent);
}

void JVSetChoiceRecorder(const JVChoiceRecorder& recorder)
{
    ChoiceRecorder() = recorder;
}

int JVShowModal(wxDialog& dialog)
{
    if (DialogRecorder())
    {
        return DialogRecorder()(dialog);
    }
    if (Recorder())
    {
        return wxID_CANCEL;
    }
    return dialog.ShowModal();
}

JVDialogRecorder JVSetDialogRecorder(const JVDialogRecorder& recorder)
{
    JVDialogRecorder previous = DialogRecorder();
    DialogRecorder() = recorder;
    return previous;
}

wxString JVDialogTexts(wxDialog& dialog)
{
    wxArrayString texts;
    CollectTexts(dialog, texts);
    return wxJoin(texts, '|', 0);
}

void JVInstallTestRecorderFromEnvironment()
{
    if (!TestFile())
    {
        return;
    }
    // JUVANO_TEST_BOXES=show: boxes are noted and then really shown, for a test that acts while
    // one is open; the answer is noted when the box has gone.
    const char* boxes = std::getenv("JUVANO_TEST_BOXES");
    const bool show = boxes && std::string(boxes) == "show";
    JVSetMessageBoxRecorder(
        [show](const wxString& text, const wxString& caption, long style)
        {
            AppendLine("box " + caption + ": " + text);
            if (!show)
            {
                return JVDefaultAnswer(style);
            }
            const int answer = ShowBox(text, caption, style, CurrentBoxParent());
            AppendLine(wxString::Format("box answered %d", answer));
            return answer;
        });
    // JUVANO_TEST_CHOICE=show: a choice is noted and then really shown, for a test that acts
    // while it is open; the answer is noted when it has gone.
    JVSetChoiceRecorder(
        [](const wxString& text, const wxString& caption, const wxArrayString& choices)
        {
            AppendLine("choice " + caption + ": " + text + " [" + wxJoin(choices, '|', 0) + "]");
            const char* choice = std::getenv("JUVANO_TEST_CHOICE");
            const std::string how = choice ? choice : "";
            if (how == "show")
            {
                const ShownChoice shown = CurrentChoice();
                const int answer = ShowChoice(text, caption, choices, shown.size, shown.parent);
                AppendLine(wxString::Format("choice answered %d", answer));
                return answer;
            }
            return how == "cancel" ? -1 : 0;
        });
    JVSetDialogRecorder(
        [](wxDialog& dialog)
        {
            AppendLine("dialog " + dialog.GetTitle() + ": " + JVDialogTexts(dialog));
            if (!JVTestShowsDialogs())
            {
                return static_cast<int>(wxID_CANCEL);
            }
            const int answer = dialog.ShowModal();
            AppendLine(wxString::Format("dialog answered %d", answer));
            return answer;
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
    return static_cast<bool>(Recorder());
}

bool JVTestShowsDialogs()
{
    const char* show = std::getenv("JUVANO_TEST_DIALOGS");
    return TestFile() && show && std::string(show) == "show";
}

} // namespace yrk
