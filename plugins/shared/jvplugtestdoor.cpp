/*
 * Lets a test drive a plug-in window with lines of text and read the results from a notes file.
 * The door exists only while JUVANO_PLUGIN_TEST_CONTROL is set; on each timer tick it takes the
 * waiting lines, runs each by its first word against the target's frame or window, and notes
 * "done" or "failed". Message boxes, file selectors and pop-up menus go through wrapper functions
 * that, in a test, write a note and return at once instead of waiting for a user. File names come
 * from a queue filled by "answer" lines, so an answer must run before the command that opens the
 * selector.
 */
#include "plugins/shared/jvplugtestdoor.h"

#include <cstdio>
#include <cstdlib>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>

namespace yrk
{

namespace
{

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset. The text belongs to the environment and is
    // not to be freed.
    return value && *value ? value : nullptr;
}

std::deque<wxString>& Answers()
{
    // Created on first use and shared by the door, which fills it, and JVPluginFileSelector, which
    // is no member and empties it from the front.
    static std::deque<wxString> answers;
    return answers;
}

struct Modifiers
{
    bool ctrl = false, shift = false, alt = false;
};

// Looks at the words from the given position on, in whatever order they come; other words are
// passed over, and a position past the end gives no modifiers.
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

long Number(const wxArrayString& words, size_t i, long fallback = 0)
{
    long v = fallback;
    // The whole word must be a number: "12x" gives the fallback, just as a missing word does.
    return i < words.size() && words[i].ToLong(&v) ? v : fallback;
}

bool Send(wxWindow* window, wxEvent& event)
{
    if (!window)
        return false;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    // Handlers run before this returns. Their verdict is dropped: true means that there was a
    // window to send to, not that something handled the event.
    window->GetEventHandler()->ProcessEvent(event);
    return true;
}

bool Mouse(wxWindow* window, const wxArrayString& words)
{
    // The form is "mouse kind x y" with modifiers after it, as in "mouse drag 40 25 shift". A drag
    // is a motion with the left button held.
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
    // With a delta of 120, a rotation of 120 is one notch and -240 is two notches the other way.
    e.m_wheelRotation = int(Number(words, 1));
    e.m_wheelDelta = 120;
    e.m_linesPerAction = 3;
    e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    long x = 0, y = 0;
    // The position is optional, and both words must be numbers: "wheel 120 ctrl shift" also has
    // four words, but "ctrl" fails the conversion and the position stays unset.
    if (words.size() >= 4 && words[2].ToLong(&x) && words[3].ToLong(&y))
        e.SetPosition(wxPoint(int(x), int(y)));
    // Starts right after the rotation, so modifiers are found with or without a position; the
    // coordinates match no modifier name.
    const Modifiers m = ModifiersOf(words, 2);
    e.SetControlDown(m.ctrl);
    e.SetShiftDown(m.shift);
    return Send(window, e);
}

bool Key(wxWindow* window, const wxArrayString& words)
{
    if (words.size() < 2)
        return false;
    // Only the key-down event is sent; no character event follows from it.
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
    // A missing or disabled tool fails the command, as a user could not click it either.
    if (!tool || !tool->IsEnabled())
        return false;
    bool down = false;
    if (tool->CanBeToggled())
    {
        // OnLeftClick only sends the command and does not change the button, so the new state is
        // set first and then passed along.
        down = !tool->IsToggled();
        bar->ToggleTool(int(id), down);
    }
    // What the tool bar does with a click: the tool's command from the bar.
    bar->OnLeftClick(int(id), down);
    return true;
}

} // namespace

bool JVPluginTestDoor::IsActive()
{
    return Env("JUVANO_PLUGIN_TEST_CONTROL") != nullptr;
}

std::unique_ptr<JVPluginTestDoor> JVPluginTestDoor::Open(JVPluginTestTarget& target)
{
    const char* path = Env("JUVANO_PLUGIN_TEST_CONTROL");
    if (!path)
        return nullptr;
    // The door calls the target from its timer, so the owner must destroy it before the target.
    return std::make_unique<JVPluginTestDoor>(target, wxString::FromUTF8(path));
}

JVPluginTestDoor::JVPluginTestDoor(JVPluginTestTarget& target, const wxString& path)
    : m_target(target), m_lines(path)
{
    Start(PollMs);
}

void JVPluginTestDoor::Notify()
{
    // The lines run in order, each one to its end before the next begins.
    for (const wxString& line : m_lines.TakeLines())
        Run(line);
}

void JVPluginTestDoor::Run(const wxString& line)
{
    // Runs of spaces count as one separator. The line must hold at least one word, since the first
    // is read as the command.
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
        // Takes the rest of the line rather than one word, so a path may contain spaces. A bare
        // "answer" queues an empty string, which the caller of the selector sees as a cancelled
        // dialog.
        Answers().push_back(line.AfterFirst(' ').Trim(false));
        ok = true;
    }
    else if (command == "config" || command == "saveconfig")
        ok = RunConfigLine(command, line);
    else if (command == "popup")
        ok = RunPopupLine(words);
    else if (command == "state")
    {
        JVPluginTestNote("state " + m_target.GetTestState());
        ok = true;
    }
    // Written after the command has run, so a test can wait for this note before it sends the next
    // line. An unknown command ends up here as failed.
    JVPluginTestNote((ok ? "done " : "failed ") + line);
}

bool JVPluginTestDoor::RunConfigLine(const wxString& command, const wxString& line)
{
    // As with "answer", the rest of the line is the path, spaces included.
    const wxString path = line.AfterFirst(' ').Trim(false);
    if (path.empty())
        return false;
    return command == "config" ? m_target.LoadTestConfig(path) : m_target.SaveTestConfig(path);
}

bool JVPluginTestDoor::RunPopupLine(const wxArrayString& words)
{
    wxFrame* frame = m_target.GetTestFrame();
    const long id = Number(words, 1, wxID_NONE);
    if (!frame || id == wxID_NONE)
        return false;
    // What a pop-up menu sends: its command to the window that showed it.
    wxCommandEvent event(wxEVT_MENU, int(id));
    event.SetEventObject(frame);
    // Carries the check state a checkable item would have: "popup 6001 checked" sends 1, and
    // without the last word it sends 0.
    event.SetInt(words.size() > 2 && words[2] == "checked" ? 1 : 0);
    frame->GetEventHandler()->ProcessEvent(event);
    return true;
}

void JVPluginPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& position)
{
    if (!window || !menu)
        return;
    // PopupMenu returns only once the menu is closed, which would hold up a test. The items are
    // noted instead, for example "popup Copy | - | Scale {Linear*, Log}", where a star marks a
    // checked item; the test then picks one with a "popup" line.
    if (!JVPluginTestDoor::IsActive())
    {
        window->PopupMenu(menu, position);
        return;
    }
    wxString items;
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        if (!items.empty())
            items += " | ";
        if (item->IsSeparator())
            items += "-";
        else if (item->IsSubMenu())
        {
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
    const char* path = Env("JUVANO_PLUGIN_TEST_NOTES");
    if (!path)
        return;
    // Opened and closed for each note, so a line can be read from the file as soon as the call
    // returns. Without a path, or when the file does not open, the note is dropped.
    if (FILE* f = std::fopen(path, "a"))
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
    // Answers with the default button: a yes/no box gives yes unless its style makes no the
    // default, and other boxes give OK.
    if (style & wxYES_NO)
        return (style & wxNO_DEFAULT) ? wxNO : wxYES;
    return wxOK;
}

wxString JVPluginFileSelector(const wxString& message, const wxString& defaultPath,
                              const wxString& defaultFile, const wxString& defaultExtension,
                              const wxString& wildcard, int flags, wxWindow* parent)
{
    if (!JVPluginTestDoor::IsActive())
        return wxFileSelector(message, defaultPath, defaultFile, defaultExtension, wildcard, flags,
                              parent);
    wxString answer;
    // Each call uses up one answer, oldest first. With none queued the result is empty, the same
    // as when a user cancels.
    if (!Answers().empty())
    {
        answer = Answers().front();
        Answers().pop_front();
    }
    JVPluginTestNote("file " + message + " -> " + answer);
    return answer;
}

} // namespace yrk
