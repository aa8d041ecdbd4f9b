// The harmonics chart program against the fake controller: 41 bars from the newest row of a
// list of orders, the value axis that grows and never shrinks, the logarithmic scale switched
// off with its range kept, the zoom steps; then a spectrum recording (one bar per row, the hint
// with the bin frequency) and an ordinary recording after it (one bar per column again).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/common/vxmdataformatter.h"
#include "src/protocol/jvprotocolpayload.h"
#include "tests/plugins/addon_bars/harmfixture.h"
#include "tests/plugins/addon_chart/livesupport.h"

using namespace charttest;
using namespace yrk::test;
using rawpeer::U32;

namespace
{

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Packet 11 that makes the request the plug-in's only one.
std::string Only(const yrk::JVRq& rq)
{
    const std::vector<uint8_t> records = yrk::EncodeRecords({rq});
    return Bytes(yrk::EncodeRequestsAdded(0, records, records));
}

double Order(int k)
{
    return 100.0 / double(k + 1);
}

// The bars of the first row: the formula's, with an exact 0, a negative value and a NaN.
std::vector<double> FirstRow()
{
    std::vector<double> row;
    for (int k = 0; k <= 40; ++k)
        row.push_back(k == 3 ? 0.0 : k == 5 ? -Order(k) : k == 7 ? std::nan("") : Order(k));
    return row;
}

void ExpectBars(const std::string& state, const std::vector<double>& want)
{
    const std::vector<double> got = ListField(state, "colmax");
    ASSERT_EQ(got.size(), want.size()) << state;
    for (size_t k = 0; k < want.size(); ++k)
    {
        if (std::isnan(want[k]))
            EXPECT_TRUE(std::isnan(got[k])) << "bar " << k;
        else
            EXPECT_NEAR(got[k], want[k], std::fabs(want[k]) * 1e-6) << "bar " << k;
    }
}

// The top of the value axis is the value, within the one pixel the origin is rounded to (a
// factor of 10^(1/scale) on the logarithmic axis).
void ExpectTop(const std::string& state, double value)
{
    const double top = DoubleField(state, "rangetop");
    EXPECT_LE(std::fabs(std::log10(top) - std::log10(value)), 1.0 / DoubleField(state, "scale"))
        << state;
}

// The mouse of the X server onto the plot's client point (x, y).
void MoveMouse(const std::string& state, int x, int y)
{
    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int sx = std::atoi(at.c_str()), sy = std::atoi(at.substr(at.find(',') + 1).c_str());
    const std::string command =
        "xdotool mousemove " + std::to_string(sx + x) + " " + std::to_string(sy + y);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace

TEST(BarsProgram, LiveBarsAreTheNewestRowsMagnitudesOnAnAxisThatOnlyGrows)
{
    FakeRoad road("addon_bars");
    ASSERT_TRUE(road.Start(21));
    PlotPluginProcess& p = road.Plugin();
    std::string state = p.State();
    EXPECT_NE(state.find("title=Harmonics (ID: 21) enabled=1 shown=1"), std::string::npos) << state;
    EXPECT_EQ(Quoted(state, "caption"), "harmonics");
    EXPECT_EQ(IntField(state, "type"), 2) << state;
    EXPECT_EQ(IntField(state, "bargap"), 2) << state;
    EXPECT_EQ(IntField(state, "labelspacing"), 100) << state;

    ASSERT_TRUE(road.Share(RawRecord("UHARM", 0, 40, 1), 1, 41));
    std::vector<double> row = FirstRow();
    ASSERT_TRUE(road.WriteRow(row));
    ASSERT_TRUE(road.WaitPoints(41));
    ASSERT_TRUE(
        p.WaitNotes([&](const auto&) { return ListField(p.State(), "colmax").size() == 41; }));
    state = p.State();
    EXPECT_EQ(Quoted(state, "ylabel"), "UHARM1 (0:40)") << state;
    std::vector<double> magnitudes;
    for (int k = 0; k <= 40; ++k)
        magnitudes.push_back(k == 3 ? 1e-6 : k == 7 ? std::nan("") : Order(k));
    ExpectBars(state, magnitudes);
    ExpectTop(state, 100.0);

    // A larger magnitude widens the axis; when it is gone the axis stays.
    row[10] = -500.0;
    ASSERT_TRUE(road.WriteRow(row));
    ASSERT_TRUE(
        p.WaitNotes([&](const auto&) { return DoubleField(p.State(), "rangetop") > 400.0; }));
    ExpectTop(p.State(), 500.0);
    std::vector<double> small(41, 2.0);
    ASSERT_TRUE(road.WriteRow(small));
    ASSERT_TRUE(p.WaitNotes([&](const auto&) { return ListField(p.State(), "colmax") == small; }));
    state = p.State();
    ExpectTop(state, 500.0);
    EXPECT_NEAR(DoubleField(state, "sourcemax"), 500.0, 1e-9) << state;

    // The linear scale keeps the range.
    EXPECT_EQ(p.Command("menu 6003"), "done menu 6003");
    state = p.State();
    EXPECT_EQ(IntField(state, "type"), 1) << state;
    EXPECT_NEAR(DoubleField(state, "rangetop"), 500.0, 1.0 / DoubleField(state, "scale")) << state;
    EXPECT_NEAR(DoubleField(state, "rangebottom"), 0.0, 1.0 / DoubleField(state, "scale")) << state;
    p.Command("menu 6003");
    EXPECT_EQ(IntField(p.State(), "type"), 2);

    // The wheel steps the bar width: from one bar per pixel, zooming in gives 2 pixels.
    for (int i = 0; i < 200 && IntField(p.State(), "xzoom") != 2; ++i)
        p.Command("wheel 120");
    ASSERT_EQ(IntField(p.State(), "xzoom"), 2);
    p.Command("wheel -120");
    state = p.State();
    EXPECT_EQ(IntField(state, "xzoom"), 1);
    EXPECT_EQ(IntField(state, "pixelsperbar"), 1);
    p.Command("wheel -120");
    state = p.State();
    EXPECT_EQ(IntField(state, "xzoom"), -2);
    EXPECT_EQ(IntField(state, "pixelsperbar"), 2);
    // The tools step too, and "Zoom to window" fits the 41 bars.
    p.Command("tool 6006");
    EXPECT_EQ(IntField(p.State(), "xzoom"), -3);
    p.Command("tool 6005");
    EXPECT_EQ(IntField(p.State(), "xzoom"), -2);
    p.Command("tool 6004");
    state = p.State();
    const int width = std::atoi(PlotPluginProcess::Field(state, "plot").c_str());
    EXPECT_EQ(IntField(state, "xzoom"), -int(width / 41)) << state;
    road.Stop();
}

TEST(BarsProgram, ASpectrumRecordingShowsOneBarPerRowAndTheHintItsFrequency)
{
    // The mouse is moved for the hint: on an X server of the test's own.
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    FakeRoad road("addon_bars");
    ASSERT_TRUE(road.Start(22));
    PlotPluginProcess& p = road.Plugin();
    const std::string spectrum = road.Dir().File("bins.jvh");
    ASSERT_TRUE(harmtest::WriteSpectrum(spectrum, 50));
    road.Ctrl().Send(11, Only(harmtest::SpectrumAmplitude().ToRq()));
    road.Ctrl().Send(22, FakeController::Text(spectrum));
    ASSERT_TRUE(
        p.WaitNotes([&](const auto&) { return ListField(p.State(), "colmax").size() == 50; }))
        << p.State();
    std::string state = p.State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "spectrum"), "1") << state;
    EXPECT_EQ(IntField(state, "points"), 50) << state;
    std::vector<double> want;
    for (unsigned k = 0; k < 50; ++k)
    {
        const double a = harmtest::BinAmplitude(k);
        want.push_back(a == 0.0 ? 1e-6 : std::fabs(a));
    }
    ExpectBars(state, want);
    // The hint over bar 8: its order, the bin's frequency from column 0, its value.
    const int pixels = IntField(state, "pixelsperbar");
    const int ruler = IntField(state, "yruler");
    MoveMouse(state, ruler + 8 * pixels + pixels / 2, 60);
    ASSERT_TRUE(p.WaitNotes([&](const auto&)
                            { return PlotPluginProcess::Field(p.State(), "hintshown") == "1"; }))
        << p.State();
    const std::string hint = Quoted(p.State(), "hint");
    // The bar under the mouse (8, unless the plot moved meanwhile): its order, its bin's
    // frequency, its value as the column's formatter writes it (the plug-in's digits and
    // decimal mark).
    const unsigned bar = unsigned(std::atoi(hint.c_str() + std::strlen("(Harmonic ")));
    ASSERT_LT(bar, 50u) << hint;
    EXPECT_EQ(bar, 8u) << hint;
    yrk::VXMDataFormatter format(6, ',', 2, harmtest::SpectrumAmplitude().ToRq().GetUnit(), true);
    const std::string value(
        format.Format(float(std::fabs(harmtest::BinAmplitude(bar)))).utf8_str());
    char frequency[32];
    std::snprintf(frequency, sizeof frequency, "%.3f", harmtest::BinFrequency(bar));
    EXPECT_EQ(hint, "(Harmonic " + std::to_string(bar) + " (" + frequency + "), y = " + value + ")")
        << hint;

    // An ordinary recording afterwards: one bar per column of its last row again.
    const std::string ordinary = road.Dir().File("orders.jvr");
    ASSERT_TRUE(harmtest::WriteHarmonics(ordinary, 4, {0.0, -1.5, 2.0, 3.0, 4.0}));
    road.Ctrl().Send(11, Only(harmtest::HarmonicsRq(4)));
    road.Ctrl().Send(22, FakeController::Text(ordinary));
    ASSERT_TRUE(
        p.WaitNotes([&](const auto&) { return ListField(p.State(), "colmax").size() == 5; }))
        << p.State();
    state = p.State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "spectrum"), "0") << state;
    ExpectBars(state, {1e-6, 1.5, 2.0, 3.0, 4.0});
    MoveMouse(state, IntField(state, "yruler") + 2 * IntField(state, "pixelsperbar") + 1, 60);
    ASSERT_TRUE(p.WaitNotes(
        [&](const auto&) { return Quoted(p.State(), "hint").rfind("(Harmonic 2, y = ", 0) == 0; }))
        << p.State();
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
    {
        const std::string command = std::string("import -display \"$DISPLAY\" -window root ") +
                                    dir + "/addon_bars_recording.png";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}
