// Clients that hold the plug-in port without being plug-ins: connections that never speak, and
// connections that only say hello, as many as the server serves and more. A real plug-in started
// from the start page's link still registers: silent connections are closed after a few seconds
// and only a few of them are held at a time (the rest wait in the system's backlog, the plug-in
// among them in its turn), and the plug-ins the controller started are counted apart from other
// clients.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "controller/app/core/plugins/server/jvserver.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;
using yrk::test::SimProcess;

TEST(PluginAdmission, AStartedPluginRegistersWhileOtherClientsHoldThePort)
{
    PluginDir folder("admission");
    ASSERT_TRUE(folder.AddTest("addon_test"));
    const size_t served = yrk::JVServer::MaxConnections;
    const struct
    {
        const char* name;
        size_t clients;
        const char* title; // null: the clients never speak
    } cases[] = {
        {"silent", 40, nullptr},
        {"hello only", served + 2, "Hostile"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimProcess sim;
        const std::string journals = MakeTempDir();
        ControlledApp run(c.name, {JournalPattern(journals), "JUVANO_TEST_DEVICE=" + sim.Link()},
                          "[paths]\nplugins=" + folder.Dir() + "\n");
        LaunchedGuard guard(journals, folder.Dir());
        const uint16_t port = ServerPort(*run.app);
        ASSERT_NE(port, 0) << run.app->Messages();
        ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
        ASSERT_TRUE(run.app->WaitForMessage("plugins scanned 1")) << run.app->Messages();

        std::vector<std::unique_ptr<FakePlugin>> clients;
        for (size_t i = 0; i < c.clients; ++i)
        {
            clients.push_back(std::make_unique<FakePlugin>(port, c.title));
            ASSERT_TRUE(clients.back()->IsConnected());
        }
        if (c.title)
        {
            // Every place for clients of their kind is taken before the plug-in starts.
            ASSERT_TRUE(run.app->WaitForMessage(std::string("plugin name ") + c.title +
                                                " (ID: " + std::to_string(1000 + served) + ")"))
                << run.app->Messages();
        }

        run.Command("link vxm://plugins/start?" + folder.Path("addon_test"));
        ASSERT_TRUE(run.app->WaitForMessage("plugin name Test plug-in (ID: ", 60))
            << run.app->Messages();
        if (c.title)
        {
            // The clients that said hello are served on; those beyond their bound were refused.
            EXPECT_EQ(clients.front()->Status(), 0u);
            EXPECT_TRUE(clients.back()->WaitForClose());
        }
        else
        {
            // Silent clients are closed, unanswered but for the controller's hello.
            RawPacket hello;
            ASSERT_TRUE(clients.front()->Receive(hello));
            EXPECT_EQ(hello.code, 13u);
            EXPECT_TRUE(clients.front()->WaitForClose());
        }
        clients.clear();
        run.Command("quit");
        EXPECT_EQ(run.app->Wait(60), 0) << run.app->Messages();
        guard.KillRemaining();
        std::error_code ignored;
        std::filesystem::remove_all(journals, ignored);
    }
}
