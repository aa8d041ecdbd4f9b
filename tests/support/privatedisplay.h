#pragma once
// An X server of a test's own (Xvfb on a free display it picks itself), for tests that type
// keys or click with xdotool: the shared server of a parallel test run gives the keyboard
// focus to whichever window came last. Stopped again at the end.
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/runprogram.h"

namespace yrk::test
{

class PrivateDisplay
{
public:
    // Starts Xvfb 1280x1024x24; throws std::runtime_error when it does not come up in 10 s.
    PrivateDisplay();
    ~PrivateDisplay(); // SIGTERM, wait
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& Name() const { return m_name; } // ":N"
    // Makes it the display of this process and of the programs it starts, as scripts/test sets
    // up its shared one: X11 for GTK, and no wait for an accessibility bus.
    void UseInThisProcess() const;

private:
    std::string m_name;
    pid_t m_pid = -1;
};

// True in the copy of a test program that RunOnPrivateDisplay started.
bool OnPrivateDisplay();

// Runs this test program again with only the named test (--gtest_filter) on a private
// display, with JUVANO_PRIVATE_DISPLAY set, and returns how it ended.
ProgramRun RunOnPrivateDisplay(const std::string& testName, int timeoutMs = 300000);

} // namespace yrk::test
