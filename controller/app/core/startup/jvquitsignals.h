// The signals that end a session from outside: SIGTERM (a shutdown, a kill), SIGINT (Ctrl+C in
// the terminal) and SIGHUP (the terminal closed, a logout). Their default action would end the
// controller where it stands and leave its shared memory and semaphores behind, so each only
// writes its number into a pipe and raises the program's end (VXMProgramEnd), which ends every
// wait on the instrument at once; the GUI thread watches the pipe's reading end and starts the same
// orderly quit as closing the window. Nothing else happens inside the handler.
#pragma once

#include <vector>

namespace yrk
{

class JVQuitSignals
{
public:
    // Makes the pipe and installs the handlers, once per process; false when that failed (the
    // signals then keep their default action).
    static bool Install();
    // The pipe's reading end for the event loop to watch; -1 without Install.
    static int GetReadFd();
    // The signals that arrived since the last call, in order of arrival (never blocks).
    static std::vector<int> Take();
};

} // namespace yrk
