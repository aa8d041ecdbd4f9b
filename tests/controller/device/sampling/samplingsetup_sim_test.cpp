// The sampling memory recorded and transferred block by block from the simulator into a
// sampling-value recording: the blocks asked for, the samples against the signal model, the
// products of u and i, lost answers, a memory cleared too often, and the numbered files of a
// continued transient search.
#include "controller/device/sampling/samplingsetup.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/device/sampling/triggersettings.h"
#include "tools/vxmsim/model/signalmodel.h"

namespace yrk::test
{
namespace
{

struct TempFolder
{
    std::string path = MakeTempDir("sampling");
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
};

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

struct ModelCase
{
    std::string model;
    std::vector<std::string> args;
};

class SamplingOnSim : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(SamplingOnSim, LatestSamplesOfUIAndTheirProductReachTheRecordingAsTheModelGivesThem)
{
    std::vector<std::string> args{"--deterministic"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ModelOnSim sim(GetParam().model, true, args);
    SamplingSetup setup(&sim.Dev());
    ASSERT_EQ(setup.SetupMemory(), 0);
    const std::vector<JVSamplingRq> requests{{'u', 1, 0, 0}, {'i', 1, 0, 0}, {'p', 1, 0, 0}};
    setup.SetRequests(requests);
    const uint32_t n = 9000;
    ASSERT_EQ(setup.RecordSamples(n), 0);
    const JVWaveformParams& params = setup.GetWaveformParams();
    ASSERT_GE(int64_t(params.m_memoryStop) - params.m_memoryStart + 1, int64_t(n));

    TempFolder folder;
    const wxString path = folder.path + "/wave.jvs";
    auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(requests));
    header->SetWaveformParams(params);
    JVRec rec(JVREC_SAMPLING, header);
    ASSERT_TRUE(rec.Create(path));
    const int32_t first = setup.FreeTransferStart(n);
    EXPECT_EQ(first, params.m_memoryStop - int32_t(n) + 1);
    sim.Mark();
    ASSERT_EQ(setup.TransferSamples(first, params.m_memoryStop, 4000, 5, &rec), 0);
    const std::vector<std::string> sent = sim.Sent();
    ASSERT_TRUE(rec.Flush());
    rec.Close();

    const std::string f = std::to_string(first);
    const std::vector<std::string> blocks{
        f + ":" + std::to_string(first + 3999),
        std::to_string(first + 4000) + ":" + std::to_string(first + 7999),
        std::to_string(first + 8000) + ":" + std::to_string(first + 8999)};
    EXPECT_EQ(WaveQueries(sent, 5), blocks);
    EXPECT_EQ(WaveQueries(sent, 4), blocks);
    EXPECT_TRUE(WaveQueries(sent, 6).empty());

    JVRec back;
    ASSERT_TRUE(back.LoadFile(path));
    ASSERT_EQ(back.GetNumRows(), n);
    for (uint32_t r = 0; r < n; r += 997)
    {
        const double t = double(first + int32_t(r)) / double(params.m_recordRate);
        const float u = float(sim::SignalModel::Voltage(1, t));
        const float i = float(sim::SignalModel::Current(1, t));
        EXPECT_EQ(float(back.GetValue(r, 0)), u) << "row " << r;
        EXPECT_EQ(float(back.GetValue(r, 1)), i) << "row " << r;
        EXPECT_EQ(float(back.GetValue(r, 2)), u * i) << "row " << r;
    }
}

// The channels the sampling pages offer and the base frequency of each, one query per channel:
// the spectrum page's automatic fundamental comes from here.
TEST_P(SamplingOnSim, TheMemorySetUpReadsTheChannelsAndABaseFrequencyForEach)
{
    ModelOnSim sim(GetParam().model, true, GetParam().args);
    std::vector<int> channels;
    sim.Dev().GetChannelList(channels);
    ASSERT_FALSE(channels.empty());
    SamplingSetup setup(&sim.Dev());
    sim.Mark();
    ASSERT_EQ(setup.SetupMemory(), 0);
    const std::vector<std::string> sent = sim.Sent();
    const JVWaveformParams& params = setup.GetWaveformParams();
    EXPECT_EQ(params.m_physicalChannels, std::vector<uint32_t>(channels.begin(), channels.end()));
    std::string line;
    for (size_t c = 1; c <= channels.size(); ++c)
        line += (c > 1 ? ";FREQ" : "FREQ") + std::to_string(c) + "?";
    EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << JoinedLines(sent);
    ASSERT_EQ(params.m_baseFrequencies.size(), channels.size());
    for (float f : params.m_baseFrequencies)
        EXPECT_NEAR(f, sim::SignalModel::kFrequency, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Models, SamplingOnSim,
                         ::testing::Values(ModelCase{"VXM12", {}},
                                           ModelCase{"VXM240", {"--set", "memory=90000"}},
                                           ModelCase{"VXM360", {}}),
                         [](const auto& info) { return info.param.model; });

// What the transient parameters hold, keyed as a recording's "transientparams" names it.
TriggerFields FieldsOf(const JVTransientParams& t, const TriggerFields& wanted)
{
    const std::map<std::string, std::vector<double>> all = {
        {"andconditions", {t.m_andConditions.begin(), t.m_andConditions.end()}},
        {"orconditions", {t.m_orConditions.begin(), t.m_orConditions.end()}},
        {"limita", {t.m_limitA.begin(), t.m_limitA.end()}},
        {"limitb", {t.m_limitB.begin(), t.m_limitB.end()}},
        {"transientduration", {t.m_transientDuration.begin(), t.m_transientDuration.end()}},
        {"dt", {t.m_dt.begin(), t.m_dt.end()}},
        {"dy", {t.m_dy.begin(), t.m_dy.end()}},
        {"overx", {t.m_overX.begin(), t.m_overX.end()}},
        {"signalsource", {t.m_signalSource.begin(), t.m_signalSource.end()}},
        {"transientchannels", {double(t.m_transientChannels)}},
        {"eventfunction", {double(t.m_eventFunction)}},
        {"pretrigger", {double(t.m_pretrigger)}},
        {"recordingduration", {double(t.m_recordingDuration)}},
    };
    TriggerFields fields;
    for (const auto& [key, values] : wanted)
        fields[key] = all.at(key);
    return fields;
}

// Set the simulator's trigger first: the set-up asks each setting of its model, per query group
// or per channel, and keeps what the instrument answered.
TEST_P(SamplingOnSim, TheTriggerSetUpReadsEveryTriggerSettingOfTheModel)
{
    const std::string model = GetParam().model;
    ModelOnSim sim(model, true, GetParam().args);
    sim.Dev().Send(TriggerSetLine(model));
    wxString errors;
    sim.Dev().QueryErrors(errors);
    // Binary answers come as a block: "#212" and the text.
    ASSERT_TRUE(errors.EndsWith("#2120,\"No error\"")) << errors << "\n" << TriggerSetLine(model);
    SamplingSetup setup(&sim.Dev());
    sim.Mark();
    ASSERT_TRUE(setup.SetupTrigger());
    EXPECT_EQ(JoinedLines(sim.Sent()), JoinedLines(TriggerSetupLines(model)));
    const TriggerFields wanted = ExpectedTriggerFields(model);
    EXPECT_EQ(FieldsOf(setup.GetWaveformParams().m_transientParams, wanted), wanted);
}

// One set-up serves every instrument the window connects: a VXM240 after a VXM360 carries
// nothing of the VXM360's trigger, not even where one of its own queries fails.
TEST(SamplingTrigger, AnotherModelsTriggerLeavesNothingBehind)
{
    ModelOnSim first("VXM360");
    first.Dev().Send(TriggerSetLine("VXM360"));
    SamplingSetup setup(&first.Dev());
    ASSERT_TRUE(setup.SetupTrigger());
    ASSERT_EQ(setup.GetWaveformParams().m_transientParams.m_signalSource.size(), 8u);
    for (const bool sourcesFail : {false, true})
    {
        SCOPED_TRACE(sourcesFail ? "its sources not answered" : "all answered");
        std::vector<std::string> args;
        if (sourcesFail)
            args = {"--set", "failquery=TSRC:1"};
        ModelOnSim next("VXM240", true, args);
        next.Dev().Send(TriggerSetLine("VXM240"));
        setup.SetDevice(&next.Dev());
        ASSERT_TRUE(setup.SetupTrigger());
        TriggerFields wanted = ExpectedTriggerFields("VXM240");
        if (sourcesFail)
            wanted["signalsource"].clear();
        EXPECT_EQ(FieldsOf(setup.GetWaveformParams().m_transientParams, wanted), wanted);
        // Back to the VXM360 before the next case.
        setup.SetDevice(&first.Dev());
        ASSERT_TRUE(setup.SetupTrigger());
    }
}

TEST(SamplingTransfer, ABlockMissingBytesIsRetriedAndTooManyFailTheTransfer)
{
    const struct
    {
        int lost;
        int result;
    } cases[] = {{2, 0}, {6, -1}};
    for (const auto& c : cases)
    {
        ModelOnSim sim("VXM240", true,
                       {"--deterministic", "--set", "lostwave=" + std::to_string(c.lost)});
        SamplingSetup setup(&sim.Dev());
        ASSERT_EQ(setup.SetupMemory(), 0);
        setup.SetRequests({{'u', 1, 0, 0}});
        ASSERT_EQ(setup.RecordSamples(100), 0);
        TempFolder folder;
        auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(setup.GetRequests()));
        JVRec rec(JVREC_SAMPLING, header);
        ASSERT_TRUE(rec.Create(folder.path + "/w.jvs"));
        const int32_t stop = setup.GetWaveformParams().m_memoryStop;
        EXPECT_EQ(setup.TransferSamples(stop - 99, stop, 4000, 5, &rec), c.result)
            << c.lost << " lost";
        // Nothing short reaches the file: every row it has is a whole sample.
        EXPECT_EQ(rec.GetNumRows(), c.result == 0 ? 100u : 0u);
        rec.Close();
    }
}

TEST(SamplingTransfer, EmptyRequestListFailsBeforeAnyDialogOpens)
{
    bool opened = false;
    SamplingProgress progress;
    progress.open = [&](const wxString&, const wxString&, int) { opened = true; };
    ModelOnSim sim("VXM12");
    SamplingSetup setup(&sim.Dev(), progress);
    EXPECT_EQ(setup.TransferSamples(0, 10, 4000, 5, nullptr), -1);
    EXPECT_FALSE(opened);
}

TEST(SamplingRecord, AMemoryClearedMoreThanFiveTimesEndsTheRecording)
{
    const struct
    {
        int clears;
        int result;
    } cases[] = {{5, 0}, {6, -1}};
    for (const auto& c : cases)
    {
        ModelOnSim sim("VXM12", true, {"--set", "memclear=" + std::to_string(c.clears)});
        SamplingSetup setup(&sim.Dev());
        ASSERT_EQ(setup.SetupMemory(), 0);
        EXPECT_EQ(setup.RecordSamples(90000), c.result) << c.clears << " clears";
    }
}

// The simulator clears its memory at the look that finds it past a quarter full: the look
// still counts enough samples, the freeze after it holds a few. Those must not pass for the
// samples asked for.
TEST(SamplingRecord, AMemoryClearedJustBeforeTheFreezeFillsAgain)
{
    ModelOnSim sim("VXM12", true, {"--set", "memclear=1"});
    SamplingSetup setup(&sim.Dev());
    ASSERT_EQ(setup.SetupMemory(), 0);
    ASSERT_EQ(setup.RecordSamples(9000), 0);
    const JVWaveformParams& params = setup.GetWaveformParams();
    EXPECT_GE(int64_t(params.m_memoryStop) - params.m_memoryStart + 1, 9000);
}

TEST(SamplingRecord, AbortAskedAndConfirmedEndsWithOne)
{
    ModelOnSim sim("VXM12");
    int questions = 0;
    SamplingProgress progress;
    progress.update = [](int) { return false; };
    progress.confirm = [&](const wxString& text, const wxString& caption)
    {
        ++questions;
        EXPECT_EQ(caption, "Abort recording?");
        return questions == 2; // No the first time: the dialog goes on.
    };
    SamplingSetup setup(&sim.Dev(), progress);
    ASSERT_EQ(setup.SetupMemory(), 0);
    EXPECT_EQ(setup.RecordSamples(0x7fffffff), 1);
    EXPECT_EQ(questions, 2);
}

TEST(SamplingJobFiles, ContinuedSearchNumbersItsFilesAndNeverReplacesOneUnasked)
{
    SamplingSetup setup;
    SamplingJob job(setup, true);
    job.SetFileName("/rec/t.jvs");
    EXPECT_EQ(job.NextFileName(), "/rec/t_00000.jvs");
    EXPECT_EQ(job.NextFileName(), "/rec/t_00001.jvs");
    EXPECT_EQ(job.GetCount(), 2u);
    SamplingJob single(setup, false);
    single.SetFileName("/rec/t.jvs");
    EXPECT_EQ(single.MakeFileName(7), "/rec/t.jvs");
}

TEST(SamplingJobTransient, ThreeEventsOfAContinuedSearchGiveThreeNumberedFiles)
{
    ModelOnSim sim("VXM360", true, {"--deterministic"});
    SamplingSetup setup(&sim.Dev());
    ASSERT_EQ(setup.SetupMemory(), 0);
    ASSERT_TRUE(setup.SetupTrigger());
    setup.SetRequests({{'u', 1, 0, 0}});
    // A short window keeps the test quick; the full one is the benchmark's.
    setup.GetWaveformParams().m_transientParams.m_preCount = 100;
    setup.GetWaveformParams().m_transientParams.m_postCount = 200;
    TempFolder folder;
    SamplingJob job(setup, true);
    job.SetFileName(folder.path + "/t.jvs");
    int result = job.RunTransient();
    while (result == 0 && job.GetCount() < 3)
    {
        result = job.WaitForTransients();
        if (result == 0)
            result = job.FetchAndStore(5);
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(job.GetCount(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        JVRec back;
        ASSERT_TRUE(back.LoadFile(wxString::Format("%s/t_%05d.jvs", folder.path, k)));
        EXPECT_EQ(back.GetNumRows(), 301u);
    }
    // A new search in the same folder does not replace them unasked.
    SamplingJob again(setup, true);
    again.SetFileName(folder.path + "/t.jvs");
    setup.ReadSamplingStatus();
    EXPECT_EQ(again.FetchAndStore(5), -1);
}

} // namespace
} // namespace yrk::test
