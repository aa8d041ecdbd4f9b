// A recording started over a file of the user's, the program killed with SIGKILL while the new
// header is written (or synced, before it takes the file's name): every writer of a recording in
// the real controller (continuous, step and event recording, the latest samples and a transient
// captured, the spectrum beside a capture) and jvspectrum's --out. The user's file stays byte
// for byte; what the killed start left beside it is a hidden temporary file, no file of its name.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/controller/app/road/road.h"
#include "tests/support/killat.h"
#include "tests/support/runprogram.h"

using namespace apptest;

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kEarlier = "what the user kept from an earlier day\n";

// The names in the folder that begin with the file's hidden temporary prefix.
size_t TemporariesOf(const std::string& folder, const std::string& name)
{
    size_t found = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        found += e.path().filename().string().rfind("." + name + ".", 0) == 0;
    return found;
}

} // namespace

TEST(KilledStart, AKillWhileARecordingsHeaderIsWrittenLeavesTheUsersFileAsItWas)
{
    std::string why;
    if (!yrk::test::KillAt::Available(&why))
        GTEST_SKIP() << why;
    const struct
    {
        const char* what;
        const char* name;   // the file of the user's, in the home folder
        const char* call;   // where the program is killed
        std::string line;   // the door's line, with %s for the file
        bool valuesFlowing; // a recording: the test plug-in's values come first
    } cases[] = {
        {"continuous recording, killed at the header's write", "rec.jvr", "write", "record %s",
         true},
        {"continuous recording, killed at the header's sync", "sync.jvr", "sync", "record %s",
         true},
        {"step recording", "step.jvr", "write", "steprecord %s", true},
        {"event recording", "event.jvr", "write", "eventrecord %s", true},
        {"latest samples captured", "samples.jvs", "write", "capture samples %s 1000 u1", false},
        {"transient captured", "transient.jvs", "write", "capture transient %s 0 u1 100 200 0",
         false},
        // The capture beside it is written whole first; its spectrum is what is killed.
        {"spectrum beside a capture", "w.jvh", "write", "capture spectrum %s 9000 u1,i1", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Road road("killedstart", yrk::test::KillAt::Env("Juvano", c.call, c.name));
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string path = road.Home() + "/" + c.name;
        std::ofstream(path) << kEarlier;
        std::string line = c.line;
        const std::string target = std::string(c.name) == "w.jvh" ? road.Home() + "/w.jvs" : path;
        line.replace(line.find("%s"), 2, target);
        if (c.valuesFlowing)
        {
            TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
            ASSERT_TRUE(road.Command("start")) << road.Report();
            ASSERT_TRUE(plugin.WaitForRows(1, 2, 90)) << road.Report();
        }
        else
        {
            // The auto-range warning and the transfer's success, then whether the spectrum
            // file is replaced: Yes.
            for (const char* answer : {"ok", "ok", "yes"})
                ASSERT_TRUE(road.Command("answer " + std::string(answer))) << road.Report();
        }
        EXPECT_TRUE(road.Command(line)) << road.Report();
        EXPECT_EQ(road.App().Wait(180), 128 + SIGKILL) << road.Report();
        EXPECT_EQ(ReadAll(path), kEarlier);
        EXPECT_EQ(TemporariesOf(road.Home(), c.name), 1u) << "the killed start's own";
    }
}

TEST(KilledStart, AKillWhileJvspectrumWritesItsOutLeavesTheUsersFileAsItWas)
{
    std::string why;
    if (!yrk::test::KillAt::Available(&why))
        GTEST_SKIP() << why;
    // A sampling recording for a spectrum to read, captured by the controller.
    CaptureRoad run("killedspectrum", {}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string in = road.Home() + "/in.jvs";
    ASSERT_TRUE(road.Command("capture spectrum " + in + " 9000 u1,i1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
    ASSERT_TRUE(std::filesystem::exists(in)) << road.Report();

    for (const char* call : {"write", "sync"})
    {
        SCOPED_TRACE(call);
        const std::string out = road.Home() + "/out_" + call + ".jvh";
        std::ofstream(out) << kEarlier;
        std::vector<std::string> argv = {"/usr/bin/env"};
        for (const std::string& e :
             yrk::test::KillAt::Env("jvspectrum", call, "out_" + std::string(call)))
            argv.push_back(e);
        for (const std::string& a :
             {std::string(JUVANO_APP_DIR) + "/jvspectrum", in, std::string("--out"), out})
            argv.push_back(a);
        const yrk::test::ProgramRun ran = yrk::test::RunProgram(argv, "", 60000);
        // Killed: it did not end by itself, nor was it ended for taking too long.
        EXPECT_FALSE(ran.timedOut);
        EXPECT_EQ(ran.exitCode, -1) << ran.All();
        EXPECT_EQ(ReadAll(out), kEarlier);
        EXPECT_EQ(TemporariesOf(road.Home(), "out_" + std::string(call) + ".jvh"), 1u);
    }
}
