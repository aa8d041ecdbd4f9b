// Sampling values captured by the real controller from the simulator (--deterministic) through
// its test door: the blocks it asks for, the file read back byte by byte with Python's struct
// and every checked cell against the simulator's signal model, transient windows, a continued
// search ended by the abort button, answers lost on the way, a memory cleared too often, an
// auto-range check left unanswered, files
// of the user's that are only replaced after asking, a file system that refuses the rows, and
// the instrument's trigger settings in the header, also after another model was connected to
// the same window.
#include "tests/controller/app/road/road.h"
#include "tests/controller/app/road/spectrumback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/resource.h>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "tests/controller/device/sampling/triggersettings.h"
#include "tests/support/runprogram.h"
#include "tests/tools/vxmsim/link/ttyclient.h"
#include "tools/vxmsim/model/signalmodel.h"

using namespace apptest;

namespace
{

// The WAVE queries of one quantity code on channel 1, as "first:last".
std::vector<std::string> WaveQueries(const std::vector<std::string>& lines, int code)
{
    std::vector<std::string> found;
    const std::regex wave("WAVE1\\? " + std::to_string(code) + ",\\((-?\\d+):(-?\\d+)\\)");
    for (const std::string& line : lines)
    {
        std::smatch m;
        if (std::regex_search(line, m, wave))
            found.push_back(m[1].str() + ":" + m[2].str());
    }
    return found;
}

// A sampling-value recording as Python reads it: the header area, the XML up to its first NUL,
// rows of an 8-byte time stamp and one float32 per column. Prints the header's figures, then
// every `step`-th row's cells, the last row's too; asserts what the file must hold throughout.
const char* kReadBack = R"(
import struct, sys, xml.etree.ElementTree as ET
path, step = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
head = data[:30000]
root = ET.fromstring(head[:head.index(b"\0")].decode("iso8859-1"))
w = root.find(".//waveformparams")
columns = len(root.findall(".//requestlist/request")) or len(root.findall(".//request"))
body = data[30000:]
size = 8 + 4 * columns
assert len(body) % size == 0, len(body)
rows = len(body) // size
print("rows", rows, root.find(".//*[@rows]").get("rows"))
print("window", w.get("memorystart"), w.get("memorystop"), w.get("recordrate"))
picked = list(range(0, rows, step)) + ([rows - 1] if rows else [])
for r in picked:
    row = body[r * size:(r + 1) * size]
    cells = struct.unpack("<%df" % columns, row[8:])
    print("row", r, " ".join(repr(c) for c in cells))
    if columns == 3:
        # p is the float32 product of the row's u and i.
        assert cells[2] == struct.unpack("<f", struct.pack("<f", cells[0] * cells[1]))[0], r
print("ok")
)";

struct ReadBack
{
    long rows = -1;
    long headerRows = -1;
    long start = 0, stop = 0;
    double rate = 0;
    std::map<long, std::vector<double>> cells;
    std::string problem;
    std::string output;
};

ReadBack ReadRecording(const std::string& path, int step)
{
    ReadBack back;
    const auto run =
        yrk::test::RunProgram({"/usr/bin/python3", "-c", kReadBack, path, std::to_string(step)});
    if (run.out.find("\nok\n") == std::string::npos)
    {
        back.problem = run.All();
        return back;
    }
    back.output = run.out;
    std::istringstream in(run.out);
    std::string word;
    while (in >> word)
    {
        if (word == "rows")
            in >> back.rows >> back.headerRows;
        else if (word == "window")
            in >> back.start >> back.stop >> back.rate;
        else if (word == "row")
        {
            long r = 0;
            in >> r;
            std::string rest;
            std::getline(in, rest);
            std::istringstream values(rest);
            double v = 0;
            while (values >> v)
                back.cells[r].push_back(v);
        }
    }
    return back;
}

// Row r of a file whose first sample is `first`: u1, i1 (and p1) as the model gives them.
std::string CheckAgainstModel(const ReadBack& back, long first, const std::string& letters)
{
    std::ostringstream problems;
    for (const auto& [r, cells] : back.cells)
    {
        const double t = double(first + r) / back.rate;
        const float u = float(yrk::sim::SignalModel::Voltage(1, t));
        const float i = float(yrk::sim::SignalModel::Current(1, t));
        for (size_t c = 0; c < letters.size() && c < cells.size(); ++c)
        {
            const float expected = letters[c] == 'u' ? u : letters[c] == 'i' ? i : u * i;
            if (float(cells[c]) != expected)
                problems << "row " << r << " " << letters[c] << "1: " << cells[c] << " not "
                         << expected << "\n";
        }
    }
    return problems.str();
}

bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ModelCase
{
    std::string model;
    std::vector<std::string> simArgs;
};

class CaptureOnSim : public ::testing::TestWithParam<ModelCase>
{
};

// The instrument's trigger set as its user set it, before the controller connects.
void SetTrigger(yrk::test::SimProcess& sim, const std::string& model)
{
    yrk::test::TtyClient tty(sim.Link());
    const std::string line = yrk::test::TriggerSetLine(model);
    tty.Write(line + "\n");
    EXPECT_EQ(tty.Query("ERRALL?\n"), "0,\"No error\"\n") << line;
}

// The "transientparams" of a sampling-value recording's header, as an outside program reads
// it: every list by its item name, every attribute.
const char* kTriggerBack = R"(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
root = ET.fromstring(data[:30000].split(b"\0", 1)[0])
t = root.find("waveformparams/transientparams")
for group in t:
    key = group.tag[5:] if group.tag.startswith("group") else "signalsource"
    print("field", key, *[item.text for item in group])
for name, value in t.attrib.items():
    print("field", name, value)
print("ok")
)";

// The fields `wanted` names, as the file holds them; a problem in "problem".
yrk::test::TriggerFields TriggerOf(const std::string& path, const yrk::test::TriggerFields& wanted,
                                   std::string& problem)
{
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", kTriggerBack, path});
    yrk::test::TriggerFields all;
    if (run.out.find("\nok\n") == std::string::npos)
    {
        problem = run.All();
        return all;
    }
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string field, key;
        if (!(words >> field >> key) || field != "field")
            continue;
        std::vector<double>& values = all[key];
        std::string word;
        while (words >> word)
            values.push_back(std::stod(word));
    }
    yrk::test::TriggerFields fields;
    for (const auto& [key, values] : wanted)
        fields[key] = all.count(key) ? all[key] : std::vector<double>{-1.0};
    return fields;
}

// Whether the lines hold `run` one after the other.
bool HoldsInARow(const std::vector<std::string>& lines, const std::vector<std::string>& run)
{
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

struct TempFolder
{
    explicit TempFolder(const std::string& tag) : path(yrk::test::MakeTempDir(tag)) {}
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

TEST_P(CaptureOnSim, TheLatestSamplesOfUIAndPReachTheFileAsTheModelGivesThem)
{
    CaptureRoad run("capture", GetParam().simArgs, GetParam().model);
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string path = road.Home() + "/wave.jvs";
    ASSERT_TRUE(road.Command("capture samples " + path + " 9000 u1,i1,p1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road)) << road.Report();
    const std::string messages = road.App().Messages();
    ASSERT_NE(messages.find("\ncaptured " + path), std::string::npos) << road.Report();
    EXPECT_NE(messages.find("box Message: Transfer of sampling values successfully completed."),
              std::string::npos)
        << road.Report();
    // The capture is then viewed.
    EXPECT_TRUE(road.App().WaitForMessage("all stopped mode=4")) << road.Report();
    EXPECT_EQ(road.App().Messages().find("start plugin"), std::string::npos) << road.Report();

    const ReadBack back = ReadRecording(path, 997);
    ASSERT_TRUE(back.problem.empty()) << back.problem;
    EXPECT_EQ(back.rows, 9000);
    EXPECT_EQ(back.headerRows, 9000);
    const long first = back.stop - 9000 + 1;
    EXPECT_GE(first, back.start);
    EXPECT_EQ(CheckAgainstModel(back, first, "uip"), "");

    const auto sent = road.Sim().LoggedLines();
    const std::string f = std::to_string(first);
    const std::vector<std::string> blocks{
        f + ":" + std::to_string(first + 3999),
        std::to_string(first + 4000) + ":" + std::to_string(first + 7999),
        std::to_string(first + 8000) + ":" + std::to_string(first + 8999)};
    EXPECT_EQ(WaveQueries(sent, 5), blocks);
    EXPECT_EQ(WaveQueries(sent, 4), blocks);
    EXPECT_TRUE(WaveQueries(sent, 6).empty()) << "p is computed, never asked for";
}

INSTANTIATE_TEST_SUITE_P(Models, CaptureOnSim,
                         ::testing::Values(ModelCase{"VXM12", {}},
                                           ModelCase{"VXM240", {"--set", "memory=90000"}},
                                           ModelCase{"VXM360", {}}),
                         [](const auto& info) { return info.param.model; });

// A transient's file holds the samples from max(memory start, -pre) to min(memory stop, post):
// the VXM360's own counts around a memory far larger, and counts given against a memory that
// is smaller or larger than they are.
TEST(CaptureTransient, TheWindowAroundTheEventIsClampedToTheMemory)
{
    const struct
    {
        const char* name;
        std::string model;
        std::vector<std::string> simArgs;
        std::string counts; // empty: the instrument's own
        long first, last;
    } cases[] = {
        {"VXM360 own counts", "VXM360", {}, "", -131071, 131073},
        {"counts inside the memory", "VXM240", {}, " 1000 2000 0", -1000, 2000},
        {"memory smaller than the counts",
         "VXM240",
         {"--set", "memory=2000"},
         " 1000 2000 0",
         -500,
         1499},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRoad run("transient", c.simArgs, c.model);
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string path = road.Home() + "/t.jvs";
        ASSERT_TRUE(road.Command("capture transient " + path + " 0 u1" + c.counts))
            << road.Report();
        ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
        ASSERT_NE(road.App().Messages().find("\ncaptured " + path), std::string::npos)
            << road.Report();
        const auto waves = WaveQueries(road.Sim().LoggedLines(), 5);
        ASSERT_FALSE(waves.empty());
        EXPECT_EQ(waves.front().substr(0, waves.front().find(':')), std::to_string(c.first));
        EXPECT_EQ(waves.back().substr(waves.back().find(':') + 1), std::to_string(c.last));
        const ReadBack back = ReadRecording(path, 4999);
        ASSERT_TRUE(back.problem.empty()) << back.problem;
        EXPECT_EQ(back.rows, c.last - c.first + 1);
        EXPECT_EQ(CheckAgainstModel(back, c.first, "u"), "");
        // The search is over: the instrument back in its normal mode after the last block.
        const auto sent = road.Sim().LoggedLines();
        const auto lastWave =
            std::find_if(sent.rbegin(), sent.rend(),
                         [](const std::string& l) { return l.rfind("WAVE", 0) == 0; });
        EXPECT_NE(std::find(sent.rbegin(), lastWave, "MODE 0"), lastWave);
    }
}

// A continued search stores one numbered file per event until the user presses abort; then the
// message counts them and the first one is viewed.
TEST(CaptureTransient, AContinuedSearchNumbersItsFilesUntilAborted)
{
    CaptureRoad run("contsearch", {"--set", "transients=3"}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string base = road.Home() + "/t.jvs";
    ASSERT_TRUE(StartContinuedSearchOfThree(road, base)) << road.Report();
    EXPECT_FALSE(road.App().Messages().find("\ncaptured ") != std::string::npos);
    ASSERT_TRUE(road.Command("abort")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road)) << road.Report();
    const std::string messages = road.App().Messages();
    EXPECT_NE(messages.find("box Abort transient search?: Do you really want to abort the "
                            "transient search?"),
              std::string::npos)
        << road.Report();
    EXPECT_NE(messages.find("box Message: Transient search aborted by user.\\nRecorded 3 "
                            "transient events."),
              std::string::npos)
        << road.Report();
    EXPECT_NE(messages.find("\ncaptured " + road.Home() + "/t_00000.jvs"), std::string::npos)
        << road.Report();
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const std::string file = road.Home() + "/t_0000" + std::to_string(k) + ".jvs";
        const ReadBack back = ReadRecording(file, 50);
        ASSERT_TRUE(back.problem.empty()) << back.problem;
        EXPECT_EQ(back.rows, 301);
        EXPECT_EQ(CheckAgainstModel(back, -100, "ui"), "");
    }
    EXPECT_FALSE(FileExists(road.Home() + "/t_00003.jvs"));
    EXPECT_FALSE(FileExists(base));
}

// Answers lost on the way are asked again, up to five times; a memory cleared again and again
// (a range changing under auto-range) is given up after five clears, with the advice to switch
// auto-range off.
TEST(CaptureFaults, LostAnswersAndClearedMemoriesUpToALimit)
{
    const char* kTransferError = "box Error: Error while transferring sampling values.";
    const char* kRecordError = "box Error: Could not record enough sampling values. Transfer "
                               "aborted.\\nThis problem can be probably avoided by switching "
                               "off auto-range for all channels.";
    const struct
    {
        const char* preset;
        long count;
        const char* box; // null: the capture succeeds
    } cases[] = {
        {"lostwave=2", 9000, nullptr},
        {"lostwave=6", 9000, kTransferError},
        // Cleared at the look that still counted enough: the freeze holds too few.
        {"memclear=1", 9000, nullptr},
        {"memclear=5", 90000, nullptr},
        {"memclear=6", 90000, kRecordError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset);
        CaptureRoad run("capfault", {"--set", c.preset}, "VXM12");
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string path = road.Home() + "/w.jvs";
        ASSERT_TRUE(road.Command("capture samples " + path + " " + std::to_string(c.count) + " u1"))
            << road.Report();
        ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
        const std::string messages = road.App().Messages();
        EXPECT_EQ(messages.find("\ncaptured " + path) != std::string::npos, c.box == nullptr)
            << road.Report();
        for (const char* box : {kTransferError, kRecordError})
            EXPECT_EQ(messages.find(box) != std::string::npos, c.box == box) << road.Report();
        if (c.box == nullptr)
        {
            const ReadBack back = ReadRecording(path, 4999);
            ASSERT_TRUE(back.problem.empty()) << back.problem;
            EXPECT_EQ(back.rows, c.count) << back.output;
            EXPECT_EQ(CheckAgainstModel(back, back.stop - c.count + 1, "u"), "");
        }
    }
}

// The auto-range check before a capture asks every channel: an instrument that leaves the
// first question unanswered ends the capture there, at one time-out, and the user is told; none
// of the later channels is asked.
TEST(CaptureFaults, AnUnansweredAutoRangeCheckEndsTheCaptureAtItsFirstQuestion)
{
    CaptureRoad run("capsilent", {"--set", "failquery=IAM,UAM"}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const size_t mark = road.Sim().LoggedLines().size();
    ASSERT_TRUE(road.Command("capture samples " + road.Home() + "/w.jvs 9000 u1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road, 60)) << road.Report();
    const std::string messages = road.App().Messages();
    EXPECT_NE(messages.find("The VXM device does not answer. The sampling values were not "
                            "captured."),
              std::string::npos)
        << road.Report();
    EXPECT_EQ(messages.find("\ncaptured "), std::string::npos) << road.Report();
    std::vector<std::string> checks;
    const auto lines = road.Sim().LoggedLines();
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].rfind("IAM", 0) == 0 || lines[i].rfind("UAM", 0) == 0)
            checks.push_back(lines[i]);
    EXPECT_EQ(checks, std::vector<std::string>{"IAM1?"}) << yrk::test::JoinedLines(lines);
}

// The ".jvh" beside a captured ".jvs" and the numbered files of an earlier search are the
// user's: the controller asks, and a No keeps them as they were. A kept spectrum file is the
// user's choice, no error: the capture itself is viewed.
TEST(CaptureFiles, FilesOfTheUserAreReplacedOnlyAfterAsking)
{
    const struct
    {
        const char* name;
        std::string line;   // with %s for the home folder
        std::string kept;   // the file that is there before
        std::string viewed; // the file viewed afterwards; empty: none
    } cases[] = {
        {"spectrum beside the capture", "capture spectrum %s/w.jvs 9000 u1,i1", "w.jvh", "w.jvs"},
        {"file of an earlier search", "capture transient %s/t.jvs 0 u1 100 200 1", "t_00000.jvs",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRoad run("capfiles", {"--set", "transients=1"}, "VXM240");
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string kept = road.Home() + "/" + c.kept;
        std::ofstream(kept) << "the user's own";
        std::string line = c.line;
        line.replace(line.find("%s"), 2, road.Home());
        ASSERT_TRUE(road.Command(line)) << road.Report();
        ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
        const std::string messages = road.App().Messages();
        EXPECT_NE(messages.find("box Confirm: The file '" + kept +
                                "' already exists.\\nDo you want to replace it?"),
                  std::string::npos)
            << road.Report();
        EXPECT_EQ(Contents(kept), "the user's own");
        // Keeping a file is no failed transfer.
        EXPECT_EQ(messages.find("Error while transferring"), std::string::npos) << road.Report();
        if (c.viewed.empty())
        {
            EXPECT_EQ(messages.find("\ncaptured "), std::string::npos) << road.Report();
            continue;
        }
        ASSERT_NE(messages.find("\ncaptured " + road.Home() + "/" + c.viewed), std::string::npos)
            << road.Report();
        ASSERT_TRUE(road.App().WaitForMessage("all stopped mode=4")) << road.Report();
        EXPECT_EQ(road.App().Messages().find("Error opening the recorded file."), std::string::npos)
            << road.Report();
        const ReadBack back = ReadRecording(road.Home() + "/" + c.viewed, 997);
        EXPECT_TRUE(back.problem.empty()) << back.problem;
        EXPECT_GT(back.rows, 0);
    }
}

// A spectrum file that cannot be written (a folder of its name stands where it goes) is told by
// its own reason, once: no word of a recorded file that could not be opened follows it.
TEST(CaptureFiles, ASpectrumFileThatCannotBeWrittenIsToldByItsReasonAlone)
{
    CaptureRoad run("capspectrum", {}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string path = road.Home() + "/w.jvs";
    std::filesystem::create_directories(road.Home() + "/w.jvh");
    ASSERT_TRUE(road.Command("capture spectrum " + path + " 9000 u1,i1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
    // The reason's own text is escaped for the log's page; the log notes its entries once the
    // log window has them, which can be after the capture's end.
    EXPECT_TRUE(road.App().WaitForMessage(
        "log 0 An error occured while saving the record to '" + road.Home() +
            "/w.jvh'\\nThe spectrum recording &#39;" + road.Home() +
            "/w.jvh&#39; could not be created.<br>Is a directory",
        10))
        << road.Report();
    const std::string messages = road.App().Messages();
    EXPECT_EQ(messages.find("Error opening the recorded file."), std::string::npos)
        << road.Report();
    EXPECT_NE(messages.find("\ncapture ended"), std::string::npos) << road.Report();
}

// A channel without a signal has no frequency: the instrument reports not a number, the header
// keeps it so, and the file is viewed and opens again as any other.
TEST(CaptureFiles, ABaseFrequencyThatIsNoNumberIsKeptAndTheFileOpens)
{
    CaptureRoad run("capnan", {"--set", "nofrequency=2"}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string path = road.Home() + "/nan.jvs";
    ASSERT_TRUE(road.Command("capture samples " + path + " 900 u1,i1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road)) << road.Report();
    ASSERT_NE(road.App().Messages().find("\ncaptured " + path), std::string::npos) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("all stopped mode=4")) << road.Report();
    EXPECT_EQ(road.App().Messages().find("Error opening the recorded file."), std::string::npos)
        << road.Report();

    yrk::JVRec rec;
    ASSERT_TRUE(rec.LoadFile(wxString::FromUTF8(path))) << Contents(path).substr(0, 3000);
    const auto* header = dynamic_cast<const yrk::JVWaveRecordHeader*>(rec.GetHeader());
    ASSERT_NE(header, nullptr);
    const std::vector<float>& frequencies = header->GetWaveformParams().m_baseFrequencies;
    ASSERT_GE(frequencies.size(), 2u);
    EXPECT_TRUE(std::isfinite(frequencies[0])) << frequencies[0];
    EXPECT_TRUE(std::isnan(frequencies[1])) << frequencies[1];
    EXPECT_EQ(rec.GetNumRows(), 900u);
    // An outside program reads the header as well.
    const ReadBack back = ReadRecording(path, 449);
    EXPECT_TRUE(back.problem.empty()) << back.problem;
    EXPECT_EQ(back.rows, 900);

    // The controller opens the file again as "Open recording" does; an unreadable header is
    // told while the line is carried out.
    const size_t mark = road.App().Messages().size();
    ASSERT_TRUE(road.Command("view " + path)) << road.Report();
    const std::string after = road.App().Messages().substr(mark);
    EXPECT_EQ(after.find("box Error"), std::string::npos) << after;
}

// What the instrument's transient trigger was set to reaches the header of every capture,
// each model's settings asked as its command set has them.
TEST(CaptureTrigger, TheFileCarriesTheTriggerTheInstrumentWasSetTo)
{
    for (const std::string model : {"VXM12", "VXM240", "VXM360"})
    {
        SCOPED_TRACE(model);
        CaptureRoad run("trigger", {}, model,
                        [&model](yrk::test::SimProcess& sim) { SetTrigger(sim, model); });
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string path = road.Home() + "/w.jvs";
        ASSERT_TRUE(road.Command("capture samples " + path + " 1000 u1")) << road.Report();
        ASSERT_TRUE(WaitForCaptureEnd(road)) << road.Report();
        ASSERT_NE(road.App().Messages().find("\ncaptured " + path), std::string::npos)
            << road.Report();
        EXPECT_TRUE(HoldsInARow(road.Sim().LoggedLines(), yrk::test::TriggerSetupLines(model)))
            << yrk::test::JoinedLines(road.Sim().LoggedLines());
        const yrk::test::TriggerFields wanted = yrk::test::ExpectedTriggerFields(model);
        std::string problem;
        EXPECT_EQ(TriggerOf(path, wanted, problem), wanted);
        EXPECT_EQ(problem, "");
    }
}

// One main window, first connected to a VXM360, then reconnected to a VXM240 that took its
// port: the VXM240's capture carries nothing of the VXM360's trigger (its eight signal
// sources, its event function).
TEST(CaptureTrigger, AVXM240ConnectedAfterAVXM360CarriesNothingOfItsTrigger)
{
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    options.model = "VXM360";
    yrk::test::SimProcess vxm360(options);
    options.model = "VXM240";
    yrk::test::SimProcess vxm240(options);
    SetTrigger(vxm360, "VXM360");
    SetTrigger(vxm240, "VXM240");
    TempFolder port("trigport");
    TempFolder plugins("noplugins");
    const std::string tty = port.path + "/ttyVXM";
    std::filesystem::create_symlink(vxm360.Link(), tty);
    ControlledApp app("trigswap", {"JUVANO_TEST_DEVICE=" + tty},
                      "[paths]\nplugins=" + plugins.path + "\n");
    struct Cleanup
    {
        ControlledApp& app;
        ~Cleanup()
        {
            app.app.reset();
            RemoveSemaphoresOf(app.shm);
            std::error_code ignored;
            std::filesystem::remove_all(app.home, ignored);
        }
    } cleanup{app};
    auto capture = [&app](const std::string& path)
    {
        const size_t before = app.app->Messages().size();
        app.Command("capture samples " + path + " 1000 u1");
        return WaitUntil(
                   [&]
                   {
                       const std::string m = app.app->Messages().substr(before);
                       return m.find("\ncaptured ") != std::string::npos ||
                              m.find("\ncapture ended") != std::string::npos;
                   },
                   120) &&
               app.app->Messages().find("\ncaptured " + path, before) != std::string::npos;
    };
    ASSERT_TRUE(app.app->WaitForMessage("connected VXM360")) << app.app->Messages();
    const std::string first = app.home + "/first.jvs";
    ASSERT_TRUE(capture(first)) << app.app->Messages();
    std::string problem;
    const auto wanted360 = yrk::test::ExpectedTriggerFields("VXM360");
    ASSERT_EQ(TriggerOf(first, wanted360, problem), wanted360) << problem;

    // "Disconnect", the VXM240 on the same port, and "Reconnect to last device" finds it there.
    app.Command("menu 1020");
    ASSERT_TRUE(vxm360.WaitForLogged("GTL")) << app.app->Messages();
    std::filesystem::remove(tty);
    std::filesystem::create_symlink(vxm240.Link(), tty);
    app.Command("menu 1019");
    ASSERT_TRUE(app.app->WaitForMessage("connected VXM240")) << app.app->Messages();
    const std::string second = app.home + "/second.jvs";
    ASSERT_TRUE(capture(second)) << app.app->Messages();
    const auto wanted240 = yrk::test::ExpectedTriggerFields("VXM240");
    EXPECT_EQ(TriggerOf(second, wanted240, problem), wanted240) << problem;
    EXPECT_TRUE(HoldsInARow(vxm240.LoggedLines(), yrk::test::TriggerSetupLines("VXM240")));
}

// The door's spectrum capture is started as the dialog's start button starts one: the
// recording's first column is the frequency of each line, the spectra of the chosen voltage
// and current after it.
TEST(CaptureSpectrum, TheDoorsSpectrumStartsAsTheDialogsWithTheFrequencyFirst)
{
    CaptureRoad run("capspectrum", {}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string path = road.Home() + "/s.jvs";
    ASSERT_TRUE(road.Command("capture spectrum " + path + " 9000 u1,i1")) << road.Report();
    ASSERT_TRUE(WaitForCaptureEnd(road)) << road.Report();
    const std::string jvh = road.Home() + "/s.jvh";
    ASSERT_NE(road.App().Messages().find("\ncaptured " + jvh), std::string::npos) << road.Report();
    const SpectrumBack back = ReadSpectrum(jvh);
    ASSERT_EQ(back.problem, "");
    EXPECT_EQ(back.columns, (std::vector<std::string>{"FF1", "UA1", "UP1", "IA1", "IP1"}));
    // 50 Hz and its harmonics up to the 40th.
    EXPECT_EQ(back.rows, 41);
    EXPECT_EQ(back.firstColumn, (std::vector<double>{0.0, 50.0, 2000.0}));
    // The start the dialog makes: the values, the mode, the filter for 2 kHz on both groups.
    const auto sent = road.Sim().LoggedLines();
    const auto ssam = std::find(sent.begin(), sent.end(), "SSAM 24");
    EXPECT_NE(std::find(ssam, sent.end(), "FILT 2;FILT 2,1"), sent.end())
        << yrk::test::JoinedLines(sent);
}

// A file system that refuses the capture's rows (the controller under a file-size limit just
// beyond the header area stands in for a full disk): the capture ends with the reason, says
// neither that the transfer completed nor that the record was saved, views nothing, and the
// file it leaves counts only the rows it holds. Cut at the last write (every row of a short
// spectrum capture is written once, when the file is flushed), in the middle of the transfer
// (a capture longer than the row buffer) and in a transient's file.
TEST(CaptureFiles, AWriteThatFailsEndsTheCaptureWithItsReason)
{
    const struct
    {
        const char* name;
        std::string line; // with %s for the file
        long rowsAllowed; // rows of 8 + 4 per column bytes the limit leaves room for
        long rowSize;
    } cases[] = {
        {"spectrum, cut when flushed", "capture spectrum %s 9000 u1,i1", 100, 16},
        {"samples, cut while transferred", "capture samples %s 9000 u1", 4000, 12},
        {"transient, cut when flushed", "capture transient %s 0 u1 100 200 0", 100, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRoad run("capfull", {"--set", "transients=1"}, "VXM240");
        Road& road = *run;
        ASSERT_TRUE(road.Ok()) << road.Report();
        const std::string path = road.Home() + "/cut.jvs";
        std::string line = c.line;
        line.replace(line.find("%s"), 2, path);
        // The notes file of the door grows under the same limit: it must stay below it.
        const rlim_t limit = yrk::JVRec::HeaderSize + rlim_t(c.rowsAllowed * c.rowSize);
        ASSERT_LT(road.App().Messages().size() + 8000, limit) << "the door's notes are too long";
        struct rlimit refused
        {
            limit, RLIM_INFINITY
        };
        struct rlimit before
        {
        };
        ASSERT_EQ(::prlimit(road.App().Pid(), RLIMIT_FSIZE, &refused, &before), 0);
        ASSERT_TRUE(road.Command(line)) << road.Report();
        ASSERT_TRUE(WaitForCaptureEnd(road, 180)) << road.Report();
        ::prlimit(road.App().Pid(), RLIMIT_FSIZE, &before, nullptr);
        // The log notes its entries once the log window has them, which can be after the end.
        const std::string reason =
            "log 0 An error occured while saving the record to '" + path + "'\\nFile too large";
        EXPECT_TRUE(road.App().WaitForMessage(reason, 10)) << road.Report();
        const std::string messages = road.App().Messages();
        EXPECT_NE(messages.find("\ncapture ended"), std::string::npos) << road.Report();
        EXPECT_EQ(messages.find("\ncaptured "), std::string::npos) << road.Report();
        EXPECT_EQ(messages.find("successfully completed"), std::string::npos) << road.Report();
        EXPECT_EQ(messages.find("Your record was saved"), std::string::npos) << road.Report();
        // The instrument did nothing wrong: the reason is the file's.
        EXPECT_EQ(messages.find("Error while transferring sampling values."), std::string::npos)
            << road.Report();
        const ReadBack back = ReadRecording(path, 1000);
        ASSERT_TRUE(back.problem.empty()) << back.problem;
        EXPECT_EQ(back.headerRows, back.rows) << back.output;
        EXPECT_LE(back.rows, c.rowsAllowed) << back.output;
    }
}
