// The real controller with the simulated VXM240 and VXM360: the sampling dialog shown by the
// "Sampling values" command and used through its controls by name (the door's "sampling"
// lines), what each start sends to the instrument in order, what the controller reads back,
// the instrument's error queue at the end, and the capture that follows the dialog.
#include "tests/controller/app/road/road.h"
#include "tests/controller/app/road/spectrumback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "tests/support/runprogram.h"

using namespace apptest;

namespace
{

// The simulator, the controller connected to it, and the controller's empty plug-in folder (a
// capture ends viewed, and viewing starts the folder's plug-ins).
class DialogRoad
{
public:
    DialogRoad(const std::string& tag, const std::string& model,
               const std::vector<std::string>& simArgs = {})
        : m_road(tag, {}, simArgs, model, m_noPlugins.Settings())
    {
    }
    Road& operator*() { return m_road; }
    Road* operator->() { return &m_road; }

    // "menu 1016" with the file the capture is to write; true once the dialog's loop runs.
    bool Open(const std::string& file)
    {
        const size_t shown = Occurrences(m_road.App().Messages(), "\nsampling shown");
        if (!Line("file " + file) || !m_road.Command("menu 1016"))
            return false;
        return WaitUntil(
                   [&] { return Occurrences(m_road.App().Messages(), "\nsampling shown") > shown; },
                   60) &&
               Shown().find("modal=1") != std::string::npos;
    }
    // One door line; true when the door carried it out (not "refused").
    bool Do(const std::string& line)
    {
        const std::string done = "sampling done " + line;
        const std::string refused = "sampling refused " + line;
        const size_t before = Occurrences(m_road.App().Messages(), done);
        const size_t refusedBefore = Occurrences(m_road.App().Messages(), refused);
        m_road.Command("sampling " + line);
        bool ok = false;
        WaitUntil(
            [&]
            {
                const std::string m = m_road.App().Messages();
                ok = Occurrences(m, done) > before;
                return ok || Occurrences(m, refused) > refusedBefore;
            },
            60);
        return ok;
    }
    // A line answered by a note that begins with `answer`: that note's rest.
    std::string Ask(const std::string& line, const std::string& answer)
    {
        const size_t before = Occurrences(m_road.App().Messages(), "\n" + answer);
        m_road.Command("sampling " + line);
        std::string found;
        WaitUntil(
            [&]
            {
                const std::string m = m_road.App().Messages();
                if (Occurrences(m, "\n" + answer) <= before)
                    return false;
                const size_t at = m.rfind("\n" + answer) + 1 + answer.size();
                found = m.substr(at, m.find('\n', at) - at);
                return true;
            },
            60);
        return found;
    }
    std::string Shown() { return Ask("show", "sampling dialog "); }
    std::string Read(const std::string& name)
    {
        return Ask("read " + name, "sampling read " + name + " = ");
    }
    // The door notes the answer before the controller's "*CLS" after it has reached the
    // instrument's log: the lines since `mark` once that one is there too.
    std::string Errors() { return Ask("errors", "sampling errors "); }
    std::vector<std::string> SinceErrors(size_t mark)
    {
        std::vector<std::string> lines;
        WaitUntil(
            [&]
            {
                lines = Since(mark);
                return !lines.empty() && lines.back() == "*CLS";
            },
            10);
        return lines;
    }
    // The lines the instrument received from `mark` on.
    size_t Mark() { return m_road.Sim().LoggedLines().size(); }
    std::vector<std::string> Since(size_t mark)
    {
        const auto all = m_road.Sim().LoggedLines();
        return {all.begin() + long(std::min(mark, all.size())), all.end()};
    }
    // Until the dialog has ended with `code`.
    bool Ended(int code)
    {
        return m_road.App().WaitForMessage("sampling ended " + std::to_string(code), 60);
    }
    bool CaptureEnded(int seconds = 180) { return WaitForCaptureEnd(m_road, seconds); }

private:
    bool Line(const std::string& line) { return m_road.Command("sampling " + line); }
    EmptyPluginFolder m_noPlugins;
    Road m_road;
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

// Every line of `wanted` appears in `lines`, in this order (others may come between).
std::string InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& w : wanted)
    {
        const std::regex pattern(w);
        while (at < lines.size() && !std::regex_match(lines[at], pattern))
            ++at;
        if (at == lines.size())
            return "\"" + w + "\" missing (in order) from:\n" + Joined(lines);
        ++at;
    }
    return "";
}

// The spectrum file's HUAM1 line at the fundamental, read as an outside program would: the
// header area, its XML up to the first NUL, rows of a time stamp and one float32 per request.
const char* kFundamental = R"(
import struct, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
head = data[:30000].split(b"\0", 1)[0].decode("latin-1")
root = ET.fromstring(head[head.index("<", 1) if head.startswith("<?") else 0:])
w = root.find(".//waveformparams")
requests = root.find("recordset").findall("request")
# The frequency of each line comes first.
assert (requests[0].get("name"), requests[0].get("type")) == ("F", "F"), requests[0].attrib
rows = int(root.find("recordset").get("rows"))
size = 8 + 4 * len(requests)
body = data[30000:30000 + rows * size]
assert len(body) == rows * size, (len(body), rows, size)
column = [i for i, r in enumerate(requests)
          if (r.get("name"), r.get("type"), r.get("channel")) == ("U", "A", "1")][0]
ih = int(w.get("numberofinterharmonics"))
line = ih + 1
value = struct.unpack_from("<f", body, line * size + 8 + 4 * column)[0]
print("fundamental", value, "rows", rows, "ih", ih, "f", w.get("fundamentalfrequency"))
)";

double FundamentalOf(const std::string& jvh, std::string& output)
{
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", kFundamental, jvh});
    output = run.All();
    std::istringstream in(run.out);
    std::string word;
    double value = -1.0;
    while (in >> word)
        if (word == "fundamental")
            in >> value;
    return value;
}

// The instrument's error queue as the door reports it: nothing but "no error".
bool NoErrors(const std::string& noted)
{
    return noted.rfind("0 ", 0) == 0 && noted.find("0,\"No error\"") != std::string::npos &&
           std::count(noted.begin(), noted.end(), ',') == 1;
}

// The line of the model's sampling mode (what the transient page switches to): the VXM360
// searches transients in its normal mode.
std::vector<std::string> SamplingModeLines(const std::string& model)
{
    return {model == "VXM360" ? "MODE 0" : "MODE 4"};
}

class SamplingDialogRoad : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SamplingDialogRoad, NothingChosenIsRefusedThePagesSetTheModeAndEscapeAborts)
{
    DialogRoad run("sdpages", GetParam());
    ASSERT_TRUE(run->Ok()) << run->Report();
    ASSERT_TRUE(run.Open(run->Home() + "/none.jvs")) << run->Report();
    EXPECT_NE(run.Shown().find("page=0 kind=1 requests= count=0"), std::string::npos)
        << run.Shown();

    size_t mark = run.Mark();
    for (const char* button : {"startsampling", "starttransient"})
    {
        const size_t boxes = Occurrences(
            run->App().Messages(), "box Error: You must select at least one sampling value type.");
        EXPECT_TRUE(run.Do(std::string("press ") + button)) << run->Report();
        EXPECT_EQ(Occurrences(run->App().Messages(),
                              "box Error: You must select at least one sampling value type."),
                  boxes + 1)
            << button;
    }
    EXPECT_NE(run.Shown().find("modal=1"), std::string::npos) << "the dialog stays open";
    EXPECT_TRUE(NoErrors(run.Errors()));
    EXPECT_EQ(run.SinceErrors(mark), (std::vector<std::string>{"ERRALL?", "*CLS"}))
        << "nothing sent for a start without values";

    // The transient page puts the instrument into its sampling mode, the spectrum page back
    // into mode 0.
    mark = run.Mark();
    ASSERT_TRUE(run.Do("page 1"));
    ASSERT_TRUE(run.Do("page 0"));
    run.Errors();
    std::vector<std::string> expected = SamplingModeLines(GetParam());
    expected.insert(expected.end(), {"MODE 0", "ERRALL?", "*CLS"});
    EXPECT_EQ(Joined(run.SinceErrors(mark)), Joined(expected));

    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
    {
        for (int page : {0, 1, 2})
        {
            ASSERT_TRUE(run.Do("page " + std::to_string(page)));
            // Each look is a turn of the controller's event loop, in which GTK draws.
            std::string shown;
            for (int look = 0; look < 10; ++look)
                shown = run.Shown();
            std::smatch m;
            ASSERT_TRUE(
                std::regex_search(shown, m, std::regex(R"(rect=(-?\d+),(-?\d+),(\d+),(\d+))")))
                << shown;
            const std::string picture = std::string(dir) + "/sampling_" + GetParam() + "_page" +
                                        std::to_string(page + 1) + ".png";
            const auto shot = yrk::test::RunProgram(
                {"/usr/bin/import", "-display",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0", "-window", "root", "-crop",
                 m[3].str() + "x" + m[4].str() + "+" + m[1].str() + "+" + m[2].str(), picture});
            EXPECT_EQ(shot.exitCode, 0) << shot.All();
        }
        ASSERT_TRUE(run.Do("page 0"));
    }

    // Escape is "abort": 5101, no capture, the controller still in its configuration mode.
    ASSERT_TRUE(run.Do("escape"));
    ASSERT_TRUE(run.Ended(5101)) << run->Report();
    ASSERT_TRUE(run.CaptureEnded()) << run->Report();
    EXPECT_EQ(run->App().Messages().find("\ncaptured "), std::string::npos);

    // Shown again: the same dialog, on the page it was left on; the close box aborts too.
    ASSERT_TRUE(run.Open(run->Home() + "/none.jvs")) << run->Report();
    EXPECT_NE(run.Shown().find("page=0"), std::string::npos);
    ASSERT_TRUE(run.Do("close"));
    EXPECT_TRUE(
        WaitUntil([&] { return Occurrences(run->App().Messages(), "sampling ended 5101") == 2; }))
        << run->Report();
}

TEST_P(SamplingDialogRoad, ASpectrumStartEndsInTheSpectrumOfTheFundamental)
{
    const std::vector<std::string> memory = GetParam() == "VXM240"
                                                ? std::vector<std::string>{"--set", "memory=90000"}
                                                : std::vector<std::string>{};
    // Without interharmonics one period is analysed, with 9 of them ten: the fundamental is
    // then the tenth line, and the file says so.
    for (int interharmonics : {0, 9})
    {
        SCOPED_TRACE(interharmonics);
        DialogRoad run("sdspectrum", GetParam(), memory);
        ASSERT_TRUE(run->Ok()) << run->Report();
        const std::string file = run->Home() + "/spectrum.jvs";
        ASSERT_TRUE(run.Open(file)) << run->Report();
        ASSERT_TRUE(run.Do("select HUAM1")) << run->Report();
        // The road's instrument reports its scalar values by a formula (its base frequencies are no
        // 50 Hz), while its samples follow the 50 Hz signal: the fundamental is typed in.
        ASSERT_TRUE(run.Do("check autocheck 0"));
        ASSERT_TRUE(run.Do("type fundamental 50"));
        EXPECT_EQ(run.Read("maximumfrequency"), "maximum analyzed frequency: 2000.00 Hz");
        ASSERT_TRUE(run.Do("spin interharmonics " + std::to_string(interharmonics)));
        EXPECT_EQ(run.Read("listBox").substr(0, 5), "HIAM1");
        EXPECT_NE(run.Shown().find("requests=u1 "), std::string::npos) << run.Shown();
        const size_t mark = run.Mark();
        ASSERT_TRUE(run.Do("press startsampling")) << run->Report();
        ASSERT_TRUE(run.Ended(5100)) << run->Report();
        ASSERT_TRUE(run.CaptureEnded()) << run->Report();
        const std::string jvh = run->Home() + "/spectrum.jvh";
        ASSERT_NE(run->App().Messages().find("\ncaptured " + jvh), std::string::npos)
            << run->Report();
        // The values, the mode, the filter for 2 kHz on every channel, then the capture's
        // transfer of exactly the counted samples.
        const std::vector<std::string> wanted =
            GetParam() == "VXM240"
                ? std::vector<std::string>{"SSAM 16",
                                           "MODE 0",
                                           "FILT 2;FILT 2,1",
                                           R"(\*OPC\?)",
                                           R"(GFRQ\?)",
                                           "COPY",
                                           R"(WAVE1\? 5,\((\d+):(\d+)\))",
                                           "FRZ OFF"}
                : std::vector<std::string>{"MODE 0",
                                           "FILT 16;FILT 16,1;FILT 16,2;FILT 16,3",
                                           R"(\*OPC\?)",
                                           R"(GBAS \d+\.\d+)",
                                           R"(GFRQ\?)",
                                           "COPY",
                                           R"(WAVE1\? 5,\((\d+):(\d+)\))",
                                           "FRZ OFF"};
        // Asked first: its answer comes after every line before it was handled.
        EXPECT_TRUE(NoErrors(run.Errors())) << run->Report();
        const std::vector<std::string> sent = run.SinceErrors(mark);
        EXPECT_EQ(InOrder(sent, wanted), "");
        // Without "always record with maximum recording rate" no maximum is asked for (the
        // VXM360 would read the filters of its groups for it) before the filter is set.
        const auto filter =
            std::find_if(sent.begin(), sent.end(),
                         [](const std::string& l) { return l.rfind("FILT ", 0) == 0; });
        EXPECT_TRUE(std::none_of(sent.begin(), filter,
                                 [](const std::string& l) {
                                     return l.find("WIRE?") != std::string::npos ||
                                            l.find("FILT?") != std::string::npos;
                                 }))
            << Joined(sent);
        std::string output;
        const double fundamental = FundamentalOf(jvh, output);
        EXPECT_NEAR(fundamental, 230.0, 0.23) << output;
        // Lines up to the 40th harmonic, each harmonic with its interharmonics after it.
        EXPECT_NE(output.find(" rows " + std::to_string(41 * (interharmonics + 1)) + " ih " +
                              std::to_string(interharmonics) + " "),
                  std::string::npos)
            << output;
    }
}

TEST_P(SamplingDialogRoad, WaitForTransientTakesTheSpectrumFromTheSpanAfterTheEvent)
{
    DialogRoad run("sdwait", GetParam());
    ASSERT_TRUE(run->Ok()) << run->Report();
    ASSERT_TRUE(run.Open(run->Home() + "/event.jvs")) << run->Report();
    ASSERT_TRUE(run.Do("select HUAM1")) << run->Report();
    ASSERT_TRUE(run.Do("check autocheck 0"));
    ASSERT_TRUE(run.Do("type fundamental 50"));
    const size_t mark = run.Mark();
    ASSERT_TRUE(run.Do("press starttransient")) << run->Report();
    ASSERT_TRUE(run.Ended(5100)) << run->Report();
    ASSERT_TRUE(run.CaptureEnded()) << run->Report();
    // The sampling mode, the filter, then (not on the VXM360, whose trigger keeps its own span)
    // no pretrigger and a trigger recording of 20 samples plus one period; the search, and the
    // transfer from the event on.
    const std::vector<std::string> wanted =
        GetParam() == "VXM240"
            ? std::vector<std::string>{"SSAM 16",    "MODE 4",   "FILT 2;FILT 2,1",
                                       R"(\*OPC\?)", "TPRE 0.0", R"(TREC 0\.02\d+)",
                                       R"(GFRQ\?)",  "START",    R"(WAVE1\? 5,\(0:\d+\))",
                                       "MODE 0"}
            : std::vector<std::string>{"MODE 0",     "FILT 16;FILT 16,1;FILT 16,2;FILT 16,3",
                                       R"(\*OPC\?)", R"(GFRQ\?)",
                                       "TCTL 1",     R"(WAVE1\? 5,\(0:\d+\))",
                                       "TCTL 0",     "MODE 0"};
    // Asked first: its answer comes after every line before it was handled.
    EXPECT_TRUE(NoErrors(run.Errors())) << run->Report();
    const std::vector<std::string> sent = run.SinceErrors(mark);
    EXPECT_EQ(InOrder(sent, wanted), "");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "TPRE 0.0"), GetParam() == "VXM240" ? 1 : 0);
    const std::string jvh = run->Home() + "/event.jvh";
    ASSERT_NE(run->App().Messages().find("\ncaptured " + jvh), std::string::npos) << run->Report();
    std::string output;
    EXPECT_NEAR(FundamentalOf(jvh, output), 230.0, 0.23) << output;
}

// A sampling-value file's rows, as the header and the body's length give them.
long RowsOf(const std::string& jvs)
{
    const char* script = R"(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
head = data[:30000].split(b"\0", 1)[0].decode("latin-1")
root = ET.fromstring(head[head.index("<", 1) if head.startswith("<?") else 0:])
rs = root.find("recordset")
size = 8 + 4 * len(rs.findall("request"))
rows = int(rs.get("rows"))
assert len(data) - 30000 == rows * size, (len(data), rows, size)
print("rows", rows)
)";
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", script, jvs});
    std::istringstream in(run.out);
    std::string word;
    long rows = -1;
    while (in >> word)
        if (word == "rows")
            in >> rows;
    return rows;
}

TEST_P(SamplingDialogRoad, ATransientSearchOf1000And3000SamplesStopsAfterTheFirstEvent)
{
    DialogRoad run("sdtransient", GetParam());
    ASSERT_TRUE(run->Ok()) << run->Report();
    const std::string file = run->Home() + "/t.jvs";
    ASSERT_TRUE(run.Open(file)) << run->Report();
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Do("page 1"));
    // Nothing was chosen: the page offers what the instrument's transient trigger watches (on
    // the VXM360 the trigger's own sources; the VXM240's default set-up watches none).
    if (run.Shown().find("requests= ") != std::string::npos)
    {
        EXPECT_EQ(GetParam(), "VXM240");
        ASSERT_TRUE(run.Do("select u1"));
    }
    EXPECT_EQ(run.Shown().find("requests= "), std::string::npos);
    ASSERT_TRUE(run.Do("type samplesbefore 1000"));
    ASSERT_TRUE(run.Do("type samplesafter 3000"));
    ASSERT_TRUE(run.Do("pick stopchoice 1"));
    EXPECT_EQ(run.Read("samplesbefore"), "1000");
    EXPECT_EQ(run.Read("samplesafter"), "3000");
    EXPECT_EQ(run.Read("stopchoice"), "1");
    EXPECT_TRUE(std::regex_match(run.Read("transfertime"),
                                 std::regex(R"(transfer of values requires ca\. \d+m \d+s)")))
        << run.Read("transfertime");
    EXPECT_TRUE(NoErrors(run.Errors()));
    EXPECT_EQ(InOrder(run.SinceErrors(mark), SamplingModeLines(GetParam())), "");

    mark = run.Mark();
    ASSERT_TRUE(run.Do("press startsampling")) << run->Report();
    ASSERT_TRUE(run.Ended(5100)) << run->Report();
    ASSERT_TRUE(run.CaptureEnded()) << run->Report();
    ASSERT_NE(run->App().Messages().find("\ncaptured " + file), std::string::npos) << run->Report();
    // Asked first: its answer comes after every line before it was handled.
    EXPECT_TRUE(NoErrors(run.Errors())) << run->Report();
    const std::vector<std::string> sent = run.SinceErrors(mark);
    // The sampling mode, the search, the span from 1000 before to 3000 after the event, and
    // the instrument back in mode 0 after the one event.
    const std::vector<std::string> wanted =
        GetParam() == "VXM240"
            ? std::vector<std::string>{"MODE 4", "START", R"(WAVE\d\? \d+,\(-1000:\d+\))",
                                       R"(WAVE\d\? \d+,\(\d+:3000\))", "MODE 0"}
            : std::vector<std::string>{"TCTL 1", R"(WAVE\d\? \d+,\(-1000:\d+\))",
                                       R"(WAVE\d\? \d+,\(\d+:3000\))", "TCTL 0", "MODE 0"};
    EXPECT_EQ(InOrder(sent, wanted), "");
    EXPECT_EQ(RowsOf(file), 4001);
    EXPECT_EQ(run->App().Messages().find("Transient search aborted"), std::string::npos);
}

TEST_P(SamplingDialogRoad, FreeSamplingTakesTheChoiceTheEnteredRateAndTheDuration)
{
    DialogRoad run("sdfree", GetParam());
    ASSERT_TRUE(run->Ok()) << run->Report();
    const std::string file = run->Home() + "/free.jvs";
    ASSERT_TRUE(run.Open(file)) << run->Report();
    ASSERT_TRUE(run.Do("page 2"));
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Do("select u1"));
    ASSERT_TRUE(run.Do("type rate 20.5k"));
    ASSERT_TRUE(run.Do("enter rate"));
    // The choice is programmed at once; the rate snapped to a whole decimation of the fastest
    // is set, and the entry shows what the instrument then reports.
    const std::vector<std::string> edits = run.Since(mark);
    if (GetParam() == "VXM240")
        EXPECT_EQ(InOrder(edits, {"SSAM 16", R"(GFRQ\?)", R"(GMUL \d+)", R"(GFRQ\?)"}), "");
    else
        EXPECT_EQ(InOrder(edits, {R"(GFRQ\?)", R"(GBAS \d+\.\d+)", R"(GFRQ\?)"}), "");
    const double rate = std::atof(run.Read("rate").c_str());
    EXPECT_GE(rate, 20500.0 * 0.95);
    EXPECT_LE(rate, 20500.0 * 1.6) << "the next decimation at or above the request";
    ASSERT_TRUE(run.Do("type duration 0.1"));
    const long samples = std::atol(run.Read("samples").c_str());
    EXPECT_EQ(samples, long(std::floor(0.1 * rate)));

    mark = run.Mark();
    ASSERT_TRUE(run.Do("press startsampling")) << run->Report();
    ASSERT_TRUE(run.Ended(5100)) << run->Report();
    EXPECT_NE(run.Shown().find("kind=3 requests=u1 count=" + std::to_string(samples)),
              std::string::npos);
    ASSERT_TRUE(run.CaptureEnded()) << run->Report();
    ASSERT_NE(run->App().Messages().find("\ncaptured " + file), std::string::npos) << run->Report();
    // Exactly the latest `samples` samples are fetched.
    std::smatch m;
    std::string waves;
    EXPECT_TRUE(NoErrors(run.Errors())) << run->Report();
    for (const std::string& line : run.SinceErrors(mark))
        if (std::regex_match(line, m, std::regex(R"(WAVE1\? 5,\((\d+):(\d+)\))")))
            waves += std::to_string(std::stol(m[2]) - std::stol(m[1]) + 1) + " ";
    EXPECT_EQ(waves, std::to_string(samples) + " ");
    EXPECT_EQ(RowsOf(file), samples);
}

// A frequency analysis from 50 to 100 Hz in steps of 1 Hz: its lines begin at the start
// frequency, whether the samples are the latest or those after a transient (whose file is read
// back, and keeps no start frequency).
TEST_P(SamplingDialogRoad, AFrequencyAnalysisBeginsAtItsStartFrequencyAfterEitherStart)
{
    for (const char* button : {"startsampling", "starttransient"})
    {
        SCOPED_TRACE(button);
        DialogRoad run("sdband", GetParam());
        ASSERT_TRUE(run->Ok()) << run->Report();
        ASSERT_TRUE(run.Open(run->Home() + "/band.jvs")) << run->Report();
        ASSERT_TRUE(run.Do("select HUAM1")) << run->Report();
        ASSERT_TRUE(run.Do("pick tabs 1")) << run->Report();
        EXPECT_EQ(run.Read("fromfrequency"), "50.0");
        EXPECT_EQ(run.Read("stepsize"), "1.0");
        EXPECT_EQ(run.Read("tofrequency"), "100.0");
        ASSERT_TRUE(run.Do(std::string("press ") + button)) << run->Report();
        ASSERT_TRUE(run.Ended(5100)) << run->Report();
        ASSERT_TRUE(run.CaptureEnded()) << run->Report();
        const std::string jvh = run->Home() + "/band.jvh";
        ASSERT_NE(run->App().Messages().find("\ncaptured " + jvh), std::string::npos)
            << run->Report();
        const SpectrumBack back = ReadSpectrum(jvh);
        ASSERT_EQ(back.problem, "");
        EXPECT_EQ(back.columns, (std::vector<std::string>{"FF1", "UA1"}));
        EXPECT_EQ(back.rows, 51);
        EXPECT_EQ(back.firstColumn, (std::vector<double>{50.0, 51.0, 100.0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SamplingDialogRoad, ::testing::Values("VXM240", "VXM360"));

// A VXM360 whose filter query fails once, at the first one a spectrum start could ask: a start
// at the rate of its harmonics needs no maximum rate, so it goes on to the filter and the
// spectrum; only the start that is to record at the maximum, which the filters in use decide,
// stops at the failed query and keeps the dialog open.
TEST(SamplingDialogRoadVXM360, AFailingFilterQueryStopsOnlyTheStartAtTheMaximumRate)
{
    // No filter query fails until the simulator is armed just before the start: how many the
    // dialog asks while it opens is its own affair.
    const std::vector<std::string> failing{"--set", "failquery=FILT:0"};
    for (const bool maximum : {false, true})
    {
        SCOPED_TRACE(maximum);
        DialogRoad run("sdfiltfail", "VXM360", failing);
        ASSERT_TRUE(run->Ok()) << run->Report();
        ASSERT_TRUE(run.Open(run->Home() + "/spectrum.jvs")) << run->Report();
        ASSERT_TRUE(run.Do("select HUAM1")) << run->Report();
        ASSERT_TRUE(run.Do("check autocheck 0"));
        ASSERT_TRUE(run.Do("type fundamental 50"));
        ASSERT_TRUE(run.Do(std::string("check maximumrate ") + (maximum ? "1" : "0")));
        ASSERT_EQ(run->App().Messages().find("Error communicating with VXM."), std::string::npos)
            << run->Report();
        const size_t mark = run.Mark();
        run->Sim().Kill(SIGUSR1);
        ASSERT_TRUE(run->Sim().WaitForLogged("<failing queries armed>")) << run->Report();
        ASSERT_TRUE(run.Do("press startsampling")) << run->Report();
        if (maximum)
        {
            EXPECT_NE(run->App().Messages().find("box Error: Error communicating with VXM."),
                      std::string::npos)
                << run->Report();
            EXPECT_NE(run.Shown().find("modal=1"), std::string::npos) << run.Shown();
            continue;
        }
        ASSERT_TRUE(run.Ended(5100)) << run->Report();
        ASSERT_TRUE(run.CaptureEnded()) << run->Report();
        ASSERT_NE(run->App().Messages().find("\ncaptured " + run->Home() + "/spectrum.jvh"),
                  std::string::npos)
            << run->Report();
        EXPECT_EQ(InOrder(run.Since(mark), {"FILT 16;FILT 16,1;FILT 16,2;FILT 16,3"}), "");
    }
}

// The save dialog's default extension: a name typed without ".jvs" gets it (a recording's kind
// goes by its extension), and a ".jvs" of the user's that it names is only replaced after
// asking (the dialog asked about the name as typed).
TEST(SamplingDialogFile, ANameWithoutTheExtensionGetsItAndReplacesNothingUnasked)
{
    const struct
    {
        const char* typed;
        const char* kept;    // a file of the user's there before; empty: none
        const char* written; // the capture's file; empty: none
    } cases[] = {
        {"w", "w.jvs", ""},
        {"fresh", "", "fresh.jvs"},
        {"w.dat", "", "w.dat.jvs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        DialogRoad run("sdfile", "VXM240");
        ASSERT_TRUE(run->Ok()) << run->Report();
        const std::string home = run->Home() + "/";
        if (*c.kept)
            std::ofstream(home + c.kept) << "the user's own";
        ASSERT_TRUE(run.Open(home + c.typed)) << run->Report();
        ASSERT_TRUE(run.Do("page 2"));
        ASSERT_TRUE(run.Do("select u1"));
        ASSERT_TRUE(run.Do("type duration 0.01"));
        ASSERT_TRUE(run.Do("press startsampling")) << run->Report();
        ASSERT_TRUE(run.Ended(5100)) << run->Report();
        ASSERT_TRUE(run.CaptureEnded()) << run->Report();
        const std::string messages = run->App().Messages();
        EXPECT_NE(messages.find("\nfile dialog Please select a filename for the record file: "
                                "folder= file= ext=.jvs style=0x"),
                  std::string::npos)
            << run->Report();
        if (*c.kept)
        {
            EXPECT_NE(messages.find("box Confirm: The file '" + home + c.kept +
                                    "' already exists.\\nDo you want to replace it?"),
                      std::string::npos)
                << run->Report();
            std::ifstream in(home + c.kept);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 40),
                      "the user's own");
            EXPECT_EQ(messages.find("\ncaptured "), std::string::npos) << run->Report();
            continue;
        }
        EXPECT_EQ(messages.find("box Confirm:"), std::string::npos) << run->Report();
        EXPECT_NE(messages.find("\ncaptured " + home + c.written + "\n"), std::string::npos)
            << run->Report();
        EXPECT_GT(RowsOf(home + c.written), 0);
    }
}

} // namespace
