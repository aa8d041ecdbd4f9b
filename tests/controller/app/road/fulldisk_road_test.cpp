// Every writer of the system on a full disk, in the real program a user runs it in: the time
// plot's PNG screenshot (addon_chart), a configuration saved and a problem report made by
// vxmprobe on the simulator, a project saved, sampling values captured (the latest samples and a
// transient's) and recordings started (continuous and step by step) in the controller, a
// continuous recording that meets the full disk once it has begun, a motor parameter file in
// addon_drive on the whole road. Each says the system's reason, once, and no word of success;
// none leaves a file of 0 bytes, a header cut short or a temporary one (the recording that had
// begun keeps the rows it wrote, a file that opens). A capture whose file the disk refused blames
// no instrument and clears none of its status. The disk is a small tmpfs filled to its last byte
// (tests/support/fulldisk.h), or to a few pages less than a recording's header area.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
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
    bool reasonOnce = false;        // what was told holds the reason once, not twice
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
    // What the controller noted, and the instrument heard, from a mark on.
    struct Mark
    {
        size_t notes = 0;
        size_t heard = 0;
    };
    const auto mark = [&] {
        return Mark{road.R().App().Messages().size(), road.R().Sim().LoggedLines().size()};
    };
    const auto toldSince = [&](const Mark& from)
    {
        std::string told = road.R().App().Messages().substr(from.notes);
        const std::vector<std::string> heard = road.R().Sim().LoggedLines();
        told += "\n--- the instrument heard\n";
        for (size_t i = from.heard; i < heard.size(); ++i)
        {
            // The language switch clears the status with its own "*CLS"; any other clears it
            // after something went wrong.
            const bool cleared = heard[i] == "*CLS" && (i == 0 || heard[i - 1] != ":SYST:LANG YRK");
            told += heard[i] + (cleared ? " (status cleared)\n" : "\n");
        }
        return told;
    };
    // The log notes its entries once its window has them, which can be after the end.
    const auto waitLogged = [&](const Mark& from, const std::string& what)
    {
        const std::string entry = "log 0 " + what;
        EXPECT_TRUE(WaitUntil([&] { return toldSince(from).find(entry) != std::string::npos; }, 10))
            << entry << "\n---\n"
            << toldSince(from);
    };
    const std::string startFailed =
        "Failed to start record mode. File '%s' could not be used for writing!\\n" +
        std::string(kFull);
    const auto withPath = [](std::string text, const std::string& path)
    {
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, path);
        return text;
    };
    // A capture of sampling values (the door's line with %s for the file) started with that
    // many pages free.
    const auto capture = [&](const std::string& line, size_t pagesFree)
    {
        return [&, line, pagesFree](const std::string& path)
        {
            const Mark from = mark();
            disk.Fill(pagesFree);
            const size_t ended = Occurrences(road.R().App().Messages(), "\ncapture ended");
            EXPECT_TRUE(road.R().Command(withPath(line, path))) << road.R().Report();
            EXPECT_TRUE(WaitUntil(
                [&]
                {
                    const std::string m = road.R().App().Messages();
                    return Occurrences(m, "\ncapture ended") > ended ||
                           m.find("\ncaptured ", from.notes) != std::string::npos;
                },
                120))
                << road.R().Report();
            waitLogged(from, withPath(startFailed, path));
            return toldSince(from);
        };
    };
    // The test plug-in's values flowing in interactive mode, and a row come since.
    TestPlugin* plugin = nullptr;
    const auto valuesFlow = [&]
    {
        if (!plugin)
        {
            // Two hundred values a row: a few rows fill the last free page.
            plugin = &road.R().AddPlugin({"UHARM:1:0:99;IHARM:1:0:99", 0});
            EXPECT_TRUE(road.R().Command("start"));
            EXPECT_TRUE(plugin->WaitForRows(1, 2, 60)) << road.R().Report();
            return;
        }
        // A start that failed goes back to the acquisition as it was.
        const size_t rows = plugin->RowLines();
        EXPECT_TRUE(WaitUntil([&] { return plugin->RowLines() > rows; }, 60)) << road.R().Report();
    };
    // A recording (the door's "record" or "steprecord") started with that many pages free, over
    // a file of the user's when one is given.
    const auto recordStart =
        [&](const std::string& line, size_t pagesFree, const std::string& earlier = "")
    {
        return [&, line, pagesFree, earlier](const std::string& path)
        {
            valuesFlow();
            if (!earlier.empty())
                std::ofstream(path) << earlier;
            const Mark from = mark();
            disk.Fill(pagesFree);
            EXPECT_TRUE(road.R().Command(line + " " + path)) << road.R().Report();
            EXPECT_TRUE(WaitUntil(
                [&] { return toldSince(from).find("\nrecord not started") != std::string::npos; },
                60))
                << road.R().Report();
            waitLogged(from, withPath(startFailed, path));
            return toldSince(from);
        };
    };
    // Neither a transfer blamed nor the instrument's status cleared, no success, nothing viewed.
    const std::vector<std::string> captureNever = {"Error while transferring sampling values.",
                                                   "(status cleared)", "successfully completed",
                                                   "Your record was saved", "\ncaptured "};
    const std::vector<std::string> recordNever = {"Your record was saved",
                                                  "The file that was there before"};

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
        {"latest samples captured, no page free",
         "samples0.jvs",
         capture("capture samples %s 1000 u1", 0),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true},
        {"latest samples captured, 3 pages free",
         "samples3.jvs",
         capture("capture samples %s 1000 u1,i1", 3),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true},
        {"transient captured, no page free",
         "transient0.jvs",
         capture("capture transient %s 0 u1 100 200 0", 0),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true},
        {"transient captured, 3 pages free",
         "transient3.jvs",
         capture("capture transient %s 0 u1,i1 100 200 0", 3),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true},
        {"continuous recording started, no page free",
         "new0.jvr",
         recordStart("record", 0),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true},
        {"continuous recording started, 3 pages free",
         "new3.jvr",
         recordStart("record", 3),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true},
        {"step recording started, no page free",
         "step0.jvr",
         recordStart("steprecord", 0),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true},
        {"step recording started, 3 pages free",
         "step3.jvr",
         recordStart("steprecord", 3),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true},
        // The user said Yes to replacing it: what it held is gone, and the user is told.
        {"step recording started over an earlier file",
         "earlier.jvr",
         recordStart("steprecord", 0, "rows of an earlier day"),
         // The reason's own lines are escaped for the log's page.
         {"log 0 " + startFailed + "<br>The file that was there before is lost."},
         {"Your record was saved"},
         false,
         true},
        {"continuous recording in the controller",
         "rows.jvr",
         [&](const std::string& path)
         {
             valuesFlow();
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
        for (const std::string& reason : w.told)
        {
            const std::string text = withPath(reason, path);
            EXPECT_NE(told.find(text), std::string::npos) << text << "\n---\n" << told;
        }
        for (const std::string& text : w.never)
            EXPECT_EQ(told.find(text), std::string::npos) << text << "\n---\n" << told;
        if (w.reasonOnce)
        {
            EXPECT_EQ(Occurrences(told, kFull), 1u) << told;
        }
        if (w.keepsRows)
        {
            EXPECT_EQ(disk.Names(), std::set<std::string>{w.name});
            EXPECT_GT(SizeOf(path), (long long)yrk::JVRec::HeaderSize);
            yrk::JVRec kept;
            EXPECT_TRUE(kept.LoadFile(wxString::FromUTF8(path)));
        }
        else
        {
            std::string left;
            for (const std::string& name : disk.Names())
                left += " " + name + " (" + std::to_string(SizeOf(disk.File(name))) + " bytes)";
            EXPECT_TRUE(left.empty()) << "nothing beside the filler, no file of 0 bytes:" << left;
        }
        disk.Empty();
    }
}
