// A recording through the real controller with the simulated instrument: it begins after every
// plug-in acknowledged its stop, the file grows, a plug-in that joins meanwhile is told the
// recording's path and started, and the end brings everyone back to interactive mode.
#include "tests/controller/app/controlledapp.h"
#include "tests/support/vxmsimprocess.h"

#include <sys/stat.h>

#include "src/recfile/jvrec.h"

using namespace apptest;

namespace
{
off_t FileSize(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

} // namespace

TEST(RecordJoin, APluginThatJoinsARunningRecordingIsToldItsPathAndStarted)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    ControlledApp run("recjoin", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    const uint16_t port = ServerPort(*run.app);
    PolitePlugin first(port);
    ASSERT_TRUE(first.WaitForCode(8)) << "a plug-in makes the controller interactive";

    const std::string path = run.home + "/joined.jvr";
    run.Command("record " + path);
    ASSERT_TRUE(first.WaitForCode(7)) << run.app->Messages();
    ASSERT_TRUE(first.WaitForCode(16));
    ASSERT_TRUE(WaitUntil([&] { return FileSize(path) > off_t(yrk::JVRec::HeaderSize); }));

    PolitePlugin late(port);
    ASSERT_TRUE(late.WaitForCode(16)) << run.app->Messages();
    const auto codes = late.Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 13u);
    EXPECT_EQ(codes[1], 7u);
    EXPECT_EQ(codes[2], 16u);

    run.Command("stoprecord");
    ASSERT_TRUE(first.WaitForCode(8, 2)) << run.app->Messages();
    ASSERT_TRUE(late.WaitForCode(8)) << run.app->Messages();
    EXPECT_TRUE(run.app->WaitForMessage("dialog Recording finished: Statistics:"));
    EXPECT_TRUE(run.app->WaitForMessage("Do you want to view and export the recording now?"));
    yrk::JVRec back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_GT(back.GetNumRows(), 0u);
    EXPECT_TRUE(back.CheckNumRows());
    EXPECT_TRUE(run.app->WaitForMessage(
        wxString::Format("|Number of values:|%u|", back.GetNumRows()).ToStdString()))
        << run.app->Messages();

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    EXPECT_TRUE(first.Closed() && late.Closed());
}
