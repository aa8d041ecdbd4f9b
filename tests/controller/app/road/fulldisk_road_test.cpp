// Every writer of the system on a full disk, in the real program a user runs it in: the time
// plot's PNG screenshot (addon_chart), a configuration saved and a problem report made by
// vxmprobe on the simulator, a project saved and a continuous recording in the controller, a
// motor parameter file in addon_drive on the whole road. Each says the system's reason and no
// word of success; none leaves a file of 0 bytes or a temporary one (the recording keeps the rows
// it wrote, a file that opens). The disk is a small tmpfs filled to its last byte
// (tests/support/fulldisk.h), for the recording once it has begun.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "src/recfile/jvrec.h"
#include "tests/plugins/addon_chart/charttest_support.h"
#include "tests/plugins/addon_drive/motorroad.h"
#include "tests/support/fulldisk.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;

namespace
{

const char* const kFull = "No space left on device";
const std::string kProbe = JUVANO_APP_DIR "/vxmprobe";

long long SizeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

struct Writer
{
    const char* what;
    const char* name; // the file on the full disk
    // Saves into it as the user does; what the program told meanwhile.
    std::function<std::string(const std::string& path)> write;
    std::vector<std::string> told;  // the reason among it
    std::vector<std::string> never; // success, or a wrong reason
    bool keepsRows = false;         // a recording keeps what it wrote
};

} // namespace

TEST(FullDisk, EveryWriterSaysTheSystemsReasonAndLeavesNoEmptyFile)
{
    // Made first: every program started below shares its mount namespace.
    yrk::test::FullDisk disk("fulldisk");
    if (!disk.Ok())
        GTEST_SKIP() << "no file system of the test's own: " << disk.Why();

    motortest::MotorRoad road("fulldisk");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    yrk::test::SimProcess probeSim;
    charttest::FakeRoad chart("addon_chart");
    ASSERT_TRUE(chart.Start(11));
    ASSERT_TRUE(chart.Share(yrk::test::RawRecord("UTRMS", -1, -1, 1), 1, 1));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(chart.WriteRow({230.0 + i}));
    ASSERT_TRUE(chart.WaitPoints(50));

    const auto probe = [&](const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {kProbe, probeSim.Link()};
        argv.insert(argv.end(), args.begin(), args.end());
        const yrk::test::ProgramRun run = yrk::test::RunProgram(argv);
        return run.All() + "\nexit " + std::to_string(run.exitCode);
    };
    // The controller has carried out everything before a line given after the action.
    const auto settled = [&]
    {
        EXPECT_TRUE(road.R().Command("deviceconnected")) << road.R().Report();
        return road.R().App().Messages();
    };

    const Writer writers[] = {
        {"PNG screenshot",
         "shot.png",
         [&](const std::string& path)
         {
             disk.Fill();
             plottest::PlotPluginProcess& plot = chart.Plugin();
             EXPECT_EQ(plot.Command("answer " + path), "done answer " + path);
             EXPECT_EQ(plot.Command("tool 6020"), "done tool 6020");
             return plot.NotesText();
         },
         {"box Error: Image could not be saved.\n" + std::string(kFull)},
         {"screenshot "}},
        {"configuration saved by vxmprobe",
         "config.vxm",
         [&](const std::string& path)
         {
             disk.Fill();
             return probe({"--save-config", path});
         },
         {"error: Error writing configuration to file.\n" + std::string(kFull), "\nexit 1"},
         {"Configuration saved."}},
        {"problem report made by vxmprobe",
         "report.pdf",
         [&](const std::string& path)
         {
             disk.Fill();
             return probe({"--report", path});
         },
         {"The report could not be written to %s.\n" + std::string(kFull), "\nexit 1"},
         {"Report completed.", "Report saved."}},
        {"project saved in the controller",
         "project.jvp",
         [&](const std::string& path)
         {
             disk.Fill();
             EXPECT_TRUE(road.R().Command("saveproject " + path));
             EXPECT_TRUE(road.R().App().WaitForMessage("project saved ")) << road.R().Report();
             return settled();
         },
         {"log 0 Error saving project <i>project</i>\\n" + std::string(kFull)},
         {"project saved 1"}},
        {"continuous recording in the controller",
         "rows.jvr",
         [&](const std::string& path)
         {
             // Two hundred values a row: a few rows fill the last free page.
             TestPlugin& plugin = road.R().AddPlugin({"UHARM:1:0:99;IHARM:1:0:99", 0});
             EXPECT_TRUE(road.R().Command("start"));
             EXPECT_TRUE(plugin.WaitForRows(1, 2, 60)) << road.R().Report();
             EXPECT_TRUE(road.R().Command("record " + path));
             EXPECT_TRUE(WaitUntil([&] { return SizeOf(path) > yrk::JVRec::HeaderSize; }, 60))
                 << road.R().Report();
             disk.Fill();
             EXPECT_TRUE(road.R().App().WaitForMessage("while saving the record", 60))
                 << road.R().Report();
             return settled();
         },
         {"log 0 An error occured while saving the record to '%s'\\n" + std::string(kFull)},
         {"There was an error during communication with the device", "Your record was saved"},
         true},
        {"motor parameter file in addon_drive",
         "motor.scp",
         [&](const std::string& path)
         {
             plottest::PlotPluginProcess& motor = road.Start();
             EXPECT_TRUE(motortest::WaitSettled(motor)) << motor.NotesText();
             const char* const values[] = {"5500", "1450", "4",   "50", "400",
                                           "11.2", "0.82", "1.3", "0"};
             for (size_t i = 0; i < 9; ++i)
             {
                 const std::string line =
                     "type " + std::string(motortest::kNames[i]) + " " + values[i];
                 EXPECT_EQ(motor.Command(line), "done " + line);
             }
             disk.Fill();
             EXPECT_EQ(motor.Command("answer " + path), "done answer " + path);
             EXPECT_EQ(motor.Command("tool 6006"), "done tool 6006");
             EXPECT_TRUE(motor.WaitNotes(
                 [](const std::vector<std::string>& notes)
                 { return plottest::PlotPluginProcess::Count(notes, "box ") > 0; }));
             return motor.NotesText();
         },
         {"box An error occured: Cannot write the file '%s': " + std::string(kFull)},
         {"File could not be opened"}},
    };
    for (const Writer& w : writers)
    {
        SCOPED_TRACE(w.what);
        const std::string path = disk.File(w.name);
        const std::string told = w.write(path);
        for (std::string text : w.told)
        {
            if (const size_t at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, path);
            EXPECT_NE(told.find(text), std::string::npos) << text << "\n---\n" << told;
        }
        for (const std::string& text : w.never)
            EXPECT_EQ(told.find(text), std::string::npos) << text << "\n---\n" << told;
        if (w.keepsRows)
        {
            EXPECT_EQ(disk.Names(), std::set<std::string>{w.name});
            EXPECT_GT(SizeOf(path), (long long)yrk::JVRec::HeaderSize);
            yrk::JVRec kept;
            EXPECT_TRUE(kept.LoadFile(wxString::FromUTF8(path)));
        }
        else
        {
            EXPECT_TRUE(disk.Names().empty()) << "nothing beside the filler, no file of 0 bytes";
        }
        disk.Empty();
    }
}
