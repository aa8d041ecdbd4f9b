// A plug-in that never answers, against the real controller: the watchdog reports it after the
// wait has lasted more than 5 s, the user's OK detaches it (two hung ones at once), and the
// waiting action finishes; a cancelled report detaches nobody.
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/controlledapp.h"

#include <filesystem>
#include <thread>

using namespace apptest;

namespace
{

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(Unresponsive, AHungPluginIsReportedAfterFiveSecondsAndDetached)
{
    ControlledApp run("hung");
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    PolitePlugin polite(port);
    FakePlugin hung(port);
    RawPacket p;
    ASSERT_TRUE(hung.ReceiveCode(13, p));

    run.Command("closeall");
    ASSERT_TRUE(run.app->WaitForMessage("command closeall")) << run.app->Messages();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.app->WaitForMessage("choice Plugin does not respond:", 30))
        << run.app->Messages();
    const double after = SecondsSince(asked);
    EXPECT_GE(after, 4.5) << "a wait is overdue only after 5 s";
    EXPECT_LE(after, 20.0);
    // Only the silent one is offered, once, though it owes both its stop and its close.
    const std::string messages = run.app->Messages();
    EXPECT_NE(messages.find("from the controller? [1002]"), std::string::npos) << messages;
    ASSERT_TRUE(run.app->WaitForMessage("plugin detached 1002")) << messages;
    // Its detachment ends both waits: the plug-ins are closed, the polite one properly.
    ASSERT_TRUE(run.app->WaitForMessage("plugins closed")) << run.app->Messages();
    EXPECT_TRUE(polite.Closed());
    EXPECT_TRUE(hung.WaitForClose()) << "the controller let go of the hung plug-in";

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

TEST(Unresponsive, OneAnswerDetachesEveryHungPluginAndTheWaitEnds)
{
    ControlledApp run("hungtwo");
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    FakePlugin first(port), second(port);
    RawPacket p;
    ASSERT_TRUE(first.ReceiveCode(13, p));
    ASSERT_TRUE(second.ReceiveCode(13, p));

    run.Command("closeall");
    ASSERT_TRUE(run.app->WaitForMessage("command closeall")) << run.app->Messages();
    ASSERT_TRUE(run.app->WaitForMessage("choice Plugin does not respond:", 30))
        << run.app->Messages();
    // Both are listed; the OK (on the first row) lets both go, and nothing is asked again.
    ASSERT_TRUE(run.app->WaitForMessage("plugins closed", 60)) << run.app->Messages();
    const std::string messages = run.app->Messages();
    EXPECT_NE(messages.find("from the controller? [1001|1002]"), std::string::npos) << messages;
    EXPECT_EQ(Occurrences(messages, "choice Plugin does not respond:"), 1u) << messages;
    // The stop that both owed ends with them, and then the close.
    const size_t stopped = messages.find("all stopped", messages.find("command closeall"));
    const size_t closed = messages.find("plugins closed");
    for (const char* detached : {"plugin detached 1001", "plugin detached 1002"})
        EXPECT_LT(messages.find(detached), stopped) << detached << "\n" << messages;
    EXPECT_LT(stopped, closed) << messages;
    EXPECT_TRUE(first.WaitForClose());
    EXPECT_TRUE(second.WaitForClose());

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

TEST(Unresponsive, ACancelledReportDetachesNobodyAndTheWaitGoesOn)
{
    ControlledApp run("keep", {"JUVANO_TEST_CHOICE=cancel"});
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    FakePlugin hung(port);
    RawPacket p;
    ASSERT_TRUE(hung.ReceiveCode(13, p));
    run.Command("closeall");
    ASSERT_TRUE(run.app->WaitForMessage("choice Plugin does not respond:", 30))
        << run.app->Messages();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string messages = run.app->Messages();
    EXPECT_EQ(messages.find("plugin detached"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("plugins closed"), std::string::npos) << messages;
    // Still waiting: the plug-in answering at last lets everything finish.
    ASSERT_TRUE(hung.Send(17));
    ASSERT_TRUE(hung.Send(20));
    ASSERT_TRUE(hung.ReceiveCode(20, p));
    ASSERT_TRUE(run.app->WaitForMessage("plugins closed")) << run.app->Messages();
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

namespace
{

// A window the user opens while the quit waits for a plug-in's close acknowledgement.
struct OpenWhileQuitting
{
    const char* name;
    // The door's line that opens it; none for the watchdog's report, which opens by itself.
    const char* command;
    // The note written just before the window's modal loop runs.
    const char* shown;
    // The watchdog's report opens on top of it before the plug-in answers.
    bool reportOnTop = false;
};

void PrintTo(const OpenWhileQuitting& c, std::ostream* out)
{
    *out << c.name;
}

class QuitEndsWithAWindowOpen : public testing::TestWithParam<OpenWhileQuitting>
{
};

} // namespace

// Quit, "No" to saving, and a plug-in slow to acknowledge its close: a window opened meanwhile
// (Help -> Information, Options, or the report of the watchdog, shown for real; or the report
// on top of Information) is still open when the plug-in answers. The quit ends each as
// cancelled, the inner one first, and the program ends in order; GTK found nothing to complain
// of in any of them.
TEST_P(QuitEndsWithAWindowOpen, WhenThePluginAnswersTheProgramEndsInOrder)
{
    const OpenWhileQuitting c = GetParam();
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string errors = dir + "/stderr.txt";
    ControlledApp run(c.name, {"JUVANO_TEST_CHOICE=show"}, "", {}, errors);
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    FakePlugin slow(port);
    RawPacket p;
    ASSERT_TRUE(slow.ReceiveCode(13, p));

    run.Command("quit");
    ASSERT_TRUE(slow.ReceiveCode(19, p)) << run.app->Messages();
    EXPECT_NE(run.app->Messages().find("box Exit..: Do you want to save project"),
              std::string::npos)
        << run.app->Messages();
    if (*c.command)
        run.Command(c.command);
    ASSERT_TRUE(run.app->WaitForMessage(c.shown, 30)) << run.app->Messages();
    if (c.reportOnTop)
    {
        ASSERT_TRUE(run.app->WaitForMessage("choice Plugin does not respond:", 30))
            << run.app->Messages();
    }

    ASSERT_TRUE(slow.Send(17));
    ASSERT_TRUE(slow.Send(20));
    EXPECT_TRUE(slow.ReceiveCode(20, p)) << "the close is acknowledged";
    EXPECT_EQ(run.app->Wait(10), 0) << run.app->Messages();
    EXPECT_TRUE(slow.WaitForClose());
    EXPECT_NE(run.app->Messages().find("plugins closed"), std::string::npos) << run.app->Messages();
    EXPECT_EQ(LeftInDevShm(run.shm), std::vector<std::string>{});
    // Each window was laid out as GTK can show it.
    const std::string stderrText = ReadFile(errors);
    EXPECT_EQ(stderrText.find("Gtk-CRITICAL"), std::string::npos) << stderrText;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, QuitEndsWithAWindowOpen,
    testing::Values(OpenWhileQuitting{"about", "menu 1043", "about dialog"},
                    OpenWhileQuitting{"options", "menu 1011", "options dialog"},
                    OpenWhileQuitting{"report", "", "choice Plugin does not respond:"},
                    OpenWhileQuitting{"report_over_about", "menu 1043", "about dialog", true}),
    [](const testing::TestParamInfo<OpenWhileQuitting>& info)
    { return std::string(info.param.name); });
