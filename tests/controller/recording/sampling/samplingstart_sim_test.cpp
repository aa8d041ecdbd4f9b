// The sampling dialog's start buttons and page changes against the simulator, per model: what
// each sends, what it leaves in the waveform parameters, and when the dialog stays open.
#include "controller/recording/sampling/samplingstart.h"

#include "controller/recording/sampling/samplingnumbers.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/recording/sampling/samplingsim.h"

#include <gtest/gtest.h>

#include <memory>

namespace yrk::test
{
namespace
{

// Runs its tests once per model name given as the parameter. The lines that sampling mode takes
// are first measured on the simulated device itself, and that list is then the yardstick for the
// start buttons and the page changes.
class StartOnSim : public ::testing::TestWithParam<std::string>
{
protected:
    // The lines the model's sampling mode takes.
    std::vector<std::string> SamplingModeLines(ModelOnSim& sim)
    {
        sim.Mark();
        sim.Dev().SetSamplingMode();
        std::vector<std::string> lines = sim.Sent();
        // Leaves sampling mode again and sets a new mark, so that neither the probe nor this MODE
        // 0 shows up in what the caller looks at next.
        sim.Dev().Send("MODE 0");
        sim.Mark();
        return lines;
    }
};

bool EndsWith(const std::vector<std::string>& lines, const std::vector<std::string>& tail)
{
    // Compares from the back. The size check has to come first, since std::equal reads tail.size()
    // lines from lines.rbegin() and would run past the front of a shorter list. An empty tail
    // matches anything, so the test asserts beforehand that samplingMode is not empty.
    return lines.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), lines.rbegin());
}

TEST_P(StartOnSim, EachPageLeavesItsSetUpAndNothingChosenKeepsTheDialogOpen)
{
    ModelOnSim sim(GetParam());
    JVVXMBase& dev = sim.Dev();
    const std::vector<std::string> samplingMode = SamplingModeLines(sim);
    ASSERT_FALSE(samplingMode.empty());
    JVWaveformParams params;
    Door door;

    // Nothing chosen, and abort: nothing is sent.
    for (int page : {SAMPLING_PAGE_SPECTRUM, SAMPLING_PAGE_TRANSIENT, SAMPLING_PAGE_FREE})
    {
        SCOPED_TRACE(page);
        SamplingStartRequest none;
        none.page = page;
        door.errors.clear();
        // One mark covers both calls, so the empty list further down speaks for the refused start
        // and for the abort.
        sim.Mark();
        EXPECT_EQ(StartSampling(&dev, params, none, door.Messages()).endWith, 0);
        EXPECT_EQ(door.errors,
                  std::vector<wxString>{"You must select at least one sampling value type."});
        SamplingStartRequest abort;
        abort.page = page;
        abort.button = kSamplingAbort;
        abort.requests = {{'u', 1, 0, 0}};
        EXPECT_EQ(StartSampling(&dev, params, abort, door.Messages()).endWith, kSamplingAbort);
        EXPECT_TRUE(sim.Sent().empty());
    }
    // The last pass left its message in the door; the end of the test expects none from the three
    // real starts.
    door.errors.clear();

    // The transient page: 1000 before, 3000 after, stop after the first event.
    SamplingStartRequest transient;
    transient.page = SAMPLING_PAGE_TRANSIENT;
    transient.requests = {{'i', 1, 0, 0}, {'u', 1, 0, 0}};
    transient.samplesBefore = 1000;
    transient.samplesAfter = 3000;
    transient.continuous = false;
    sim.Mark();
    EXPECT_EQ(StartSampling(&dev, params, transient, door.Messages()).endWith, kSamplingStart);
    std::vector<std::string> sent = sim.Sent();
    EXPECT_TRUE(EndsWith(sent, samplingMode)) << Joined(sent);
    if (GetParam() == "VXM240")
    {
        EXPECT_EQ(sent.front(), "SSAM 24");
    }
    EXPECT_TRUE(params.m_useTransientRecording);
    EXPECT_EQ(params.m_transientParams.GetSamplesBefore(), 1000);
    EXPECT_EQ(params.m_transientParams.GetSamplesAfter(), 3000);
    EXPECT_FALSE(params.m_transientParams.m_continuedSearch);
    EXPECT_EQ(RecordingKindOf(SAMPLING_PAGE_TRANSIENT), 2);

    // Free sampling: the duration's count.
    SamplingStartRequest free;
    free.page = SAMPLING_PAGE_FREE;
    free.requests = {{'p', 1, 0, 0}};
    free.freeSampleCount = 12345;
    const SamplingStartResult f = StartSampling(&dev, params, free, door.Messages());
    EXPECT_EQ(f.endWith, kSamplingStart);
    EXPECT_EQ(f.sampleCount, 12345u);
    // The transient start set this flag in the same params; the free start has to clear it.
    EXPECT_FALSE(params.m_useTransientRecording);
    EXPECT_EQ(RecordingKindOf(SAMPLING_PAGE_FREE), 3);

    // The spectrum page: the wave requests first, then the set-up from mode 0 on.
    SamplingStartRequest spectrum;
    spectrum.page = SAMPLING_PAGE_SPECTRUM;
    spectrum.spectrum.chosen = {JVSpectrumRq('P', 'A', 1)};
    spectrum.requests = GetWaveRequests(spectrum.spectrum.chosen);
    sim.Mark();
    const SamplingStartResult s = StartSampling(&dev, params, spectrum, door.Messages());
    EXPECT_EQ(s.endWith, kSamplingStart);
    EXPECT_GT(s.sampleCount, 20u);
    sent = sim.Sent();
    // Without a MODE 0 line the index equals sent.size(), so the next check stops the test and
    // prints what was sent.
    const size_t mode0 = std::find(sent.begin(), sent.end(), "MODE 0") - sent.begin();
    ASSERT_LT(mode0, sent.size()) << Joined(sent);
    if (GetParam() == "VXM240")
    {
        EXPECT_EQ(sent.front(), "SSAM 24");
        EXPECT_EQ(mode0, 1u);
    }
    // The filter lines must go out as one line over the query channels, e.g. "FILT 3;FILT 3,1;FILT
    // 3,2" for index 3 and a channel count of 3.
    EXPECT_TRUE(HasLine(sent, FilterLine(dev, dev.GetFilterIndex(2000.0f)))) << Joined(sent);
    EXPECT_EQ(params.m_spectrumRequests.size(), 2u);

    // The page follows: the transient page's sampling mode, then mode 0 again.
    sim.Mark();
    FollowPage(&dev, SAMPLING_PAGE_TRANSIENT);
    FollowPage(&dev, SAMPLING_PAGE_SPECTRUM);
    std::vector<std::string> expected = samplingMode;
    expected.push_back("MODE 0");
    EXPECT_EQ(sim.Sent(), expected);
    // front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(door.errors.empty()) << door.errors.front();
    EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
}

INSTANTIATE_TEST_SUITE_P(Models, StartOnSim, ::testing::Values("VXM240", "VXM360"));

TEST(StartSampling, ValuesTheInstrumentDidNotTakeKeepTheDialogOpen)
{
    // A model object whose link is gone: every command fails.
    std::unique_ptr<JVVXMBase> dev(CreateModelObject(
        DeviceData("YRK,VXM240,1,1.180", "/nonexistent/ttyVXM", 115200, INTERFACE_SERIAL)));
    ASSERT_TRUE(dev);
    JVWaveformParams params;
    Door door;
    SamplingStartRequest free;
    free.page = SAMPLING_PAGE_FREE;
    free.requests = {{'u', 1, 0, 0}};
    free.freeSampleCount = 100;
    // A value is chosen, so the refusal comes from the failed commands, and its message differs
    // from the one for an empty choice.
    const SamplingStartResult r = StartSampling(dev.get(), params, free, door.Messages());
    EXPECT_EQ(r.endWith, 0);
    EXPECT_EQ(r.sampleCount, 0u);
    EXPECT_EQ(door.errors, std::vector<wxString>{"Failed to set the requested values."});
    EXPECT_EQ(RecordingKindOf(7), 0);
}

} // namespace
} // namespace yrk::test
