// A modal box or dialog runs the event loop again inside the code that showed it. A quit from
// outside (a signal) is read inside that loop, but the main window cannot go while the code below
// the loop still uses it, and the process cannot end while the loop runs. So every modal loop is
// known here: a quit answers each open one as its cancel button would (a box without one as No,
// or OK), refuses every later one with that answer at once, and runs once the last one has
// returned to the main loop. Loops nest (a file chooser inside a dialog, the watchdog's report
// over About): they are ended one after the other, the innermost first, each once the one
// inside it has returned and the code that showed that one has run on; a loop that its own code
// ended meanwhile is left to return. GTK's own dialogs inside ours (the print dialog of a print
// operation, a chooser's question before it overwrites) are answered as their Cancel, in their
// place in the nest: one of ours opened over such a dialog is ended first, as GTK's cannot
// return while ours runs. A progress dialog, which runs no loop of its own, gets its Cancel
// pressed.
#pragma once

#include <functional>

class wxDialog;

namespace yrk
{

class JVModalLoops
{
public:
    // Watches the modal loop of every dialog and box the program shows; once per process, from
    // the GUI thread.
    static void Install();
    // True from the first quit on: no modal loop opens any more.
    static bool IsQuitting();
    // Ends every open modal loop, from the innermost out, and runs `action` from the event loop
    // once none is open any more; actions run in the order they were given.
    static void QuitWhenNoneOpen(std::function<void()> action);
    // What a dialog answers when a quit ends or refuses it.
    static int QuitAnswer(wxDialog& dialog);

    // A modal loop of the program's own that no dialog runs (the script editor's runs until its
    // window is hidden): `end` makes it return. Known while the object lives.
    class Own
    {
    public:
        explicit Own(std::function<void()> end);
        ~Own();
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
    };
};

} // namespace yrk
