// A second controller, restricted while the first holds the shared memory, on a desktop of the
// test's own (the window manager evilwm): the close request its window manager sends for the
// window's close button ends it as its Quit does, and leaves the first running; so it does after
// the manager closed the bubble that says it works restricted.
// Before Xlib (desktop.h): its macros clash with the recording's names.
#include "src/recfile/jvrec.h"

#include "tests/controller/app/road/desktop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

// The controller's main windows shown now (their X ids).
std::vector<Window> MainWindows()
{
    std::vector<Window> windows;
    for (const yrk::test::XWindowInfo& w : yrk::test::XDisplay().Find("^Juvano 1\\."))
        windows.push_back(w.id);
    return windows;
}

} // namespace

TEST(RestrictedClose, TheCloseButtonEndsASecondControllerAsQuitDoes)
{
    OwnDesktop desktop;
    if (!desktop.Start())
        return;
    EmptyPluginFolder noPlugins;
    ControlledApp first("restrictedfirst", {}, noPlugins.Settings());
    ASSERT_TRUE(first.app->WaitForMessage("restricted=0")) << first.app->Messages();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Juvano 1\\.").empty());
    const std::vector<Window> before = MainWindows();
    ASSERT_EQ(before.size(), 1u);

    // What a restricted controller may do: view a recording.
    const std::string recording = first.home + "/values.jvr";
    {
        yrk::JVRec rec(yrk::JVREC_NORMAL, yrk::NewRecordHeader({Voltage()}));
        ASSERT_TRUE(rec.Create(recording));
        for (uint32_t r = 0; r < 5; ++r)
            ASSERT_TRUE(rec.AppendRow(1000 * (r + 1), {230.0 + r}));
        ASSERT_TRUE(rec.Flush());
    }
    const struct
    {
        const char* how;
        bool closeButton; // else its Quit, through the door
        bool viewing;     // a recording viewed first
        bool bubbleFirst; // its bubble (restricted mode's warning) closed by its manager first
    } ends[] = {{"its Quit", false, false, false},
                {"the close button", true, false, false},
                {"the close button while it views a recording", true, true, false},
                {"its Quit while it views a recording", false, true, false},
                {"the bubble's close button, then the window's", true, false, true},
                {"the bubble's close button, then its Quit", false, false, true}};
    // The first one's own windows, managed by the window manager.
    const std::vector<Window> firstOnes = desktop.x->RootWindows("_NET_CLIENT_LIST");
    for (const auto& end : ends)
    {
        SCOPED_TRACE(end.how);
        // The second one shares the first's memory: that makes it restricted.
        const std::string home = MakeTempDir();
        std::ofstream(home + "/.Juvano") << noPlugins.Settings();
        const std::string control = home + "/control";
        std::ofstream(control).close();
        AppProcess second(home, first.shm, JUVANO_APP_DIR, {}, false,
                          {"JUVANO_TEST_CONTROL=" + control, "JUVANO_PLUGIN_PORTS=24500-24599"});
        ASSERT_TRUE(second.WaitForMessage("restricted=1 mode=0")) << second.Messages();
        Window window = None;
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                for (Window w : MainWindows())
                    if (w != before.front())
                        window = w;
                return window != None;
            },
            30));
        if (end.bubbleFirst)
        {
            // Its first bubble says that it works restricted; it shows for seconds.
            Window bubble = None;
            ASSERT_TRUE(WaitUntil(
                [&]
                {
                    for (Window w : desktop.x->RootWindows("_NET_CLIENT_LIST"))
                        if (w != window &&
                            std::find(firstOnes.begin(), firstOnes.end(), w) == firstOnes.end())
                            bubble = w;
                    return bubble != None;
                },
                5));
            desktop.x->RequestClose(bubble);
            ASSERT_TRUE(WaitUntil(
                [&]
                {
                    const auto managed = desktop.x->RootWindows("_NET_CLIENT_LIST");
                    return std::find(managed.begin(), managed.end(), bubble) == managed.end();
                },
                10));
            // The window still answers: it views a recording when told to.
            std::ofstream(control, std::ios::app) << "view " << recording << "\n";
            ASSERT_TRUE(second.WaitForMessage("\nviewing\n")) << second.Messages();
        }
        if (end.viewing)
        {
            std::ofstream(control, std::ios::app) << "view " << recording << "\n";
            ASSERT_TRUE(second.WaitForMessage("\nviewing\n")) << second.Messages();
        }
        if (end.closeButton)
            desktop.x->RequestClose(window);
        else
            std::ofstream(control, std::ios::app) << "menu 1005\n";
        EXPECT_EQ(second.Wait(20), 0) << second.Messages();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // The first one ran on all along.
    first.Command("quit");
    EXPECT_EQ(first.app->Wait(30), 0) << first.app->Messages();
}
