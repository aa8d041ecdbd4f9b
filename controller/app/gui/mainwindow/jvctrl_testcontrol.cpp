// Tests drive the real program from outside: each line appended to the file named by
// JUVANO_TEST_CONTROL is carried out as the user's command of that name would be.
// JUVANO_TEST_VALUE_SELECTION=show shows the value selection even while message boxes are
// recorded, for tests that pick a value in it as the user does.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include "controller/app/gui/log/jvmsgbubble.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "controller/app/gui/commands/jvscripteditorcommand.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/jvtestcontrol.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/startpage/jvexpander.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/devicegui/time/timectrls.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"
#include "controller/recording/gui/jvrecdlg.h"
#include "controller/recording/programming/recordprogrammingdialog.h"
#include "controller/recording/sampling/gui/jvsamplingdialog.h"
#include "src/common/jvcommon.h"

namespace yrk
{

namespace
{
JVDialogRecorder RecordDialogAnswer(const wxString& argument);
void NoteWhere(const wxString& argument);
void AnswerNextBox(const wxString& button);
void AnswerNextForm(const wxString& button);
} // namespace

void JVCtrl::OpenTestControl()
{
    if (const char* path = std::getenv("JUVANO_TEST_CONTROL"); path && *path)
    {
        m_testControl = std::make_unique<JVTestControl>(
            wxString::FromUTF8(path), [this](const wxString& line) { RunTestCommand(line); });
    }
}

void JVCtrl::RunTestCommand(const wxString& line)
{
    const wxString command = line.BeforeFirst(' ');
    const wxString argument = line.AfterFirst(' ');
    // A capture runs its own loop: only its abort button is pressed meanwhile.
    if (m_capturing && command != "abort" &&
        !(command == "sampling" && m_samplingDialog && m_samplingDialog->IsModal()))
    {
        m_heldTestLines.push_back(line);
        return;
    }
    JVTestNote("command " + line);
    if (command == "start")
    {
        OnStartAll();
    }
    else if (command == "pause")
    {
        OnPauseAll();
    }
    else if (command == "closeall")
    {
        OnCloseAll();
    }
    else if (command == "quit")
    {
        Close();
    }
    else if (command == "record")
    {
        RunRecordTestCommand(JVRecordKind::Continuous, argument);
    }
    else if (command == "recordfile")
    {
        // The next start-recording dialog, whichever command shows it ("menu 1015"), is
        // answered as "record" answers it; every other dialog as before.
        const JVDialogRecorder answer = RecordDialogAnswer(argument);
        auto used = std::make_shared<bool>(false);
        auto previous = std::make_shared<JVDialogRecorder>();
        *previous = JVSetDialogRecorder(
            [answer, used, previous](wxDialog& shown)
            {
                if (!*used && dynamic_cast<JVRecDlg*>(&shown))
                {
                    *used = true;
                    return answer(shown);
                }
                return *previous ? (*previous)(shown) : shown.ShowModal();
            });
    }
    else if (command == "steprecord")
    {
        RunRecordTestCommand(JVRecordKind::Step, argument);
    }
    else if (command == "eventrecord")
    {
        RunRecordTestCommand(JVRecordKind::Triggered, argument);
    }
    else if (command == "step")
    {
        JVTestNote(RecordStep() ? "step recorded" : "step not recorded");
    }
    else if (command == "stoprecord")
    {
        StopRecording();
    }
    else if (command == "view")
    {
        OpenRecording(argument);
    }
    else if (command == "leaveview")
    {
        StopPlugins();
    }
    else if (command == "scripteditor")
    {
        // Its own modal loop runs after this line's handling has ended.
        CallAfter([this] { JVRunScriptEditor(this, [this] { ReadScriptVariables(); }); });
    }
    else if (command == "menu" || command == "command")
    {
        // "<id>": the command as the menu raises it, through the enabling rule; a modal window
        // it opens runs its loop after this line's handling has ended.
        long id = 0;
        if (argument.ToLong(&id))
        {
            CallAfter(
                [this, id]
                {
                    wxCommandEvent event(wxEVT_MENU, int(id));
                    event.SetEventObject(this);
                    ProcessWindowEvent(event);
                });
        }
    }
    else if (command == "configs" || command == "writeconfigs")
    {
        RunConfigTestCommand(command, argument);
    }
    else if (command == "link")
    {
        OnPluginLink(argument);
    }
    else if (command == "saveproject")
    {
        SaveProjectTo(argument);
    }
    else if (command == "openproject")
    {
        OpenProject(argument);
    }
    else if (command == "newproject")
    {
        NewProject();
    }
    else if (command == "programrecording" || command == "programming")
    {
        RunProgrammingTestCommand(command, argument);
    }
    else if (command == "capture")
    {
        JVCaptureChoices choices;
        if (!ParseCaptureLine(argument, choices))
        {
            JVTestNote("capture not understood");
            return;
        }
        SetCaptureChoices(choices);
        m_captureChoicesGiven = true;
        // As the menu command does: from the event loop, not inside this line's handling.
        CallAfter([this] { CaptureSamplingValues(); });
    }
    else if (command == "abort")
    {
        AbortCapture();
    }
    else if (command == "sampling")
    {
        RunSamplingTestCommand(argument);
    }
    else if (command == "searchresult")
    {
        // "<idn>|<port>|<baud>": one instrument the device search found on a serial port.
        const wxArrayString fields = SplitString(argument, "|");
        long baud = 0;
        if (fields.size() == 3 && fields[2].ToLong(&baud))
        {
            AddSearchResult(DeviceData(fields[0], fields[1], baud, INTERFACE_SERIAL));
        }
    }
    else if (command == "where")
    {
        NoteWhere(argument);
    }
    else if (command == "file")
    {
        // "[<path>]": the next file dialog, whichever command shows it, answered with the path
        // (none: cancelled); the dialogs after it as before.
        auto previous = std::make_shared<JVFileDialogRecorder>();
        *previous = JVSetFileDialogRecorder(
            [argument, previous](const wxString&, const wxString&, const wxString&, const wxString&,
                                 long)
            {
                JVSetFileDialogRecorder(*previous);
                return argument;
            });
    }
    else if (command == "pluginpanel")
    {
        // Whether the plug-in panel is expanded, and where its header is for a real click.
        if (m_clientArea)
        {
            JVExpander* expander = m_clientArea->GetExpander();
            const wxRect header(expander->GetScreenPosition(),
                                wxSize(expander->GetSize().x, expander->GetHeaderHeight()));
            JVTestNote(wxString::Format("pluginpanel expanded=%d header=%d %d %d %d",
                                        expander->IsExpanded() ? 1 : 0, header.x, header.y,
                                        header.width, header.height));
        }
    }
    else if (command == "answer")
    {
        AnswerNextBox(argument);
    }
    else if (command == "form")
    {
        AnswerNextForm(argument);
    }
    else if (command == "toolbar")
    {
        // How wide the tool bar is and how wide its tools are side by side: a narrower bar
        // hides its last tools behind its overflow arrow.
        if (wxToolBar* tools = GetToolBar())
        {
            JVTestNote(wxString::Format("toolbar width=%d needed=%d tools=%d", tools->GetSize().x,
                                        tools->GetBestSize().x, int(tools->GetToolsCount())));
        }
    }
    else if (command == "deviceview")
    {
        // What the start page's device view says, as its text reads.
        const DevicePanel* panel = m_clientArea ? m_clientArea->GetDevicePanel() : nullptr;
        JVTestNote("deviceview " + (panel ? panel->GetView()->ToText() : wxString("none")));
    }
    else if (command == "deviceconnected")
    {
        // Whether the start page's device view shows the instrument as connected.
        const DevicePanel* panel = m_clientArea ? m_clientArea->GetDevicePanel() : nullptr;
        JVTestNote(wxString::Format("deviceconnected %d",
                                    panel && panel->GetView()->GetView().connected ? 1 : 0));
    }
    else if (command == "bubbles")
    {
        // The message bubbles on the screen now, oldest first, their texts as the log has them.
        wxString shown;
        int count = 0;
        for (const JVMsgBubble* bubble : m_bubbles)
        {
            if (bubble->IsShown())
            {
                shown += (count++ ? " | " : "") + bubble->GetText();
            }
        }
        JVTestNote(wxString::Format("bubbles %d: ", count) + shown);
    }
    else
    {
        JVTestNote("unknown command " + command);
    }
}

namespace
{

// The first control of that window name ("ok": the OK button) that the user can see, in a
// shown window; "<outer>/<inner>" names a control inside another (the time entry of one of two
// date and time controls).
wxWindow* FindShown(wxWindow* parent, const wxString& name)
{
    if (name.Contains("/"))
    {
        wxWindow* outer = FindShown(parent, name.BeforeFirst('/'));
        return outer ? FindShown(outer, name.AfterFirst('/')) : nullptr;
    }
    for (wxWindow* child : parent->GetChildren())
    {
        const bool named = name == "ok" ? child->GetId() == wxID_OK : child->GetName() == name;
        if (named && child->IsShownOnScreen())
            return child;
        if (wxWindow* inner = FindShown(child, name))
            return inner;
    }
    return nullptr;
}

// The n-th link of a shown page (counted in the order of its cells) on the screen, and its
// target; false when the page has fewer.
bool PageLink(wxHtmlWindow& html, long index, wxRect& rect, wxString& target)
{
    wxHtmlContainerCell* page = html.GetInternalRepresentation();
    if (!page)
        return false;
    long seen = -1;
    wxString last;
    for (wxHtmlTerminalCellsInterator i(page->GetFirstTerminal(), page->GetLastTerminal()); i; ++i)
    {
        const wxHtmlLinkInfo* link = i->GetLink();
        if (!link)
        {
            last.clear();
            continue;
        }
        if (link->GetHref() != last)
            ++seen;
        last = link->GetHref();
        if (seen == index)
        {
            const wxPoint at = html.CalcScrolledPosition(i->GetAbsPos());
            rect = wxRect(html.ClientToScreen(at), wxSize(i->GetWidth(), i->GetHeight()));
            target = last;
            return true;
        }
    }
    return false;
}

// "<name> [<row> [<column>]]": where a control (or a list's row, or one cell of it, or a page's
// link) is on the screen and what it shows, noted as "where <name> [<row> [<column>]]: x y width
// height text", so that a test can click there with real input; "where <name>: none" when no
// shown window has it.
void NoteWhere(const wxString& argument)
{
    const wxString name = argument.BeforeFirst(' ');
    const wxString cell = argument.AfterFirst(' ');
    long row = -1;
    long column = 0;
    const bool hasRow = cell.BeforeFirst(' ').ToLong(&row);
    if (cell.Contains(" ") && !cell.AfterFirst(' ').ToLong(&column))
        column = -1;
    wxWindow* control = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
    {
        if (top->IsShown() && (control = FindShown(top, name)) != nullptr)
            break;
    }
    wxRect rect;
    wxString text;
    if (control && !hasRow)
    {
        rect = control->GetScreenRect();
        // A text field's text is what it shows.
        auto* entry = dynamic_cast<wxTextEntry*>(control);
        text = entry ? entry->GetValue() : control->GetLabel();
    }
    else if (auto* html = dynamic_cast<wxHtmlWindow*>(control);
             html && row >= 0 && PageLink(*html, row, rect, text))
    {
        // The row-th link of the page and its target.
    }
    else if (auto* list = dynamic_cast<wxListCtrl*>(control);
             list && row >= 0 && row < list->GetItemCount() && column >= 0 &&
             column < std::max(1, list->GetColumnCount()) &&
             (column == 0 ? list->GetItemRect(row, rect) : list->GetSubItemRect(row, column, rect)))
    {
        rect.SetPosition(list->ClientToScreen(rect.GetPosition()));
        text = list->GetItemText(row, int(column));
    }
    else
    {
        JVTestNote("where " + argument + ": none");
        return;
    }
    JVTestNote(wxString::Format("where %s: %d %d %d %d %s", argument, rect.x, rect.y, rect.width,
                                rect.height, text));
}

// "yes", "no", "ok" or "cancel": the next message box is answered with that button, and noted as
// every box is; the boxes after it as before. Lines given one after another answer the boxes
// that come one after another, in their order (a capture's boxes before its last question).
void AnswerNextBox(const wxString& button)
{
    const int answer = button == "yes"      ? wxID_YES
                       : button == "no"     ? wxID_NO
                       : button == "cancel" ? wxID_CANCEL
                                            : wxID_OK;
    if (!JVDialogsRecorded())
    {
        JVTestNote("answer needs recorded boxes");
        return;
    }
    // One recorder before the program's own, installed with the first line, takes the answers
    // in their order; without one waiting, a box goes as before.
    static std::deque<int> answers;
    static bool installed = false;
    if (!installed)
    {
        installed = true;
        JVMessageBoxRecorder previous = JVSetMessageBoxRecorder({});
        JVSetMessageBoxRecorder(
            [previous](const wxString& text, const wxString& caption, long style)
            {
                const int noted = previous(text, caption, style);
                if (answers.empty())
                    return noted;
                const int given = answers.front();
                answers.pop_front();
                return given;
            });
    }
    answers.push_back(answer);
}

// "ok" or "cancel": the next form, whichever command shows it, is shown and answered with that
// button as it stands, as the user presses it; the forms after it as before.
void AnswerNextForm(const wxString& button)
{
    const int id = button == "ok" ? wxID_OK : wxID_CANCEL;
    JVSetFormDriver(
        [id](wxDialog& form)
        {
            JVSetFormDriver({});
            JVTestNote(wxString::Format("form answered %d", id));
            wxWindow* pressed = wxWindow::FindWindowById(id, &form);
            if (!pressed)
            {
                form.EndModal(id);
                return;
            }
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(pressed);
            pressed->GetEventHandler()->ProcessEvent(click);
        });
}

// "<path> [comment]": the start-recording dialog built as for the user and answered with them;
// the comment may hold blanks. No path cancels the dialog.
JVDialogRecorder RecordDialogAnswer(const wxString& argument)
{
    const wxString path = argument.BeforeFirst(' ');
    const wxString comment = argument.AfterFirst(' ');
    return [path, comment](wxDialog& shown)
    {
        JVTestNote("dialog " + shown.GetTitle() + ": " + JVDialogTexts(shown));
        auto* dialog = dynamic_cast<JVRecDlg*>(&shown);
        if (!dialog || path.empty())
        {
            return static_cast<int>(wxID_CANCEL);
        }
        if (auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("text")))
        {
            field->SetValue(comment);
        }
        dialog->SetFileSelector([path](wxWindow*) { return path; });
        dialog->Confirm();
        return dialog->GetReturnCode();
    };
}

} // namespace

void JVCtrl::RunRecordTestCommand(JVRecordKind kind, const wxString& argument)
{
    // "<path> [comment]": the start-recording dialog is built as for the user and answered
    // with them; the comment may hold blanks. No path cancels the dialog.
    const JVDialogRecorder previous = JVSetDialogRecorder(RecordDialogAnswer(argument));
    // "eventrecord" takes the triggers as the project has them: the record-programming
    // dialog is left out (it has door lines of its own, and "menu 1015" shows it).
    TriggerProgrammer programmer;
    if (kind == JVRecordKind::Triggered)
        std::swap(programmer, m_triggerProgrammer);
    StartRecording(kind);
    if (kind == JVRecordKind::Triggered)
        std::swap(programmer, m_triggerProgrammer);
    JVSetDialogRecorder(previous);
}

void JVCtrl::RunConfigTestCommand(const wxString& command, const wxString& folder)
{
    // What saving a project does with the plug-ins: every plug-in is asked for its
    // configuration (code 14), and the answers (code 1) are kept numbered, so that a plug-in
    // started with "-c N" gets configuration N back.
    if (command == "configs")
    {
        RequestPluginConfigs();
        return;
    }
    // The kept configurations as files config_<number>.xml in the folder.
    int written = 0;
    for (const JVProjectPlugin& entry : m_project->GetPlugins())
    {
        const wxString path = wxString::Format("%s/config_%d.xml", folder, entry.number);
        if (FILE* f = std::fopen(path.utf8_str(), "wb"))
        {
            written += std::fwrite(entry.xml.data(), 1, entry.xml.size(), f) == entry.xml.size();
            std::fclose(f);
        }
    }
    JVTestNote(wxString::Format("configurations written %d", written));
}

bool JVCtrl::ParseCaptureLine(const wxString& argument, JVCaptureChoices& choices) const
{
    // "<kind> <path> <count> <u1,i1,p1> [<pre> <post> <continue>]", the kind "spectrum",
    // "transient" or "samples" (or 1, 2, 3).
    const wxArrayString f = SplitString(argument, " ");
    if (f.size() != 4 && f.size() != 7)
    {
        return false;
    }
    const wxString kind = f[0].Lower();
    if (kind == "spectrum" || kind == "1")
        choices.kind = JVCaptureKind::Spectrum;
    else if (kind == "transient" || kind == "2")
        choices.kind = JVCaptureKind::Transient;
    else if (kind == "samples" || kind == "3")
        choices.kind = JVCaptureKind::Samples;
    else
        return false;
    choices.path = f[1];
    unsigned long count = 0;
    if (!f[2].ToULong(&count) || count > 0x7fffffffUL ||
        !JVParseSamplingQuantities(f[3], choices.quantities))
    {
        return false;
    }
    choices.count = static_cast<uint32_t>(count);
    if (f.size() == 7)
    {
        long pre = 0;
        long post = 0;
        if (!f[4].ToLong(&pre) || !f[5].ToLong(&post) || pre < 0 || post < 0 || pre > 0x7fffffffL ||
            post > 0x7fffffffL || (f[6] != "0" && f[6] != "1"))
        {
            return false;
        }
        choices.preCount = static_cast<int32_t>(pre);
        choices.postCount = static_cast<int32_t>(post);
        choices.continuedSearch = f[6] == "1";
    }
    return true;
}

bool JVTestShowsValueSelection()
{
    const char* show = std::getenv("JUVANO_TEST_VALUE_SELECTION");
    return show && std::string(show) == "show";
}

namespace
{

// The n-th control (from 1, in window order) of that window name below the parent.
wxWindow* FindNth(wxWindow* parent, const wxString& name, long& left)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (child->GetName() == name && --left == 0)
            return child;
        if (wxWindow* inner = FindNth(child, name, left))
            return inner;
    }
    return nullptr;
}

// One gesture of the user on a control of the dialog, found by its window name ("<name>#<n>"
// the n-th of that name: the measuring page's value and index choices share theirs); the
// control's own event follows as the user's action would raise it.
bool Gesture(wxWindow* dialog, const wxString& gesture, const wxString& name, const wxString& value)
{
    wxWindow* control = nullptr;
    long nth = 0;
    if (name == "ok" || name == "abort")
        control = wxWindow::FindWindowById(name == "ok" ? wxID_OK : wxID_CANCEL, dialog);
    else if (name.Contains("#") && name.AfterFirst('#').ToLong(&nth) && nth > 0)
        control = FindNth(dialog, name.BeforeFirst('#'), nth);
    else
        control = wxWindow::FindWindowByName(name, dialog);
    if (!control || !control->IsEnabled())
        return false;
    long number = 0;
    value.ToLong(&number);
    auto send = [control](wxEventType type, int n)
    {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetInt(n);
        control->GetEventHandler()->ProcessEvent(event);
    };
    if (gesture == "press")
        send(wxEVT_BUTTON, 0);
    else if (auto* box = dynamic_cast<wxCheckBox*>(control); box && gesture == "check")
    {
        box->SetValue(number != 0);
        send(wxEVT_CHECKBOX, number != 0);
    }
    else if (auto* choice = dynamic_cast<wxChoice*>(control); choice && gesture == "pick")
    {
        choice->SetSelection(static_cast<int>(number));
        send(wxEVT_CHOICE, static_cast<int>(number));
    }
    else if (auto* radio = dynamic_cast<wxRadioBox*>(control); radio && gesture == "pick")
    {
        radio->SetSelection(static_cast<int>(number));
        send(wxEVT_RADIOBOX, static_cast<int>(number));
    }
    else if (auto* text = dynamic_cast<wxTextCtrl*>(control); text && gesture == "type")
        text->SetValue(value);
    else if (auto* picker = dynamic_cast<DateTimeCtrl*>(control); picker && gesture == "time")
    {
        // Seconds from now, as the user would set the picker.
        wxDateTime when = wxDateTime::Now() + wxTimeSpan::Seconds(number);
        when.SetMillisecond(0);
        return picker->SetDateTime(when) == 0;
    }
    else
        return false;
    return true;
}

} // namespace

void JVCtrl::RunProgrammingTestCommand(const wxString& command, const wxString& argument)
{
    if (!m_programmingDialog)
        return;
    if (command == "programrecording")
    {
        // The modal loop runs after this line's handling; the door keeps reading inside it.
        CallAfter(
            [this]
            {
                const bool ok = m_triggerProgrammer ? m_triggerProgrammer(this, *m_triggers)
                                                    : m_programmingDialog->ShowModal() == wxID_OK;
                JVTestNote(wxString("programming ") + (ok ? "ok" : "cancel"));
            });
        return;
    }
    // "programming <gesture> <name> [<value>]", or "programming show".
    const wxString gesture = argument.BeforeFirst(' ');
    const wxString rest = argument.AfterFirst(' ');
    if (gesture == "show")
    {
        wxString line = "programming list";
        for (const wxString& entry : m_programmingDialog->GetListBox()->GetStrings())
            line += " [" + entry + "]";
        auto* start = dynamic_cast<DateTimeCtrl*>(
            wxWindow::FindWindowByName("startdatetimectrl", m_programmingDialog));
        auto* startCheck = dynamic_cast<wxCheckBox*>(
            wxWindow::FindWindowByName("starttimecheck", m_programmingDialog));
        if (start && startCheck)
            line += wxString::Format(" start=%d %s", startCheck->IsChecked() ? 1 : 0,
                                     start->GetDateTime().Format("%Y-%m-%d %H:%M:%S"));
        JVTestNote(line);
        // Lines meant for the shown dialog wait for this: before it, showing resets the pages.
        if (m_programmingDialog->IsModal())
            JVTestNote("programming modal");
        return;
    }
    const bool done =
        Gesture(m_programmingDialog, gesture, rest.BeforeFirst(' '), rest.AfterFirst(' '));
    JVTestNote(wxString::Format("programming %s %s", done ? "done" : "refused", argument));
}

namespace
{

// What a control of the sampling dialog shows, as the door reports it.
wxString ShownText(wxWindow* control)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        return text->GetValue();
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        return wxString::Format("%d", spin->GetValue());
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        return box->IsChecked() ? "1" : "0";
    if (auto* choice = dynamic_cast<wxChoice*>(control))
        return wxString::Format("%d %s", choice->GetSelection(), choice->GetStringSelection());
    if (auto* radio = dynamic_cast<wxRadioBox*>(control))
        return wxString::Format("%d", radio->GetSelection());
    if (auto* book = dynamic_cast<wxNotebook*>(control))
        return wxString::Format("%d", book->GetSelection());
    if (auto* list = dynamic_cast<wxListBox*>(control))
    {
        wxString all;
        for (const wxString& entry : list->GetStrings())
            all += (all.empty() ? "" : " ") + entry;
        return all;
    }
    if (auto* label = dynamic_cast<wxStaticText*>(control))
        return label->GetLabel();
    return "?";
}

} // namespace

void JVCtrl::RunSamplingTestCommand(const wxString& argument)
{
    // "sampling file <path>": the name the next capture's file dialog is answered with.
    const wxString gesture = argument.BeforeFirst(' ');
    const wxString rest = argument.AfterFirst(' ');
    if (gesture == "file")
    {
        const wxString wanted = _("Please select a filename for the record file");
        JVSetFileDialogRecorder([rest, wanted](const wxString& message, const wxString&,
                                               const wxString&, const wxString&, long)
                                { return message == wanted ? rest : wxString(); });
        JVTestNote("sampling file " + rest);
        return;
    }
    if (gesture == "errors")
    {
        // The instrument's error queue, asked through the controller's own link.
        wxString errors;
        const int result = g_device ? g_device->QueryErrors(errors) : -1;
        JVTestNote(wxString::Format("sampling errors %d %s", result, errors));
        return;
    }
    JVSamplingDialog* dialog = m_samplingDialog;
    if (!dialog)
    {
        JVTestNote("sampling none");
        return;
    }
    wxNotebook* tabs = dialog->GetNotebook();
    wxWindow* page = tabs->GetCurrentPage();
    const wxString name = rest.BeforeFirst(' ');
    const wxString value = rest.AfterFirst(' ');
    long number = 0;
    value.ToLong(&number);
    bool done = true;
    if (gesture == "show")
    {
        // "sampling dialog modal=1 page=0 kind=1 requests=u1,i1 count=0 rect=x,y,w,h".
        wxString requests;
        for (const JVSamplingRq& rq : dialog->GetRequests())
            requests += (requests.empty() ? "" : ",") + rq.GetShortName();
        const wxRect r = dialog->GetScreenRect();
        JVTestNote(wxString::Format(
            "sampling dialog modal=%d page=%d kind=%d requests=%s count=%u rect=%d,%d,%d,%d",
            dialog->IsModal() ? 1 : 0, tabs->GetSelection(), dialog->GetRecordingKind(), requests,
            dialog->GetSampleCount(), r.x, r.y, r.width, r.height));
        return;
    }
    if (gesture == "page")
    {
        // As the user clicks the tab: the page-changed event follows.
        done = name.ToLong(&number) && number >= 0 && size_t(number) < tabs->GetPageCount();
        if (done)
            tabs->SetSelection(size_t(number));
    }
    else if (gesture == "escape")
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(key);
    }
    else if (gesture == "close")
        dialog->Close();
    else if (gesture == "read")
    {
        wxWindow* control = wxWindow::FindWindowByName(name, page);
        JVTestNote("sampling read " + name + " = " + (control ? ShownText(control) : "none"));
        return;
    }
    else if (gesture == "select" || gesture == "unselect")
    {
        // "select <line>": a double-click on that line of the shown page's list of values;
        // "unselect <line>" on that line of its chosen values.
        wxWindow* picker = wxWindow::FindWindowByName("valueselectionpanel", page);
        std::vector<wxListBox*> lists;
        if (picker)
            for (wxWindow* child : picker->GetChildren())
                if (auto* list = dynamic_cast<wxListBox*>(child))
                    lists.push_back(list);
        wxListBox* list = lists.size() == 2 ? lists[gesture == "select" ? 0 : 1] : nullptr;
        // A line's number, or its text ("HUAM1").
        long index = -1;
        if (!name.ToLong(&index) && list)
            index = list->FindString(name, true);
        done = list && index >= 0 && index < long(list->GetCount());
        if (done)
        {
            list->SetSelection(int(index));
            wxCommandEvent click(wxEVT_LISTBOX_DCLICK, list->GetId());
            click.SetEventObject(list);
            click.SetInt(int(index));
            list->GetEventHandler()->ProcessEvent(click);
        }
    }
    else if (gesture == "enter")
    {
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name, page));
        done = text && text->IsEnabled();
        if (done)
        {
            wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
            enter.SetEventObject(text);
            enter.SetString(text->GetValue());
            text->GetEventHandler()->ProcessEvent(enter);
        }
    }
    else if (gesture == "spin")
    {
        auto* spin = dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowByName(name, page));
        done = spin && spin->IsEnabled();
        if (done)
        {
            spin->SetValue(int(number));
            wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
            event.SetEventObject(spin);
            event.SetPosition(spin->GetValue());
            spin->GetEventHandler()->ProcessEvent(event);
        }
    }
    else if (auto* inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName(name, page));
             inner && gesture == "pick")
    {
        done = number >= 0 && size_t(number) < inner->GetPageCount();
        if (done)
            inner->SetSelection(size_t(number));
    }
    else
        done = Gesture(page, gesture, name, value);
    JVTestNote(wxString::Format("sampling %s %s", done ? "done" : "refused", argument));
}

} // namespace yrk
