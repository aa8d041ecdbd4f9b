#pragma once
// Running a program from a test: argv form (no shell), its output collected, an optional
// working folder, and a deadline after which it is killed.
#include <string>
#include <vector>

#include <sys/types.h>

namespace yrk::test
{

struct ProgramRun
{
    int exitCode = -1; // -1 when it did not end by itself (killed, signal, not started)
    bool timedOut = false;
    std::string out;  // standard output
    std::string err;  // standard error
    long peakKb = -1; // its peak resident memory (kB, the kernel's count), also when killed
    std::string All() const { return out + err; }
};

// Asks a child to end (SIGTERM), waits up to `graceMs` and then kills it; always collects it.
// An X server can miss a SIGTERM that comes just before it goes back to waiting, and a test
// waiting for it without a bound would never end.
void EndChild(pid_t pid, int graceMs = 5000);

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd = "",
                      int timeoutMs = 120000);

// A number field of a process's /proc/<pid>/status ("VmRSS", "VmHWM", "Threads"; kB for the
// memory fields); pid 0: this process. -1 when it cannot be read.
long ProcessStatusField(pid_t pid, const std::string& name);

} // namespace yrk::test
