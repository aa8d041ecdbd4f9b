// The plug-in programs' test door: tests drive a running plug-in from outside and read what it
// did. Inert unless JUVANO_PLUGIN_TEST_CONTROL names a file: then every whole line appended to
// it is carried out as the user's action of that name would be, and JUVANO_PLUGIN_TEST_NOTES
// names the file the notes go to (in both names, "%n" stands for the program's name, so that
// the plug-ins one controller starts keep apart):
//   menu <id>                      the menu command, as a click on its item
//   tool <id>                      the tool bar button, as a click on it
//   key <code> [ctrl] [shift] [alt]               a key press (wx key code) on the test window
//   wheel <rotation> [<x> <y>] [ctrl] [shift]     a wheel turn over the test window
//   mouse <kind> <x> <y> [ctrl] [shift]           leftdown, leftup, motion, drag, rightdown,
//                                                  leftdclick on the test window
//   answer <path>                  the next file selector returns the path ("answer" alone:
//                                  it is cancelled); a selector that changes the working
//                                  folder changes it to the path's folder
//   type <name> [<text>]           the text typed over the whole text of the text field of
//                                  that window name (%XX escapes for blanks and the like)
//   reply yes|no|cancel|ok         the next message box is answered with that button
//   state                          one line "state ..." of the program's state
//   config <path>                  the file's "config" element loaded as the controller's
//                                  configuration packet would load it
//   saveconfig <path>              the configuration the controller would collect, written
//                                  to the file
//   popup <id> [checked]           the command of the last noted pop-up menu's item, sent to
//                                  the window that showed it, as a click on it
//   box <text>                     a message box of the program's with the text (%XX escapes),
//                                  as its other messages are shown
// Any other line goes to the program (JVPluginTestTarget::RunTestLine; jvplugtestlines.h has the
// lines the value plug-ins share).
// The lines that may open a window of their own (menu, tool, popup, box) run from the event
// loop, not inside the door's timer, so that the door reads on while the window is open; the
// lines after one wait until it has begun.
// Each command is noted "done <line>" once carried out. Message boxes are noted "box <caption>:
// <text>" and answered with the reply given, else their default; file selectors "file
// <message> -> <answer>"; pop-up menus "popup <item>[*] | ..." (a ticked item with a star), not
// shown. With JUVANO_PLUGIN_TEST_DIALOGS=show the file selectors and the colour and font dialogs
// are really shown, for a test that acts while one is open: noted "file <message> shown" (or
// "colour dialog <initial> shown", "font dialog <initial> shown") just before, and with what
// the user's answer was once they have gone; so are the message boxes no reply was given for
// ("box <caption> shown", "box <caption> -> yes|no|cancel|ok").
#pragma once

#include "src/common/jvlinetail.h"

#include <deque>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxFrame;
class wxMenu;
class wxPoint;
class wxWindow;

namespace yrk
{

// What the door drives; the shared plug-in frame is one.
class JVPluginTestTarget
{
public:
    virtual ~JVPluginTestTarget() = default;
    virtual wxFrame* GetTestFrame() = 0;
    // Where keys, the wheel and the mouse go.
    virtual wxWindow* GetTestWindow() = 0;
    virtual wxString GetTestState() = 0;
    // The lines "config" and "saveconfig"; false when the program has no configuration.
    virtual bool LoadTestConfig(const wxString& path) { return false; }
    virtual bool SaveTestConfig(const wxString& path) { return false; }
    // A line the door itself does not know (a program's own lines); false when it is unknown.
    virtual bool RunTestLine(const wxArrayString& words) { return false; }
};

class JVPluginTestDoor : public wxTimer
{
public:
    static constexpr int PollMs = 50;

    // Null unless JUVANO_PLUGIN_TEST_CONTROL is set.
    static std::unique_ptr<JVPluginTestDoor> Open(JVPluginTestTarget& target);
    static bool IsActive();
    // JUVANO_PLUGIN_TEST_DIALOGS=show while the door is open: the dialogs are the toolkit's own.
    static bool ShowsDialogs();

    JVPluginTestDoor(JVPluginTestTarget& target, const wxString& path);
    void Notify() override;
    void Run(const wxString& line);

private:
    // The lines whose command may run a modal loop of its own (a dialog, a box).
    static bool OpensLoop(const wxString& line);
    bool RunConfigLine(const wxString& command, const wxString& line);
    bool RunPopupLine(const wxArrayString& words);

    JVPluginTestTarget& m_target;
    JVLineTail m_lines;
    // Lines read but not yet run: they wait while a line that opens a loop has not yet begun.
    std::deque<wxString> m_waiting;
    bool m_deferred = false;
};

// A line for the notes; nothing without JUVANO_PLUGIN_TEST_NOTES.
void JVPluginTestNote(const wxString& line);
// A text as one word of a state line: UTF-8 with %XX for blanks, "%", "=" and control bytes
// ("-" stands for the empty text, "%2D" for a lone minus).
wxString JVPluginTestWord(const wxString& text);
// The program's message box: noted and answered with its default while the door is open.
int JVPluginMessageBox(const wxString& message, const wxString& caption, long style,
                       wxWindow* parent);
// The program's file selector: the door's answer while it is open (empty when none was given).
// A name saved that is only an extension is refused with a message; one that does not end in an
// extension of the wildcard's or of `alsoAccepted` gets that of the filter chosen (the answer:
// that of the default extension's filter).
wxString JVPluginFileSelector(const wxString& message, const wxString& defaultPath,
                              const wxString& defaultFile, const wxString& defaultExtension,
                              const wxString& wildcard, int flags, wxWindow* parent,
                              const wxArrayString& alsoAccepted = wxArrayString());

// The program's pop-up menu at the position: noted and not shown while the door is open (a
// shown menu holds the event loop until a click the test cannot give).
void JVPluginPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& position);

} // namespace yrk
