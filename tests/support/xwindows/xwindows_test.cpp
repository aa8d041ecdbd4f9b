// Window lookups while windows come and go: on an X server of the test's own, another program
// maps and destroys windows as fast as the server takes them while the lookups walk the tree.
// Each lookup finds the window that stays, and none ends with an X error.
#include "tests/support/xwindows/xwindows.h"

#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yrk::test;

namespace
{

void Name(Display* display, Window window, const char* name)
{
    XStoreName(display, window, name);
}

// A process that maps windows and destroys them again, a batch after another, until it is
// ended (or its test is gone, or two minutes have passed: longer than the walks wait for it).
class Churn
{
public:
    explicit Churn(const std::string& display)
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        Display* d = XOpenDisplay(display.c_str());
        if (!d)
            ::_exit(1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        Window batch[24];
        int n = 0;
        while (std::chrono::steady_clock::now() < end)
        {
            for (Window& w : batch)
            {
                w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10 * (n % 50), 10, 60, 40, 0, 0,
                                        0);
                // A child of its own, so that the walk goes down into windows that go.
                XMapWindow(d, XCreateSimpleWindow(d, w, 0, 0, 10, 10, 0, 0, 0));
                Name(d, w, "churn");
                XMapWindow(d, w);
            }
            // Waited for, so that the server turns to the lookups while the windows stand:
            // within one turn it takes a client's whole batch, and nobody would see them.
            XSync(d, False);
            for (Window w : batch)
                XDestroyWindow(d, w);
            XSync(d, False);
            ++n;
        }
        ::_exit(0);
    }
    ~Churn() { EndChild(m_pid); }
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;

private:
    pid_t m_pid = -1;
};

} // namespace

TEST(XWindows, LookupsSurviveWindowsThatGoWhileTheyWalk)
{
    PrivateDisplay server;
    Display* own = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(own, nullptr);
    const Window steady =
        XCreateSimpleWindow(own, DefaultRootWindow(own), 100, 100, 200, 100, 0, 0, 0);
    Name(own, steady, "steady window");
    XMapWindow(own, steady);
    const Window hidden =
        XCreateSimpleWindow(own, DefaultRootWindow(own), 100, 300, 200, 100, 0, 0, 0);
    Name(own, hidden, "hidden steady window");
    XSync(own, False);

    Churn churn(server.Name());
    const XDisplay display(server.Name());
    ASSERT_TRUE(display.Ok());
    std::set<size_t> treeSizes;
    // On a loaded machine the churning process may get its first turn only after hundreds of
    // walks: the walks go on, bounded, until they saw its windows come and go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int walk = 0;
         walk < 400 || (treeSizes.size() <= 3 && std::chrono::steady_clock::now() < deadline);
         ++walk)
    {
        treeSizes.insert(display.Tree().size());
        const auto found = display.Find("^STEADY window$");
        ASSERT_EQ(found.size(), 1u) << "walk " << walk;
        EXPECT_EQ(found.front().id, steady);
        EXPECT_TRUE(found.front().viewable);
        ASSERT_EQ(display.Find("steady window$", false).size(), 2u) << "walk " << walk;
        const auto top = display.Children();
        EXPECT_EQ(std::count_if(top.begin(), top.end(),
                                [&](const XWindowInfo& w) { return w.id == steady; }),
                  1);
    }
    EXPECT_GT(treeSizes.size(), 3u) << "windows came and went while the lookups walked";

    // The waiting lookup, in this process and as the program shell lines run.
    EXPECT_EQ(WaitForXWindow("^steady window$", 5000, true, server.Name()), std::to_string(steady));
    EXPECT_EQ(WaitForXWindow("^hidden steady window$", 300, true, server.Name()), "")
        << "not viewable";
    for (int run = 0; run < 30; ++run)
    {
        const ProgramRun found =
            RunProgram({"/usr/bin/env", "DISPLAY=" + server.Name(), FindWindowProgram(),
                        "--timeout", "5000", "^steady window$"},
                       "", 30000);
        ASSERT_EQ(found.exitCode, 0) << found.All();
        EXPECT_EQ(found.out, std::to_string(steady) + "\n");
    }
    const ProgramRun none =
        RunProgram({"/usr/bin/env", "DISPLAY=" + server.Name(), FindWindowProgram(), "--timeout",
                    "200", "^no such window$"},
                   "", 30000);
    EXPECT_EQ(none.exitCode, 1) << none.All();

    // ImageMagick's import keeps its own handler for windows that go while it reads the screen.
    const std::string shots = yrk::test::MakeTempDir("xwindows");
    const std::string shot = shots + "/root.png";
    for (int run = 0; run < 10; ++run)
    {
        const ProgramRun taken = RunProgram(
            {"/usr/bin/import", "-display", server.Name(), "-window", "root", shot}, "", 30000);
        EXPECT_EQ(taken.exitCode, 0) << taken.All();
    }
    std::filesystem::remove_all(shots);
    XCloseDisplay(own);
}
