#pragma once
// Running a program from a test: argv form (no shell), its output collected, an optional
// working folder, and a deadline after which it is killed.
#include <string>
#include <vector>

namespace yrk::test
{

struct ProgramRun
{
    int exitCode = -1; // -1 when it did not end by itself (killed, signal, not started)
    bool timedOut = false;
    std::string out; // standard output
    std::string err; // standard error
    std::string All() const { return out + err; }
};

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd = "",
                      int timeoutMs = 120000);

} // namespace yrk::test
