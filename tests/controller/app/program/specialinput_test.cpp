// A FIFO named on the command line as a recording or as a project, on a display of its own:
// the controller says that it is no regular file, while nobody ever writes into the FIFO, its
// window goes on answering (the test door's lines are served) and SIGTERM ends it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/controller/app/controlledapp.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/privatedisplay.h"

using namespace apptest;

TEST(SpecialInput, AFifoNamedAsARecordingOrAProjectIsRefusedAndAQuitSignalEndsTheProgram)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    const std::string files = MakeTempDir();
    for (const char* name : {"in.jvr", "in.jvp"})
    {
        SCOPED_TRACE(name);
        // The guard plays the writer only long after the test's own bounds have passed.
        yrk::test::GuardedFifo fifo(files + "/" + name, std::chrono::seconds(60));
        ControlledApp run(name, {}, "", {"-l", "en", fifo.Path()});
        EXPECT_TRUE(run.app->WaitForMessage(
            "Cannot open '" + fifo.Path() + "': it is not a regular file.", 30))
            << run.app->Messages();
        run.Command("deviceview");
        EXPECT_TRUE(run.app->WaitForMessage("\ndeviceview ", 20)) << run.app->Messages();
        ASSERT_GT(run.app->Pid(), 0);
        ASSERT_EQ(::kill(run.app->Pid(), SIGTERM), 0);
        EXPECT_EQ(run.app->Wait(10), 0) << run.app->Messages();
        EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on";
    }
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
}
