// The whole road of an analysed capture: the simulator's sampling memory transferred into a
// sampling-value recording, its spectra computed and written as a ".jvh", whose amplitudes,
// phases and powers are those of the simulator's signal model (read back in process, and by
// python3 with numpy against its own computation and the model).
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/fft/spectrumfile.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "tests/controller/device/modelsim.h"
#include "tests/support/runprogram.h"
#include "tools/vxmsim/model/signalmodel.h"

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

// The model as the golden check reads it: RMS values and sine phases at the instrument's
// sample 0. The analysis refers every phase to the first phase request's fundamental, which
// takes the transfer's start out, so phases at sample 0 compare with the analysis' phases.
std::string SignalModelJson(const std::vector<int>& channels)
{
    using M = sim::SignalModel;
    std::ostringstream s;
    s.precision(17);
    // Within 0.1 % and 0.1 degrees of the model; lines the model lacks within 1e-4 of the
    // largest line (the simulator's sample noise).
    s << "{\"first_bin\": 0, \"model_rel\": 1e-3, \"model_degrees\": 0.1, "
         "\"model_floor\": 1e-4, \"signals\": {";
    for (size_t k = 0; k < channels.size(); ++k)
    {
        const int c = channels[k];
        const double current = M::kCurrentPerChannel * c;
        const double lag = M::kPhaseStepDeg * c;
        s << (k ? ", " : "") << "\"u" << c << "\": {\"dc\": 0, \"tones\": [[1, " << M::kVoltage
          << ", 0], [3, " << M::kVoltage * M::kVoltageH3 << ", 0]]}, \"i" << c
          << "\": {\"dc\": 0, \"tones\": [[1, " << current << ", " << -lag << "], [5, "
          << current * M::kCurrentH5 << ", " << -5 * lag << "]]}";
    }
    s << "}}\n";
    return s.str();
}

double Wrapped(double degrees)
{
    while (degrees > 180)
        degrees -= 360;
    while (degrees < -180)
        degrees += 360;
    return degrees;
}

// Per model and with 0 and 1 interharmonics, U and I of channels 1 and 2 at the simulator's
// own, non-integer rate: U 230 V with a third harmonic of 6.9 V, I 5·c A with a fifth of c A,
// I lagging U of channel 1 by 30°·c, P, Q and S of the fundamental, every other line about 0.
TEST(SpectrumOfACapture, BothChannelsOfEachModelMatchTheSignalModel)
{
    using M = sim::SignalModel;
    const std::string golden =
        JUVANO_SOURCE_DIR "/tests/controller/recording/fft/spectrum_golden.py";
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", "import numpy"}).exitCode, 0)
        << "python3 with numpy is needed (scripts/setup installs python3-numpy)";
    const struct
    {
        const char* model;
        float wantedRate; // 0: the rate the instrument samples at after SetupMemory
        int32_t interharmonics;
        std::vector<std::string> simArgs;
    } cases[] = {
        {"VXM240", 0.0f, 0, {"--set", "memory=90000"}},
        {"VXM240", 0.0f, 1, {"--set", "memory=90000"}},
        // A seventieth of the fastest rate: the time base's divisor, not a whole number.
        {"VXM360", 42857.0f, 0, {}},
        {"VXM360", 42857.0f, 1, {}},
    };
    const std::vector<int> channels{1, 2};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + ", interharmonics " + std::to_string(c.interharmonics));
        const std::string folder = MakeTempDir("spectrum");
        struct Cleanup
        {
            std::string path;
            ~Cleanup() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
        } cleanup{folder};

        ModelOnSim sim(c.model, true, c.simArgs);
        if (c.wantedRate > 0)
        {
            float rate = c.wantedRate;
            ASSERT_TRUE(sim.Dev().SetRecordingRate(rate)) << sim.Dev().GetSetupFailure();
        }
        SamplingSetup setup(&sim.Dev());
        ASSERT_EQ(setup.SetupMemory(), 0);
        JVWaveformParams& params = setup.GetWaveformParams();
        ASSERT_GT(params.m_recordRate, 1000.0f);
        ASSERT_NE(params.m_recordRate, std::round(params.m_recordRate))
            << "the capture is to run at a rate that is no whole number";

        std::vector<JVSamplingRq> requests;
        // U of channel 1 is asked for its phase first: every phase refers to it.
        std::vector<JVSpectrumRq> spectra{JVSpectrumRq('U', 'P', 1), JVSpectrumRq('F', 'F', 1)};
        for (int ch : channels)
        {
            requests.push_back({'u', ch, 0, 0});
            requests.push_back({'i', ch, 0, 0});
            for (char q : {'U', 'I'})
                for (char kind : {'A', 'P'})
                    if (!(ch == 1 && q == 'U' && kind == 'P'))
                        spectra.push_back(JVSpectrumRq(q, kind, ch));
            for (char q : {'P', 'Q', 'S'})
                spectra.push_back(JVSpectrumRq(q, 'A', ch));
        }
        setup.SetRequests(requests);
        params.m_fundamentalFrequency = float(M::kFrequency);
        params.m_maximumHarmonic = 10;
        params.m_numberOfInterharmonics = c.interharmonics;
        params.m_spectrumRequests = spectra;
        const uint32_t n = 3000;
        ASSERT_EQ(setup.RecordSamples(n), 0);

        const wxString path = folder + "/capture.jvs";
        auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(requests));
        header->SetWaveformParams(params);
        JVRec rec(JVREC_SAMPLING, header);
        ASSERT_TRUE(rec.Create(path));
        ASSERT_EQ(
            setup.TransferSamples(setup.FreeTransferStart(n), params.m_memoryStop, 4000, 5, &rec),
            0);
        ASSERT_TRUE(rec.Flush());
        ASSERT_GE(rec.GetNumRows(), n);
        const wxString spectrumPath = SpectrumPathFor(path);
        SpectrumFileResult result = WriteSpectrumFile(rec, spectrumPath, SpectrumFirstBin(params));
        ASSERT_TRUE(result.Ok()) << result.error;
        result.recording->Close();
        rec.Close();

        // In process: the fundamental's line and the column order above.
        JVRec spectrum;
        ASSERT_TRUE(spectrum.LoadFile(spectrumPath));
        const uint32_t fundamental = uint32_t(c.interharmonics + 1);
        ASSERT_EQ(spectrum.GetNumRows(), 11u * fundamental);
        EXPECT_FLOAT_EQ(float(spectrum.GetValue(fundamental, 1)), float(M::kFrequency));
        EXPECT_NEAR(spectrum.GetValue(fundamental, 0), 0.0, 1e-4);
        size_t column = 2;
        for (int ch : channels)
        {
            const double u = M::kVoltage;
            const double i = M::kCurrentPerChannel * ch;
            const double phi = M::kPhaseStepDeg * ch;
            const double ua = spectrum.GetValue(fundamental, column++);
            double up = 0.0;
            if (ch != 1)
                up = spectrum.GetValue(fundamental, column++);
            const double ia = spectrum.GetValue(fundamental, column++);
            const double ip = spectrum.GetValue(fundamental, column++);
            const double p = spectrum.GetValue(fundamental, column++);
            const double q = spectrum.GetValue(fundamental, column++);
            const double s = spectrum.GetValue(fundamental, column++);
            EXPECT_NEAR(ua, u, 1e-3 * u) << "channel " << ch;
            EXPECT_NEAR(up, 0.0, 0.1) << "channel " << ch;
            EXPECT_NEAR(ia, i, 1e-3 * i) << "channel " << ch;
            EXPECT_NEAR(Wrapped(ip), -phi, 0.1) << "channel " << ch;
            const double rad = phi * 3.14159265358979323846 / 180.0;
            EXPECT_NEAR(p, u * i * std::cos(rad), 1e-3 * u * i) << "channel " << ch;
            EXPECT_NEAR(q, u * i * std::sin(rad), 1e-3 * u * i) << "channel " << ch;
            EXPECT_NEAR(s, u * i, 1e-3 * u * i) << "channel " << ch;
        }
        spectrum.Close();

        // python3 reads the jvh: every line of every column against numpy and the model.
        const std::string model = folder + "/model.json";
        std::ofstream(model) << SignalModelJson(channels);
        const ProgramRun check =
            RunProgram({"/usr/bin/python3", golden, std::string(path.utf8_str()),
                        std::string(spectrumPath.utf8_str()), model});
        EXPECT_EQ(check.exitCode, 0) << check.All();
        EXPECT_NE(check.out.find("all columns agree"), std::string::npos) << check.All();
    }
}

} // namespace
} // namespace yrk::test
