// The real controller asked to view a recording whose header cannot be right: it says the file
// is damaged and which value is wrong, before any repair is offered, and leaves the file as it
// was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/controller/app/controlledapp.h"
#include "tests/src/recfile/rec_test_support.h"

using namespace apptest;

TEST(DamagedRecording, ViewingRefusesAListThatEndsBeforeItBeginsAndLeavesTheFile)
{
    yrk::test::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("damaged.jvr");
    ASSERT_TRUE(yrk::test::WriteRecordingWithBackwardList(path));
    const std::vector<uint8_t> before = yrk::test::ReadBytes(path);

    ControlledApp run("damagedview");
    run.Command("view " + path);
    ASSERT_TRUE(run.app->WaitForMessage("command view " + path)) << run.app->Messages();
    ASSERT_TRUE(run.app->WaitForMessage("is damaged")) << run.app->Messages();
    const std::string messages = run.app->Messages();
    EXPECT_NE(messages.find("<i>UHARM1 (2:0)</i>"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Inconsistent recording"), std::string::npos)
        << "no repair is offered: " << messages;
    EXPECT_EQ(messages.find("Error adding measuring value"), std::string::npos) << messages;
    EXPECT_EQ(yrk::test::ReadBytes(path), before) << "the file is left as it is";

    // The controller stays where it was and goes on.
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(60), 0) << run.app->Messages();
}
