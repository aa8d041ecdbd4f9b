// The spectrum step, in process and through build/app/jvspectrum: sampling
// recordings written here with JVRec, spectra checked by python3 and numpy
// against a computation of their own and against the signal model, and the
// recordings the step refuses (a reason, and no spectrum file).
#include "controller/recording/fft/spectrumfile.h"

#include "src/recheader/jvwaverecordheader.h"
#include "tests/controller/recording/fft/signals.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace yrk
{
namespace
{

using test::Tone;
using test::Wave;

// JUVANO_APP_DIR has to be a string literal from the build, since the path is put together by the
// joining of adjacent literals. The same holds for JUVANO_SOURCE_DIR below.
const std::string kTool = JUVANO_APP_DIR "/jvspectrum";
const std::string kGolden = JUVANO_SOURCE_DIR "/tests/controller/recording/fft/spectrum_golden.py";

struct Outcome
{
    // Exit status of the program. It is 127 when the program could not be executed, and -1 when it
    // ended without exiting, for example by a signal, so neither can pass for the tool's own
    // refusal, which is 1.
    int code = -1;
    std::string out;
    std::string err;
};

// Returns the whole file byte for byte. A file that cannot be opened reads as an empty string, so
// a caller that must tell missing from empty has to check for existence itself.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program without a shell; stdout and stderr into files of the folder.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& dir)
{
    // The pointers lead into the strings of args, which must stay unchanged until the child has
    // called execv. The const_cast only serves execv's signature; execv does not write to the
    // strings.
    std::vector<char*> argv;
    for (const auto& a : args)
    {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    const std::string outPath = dir + "/stdout";
    const std::string errPath = dir + "/stderr";
    const pid_t pid = ::fork();
    // The child redirects its output and becomes the program. If execv returns, it has failed, and
    // _exit ends the child without running the exit handlers or flushing the buffered output it
    // inherited from the test process.
    if (pid == 0)
    {
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Output goes to files and not to pipes, so the child cannot block on a full pipe and the
    // parent may wait for its end first and read afterwards.
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(outPath);
    r.err = ReadText(errPath);
    // Both files go away again, so the test's folder keeps just what the program itself wrote.
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return r;
}

// The signals of one channel; the model file the golden check reads.
struct ChannelWaves
{
    // Becomes the digit of the column names: channel 2 gives u2 and i2 in the model file.
    int32_t channel;
    Wave u;
    Wave i;
};

// Writes a wave as a JSON object, each tone as [order, rms, phase]. The 17 significant digits let
// a double be read back exactly; the stream's default of 6 would not. Voltage() gives {"dc": 2,
// "tones": [[1, 230, 20], [3, 6.9000000000000004, -40]]}.
std::string WaveJson(const Wave& w)
{
    std::ostringstream s;
    s.precision(17);
    s << "{\"dc\": " << w.dc << ", \"tones\": [";
    for (size_t k = 0; k < w.tones.size(); ++k)
    {
        s << (k ? ", " : "") << "[" << w.tones[k].order << ", " << w.tones[k].rms << ", "
          << w.tones[k].phase << "]";
    }
    s << "]}";
    return s.str();
}

// Keys the signals as u1, i1, u2, i2 and so on, and adds the number of the first line. The stream
// closes on return, so the file is complete before the check program starts.
void WriteModel(const std::string& path, unsigned firstBin, const std::vector<ChannelWaves>& waves)
{
    std::ofstream out(path);
    out << "{\"first_bin\": " << firstBin << ", \"signals\": {";
    for (size_t k = 0; k < waves.size(); ++k)
    {
        out << (k ? ", " : "") << "\"u" << waves[k].channel << "\": " << WaveJson(waves[k].u)
            << ", \"i" << waves[k].channel << "\": " << WaveJson(waves[k].i);
    }
    out << "}}\n";
}

// Turns samples into the raw cells AppendColumns takes, four bytes for each value. memcpy fetches
// the bit pattern without breaking the aliasing rules; 1.0f becomes 0x3F800000 before PutU32LE
// stores it.
std::vector<uint8_t> Cells(const std::vector<float>& v)
{
    std::vector<uint8_t> bytes(4 * v.size());
    for (size_t k = 0; k < v.size(); ++k)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v[k], 4);
        PutU32LE(&bytes[4 * k], bits);
    }
    return bytes;
}

// A sampling recording as the controller writes one: u and i of each
// channel, the waveform parameters with the spectrum requests. The signal's
// orders are multiples of `fundamental`. The writer is handed back flushed.
std::unique_ptr<JVRec> WriteSampling(const std::string& path, uint32_t rows,
                                     const JVWaveformParams& params,
                                     const std::vector<ChannelWaves>& waves, double fundamental)
{
    std::vector<JVSamplingRq> sampling;
    std::vector<std::vector<uint8_t>> columns;
    // Index of the last sample, not the count: 3000 rows give the range 0 to 2999.
    const auto last = static_cast<int32_t>(rows) - 1;
    for (const ChannelWaves& c : waves)
    {
        // The requests and the columns have to be filled in the same order, u before i for each
        // channel, because a column is matched to its request by position alone.
        sampling.emplace_back('u', c.channel, 0, last);
        sampling.emplace_back('i', c.channel, 0, last);
        // The samples follow the recording's own rate. For the refused rate of 0 the time becomes
        // infinite or NaN and the samples NaN, which does no harm where the parameters alone are
        // to be refused.
        columns.push_back(Cells(test::Samples(c.u, params.m_recordRate, fundamental, rows)));
        columns.push_back(Cells(test::Samples(c.i, params.m_recordRate, fundamental, rows)));
    }
    auto* header = new JVWaveRecordHeader(sampling);
    header->SetWaveformParams(params);
    header->SetDeviceIdn("YRK,VXM240,12345,1.0");
    header->SetComment("motor test");
    header->SetTime(1700000000);
    auto rec = std::make_unique<JVRec>(JVREC_SAMPLING, header);
    // The first step that fails skips the rest. The check is an EXPECT because googletest's ASSERT
    // macros cannot be used in a function that returns a value. The flush lets another process
    // read the file while this writer still exists.
    const bool written = rec->Create(path) && rec->AppendColumns(0, columns) && rec->Flush();
    EXPECT_TRUE(written) << path;
    return rec;
}

// U stands at 20 degrees in both channels. Against U of channel 1, the current is therefore at -10
// - 20 = -30 degrees in channel 1 and at -40 - 20 = -60 degrees in channel 2.
std::vector<ChannelWaves> TwoChannels()
{
    // Channel c: I at -30 x c degrees to U of channel 1, 5 x c A with a 5th of c A.
    return {{1, test::Voltage(), test::Current()},
            {2, Wave{-1.0, {{1, 229.0, 20.0}, {3, 6.9, 10.0}}},
             Wave{0.0, {{1, 10.0, -40.0}, {5, 2.0, -100.0}}}}};
}

// Gives 8 requests for channel 1 and 7 for channel 2, as the frequency axis is wanted once: 15
// columns. Column 0 is the frequency, 1 to 7 belong to channel 1 and 8 to 14 to channel 2; the
// tests index by this order.
std::vector<JVSpectrumRq> TwoChannelRequests()
{
    std::vector<JVSpectrumRq> rqs = test::AllRequests(1);
    for (const JVSpectrumRq& rq : test::AllRequests(2))
    {
        if (rq.GetKind() != 'F')
        {
            rqs.push_back(rq);
        }
    }
    return rqs;
}

// Gives each test a folder of its own and deletes it with all its content afterwards, also when an
// assertion ended the test early.
class SpectrumFile : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = test::MakeTempDir("jvspectrum"); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

TEST_F(SpectrumFile, GoldenAgainstNumpyAndTheSignalModel)
{
    // Checked first, so that a missing python3 or numpy stops the test with this hint and is not
    // taken for a wrong spectrum.
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", "import numpy"}, m_dir).code, 0)
        << "python3 with numpy is needed (scripts/setup installs python3-numpy)";
    std::vector<ChannelWaves> withInterharmonic = {{1, test::Voltage(), test::Current()}};
    // At a fundamental of 50 Hz these lie at 25 Hz and 75 Hz, halfway between harmonics, where the
    // one interharmonic asked for in the second case puts its lines.
    withInterharmonic[0].u.tones.push_back(Tone{0.5, 0.4, 77.0});
    withInterharmonic[0].i.tones.push_back(Tone{1.5, 0.2, -15.0});
    // I's phase asked first: every phase then refers to I's fundamental.
    const std::vector<JVSpectrumRq> currentFirst = {
        JVSpectrumRq('F', 'F', 1), JVSpectrumRq('I', 'P', 1), JVSpectrumRq('I', 'A', 1),
        JVSpectrumRq('U', 'A', 1), JVSpectrumRq('U', 'P', 1), JVSpectrumRq('P', 'A', 1),
        JVSpectrumRq('Q', 'A', 1), JVSpectrumRq('S', 'A', 1)};
    // A frequency analysis in 10 Hz steps from 30 Hz: 50 Hz is order 5.
    const std::vector<ChannelWaves> steps = {{1, Wave{3.0, {{5, 230.0, 20.0}, {15, 6.9, -40.0}}},
                                              Wave{0.2, {{5, 5.0, -10.0}, {25, 1.0, 70.0}}}}};
    const struct
    {
        const char* name;
        uint32_t rows;
        float fundamental;
        int32_t harmonics;
        int32_t interharmonics;
        unsigned firstBin;
        std::vector<ChannelWaves> waves;
        std::vector<JVSpectrumRq> requests;
    } cases[] = {
        {"3000 rows, 40 harmonics", 3000, 50.0f, 40, 0, 0, TwoChannels(), TwoChannelRequests()},
        {"4096 rows, 1 interharmonic", 4096, 50.0f, 40, 1, 0, withInterharmonic, currentFirst},
        {"from line 3 in 10 Hz steps", 10100, 10.0f, 100, 0, 3, steps, test::AllRequests()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string jvs = File("golden.jvs");
        const std::string jvh = File("golden.jvh");
        const std::string model = File("model.json");
        // The returned writer is dropped at once, so the recording is closed before the tool opens
        // it.
        WriteSampling(
            jvs, c.rows,
            test::Params(100000.0f, c.fundamental, c.harmonics, c.interharmonics, c.requests),
            c.waves, c.fundamental);
        WriteModel(model, c.firstBin, c.waves);
        std::vector<std::string> args = {kTool, jvs};
        if (c.firstBin)
        {
            args.insert(args.end(), {"--first-bin", std::to_string(c.firstBin)});
        }
        const Outcome tool = RunProgram(args, m_dir);
        // Without a spectrum there is nothing to compare, so this ends the test, whereas a failed
        // comparison below lets the other cases run.
        ASSERT_EQ(tool.code, 0) << tool.err;
        EXPECT_TRUE(tool.err.empty()) << tool.err;
        const Outcome check = RunProgram({"/usr/bin/python3", kGolden, jvs, jvh, model}, m_dir);
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        // The next case uses the same name. Without the removal, a run that wrote nothing could be
        // judged by this case's spectrum.
        std::filesystem::remove(jvh);
    }
}

TEST_F(SpectrumFile, RefusedRecordingsGiveTheReasonAndNoSpectrumFile)
{
    using Change = std::function<void(JVWaveformParams&)>;
    const Change none = [](JVWaveformParams&) {};
    // The inner lambda holds its own copy of the request, as it is called long after add has
    // returned and its parameter is gone.
    const auto add = [](JVSpectrumRq rq) -> Change
    { return [rq](JVWaveformParams& p) { p.m_spectrumRequests.push_back(rq); }; };
    // Each case spoils one thing in a recording that would otherwise be accepted, so the reason
    // reported can be put down to that one change.
    const struct
    {
        const char* what;
        Change change;
        // 2019 is one row short of the 2020 named in the reason, which tests the limit from just
        // below. One period of 50 Hz at 100 kHz takes 2000 of them.
        uint32_t rows;
        // A fragment the tool's stderr must contain; the rest of the wording is free to change.
        const char* reason;
    } cases[] = {
        {"rate 0", [](JVWaveformParams& p) { p.m_recordRate = 0.0f; }, 3000, "recordrate"},
        {"fundamental < 0", [](JVWaveformParams& p) { p.m_fundamentalFrequency = -50.0f; }, 3000,
         "fundamentalfrequency"},
        {"harmonics < 0", [](JVWaveformParams& p) { p.m_maximumHarmonic = -1; }, 3000,
         "maximumharmonic"},
        {"interharmonics < 0", [](JVWaveformParams& p) { p.m_numberOfInterharmonics = -1; }, 3000,
         "numberofinterharmonics"},
        {"channel < 0", add(JVSpectrumRq('I', 'A', -1)), 3000, "channel -1"},
        {"too few rows", none, 2019, "reads 2020"},
        {"no spectrum", [](JVWaveformParams& p) { p.m_spectrumRequests.clear(); }, 3000,
         "no spectrum"},
        {"no column", add(JVSpectrumRq('U', 'A', 3)), 3000, "no column u3"},
        {"unknown quantity", add(JVSpectrumRq('X', 'A', 1)), 3000, "unknown quantity"},
        {"phase of P", add(JVSpectrumRq('P', 'P', 1)), 3000, "phase"},
        {"amplitude of F", add(JVSpectrumRq('F', 'A', 1)), 3000, "amplitude of the frequency"},
        // Type bytes no text can hold as characters: named by their value.
        {"quantity byte 0xC8", add(JVSpectrumRq('\xC8', 'A', 1)), 3000, "unknown quantity 0xC8."},
        {"component byte 0xFF", add(JVSpectrumRq('U', '\xFF', 1)), 3000, "unknown component 0xFF."},
    };
    const std::string jvs = File("refused.jvs");
    const std::string jvh = File("refused.jvh");
    for (const auto& c : cases)
    {
        // Built anew for each case, so that the changes do not pile up.
        JVWaveformParams params = test::Params(100000.0f, 50.0f, 40, 0, test::AllRequests());
        c.change(params);
        WriteSampling(jvs, c.rows, params, {{1, test::Voltage(), test::Current()}}, 50.0);
        const Outcome r = RunProgram({kTool, jvs}, m_dir);
        // Exactly 1, since a crash would give -1 and a tool that could not be started 127.
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
        // The reason alone: no toolkit assertion and its call stack.
        EXPECT_EQ(r.err.find("assert"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(jvh)) << c.what;
    }

    // An earlier spectrum file stays as it was when a new one is refused.
    test::WriteBytes(jvh, {'o', 'l', 'd'});
    // The recording on disk is still the one of the last case, with the component byte 0xFF, so
    // this run is refused too.
    EXPECT_EQ(RunProgram({kTool, jvs}, m_dir).code, 1);
    EXPECT_EQ(ReadText(jvh), "old");
    // Removed so that the check for existence at the end speaks of the run that follows.
    std::filesystem::remove(jvh);

    // A file shorter than its header says.
    WriteSampling(jvs, 3000, test::Params(100000.0f, 50.0f, 40, 0, test::AllRequests()),
                  {{1, test::Voltage(), test::Current()}}, 50.0);
    // A row takes 16 bytes, of which the cells of u and i fill 4 each. Keeping 40000 bytes after
    // the header leaves 2500 whole rows while the header still promises 3000.
    std::filesystem::resize_file(jvs, JVRec::HeaderSize + 16 * 2500); // rows of u and i
    Outcome r = RunProgram({kTool, jvs}, m_dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("2500 of the 3000 rows"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(jvh));
}

TEST_F(SpectrumFile, CommandLineErrors)
{
    WriteSampling(File("ok.jvs"), 3000, test::Params(100000.0f, 50.0f, 40, 0, test::AllRequests()),
                  {{1, test::Voltage(), test::Current()}}, 50.0);
    {
        JVRecordHeader* header = new JVRecordHeader({test::ColumnRq("UTRMS", 1, 2)});
        // A well-formed recording of another type, so that the tool has to refuse it for its type
        // and not for damage. The enclosing block destroys the writer before the tool runs.
        JVRec normal(JVREC_NORMAL, header);
        ASSERT_TRUE(normal.Create(File("normal.jvr")));
        ASSERT_TRUE(normal.Flush());
    }
    // The arguments start with the program itself, which RunProgram both executes and passes on as
    // argv[0].
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{kTool}, "usage"},
        {{kTool, File("ok.jvs"), "--first-bin", "-1"}, "usage"},
        {{kTool, File("ok.jvs"), "--first-bin", "abc"}, "usage"},
        {{kTool, File("ok.jvs"), "--first-bin"}, "usage"},
        {{kTool, File("ok.jvs"), File("ok.jvs")}, "usage"},
        {{kTool, File("ok.jvs"), "--bogus"}, "usage"},
        {{kTool, File("missing.jvs")}, "could not be opened"},
        {{kTool, File("normal.jvr")}, "no sampling-value recording"},
        {{kTool, File("ok.jvs"), "--out", File("ok.txt")}, "extension .jvh"},
        {{kTool, File("ok.jvs"), "--out", File("nofolder/x.jvh")}, "could not be created"},
    };
    for (const auto& c : cases)
    {
        const Outcome r = RunProgram(c.args, m_dir);
        EXPECT_EQ(r.code, 1) << c.reason;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // Looked at once after all the cases: neither the default output name, nor the one with the
    // wrong extension, nor that of the wrong recording type may have appeared.
    EXPECT_FALSE(std::filesystem::exists(File("ok.jvh")));
    EXPECT_FALSE(std::filesystem::exists(File("ok.txt")));
    EXPECT_FALSE(std::filesystem::exists(File("normal.jvh")));

    // The same recording succeeds with proper arguments, which shows that the refusals above came
    // from the command line and not from the file.
    const Outcome ok = RunProgram({kTool, File("ok.jvs"), "--out", File("other.jvh")}, m_dir);
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("8 columns, 41 lines"), std::string::npos) << ok.out;
    EXPECT_TRUE(std::filesystem::exists(File("other.jvh")));
}

TEST_F(SpectrumFile, LinesBeyondTheTransformAreWrittenWithoutValueAndWarned)
{
    const std::string jvs = File("wide.jvs");
    WriteSampling(jvs, 3000, test::Params(100000.0f, 50.0f, 2100, 0, test::AllRequests()),
                  {{1, test::Voltage(), test::Current()}}, 50.0);
    const Outcome r = RunProgram({kTool, jvs}, m_dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: 52 of the 2101 spectral lines lie above 102400 Hz"),
              std::string::npos)
        << r.err;
    JVRec spectrum;
    ASSERT_TRUE(spectrum.LoadFile(File("wide.jvh")));
    ASSERT_EQ(spectrum.GetNumRows(), 2101u);
    EXPECT_NEAR(spectrum.GetValue(1, 1), 230.0, 0.01);
    EXPECT_FALSE(std::isnan(spectrum.GetValue(2048, 1)));
    EXPECT_TRUE(std::isnan(spectrum.GetValue(2049, 1)));
    EXPECT_TRUE(std::isnan(spectrum.GetValue(2100, 5)));
    EXPECT_EQ(spectrum.GetValueText(2100, 1), "----");
    // The frequency column is filled even where the quantities have no value: 2100 x 50 Hz.
    EXPECT_EQ(spectrum.GetValue(2100, 0), 105000.0);
}

TEST_F(SpectrumFile, TheStepTheControllerCalls)
{
    const std::string jvs = File("rec.jvs");
    JVWaveformParams params = test::Params(100000.0f, 50.0f, 40, 0, TwoChannelRequests());
    // These two are set so that they can be looked for in the spectrum's header, which shows that
    // the waveform parameters are carried over.
    params.m_memorySize = 4096;
    params.m_syncChannel = 2;
    WriteSampling(jvs, 3000, params, TwoChannels(), 50.0);
    JVRec sampling;
    ASSERT_TRUE(sampling.LoadFile(jvs));
    const wxString path = SpectrumPathFor(jvs);
    EXPECT_EQ(path, File("rec.jvh"));

    SpectrumFileResult result = WriteSpectrumFile(sampling, path, 0);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.recording->GetNumRows(), 41u);
    EXPECT_EQ(result.recording->GetType(), JVREC_SPECTRUM);

    // Read back from disk, so that the checks below concern the file and not just the recording
    // held in the result.
    JVRec spectrum;
    ASSERT_TRUE(spectrum.LoadFile(path));
    ASSERT_TRUE(spectrum.CheckNumRows());
    // The header's class is settled when the file is loaded; the cast gives null if it was not
    // taken for a spectrum.
    const auto* header = dynamic_cast<const JVSpectrumRecordHeader*>(spectrum.GetHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDeviceIdn(), "YRK,VXM240,12345,1.0");
    EXPECT_EQ(header->GetComment(), "motor test");
    EXPECT_EQ(header->GetTime(), 1700000000);
    EXPECT_EQ(header->GetWaveformParams().m_memorySize, 4096);
    EXPECT_EQ(header->GetWaveformParams().m_syncChannel, 2);
    EXPECT_EQ(header->GetSpectrumRequests().size(), 15u);
    EXPECT_EQ(spectrum.GetNumCols(), 15u);
    EXPECT_EQ(spectrum.GetValue(40, 0), 2000.0);
    // Column 8 is the first of channel 2, after the frequency and the 7 columns of channel 1.
    // Column 11 is then its current's phase, -40 - 20 = -60 degrees.
    EXPECT_NEAR(spectrum.GetValue(1, 8), 229.0, 0.01) << "HUAM2";
    EXPECT_NEAR(spectrum.GetValue(1, 11), -60.0, 0.01) << "HIPH2 against U of channel 1";
    EXPECT_EQ(spectrum.GetTimeStamp(0) % 1000000, 0u);
    EXPECT_EQ(spectrum.GetTimeStamp(40), spectrum.GetTimeStamp(0) + 40);

    // The controller hands over the recording it has just written, not one
    // opened again.
    const std::string fresh = File("fresh.jvs");
    // The writer is kept in a variable so that it is still open when it is handed to the step.
    std::unique_ptr<JVRec> writer = WriteSampling(fresh, 3000, params, TwoChannels(), 50.0);
    SpectrumFileResult again = WriteSpectrumFile(*writer, SpectrumPathFor(fresh), 0);
    ASSERT_TRUE(again.Ok()) << again.error;
    JVRec freshSpectrum;
    ASSERT_TRUE(freshSpectrum.LoadFile(File("fresh.jvh")));
    for (uint32_t row = 0; row < 41; ++row)
    {
        for (uint32_t col = 1; col < 15; ++col)
        {
            const double a = freshSpectrum.GetValue(row, col);
            const double b = spectrum.GetValue(row, col);
            // Equal samples have to give bit-for-bit equal results, so no tolerance is used. NaN
            // compares unequal to itself, hence the separate test for cells without a value in
            // both files.
            ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << row << ", " << col;
        }
    }

    // The samples themselves are no place for the spectrum.
    const auto before = test::ReadBytes(jvs);
    // Source and target are the same file here. The step has to refuse before it opens the target
    // for writing, or the samples would be gone; the bytes are compared to prove it.
    SpectrumFileResult same = WriteSpectrumFile(sampling, jvs, 0);
    EXPECT_FALSE(same.Ok());
    EXPECT_NE(same.error.Find("overwrite"), wxNOT_FOUND) << same.error;
    EXPECT_EQ(test::ReadBytes(jvs), before);

    // A recording of its own kind only.
    JVRec unopened(JVREC_SAMPLING, new JVWaveRecordHeader());
    EXPECT_NE(WriteSpectrumFile(unopened, File("x.jvh"), 0).error.Find("not open"), wxNOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(File("x.jvh")));
}

// A spectrum file that cannot be made says why: the disk's reason when a write failed, and one of
// its own where no system call did (a header too long for its area, a FIFO named as the file),
// never a system error left over from elsewhere. What the open refused stays; a file begun is
// removed.
TEST_F(SpectrumFile, AFileThatCannotBeCreatedSaysItsOwnReason)
{
    const std::string jvs = File("rec.jvs");
    WriteSampling(jvs, 3000, test::Params(100000.0f, 50.0f, 40, 0, test::AllRequests()),
                  {{1, test::Voltage(), test::Current()}}, 50.0);
    const struct
    {
        const char* what;
        // Runs after the recording is loaded and before the step, and may spoil either the
        // recording in memory or the target path. A comment of HeaderSize characters, for
        // instance, fills the header's area by itself and leaves no room for the other fields.
        std::function<void(JVRec& sampling, const std::string& path)> before;
        // RLIM_INFINITY sets no limit. With 12288 bytes the write itself fails, and the reason
        // expected is the system's text for EFBIG.
        rlim_t limit; // the bytes a file may hold meanwhile
        const char* reason;
        bool stays;
    } cases[] = {
        {"header too long",
         [](JVRec& sampling, const std::string&)
         { sampling.GetHeader()->SetComment(wxString('c', JVRec::HeaderSize)); },
         RLIM_INFINITY, "does not fit", false},
        {"a FIFO", [](JVRec&, const std::string& path) { ::mkfifo(path.c_str(), 0600); },
         RLIM_INFINITY, "not a regular file", true},
        {"the disk refuses the header", [](JVRec&, const std::string&) {}, 12288, "File too large",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Loaded again for each case, because the first one changes the header in memory.
        JVRec sampling;
        ASSERT_TRUE(sampling.LoadFile(jvs));
        const std::string path = File("rec.jvh");
        c.before(sampling, path);
        SpectrumFileResult result;
        {
            // The limit applies to the whole process, so it is confined to this block; the checks
            // and the files of later cases run without it.
            test::FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Ok());
            // A reason a failed call elsewhere left behind.
            errno = ENOSPC;
            // errno is set directly before this call, after the limit has made its own system
            // calls. Should the step report a stale errno, the text for ENOSPC would show up in
            // the message.
            result = WriteSpectrumFile(sampling, path, 0);
        }
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.error.Find("could not be created"), wxNOT_FOUND) << result.error;
        EXPECT_NE(result.error.Find(c.reason), wxNOT_FOUND) << result.error;
        EXPECT_EQ(result.error.Find(std::strerror(ENOSPC)), wxNOT_FOUND) << result.error;
        // symlink_status looks at the directory entry without opening it, so it also works for the
        // FIFO, where an open for reading could block.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), c.stays);
        // Also clears away the FIFO that stayed, as the next case needs the path free.
        std::filesystem::remove(path);
    }
}

TEST(SpectrumFirstBin, IsTheStartFrequencyOverTheStepRoundedUp)
{
    const struct
    {
        float start;
        float step;
        unsigned bin;
    } cases[] = {
        {0.0f, 50.0f, 0}, {125.0f, 50.0f, 3}, {100.0f, 50.0f, 2}, {0.1f, 1.0f, 1},
        {NAN, 50.0f, 0},  {100.0f, 0.0f, 0},  {-10.0f, 50.0f, 0}, {1e30f, 1e-30f, 4294967295u}};
    for (const auto& c : cases)
    {
        JVWaveformParams p;
        p.m_startFrequency = c.start;
        p.m_fundamentalFrequency = c.step;
        EXPECT_EQ(SpectrumFirstBin(p), c.bin) << c.start << " / " << c.step;
    }
    // The dot in a folder's name is not taken for the start of an extension: there .jvh is
    // appended, where an extension of the file itself is replaced.
    EXPECT_EQ(SpectrumPathFor("/a/b.c/rec"), "/a/b.c/rec.jvh");
    EXPECT_EQ(SpectrumPathFor("rec.jvs"), "rec.jvh");
}

} // namespace
} // namespace yrk
