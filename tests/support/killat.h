// A kill -9 at a breakpoint, for tests of what a crash in the middle of a save leaves: the
// environment that preloads the killing library (killat/killat.cpp) into the program a test
// starts, which then ends with SIGKILL the moment it enters that call on a file whose name holds
// the text. Under a sanitizer the library cannot be preloaded ahead of the sanitizer's runtime:
// Available() says so and the test skips.
#pragma once

#include <string>
#include <vector>

namespace yrk::test
{

struct KillAt
{
    // call: "write" (write, pwrite), "sync" (fsync, fdatasync) or "rename" (onto the file);
    // program: the executable's file name ("Juvano", "jvspectrum").
    static std::vector<std::string> Env(const std::string& program, const std::string& call,
                                        const std::string& text)
    {
        return {"LD_PRELOAD=" JUVANO_KILL_AT_LIBRARY,
                "JUVANO_TEST_KILL_AT=" + program + ":" + call + ":" + text};
    }
    static bool Available(std::string* why = nullptr)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (why)
            *why = "a preloaded library cannot come before the sanitizer's runtime";
        return false;
#else
        (void)why;
        return true;
#endif
    }
};

} // namespace yrk::test
