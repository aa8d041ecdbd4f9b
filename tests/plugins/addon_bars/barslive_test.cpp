// The harmonics chart on the whole road: the simulator in harmonics mode, the real controller
// and addon_bars started with "-p". The voltage harmonics of channel 1, orders 0 to 40, are
// picked in the controller's selection; 41 bars follow the newest row, bar k the formula's
// value of order k; the axis only grows; the linear scale keeps the range; the wheel steps the
// bar width. Then a spectrum recording viewed through the controller: one bar per bin and the
// hint with the bin's frequency. And a spectrum the controller computed from the simulator's
// samples, viewed as the controller starts the chart for it: the voltage harmonics of the
// signal model from the start, never the frequency axis.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugins/addon_bars/harmfixture.h"
#include "tests/plugins/addon_chart/livesupport.h"
#include "tools/vxmsim/model/signalmodel.h"

using namespace charttest;

namespace
{

// The phase (n mod 8) of the newest row from bar 0; -1 when bar k is not the formula's.
int CheckOrders(const std::vector<double>& bars)
{
    if (bars.size() != 41)
        return -1;
    const double eighths = (bars[0] - apptest::Expected("UHARM", 1, 0, 0)) * 8.0;
    const long phase = std::lround(eighths);
    if (phase < 0 || phase > 7)
        return -1;
    for (int k = 0; k <= 40; ++k)
        if (std::fabs(bars[size_t(k)] - apptest::Expected("UHARM", 1, phase, k)) > 1e-3)
            return -1;
    return int(phase);
}

} // namespace

TEST(BarsLive, TheHarmonicsOfAChannelAreOneBarPerOrderFromTheNewestRow)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("barslive", {"--set", "mode=3"});
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& p = road.Start("addon_bars");
    ASSERT_TRUE(road.R().App().WaitForMessage("plugin name Harmonics")) << road.R().Report();
    const std::string serial = road.Registered(p);
    ASSERT_FALSE(serial.empty());
    // UHARM offers the orders 0 to 99: the list's maximum goes down to 40 before it is added.
    std::string keys = "Tab Tab Tab";
    for (int i = 0; i < 59; ++i)
        keys += " Up";
    keys += " Tab space";
    ASSERT_TRUE(road.Request(p, serial, "UHARM", "UHARM1 (0:40)", keys))
        << road.R().Report() << p.State();
    ASSERT_TRUE(road.Restart()) << road.R().Report();
    std::string state;
    // Several rows, each one's bars the formula's for its record.
    std::vector<int> phases;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            const int phase = CheckOrders(ListField(state, "colmax"));
            if (phase >= 0 && (phases.empty() || phases.back() != phase))
                phases.push_back(phase);
            return phases.size() >= 3;
        },
        90))
        << state;
    EXPECT_EQ(IntField(state, "points"), 41) << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "spectrum"), "0");
    // The axis reaches the largest bar and does not come down between rows.
    const double top = DoubleField(state, "rangetop");
    EXPECT_GE(std::log10(top) + 1.0 / DoubleField(state, "scale"),
              std::log10(apptest::Expected("UHARM", 1, 0, 40)))
        << state;
    LiveRoad::Screenshot("bars_live");
    ASSERT_TRUE(road.Pause());
    ASSERT_TRUE(apptest::WaitUntil(
        [&] { return PlotPluginProcess::Field(p.State(), "refreshing") == "0"; }, 60));
    state = p.State();
    EXPECT_GE(DoubleField(state, "rangetop"), top * 0.999) << state;

    // Linear: the same range.
    p.Command("menu 6003");
    state = p.State();
    EXPECT_EQ(IntField(state, "type"), 1);
    EXPECT_NEAR(DoubleField(state, "rangetop"), DoubleField(state, "sourcemax"),
                1.0 / DoubleField(state, "scale"))
        << state;
    p.Command("menu 6003");

    // The wheel from one bar per pixel gives 2 pixels per bar.
    for (int i = 0; i < 100 && IntField(p.State(), "xzoom") != 2; ++i)
        p.Command("wheel 120");
    p.Command("wheel -120");
    EXPECT_EQ(IntField(p.State(), "pixelsperbar"), 1);
    p.Command("wheel -120");
    EXPECT_EQ(IntField(p.State(), "pixelsperbar"), 2);
    p.Command("tool 6004");
}

TEST(BarsLive, ASpectrumRecordingViewedThroughTheControllerHasABarPerBin)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("barsjvh");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const std::string spectrum = road.R().Home() + "/bins.jvh";
    ASSERT_TRUE(harmtest::WriteSpectrum(spectrum, 50));
    ASSERT_TRUE(road.R().Command("view " + spectrum)) << road.R().Report();
    // Started by the controller's rule after a mode change: "-c -1", the recording's values.
    PlotPluginProcess& p = road.Start("addon_bars", "-1");
    ASSERT_FALSE(road.Registered(p).empty());
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return IntField(state, "points") == 50;
        },
        60))
        << road.R().Report() << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "spectrum"), "1") << state;
    const std::string serial = road.Registered(p);
    // The recording's amplitudes picked in the controller's selection: one bar per bin.
    ASSERT_TRUE(road.Request(p, serial, "HUAM", "HUAM1")) << road.R().Report() << p.State();
    std::vector<double> want;
    for (unsigned k = 0; k < 50; ++k)
    {
        const double a = harmtest::BinAmplitude(k);
        want.push_back(a == 0.0 ? 1e-6 : std::fabs(a));
    }
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            const std::vector<double> bars = ListField(state, "colmax");
            if (bars.size() != want.size())
                return false;
            for (size_t k = 0; k < want.size(); ++k)
                if (std::fabs(bars[k] - want[k]) > want[k] * 1e-6)
                    return false;
            return true;
        },
        60))
        << state;
    // The hint over bin 8: its order and frequency (column 0 of the recording).
    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int pixels = IntField(state, "pixelsperbar");
    const int x = std::atoi(at.c_str()) + IntField(state, "yruler") + 8 * pixels + pixels / 2;
    const int y = std::atoi(at.substr(at.find(',') + 1).c_str()) + 60;
    ASSERT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
    ASSERT_TRUE(apptest::WaitUntil(
        [&] { return Quoted(p.State(), "hint").rfind("(Harmonic 8 (100.000), y = ", 0) == 0; }, 30))
        << p.State();
    LiveRoad::Screenshot("bars_spectrum");

    // An ordinary recording of the orders 0 to 4 afterwards: one bar per column again.
    const std::string ordinary = road.R().Home() + "/orders.jvr";
    ASSERT_TRUE(harmtest::WriteHarmonics(ordinary, 4, {0.0, -1.5, 2.0, 3.0, 4.0}));
    const std::string stopped = "all stopped mode=0";
    const size_t stops = apptest::Occurrences(road.R().App().Messages(), stopped);
    ASSERT_TRUE(road.R().Command("view " + ordinary)) << road.R().Report();
    // The controller refuses a selection request while the plug-ins are being stopped for the
    // new view (the chart leaves the spectrum layout already then, at the mode none): ask only
    // once the controller views the new recording and the chart has its layout.
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            return apptest::Occurrences(road.R().App().Messages(), stopped) > stops &&
                   PlotPluginProcess::Field(p.State(), "spectrum") == "0";
        },
        60))
        << road.R().Report() << p.State();
    ASSERT_TRUE(road.Request(p, serial, "UHARM", "UHARM1 (0:4)")) << road.R().Report() << p.State();
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return ListField(state, "colmax") == std::vector<double>{1e-6, 1.5, 2.0, 3.0, 4.0};
        },
        60))
        << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "spectrum"), "0") << state;
    LiveRoad::Screenshot("bars_ordinary");
}

TEST(BarsLive, TheSpectrumOfTheSimulatorsSamplesShowsItsVoltageHarmonicsFromTheStart)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("barsfft", {"--set", "memory=90000"});
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    apptest::Road& r = road.R();
    // The user's sampling dialog: the voltage amplitudes of channel 1 up to the 40th harmonic
    // of 50 Hz, no interharmonics; the controller captures, analyses and views the spectrum.
    const auto sampling = [&](const std::string& line)
    { return r.Command("sampling " + line) && r.App().WaitForMessage("sampling done " + line); };
    const std::string jvs = r.Home() + "/fft.jvs", jvh = r.Home() + "/fft.jvh";
    ASSERT_TRUE(r.Command("sampling file " + jvs)) << r.Report();
    ASSERT_TRUE(r.Command("menu 1016")) << r.Report();
    ASSERT_TRUE(r.App().WaitForMessage("sampling shown")) << r.Report();
    for (const char* line : {"select HUAM1", "check autocheck 0", "type fundamental 50",
                             "spin interharmonics 0", "press startsampling"})
        ASSERT_TRUE(sampling(line)) << line << "\n" << r.Report();
    ASSERT_TRUE(r.App().WaitForMessage("captured " + jvh, 180)) << r.Report();
    ASSERT_TRUE(r.App().WaitForMessage("all stopped mode=4")) << r.Report();

    // Started for the viewed recording: its requests in column order, the frequency first.
    PlotPluginProcess& p = road.Start("addon_bars", "-1");
    ASSERT_FALSE(road.Registered(p).empty()) << p.NotesText();
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return PlotPluginProcess::Field(state, "spectrum") == "1" &&
                   ListField(state, "colmax").size() == 41;
        },
        60))
        << r.Report() << state;
    EXPECT_EQ(Quoted(state, "ylabel"), "HUAM1") << state;
    const std::vector<double> bars = ListField(state, "colmax");
    using Model = yrk::sim::SignalModel;
    // RMS values: the fundamental within 0.5 %, the third harmonic within 0.5 % of the
    // fundamental; every other line is the samples' noise, far below either.
    EXPECT_NEAR(bars[1], Model::kVoltage, 0.005 * Model::kVoltage) << state;
    EXPECT_NEAR(bars[3], Model::kVoltageH3 * Model::kVoltage, 0.005 * Model::kVoltage) << state;
    for (size_t k = 0; k < bars.size(); ++k)
    {
        if (k != 1 && k != 3)
        {
            EXPECT_LT(bars[k], 0.001 * Model::kVoltage) << "bar " << k << "\n" << state;
        }
    }
    LiveRoad::Screenshot("bars_fft");
}
