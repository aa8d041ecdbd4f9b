// jvfindwindow [--all] [--timeout MS] PATTERN: the first window whose title the pattern finds
// (viewable ones only unless --all), waited for up to MS milliseconds (default 30000), printed
// in decimal; exit code 1 when none came. For shell lines that run beside a test while a modal
// dialog holds the test's own thread; a test's C++ calls WaitForXWindow.
#include "tests/support/xwindows/xwindows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    bool all = false;
    int timeoutMs = 30000;
    std::string pattern;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--all")
            all = true;
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutMs = std::atoi(argv[++i]);
        else
            pattern = arg;
    }
    if (pattern.empty())
    {
        std::fprintf(stderr, "usage: jvfindwindow [--all] [--timeout MS] PATTERN\n");
        return 2;
    }
    const std::string id = yrk::test::WaitForXWindow(pattern, timeoutMs, !all);
    if (id.empty())
        return 1;
    std::printf("%s\n", id.c_str());
    return 0;
}
