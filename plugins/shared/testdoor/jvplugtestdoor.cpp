/*
 * Polls a command file on a timer and carries out its lines as input to the running program,
 * noting the outcome in a second file. Notify queues the lines it reads and hands them to Run,
 * which sends made-up events to the target's frame or window, or stores answers for later. The
 * free functions at the end stand in for the toolkit's message box, file selector and pop-up menu;
 * they share the stored replies and answers and the last pop-up's window with the door. An answer
 * or reply must therefore come before the line that opens its dialog.
 */
#include "plugins/shared/testdoor/jvplugtestdoor.h"

#include "src/common/jvsavename.h"
#include "src/gui/jvfiledialogs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

namespace yrk
{

namespace
{

// The window whose pop-up menu was noted last: a menu's command goes to the window that showed
// it (a list's own items are bound there, not on the frame). Gone with the window.
wxWeakRef<wxWindow>& PopupWindow()
{
    static wxWeakRef<wxWindow> window;
    return window;
}

// An empty value counts as unset, so callers need to test only for null.
const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The variable's file name with the program's name for "%n".
wxString DoorFile(const char* variable)
{
    const char* value = Env(variable);
    if (!value)
        return wxString();
    // Worked out once, as it stays the same while the program runs: the executable's name without
    // folder and extension. For a program "plot", "/tmp/%n.log" becomes "/tmp/plot.log".
    static const wxString program =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName();
    wxString path = wxString::FromUTF8(value);
    path.Replace("%n", program);
    return path;
}

// Paths for the file selectors to come, used up from the front in the order given. An empty entry
// is kept too: it stands for a cancelled selector.
std::deque<wxString>& Answers()
{
    static std::deque<wxString> answers;
    return answers;
}

// The buttons the next message boxes are answered with.
std::deque<int>& Replies()
{
    static std::deque<int> replies;
    return replies;
}

struct Modifiers
{
    bool ctrl = false, shift = false, alt = false;
};

// Words that name no modifier are passed over, so a caller may start at optional numbers, as Wheel
// does.
Modifiers ModifiersOf(const wxArrayString& words, size_t from)
{
    Modifiers m;
    for (size_t i = from; i < words.size(); ++i)
    {
        m.ctrl = m.ctrl || words[i] == "ctrl";
        m.shift = m.shift || words[i] == "shift";
        m.alt = m.alt || words[i] == "alt";
    }
    return m;
}

// A missing word and one that is not a whole number both give the fallback.
long Number(const wxArrayString& words, size_t i, long fallback = 0)
{
    long v = fallback;
    return i < words.size() && words[i].ToLong(&v) ? v : fallback;
}

// True means that there was a window to send to, not that a handler took the event. ProcessEvent
// runs the handlers before it returns, so the event can live on the caller's stack.
bool Send(wxWindow* window, wxEvent& event)
{
    if (!window)
        return false;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
    return true;
}

// The left button's state travels with the event: "drag" is a motion with the button held, while
// "leftup" already reports it as released. A coordinate that is not a number counts as 0.
bool Mouse(wxWindow* window, const wxArrayString& words)
{
    if (words.size() < 4)
        return false;
    const wxString& kind = words[1];
    wxEventType type = wxEVT_NULL;
    bool left = false;
    if (kind == "leftdown")
        type = wxEVT_LEFT_DOWN, left = true;
    else if (kind == "leftup")
        type = wxEVT_LEFT_UP;
    else if (kind == "motion")
        type = wxEVT_MOTION;
    else if (kind == "drag")
        type = wxEVT_MOTION, left = true;
    else if (kind == "rightdown")
        type = wxEVT_RIGHT_DOWN;
    else if (kind == "leftdclick")
        type = wxEVT_LEFT_DCLICK, left = true;
    else
        return false;
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(int(Number(words, 2)), int(Number(words, 3))));
    e.m_leftDown = left;
    const Modifiers m = ModifiersOf(words, 4);
    e.SetControlDown(m.ctrl);
    e.SetShiftDown(m.shift);
    return Send(window, e);
}

bool Wheel(wxWindow* window, const wxArrayString& words)
{
    if (words.size() < 2)
        return false;
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = int(Number(words, 1));
    // One notch is 120, so a rotation of 240 means two notches, or six lines at three lines each;
    // a negative rotation turns the other way.
    e.m_wheelDelta = 120;
    e.m_linesPerAction = 3;
    e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    long x = 0, y = 0;
    // The position is optional and set only when both words are numbers. In "wheel 120 ctrl shift"
    // they are modifiers, and the event keeps its default position.
    if (words.size() >= 4 && words[2].ToLong(&x) && words[3].ToLong(&y))
        e.SetPosition(wxPoint(int(x), int(y)));
    const Modifiers m = ModifiersOf(words, 2);
    e.SetControlDown(m.ctrl);
    e.SetShiftDown(m.shift);
    return Send(window, e);
}

bool Key(wxWindow* window, const wxArrayString& words)
{
    if (words.size() < 2)
        return false;
    // Only the key-down event is sent: no character or key-up event follows it.
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = int(Number(words, 1));
    const Modifiers m = ModifiersOf(words, 2);
    e.SetControlDown(m.ctrl);
    e.SetShiftDown(m.shift);
    e.SetAltDown(m.alt);
    return Send(window, e);
}

bool Tool(wxFrame* frame, long id)
{
    wxToolBar* bar = frame ? frame->GetToolBar() : nullptr;
    const wxToolBarToolBase* tool = bar ? bar->FindById(int(id)) : nullptr;
    if (!tool || !tool->IsEnabled())
        return false;
    bool down = false;
    if (tool->CanBeToggled())
    {
        // The state changes before the command goes out, so a handler that asks the bar finds the
        // new one: a tool that was up is down by then.
        down = !tool->IsToggled();
        bar->ToggleTool(int(id), down);
    }
    // What the tool bar does with a click: the tool's command from the bar.
    bar->OnLeftClick(int(id), down);
    return true;
}

// "%20" and the like back to their bytes; the text is UTF-8.
wxString Unescaped(const wxString& text)
{
    // Works on bytes, since one character may need several escapes: "%C3%A4" is two bytes but a
    // single letter, and converts only once both are joined.
    const std::string in = text.utf8_string();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        // A percent sign without two hex digits behind it is kept, so "50%" comes through
        // unchanged. The digit checks also keep stoi from throwing.
        if (in[i] == '%' && i + 2 < in.size() &&
            std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 2])))
        {
            out.push_back(char(std::stoi(in.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(in[i]);
    }
    return wxString::FromUTF8(out);
}

// "type <name> [<text>]": what a user does who selects the field's whole text and types over
// it; an empty text deletes it.
bool TypeText(const wxString& line)
{
    const wxString rest = line.AfterFirst(' ');
    const wxString name = rest.BeforeFirst(' ');
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name));
    // A disabled field is refused, as a user could not type into it either.
    if (name.empty() || !field || !field->IsEnabled())
        return false;
    field->SetFocus();
    field->SelectAll();
    // With no blank after the name the text is empty, so "type name" alone clears the field. Any
    // other text replaces the selection made above.
    const wxString text = Unescaped(rest.AfterFirst(' '));
    if (text.empty())
        field->Remove(0, field->GetLastPosition());
    else
        field->WriteText(text);
    return true;
}

// A message box's buttons as the door's lines and notes name them.
const struct
{
    const char* word;
    int answer;
} kButtons[] = {{"yes", wxYES}, {"no", wxNO}, {"cancel", wxCANCEL}, {"ok", wxOK}};

// An answer that has no word in the table is written as its number.
wxString ButtonWord(int answer)
{
    for (const auto& b : kButtons)
        if (b.answer == answer)
            return b.word;
    return wxString::Format("%d", answer);
}

// "reply yes|no|cancel|ok"
bool QueueReply(const wxArrayString& words)
{
    // Exactly one button per line: "reply yes no" queues nothing and is noted as failed.
    for (const auto& b : kButtons)
        if (words.size() == 2 && words[1] == b.word)
        {
            Replies().push_back(b.answer);
            return true;
        }
    return false;
}

} // namespace

bool JVPluginTestDoor::IsActive()
{
    // Asks the environment at each call, so the free functions below can use it without a door
    // object.
    return Env("JUVANO_PLUGIN_TEST_CONTROL") != nullptr;
}

bool JVPluginTestDoor::ShowsDialogs()
{
    const char* show = Env("JUVANO_PLUGIN_TEST_DIALOGS");
    return IsActive() && show && std::string(show) == "show";
}

std::unique_ptr<JVPluginTestDoor> JVPluginTestDoor::Open(JVPluginTestTarget& target)
{
    const wxString path = DoorFile("JUVANO_PLUGIN_TEST_CONTROL");
    if (path.empty())
        return nullptr;
    return std::make_unique<JVPluginTestDoor>(target, path);
}

JVPluginTestDoor::JVPluginTestDoor(JVPluginTestTarget& target, const wxString& path)
    : m_target(target), m_lines(path)
{
    // Polling repeats from here on until the timer is stopped or destroyed. m_lines is ready by
    // then, as members are set up before the body runs.
    Start(PollMs);
}

// New lines join the end of the queue even while a deferred line is pending, so the order of the
// file is kept.
void JVPluginTestDoor::Notify()
{
    for (const wxString& line : m_lines.TakeLines())
        m_waiting.push_back(line);
    while (!m_waiting.empty() && !m_deferred)
    {
        const wxString line = m_waiting.front();
        m_waiting.pop_front();
        if (!OpensLoop(line))
        {
            Run(line);
            continue;
        }
        // A timer's handler is not called again while it runs: a modal loop the line opened
        // inside it would keep the door deaf until it returned, so the line runs from the event
        // loop, and the lines after it once it has begun, inside its loop.
        m_deferred = true;
        // With "menu 5" and "state" waiting, the menu line is posted and the loop ends with
        // "state" still queued. Once the menu's dialog runs its own event loop, the next tick
        // finds the flag cleared and runs "state" while the dialog is open. The line is captured
        // by value because the local one is gone by then.
        CallAfter(
            [this, line]
            {
                // Must come before Run, which may not return until a dialog closes; cleared
                // afterwards, it would hold back the very lines meant to act on that dialog.
                m_deferred = false;
                Run(line);
            });
    }
}

// A new command that can open a modal window belongs in this list. Left out, it would run inside
// the timer's handler, and the lines after it would wait until the window closed.
bool JVPluginTestDoor::OpensLoop(const wxString& line)
{
    const wxString command = line.BeforeFirst(' ');
    return command == "menu" || command == "tool" || command == "popup" || command == "box";
}

// The closing note is written after the command returns. For a line that opened a dialog, "done"
// therefore follows the notes of the lines run while it was open.
void JVPluginTestDoor::Run(const wxString& line)
{
    const wxArrayString words = wxStringTokenize(line, " ", wxTOKEN_STRTOK);
    const wxString& command = words[0];
    bool ok = false;
    if (command == "menu")
        ok = words.size() > 1 && m_target.GetTestFrame() &&
             m_target.GetTestFrame()->ProcessCommand(int(Number(words, 1, wxID_NONE)));
    else if (command == "tool")
        ok = words.size() > 1 && Tool(m_target.GetTestFrame(), Number(words, 1, wxID_NONE));
    else if (command == "key")
        ok = Key(m_target.GetTestWindow(), words);
    else if (command == "wheel")
        ok = Wheel(m_target.GetTestWindow(), words);
    else if (command == "mouse")
        ok = Mouse(m_target.GetTestWindow(), words);
    else if (command == "answer")
    {
        // Cut from the line and not from the words, so that blanks inside the path survive.
        // "answer" alone queues an empty string.
        Answers().push_back(line.AfterFirst(' ').Trim(false));
        ok = true;
    }
    else if (command == "type")
        ok = TypeText(line);
    else if (command == "reply")
        ok = QueueReply(words);
    else if (command == "config" || command == "saveconfig")
        ok = RunConfigLine(command, line);
    else if (command == "popup")
        ok = RunPopupLine(words);
    else if (command == "box")
    {
        // A box of the program's own, as any of its messages would be shown.
        JVPluginMessageBox(Unescaped(line.AfterFirst(' ').Trim(false)), _("Information"),
                           wxOK | wxICON_INFORMATION, m_target.GetTestFrame());
        ok = true;
    }
    else if (command == "state")
    {
        JVPluginTestNote("state " + m_target.GetTestState());
        ok = true;
    }
    else
        ok = m_target.RunTestLine(words);
    JVPluginTestNote((ok ? "done " : "failed ") + line);
}

// The "-" for an empty text keeps the word from vanishing between blanks, and a real "-" is
// escaped so that the two stay distinct. "a b=1" becomes "a%20b%3D1".
wxString JVPluginTestWord(const wxString& text)
{
    if (text.empty())
        return "-";
    if (text == "-")
        return "%2D";
    std::string word;
    for (char ch : std::string(text.utf8_string()))
    {
        // Without the cast, the bytes of non-ASCII letters would be negative where char is signed,
        // and would pass the test for control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == '%' || c == '=' || c == 0x7F)
        {
            // Room for the percent sign, two digits and the closing zero.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", unsigned(c));
            word += escape;
        }
        else
            word.push_back(ch);
    }
    return wxString::FromUTF8(word);
}

bool JVPluginTestDoor::RunConfigLine(const wxString& command, const wxString& line)
{
    const wxString path = line.AfterFirst(' ').Trim(false);
    if (path.empty())
        return false;
    return command == "config" ? m_target.LoadTestConfig(path) : m_target.SaveTestConfig(path);
}

bool JVPluginTestDoor::RunPopupLine(const wxArrayString& words)
{
    // The reference is null before any pop-up was noted and after its window was destroyed; the
    // frame then takes the command.
    wxWindow* window = PopupWindow().get();
    if (!window)
        window = m_target.GetTestFrame();
    const long id = Number(words, 1, wxID_NONE);
    if (!window || id == wxID_NONE)
        return false;
    // What a pop-up menu sends: its command to the window that showed it.
    wxCommandEvent event(wxEVT_MENU, int(id));
    event.SetEventObject(window);
    // Handlers of a tickable item read its new state from here, so the line has to say "checked"
    // when the click would tick it.
    event.SetInt(words.size() > 2 && words[2] == "checked" ? 1 : 0);
    window->GetEventHandler()->ProcessEvent(event);
    return true;
}

void JVPluginPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& position)
{
    if (!window || !menu)
        return;
    if (!JVPluginTestDoor::IsActive())
    {
        window->PopupMenu(menu, position);
        return;
    }
    // Kept for a later "popup" line, which sends the chosen command to this window. This call
    // itself chooses nothing.
    PopupWindow() = window;
    wxString items;
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        if (!items.empty())
            items += " | ";
        if (item->IsSeparator())
            items += "-";
        else if (item->IsSubMenu())
        {
            // Submenus are listed one level deep, as in "Copy | - | View {Grid*, Labels}"; a menu
            // nested deeper shows up by its label alone.
            items += item->GetItemLabelText() + " {";
            wxString inner;
            for (const wxMenuItem* sub : item->GetSubMenu()->GetMenuItems())
                inner += (inner.empty() ? "" : ", ") + sub->GetItemLabelText() +
                         (sub->IsCheckable() && sub->IsChecked() ? "*" : "");
            items += inner + "}";
        }
        else
            items +=
                item->GetItemLabelText() + (item->IsCheckable() && item->IsChecked() ? "*" : "");
    }
    JVPluginTestNote("popup " + items);
}

void JVPluginTestNote(const wxString& line)
{
    const wxString path = DoorFile("JUVANO_PLUGIN_TEST_NOTES");
    if (path.empty())
        return;
    // Opened and closed for each line, so a reader sees every note at once, even while a dialog is
    // open. If the file cannot be opened, the note is dropped.
    if (FILE* f = std::fopen(path.fn_str(), "a"))
    {
        std::fprintf(f, "%s\n", static_cast<const char*>(line.utf8_str()));
        std::fclose(f);
    }
}

int JVPluginMessageBox(const wxString& message, const wxString& caption, long style,
                       wxWindow* parent)
{
    if (!JVPluginTestDoor::IsActive())
        return wxMessageBox(message, caption, style, parent);
    JVPluginTestNote("box " + caption + ": " + message);
    // A queued reply comes first, even when dialogs are shown. It goes to the next box whatever
    // its buttons are, and is then used up.
    if (!Replies().empty())
    {
        const int reply = Replies().front();
        Replies().pop_front();
        return reply;
    }
    if (JVPluginTestDoor::ShowsDialogs())
    {
        JVPluginTestNote("box " + caption + " shown");
        const int answer = wxMessageBox(message, caption, style, parent);
        JVPluginTestNote("box " + caption + " -> " + ButtonWord(answer));
        return answer;
    }
    // The default button: Yes, or No if the style asks for it. A box without Yes and No gives OK,
    // even when it also has Cancel.
    if (style & wxYES_NO)
        return (style & wxNO_DEFAULT) ? wxNO : wxYES;
    return wxOK;
}

wxString JVPluginFileSelector(const wxString& message, const wxString& defaultPath,
                              const wxString& defaultFile, const wxString& defaultExtension,
                              const wxString& wildcard, int flags, wxWindow* parent,
                              const wxArrayString& alsoAccepted)
{
    if (!JVPluginTestDoor::IsActive())
        return JVChooseFile(parent, message, defaultPath, defaultFile, wildcard, flags,
                            defaultExtension, JVPluginMessageBox, alsoAccepted);
    // Unlike the message box, a shown selector leaves queued answers untouched; the user's choice
    // counts.
    if (JVPluginTestDoor::ShowsDialogs())
    {
        JVPluginTestNote("file " + message + " shown");
        const wxString chosen =
            JVChooseFile(parent, message, defaultPath, defaultFile, wildcard, flags,
                         defaultExtension, JVPluginMessageBox, alsoAccepted);
        JVPluginTestNote("file " + message + " -> " + chosen);
        return chosen;
    }
    // Stays empty when nothing was queued.
    wxString answer;
    if (!Answers().empty())
    {
        answer = Answers().front();
        Answers().pop_front();
    }
    // The answer stands for the name typed; it is taken as the dialog takes it.
    answer = JVCompletedSaveName(answer, wildcard, JVFilterIndexOf(wildcard, defaultExtension),
                                 flags, JVPluginMessageBox, parent, alsoAccepted);
    JVPluginTestNote("file " + message + " -> " + answer);
    // As the dialog would: its folder becomes the working folder.
    if ((flags & wxFD_CHANGE_DIR) && !answer.empty())
        wxSetWorkingDirectory(wxFileName(answer).GetPath());
    return answer;
}

} // namespace yrk
