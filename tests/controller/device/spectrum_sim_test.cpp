// The whole road of an analysed capture: the simulator's sampling memory transferred into a
// sampling-value recording, its spectra computed and written as a ".jvh", whose fundamental
// amplitudes and phases are those of the simulator's signal model.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cmath>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/fft/spectrumfile.h"
#include "src/jvrec.h"
#include "src/jvwaverecordheader.h"
#include "tests/controller/device/modelsim.h"
#include "tools/vxmsim/signalmodel.h"

namespace yrk::test
{
namespace
{

TEST(SpectrumOfACapture, FundamentalOfUAndIMatchesTheSignalModel)
{
    const std::string folder = MakeTempDir("spectrum");
    struct Cleanup
    {
        std::string path;
        ~Cleanup() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    } cleanup{folder};

    ModelOnSim sim("VXM240", true, {"--deterministic", "--set", "memory=90000"});
    SamplingSetup setup(&sim.Dev());
    ASSERT_EQ(setup.SetupMemory(), 0);
    const int channel = 2;
    const std::vector<JVSamplingRq> requests{{'u', channel, 0, 0}, {'i', channel, 0, 0}};
    setup.SetRequests(requests);
    JVWaveformParams& params = setup.GetWaveformParams();
    params.m_fundamentalFrequency = 50.0f;
    params.m_maximumHarmonic = 10;
    params.m_numberOfInterharmonics = 0;
    params.m_spectrumRequests = {JVSpectrumRq('U', 'A', channel), JVSpectrumRq('U', 'P', channel),
                                 JVSpectrumRq('I', 'A', channel), JVSpectrumRq('I', 'P', channel)};
    const uint32_t n = 9000;
    ASSERT_EQ(setup.RecordSamples(n), 0);

    const wxString path = folder + "/capture.jvs";
    auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(requests));
    header->SetWaveformParams(params);
    JVRec rec(JVREC_SAMPLING, header);
    ASSERT_TRUE(rec.Create(path));
    ASSERT_EQ(setup.TransferSamples(setup.FreeTransferStart(n), params.m_memoryStop, 4000, 5, &rec),
              0);
    ASSERT_TRUE(rec.Flush());

    const wxString spectrumPath = SpectrumPathFor(path);
    EXPECT_TRUE(spectrumPath.EndsWith("capture.jvh"));
    SpectrumFileResult result = WriteSpectrumFile(rec, spectrumPath, SpectrumFirstBin(params));
    ASSERT_TRUE(result.Ok()) << result.error;
    result.recording->Close();
    rec.Close();

    JVRec spectrum;
    ASSERT_TRUE(spectrum.LoadFile(spectrumPath));
    ASSERT_EQ(spectrum.GetType(), JVREC_SPECTRUM);
    ASSERT_GT(spectrum.GetNumRows(), 1u);
    // Row 1 is the fundamental; amplitudes are RMS values.
    const double ua = spectrum.GetValue(1, 0);
    const double up = spectrum.GetValue(1, 1);
    const double ia = spectrum.GetValue(1, 2);
    const double ip = spectrum.GetValue(1, 3);
    EXPECT_NEAR(ua, sim::SignalModel::kVoltage, 0.005 * sim::SignalModel::kVoltage);
    const double current = sim::SignalModel::kCurrentPerChannel * channel;
    EXPECT_NEAR(ia, current, 0.005 * current);
    // The current lags the voltage by the channel's phase step.
    double lag = up - ip;
    while (lag > 180)
        lag -= 360;
    while (lag < -180)
        lag += 360;
    EXPECT_NEAR(lag, sim::SignalModel::kPhaseStepDeg * channel, 0.5);
    // The third voltage harmonic is the model's 3 %.
    EXPECT_NEAR(spectrum.GetValue(3, 0), sim::SignalModel::kVoltageH3 * sim::SignalModel::kVoltage,
                0.5);
}

} // namespace
} // namespace yrk::test
