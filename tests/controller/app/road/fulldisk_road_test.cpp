// Every writer of the system on a full disk, in the real program a user runs it in: the time
// plot's PNG screenshot (addon_chart), a configuration saved and a problem report made by
// vxmprobe on the simulator, a project saved, sampling values captured (the latest samples and a
// transient's) and recordings started (continuous, step by step and by events) in the controller,
// the spectrum beside a capture and jvspectrum's --out, a continuous recording that meets the full
// disk once it has begun, a motor parameter file in addon_drive on the whole road. Each says the
// system's reason, once, and no word of success; none leaves a file of 0 bytes, a header cut short
// or a temporary one (the recording that had begun keeps the rows it wrote, a file that opens). A
// start over a file of the user's leaves that file byte for byte. A capture whose file the disk
// refused blames no instrument and clears none of its status. The disk is a small tmpfs filled to
// its last byte (tests/support/fulldisk.h), or to a few pages less than a recording's header area.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
    // The user's file of that name before (the user said Yes to replacing it): it stays byte for
    // byte, and nothing else is left.
    std::string earlier = {};
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    ASSERT_TRUE(chart.ShowVoltage(50));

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
        for (size_t at = text.find("%s"); at != std::string::npos;
             at = text.find("%s", at + path.size()))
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
    // A recording (the door's "record", "steprecord" or "eventrecord") started with that many
    // pages free; the start-recording dialog's answer says Yes to replacing a file there.
    const auto recordStart = [&](const std::string& line, size_t pagesFree)
    {
        return [&, line, pagesFree](const std::string& path)
        {
            valuesFlow();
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
    const std::vector<std::string> recordNever = {"Your record was saved"};
    // The capture jvspectrum's row reads, outside the full disk.
    const std::string spectrumInput = yrk::test::MakeTempDir("fulldiskspectrum") + "/w.jvs";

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
        // A start that fails over a file of the user's leaves it as it was: the new header is
        // made whole under another name before it takes the file's.
        {"latest samples captured over an earlier file",
         "earliersamples.jvs",
         capture("capture samples %s 1000 u1", 0),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true,
         "samples of an earlier day"},
        {"transient captured over an earlier file",
         "earliertransient.jvs",
         capture("capture transient %s 0 u1 100 200 0", 3),
         {"log 0 " + startFailed},
         captureNever,
         false,
         true,
         "samples of an earlier day"},
        // The capture is written whole; the disk has no room left for the spectrum's header
        // beside it. A probe capture first measures what the capture takes.
        {"spectrum beside a capture, over an earlier spectrum file",
         "w.jvh",
         [&](const std::string& path)
         {
             // A folder where the probe's spectrum goes ends the probe once its capture is
             // written, before anything is viewed.
             const std::string probe = disk.File("probe.jvs");
             std::filesystem::create_directory(disk.File("probe.jvh"));
             Mark from = mark();
             EXPECT_TRUE(road.R().Command("capture spectrum " + probe + " 9000 u1,i1"))
                 << road.R().Report();
             const auto ended = [&]
             {
                 return WaitUntil(
                     [&] {
                         return road.R().App().Messages().find("\ncapture ended", from.notes) !=
                                std::string::npos;
                     },
                     180);
             };
             EXPECT_TRUE(ended()) << road.R().Report();
             struct stat st
             {
             };
             EXPECT_EQ(::stat(probe.c_str(), &st), 0);
             const size_t page = size_t(::sysconf(_SC_PAGESIZE));
             const size_t pages = (size_t(st.st_blocks) * 512 + page - 1) / page;
             std::filesystem::remove(probe);
             std::filesystem::remove(disk.File("probe.jvh"));
             // The capture's files, and two pages more: fewer than a header area takes.
             const std::string capture = disk.File("w.jvs");
             from = mark();
             disk.Fill(pages + 2);
             // The auto-range warning and the transfer's success come first, then the question
             // whether the earlier spectrum file is replaced.
             for (const char* answer : {"ok", "ok", "yes"})
                 EXPECT_TRUE(road.R().Command("answer " + std::string(answer)));
             EXPECT_TRUE(road.R().Command("capture spectrum " + capture + " 9000 u1,i1"))
                 << road.R().Report();
             EXPECT_TRUE(ended()) << road.R().Report();
             waitLogged(from, "An error occured while saving the record to '" + path + "'");
             // The capture itself is whole, and kept for jvspectrum's row below.
             yrk::JVRec whole;
             EXPECT_TRUE(whole.LoadFile(wxString::FromUTF8(capture))) << capture;
             whole.Close();
             std::error_code copied;
             std::filesystem::copy_file(capture, spectrumInput,
                                        std::filesystem::copy_options::overwrite_existing, copied);
             EXPECT_FALSE(copied) << copied.message();
             std::filesystem::remove(capture);
             return toldSince(from);
         },
         {"log 0 An error occured while saving the record to '%s'\\nThe spectrum recording "
          "&#39;%s&#39; could not be created.<br>" +
          std::string(kFull)},
         // The capture itself was transferred and saved.
         {"Error while transferring sampling values.", "(status cleared)", "\ncaptured "},
         false,
         true,
         "a spectrum of an earlier day"},
        {"jvspectrum --out over an earlier spectrum file",
         "tool.jvh",
         [&](const std::string& path)
         {
             disk.Fill();
             const yrk::test::ProgramRun run = yrk::test::RunProgram(
                 {std::string(JUVANO_APP_DIR) + "/jvspectrum", spectrumInput, "--out", path}, "",
                 60000);
             return run.All() + "\nexit " + std::to_string(run.exitCode);
         },
         {"jvspectrum: " + spectrumInput + ": The spectrum recording '%s' could not be created.\n" +
              std::string(kFull),
          "\nexit 1"},
         {" columns, "},
         false,
         true,
         "a spectrum of an earlier day"},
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
        {"continuous recording started over an earlier file",
         "earlier.jvr",
         recordStart("record", 0),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true,
         "rows of an earlier day"},
        {"step recording started over an earlier file",
         "earlierstep.jvr",
         recordStart("steprecord", 3),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true,
         "rows of an earlier day"},
        {"event recording started over an earlier file",
         "earlierevent.jvr",
         recordStart("eventrecord", 0),
         {"log 0 " + startFailed},
         recordNever,
         false,
         true,
         "rows of an earlier day"},
        {"continuous recording in the controller",
         "rows.jvr",
         [&](const std::string& path)
         {
             valuesFlow();
             const Mark start = mark();
             EXPECT_TRUE(road.R().Command("record " + path));
             EXPECT_TRUE(WaitUntil([&] { return SizeOf(path) > yrk::JVRec::HeaderSize; }, 60))
                 << road.R().Report();
             const Mark from = mark();
             disk.Fill();
             // The spectrum's row told of a record that could not be saved too.
             EXPECT_TRUE(WaitUntil(
                 [&]
                 {
                     return road.R().App().Messages().find("while saving the record", from.notes) !=
                            std::string::npos;
                 },
                 60))
                 << road.R().Report();
             settled();
             return toldSince(start);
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
             EXPECT_TRUE(motortest::TypeMotorParameters(motor)) << motor.NotesText();
             disk.Fill();
             return motortest::SaveParametersAs(motor, path);
         },
         {"box An error occured: Cannot write the file '%s': " + std::string(kFull)},
         {"File could not be opened"}},
    };
    for (const Writer& w : writers)
    {
        SCOPED_TRACE(w.what);
        const std::string path = disk.File(w.name);
        if (!w.earlier.empty())
            std::ofstream(path) << w.earlier;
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
        if (!w.earlier.empty())
        {
            EXPECT_EQ(disk.Names(), std::set<std::string>{w.name});
            EXPECT_EQ(ReadAll(path), w.earlier);
        }
        else if (w.keepsRows)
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
