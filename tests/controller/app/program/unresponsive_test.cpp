// A plug-in that never answers, against the real controller: the watchdog reports it after the
// wait has lasted more than 5 s, the user's choice detaches it, and the waiting action finishes;
// a cancelled report detaches nobody.
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/controlledapp.h"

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
