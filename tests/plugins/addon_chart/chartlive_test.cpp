// The time plot on the whole road, tried as a new user would: the simulated instrument with its
// formula, the real controller and addon_chart started with "-p". "Request value" opens the
// controller's selection, a value is picked with the keyboard, the acquisition runs; the strip
// counts the rows, the columns hold the formula's values, the hint shows them as the value
// formatter writes them; the wheel, the zoom commands, panning, the zoom rectangle and the fit
// on live data; a recording made through the controller and viewed again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "src/common/vxmdataformatter.h"
#include "tests/plugins/addon_chart/livesupport.h"

using namespace charttest;

namespace
{

// The formula's value of UTRMS on channel 1 in a record of the given phase (n mod 8).
double Formula(int phase)
{
    return apptest::Expected("UTRMS", 1, phase);
}

// The phase (0 to 7) of a value of the formula; -1 when the value is none of them.
int PhaseOf(double v)
{
    const double eighths = (v - Formula(0)) * 8.0;
    const long phase = std::lround(eighths);
    return phase >= 0 && phase <= 7 && std::fabs(eighths - double(phase)) < 1e-3 ? int(phase) : -1;
}

// Every column's value is the formula's, one record after the other.
void ExpectConsecutive(const std::vector<double>& values)
{
    ASSERT_FALSE(values.empty());
    int previous = -1;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int phase = PhaseOf(values[i]);
        EXPECT_GE(phase, 0) << "column " << i << ": " << values[i];
        if (previous >= 0 && phase >= 0)
        {
            EXPECT_EQ(phase, (previous + 1) % 8) << "column " << i;
        }
        previous = phase;
    }
}

} // namespace

TEST(ChartLive, AValuePickedInTheControllersSelectionIsPlottedAsTheFormulaGivesIt)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("chartlive");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& p = road.Start("addon_chart");
    ASSERT_TRUE(road.R().App().WaitForMessage("plugin name Plot")) << road.R().Report();
    const std::string serial = road.Registered(p);
    ASSERT_FALSE(serial.empty()) << p.NotesText();
    ASSERT_TRUE(road.Request(p, serial, "UTRMS", "UTRMS1")) << road.R().Report() << p.State();
    EXPECT_EQ(Quoted(p.State(), "strip1"), "Plotting UTRMS1");

    ASSERT_TRUE(road.Restart()) << road.R().Report();
    ASSERT_TRUE(apptest::WaitUntil([&] { return IntField(p.State(), "points") >= 40; }, 90))
        << road.R().Report() << p.State();
    LiveRoad::Screenshot("chart_live");
    ASSERT_TRUE(road.Pause());
    // Once stopped, the plot holds what the strip counts.
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return PlotPluginProcess::Field(state, "refreshing") == "0";
        },
        60));
    const int points = IntField(state, "points");
    EXPECT_EQ(Quoted(state, "strip2"), "Plotted values: " + std::to_string(points)) << state;
    ASSERT_EQ(IntField(state, "xzoom"), 1) << state;
    ExpectConsecutive(ListField(state, "colmax"));
    EXPECT_EQ(ListField(state, "colmax"), ListField(state, "colmin"));
    EXPECT_DOUBLE_EQ(DoubleField(state, "min"), Formula(0)) << state;
    EXPECT_DOUBLE_EQ(DoubleField(state, "max"), Formula(7)) << state;

    // Two points per column: each column's minimum and maximum are two records in a row.
    state = [&]
    {
        p.Command("wheel 120");
        return p.State();
    }();
    ASSERT_EQ(IntField(state, "xzoom"), 2);
    const std::vector<double> maxima = ListField(state, "colmax"),
                              minima = ListField(state, "colmin");
    ASSERT_EQ(maxima.size(), minima.size());
    for (size_t c = 0; c + 1 < maxima.size(); ++c)
    {
        const int hi = PhaseOf(maxima[c]), lo = PhaseOf(minima[c]);
        EXPECT_TRUE((hi == lo + 1) || (hi == 7 && lo == 0)) << "column " << c;
    }
    state = [&]
    {
        p.Command("wheel -120");
        return p.State();
    }();
    ASSERT_EQ(IntField(state, "xzoom"), 1);

    // The hint over column 10: its point's number and value as the value formatter writes it.
    const int start = IntField(state, "start");
    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int x = std::atoi(at.c_str()) + IntField(state, "yruler") + 10;
    const int y = std::atoi(at.substr(at.find(',') + 1).c_str()) + 40;
    // The pointer comes from outside the plot, as a user's does: where the closed value
    // selection left it may already be over the plot, and then no entering is seen.
    ASSERT_EQ(Xdo("mousemove 1270 1010"), 0);
    ASSERT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
    ASSERT_TRUE(apptest::WaitUntil(
        [&] { return PlotPluginProcess::Field(p.State(), "hintshown") == "1"; }, 30))
        << p.State();
    // The column's formatter: the plug-in's six digits and decimal comma.
    yrk::VXMDataFormatter format(6, ',', 2, "V", true);
    const std::string text(format.Format(ListField(state, "colmax")[10]).utf8_str());
    EXPECT_EQ(Quoted(p.State(), "hint"),
              "(x = " + std::to_string(start + 10) + " y = " + text + ")");
    LiveRoad::Screenshot("chart_live_hint");

    // The real mouse and keyboard: a click gives the plot the focus, so the keypad reaches it;
    // the wheel turned over the plot zooms (the toolkit gives it to the window under the mouse).
    const int ticks = IntField(state, "tickdistance"), spacing = IntField(state, "labelspacing");
    ASSERT_EQ(Xdo("click 1"), 0);
    ASSERT_TRUE(
        apptest::WaitUntil([&] { return PlotPluginProcess::Field(p.State(), "focus") == "1"; }, 30))
        << p.State();
    ASSERT_EQ(Xdo("key KP_Add KP_Add KP_Multiply"), 0);
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return IntField(state, "tickdistance") == ticks + 2 &&
                   IntField(state, "labelspacing") == spacing + 1;
        },
        30))
        << state;
    ASSERT_EQ(Xdo("click 4"), 0);
    ASSERT_TRUE(apptest::WaitUntil([&] { return IntField(p.State(), "xzoom") == 2; }, 30))
        << p.State();
    ASSERT_EQ(Xdo("click 5"), 0);
    ASSERT_TRUE(apptest::WaitUntil([&] { return IntField(p.State(), "xzoom") == 1; }, 30))
        << p.State();

    // The wheel: 2, 1, -2, -3 and back.
    p.Command("wheel 120");
    for (int zoom : {1, -2, -3})
    {
        p.Command("wheel -120");
        EXPECT_EQ(IntField(p.State(), "xzoom"), zoom);
    }
    for (int zoom : {-2, -1, 2})
    {
        p.Command("wheel 120");
        EXPECT_EQ(IntField(p.State(), "xzoom"), zoom);
    }
    // Zoom in and out keep the middle value.
    const auto middle = [](const std::string& s)
    {
        const std::string plot = PlotPluginProcess::Field(s, "plot");
        const int height = std::atoi(plot.substr(plot.find('x') + 1).c_str());
        return (DoubleField(s, "origin") - height / 2) / DoubleField(s, "scale");
    };
    state = p.State();
    const double value = middle(state);
    for (const char* tool : {"tool 6018", "tool 6018", "tool 6017"})
    {
        p.Command(tool);
        state = p.State();
        EXPECT_NEAR(middle(state), value, 3.0 / DoubleField(state, "scale")) << tool;
    }
    EXPECT_EQ(IntField(state, "xzoom"), 2) << state;

    // The fit, then panning: the curve follows the mouse and stops at the first point.
    state = [&]
    {
        p.Command("mouse leftdclick 100 60");
        return p.State();
    }();
    const int fitted = IntField(state, "xzoom");
    // Zoomed in as far as the points fill the width: ceil(-width / points) pixels per point.
    EXPECT_EQ(fitted, int(std::ceil(-double(PlotWidth(state)) / points))) << state;
    p.Command("wheel -120");
    p.Command("wheel -120");
    state = p.State();
    ASSERT_LT(IntField(state, "xzoom"), fitted);
    const int before = IntField(state, "start");
    p.Command("mouse leftdown 200 60");
    // One point per pixel, whatever the zoom.
    state = [&]
    {
        p.Command("mouse drag 195 80");
        return p.State();
    }();
    EXPECT_EQ(IntField(state, "start"), before + 5) << state;
    state = [&]
    {
        p.Command("mouse drag 4000 80");
        return p.State();
    }();
    EXPECT_EQ(IntField(state, "start"), 0) << state;
    p.Command("mouse leftup 4000 80");

    // The zoom rectangle over the middle of the plot zooms into both axes.
    p.Command("mouse leftdclick 100 60");
    state = [&]
    {
        p.Command("tool 6006");
        return p.State();
    }();
    const double scale = DoubleField(state, "scale");
    const int zoom = IntField(state, "xzoom");
    const int w = PlotWidth(state);
    p.Command("mouse leftdown " + std::to_string(w / 3) + " 30");
    p.Command("mouse drag " + std::to_string(2 * w / 3) + " 90");
    state = [&]
    {
        p.Command("mouse leftup " + std::to_string(2 * w / 3) + " 90");
        return p.State();
    }();
    EXPECT_GT(DoubleField(state, "scale"), scale) << state;
    EXPECT_LT(IntField(state, "xzoom"), zoom) << state;
    LiveRoad::Screenshot("chart_live_zoomed");
}

TEST(ChartLive, ARecordingMadeThroughTheControllerIsViewedWithTheFilesCells)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("chartrec");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& p = road.Start("addon_chart");
    const std::string serial = road.Registered(p);
    ASSERT_FALSE(serial.empty());
    ASSERT_TRUE(road.Request(p, serial, "UTRMS", "UTRMS1")) << road.R().Report();
    const std::string file = road.R().Home() + "/chart.jvr";
    ASSERT_TRUE(road.R().Command("record " + file)) << road.R().Report();
    ASSERT_TRUE(apptest::WaitUntil([&] { return IntField(p.State(), "points") >= 30; }, 90))
        << road.R().Report() << p.State();
    ASSERT_TRUE(road.R().Command("stoprecord")) << road.R().Report();
    ASSERT_TRUE(road.R().Command("view " + file)) << road.R().Report();
    // The file's cells as python reads them: the header's request list gives the columns, the
    // file's length the whole rows; the first 64 cells of UTRMS on channel 1.
    const std::string script = road.R().Home() + "/cells.py";
    std::ofstream(script)
        << "import struct, sys, xml.etree.ElementTree as ET\n"
           "data = open(sys.argv[1], 'rb').read()\n"
           "head = ET.fromstring(data[:30000].split(b'\\0')[0])\n"
           "columns, column, kind = 0, None, '<i'\n"
           "for r in head.find('recordset').findall('request'):\n"
           "    lo, hi = int(r.get('minlist')), int(r.get('maxlist'))\n"
           "    n = hi - lo + 1 if lo >= 0 else 1\n"
           "    if r.get('value') == 'UTRMS' and r.get('channel') == '1':\n"
           "        column, kind = columns, '<f' if r.get('datatype') == '2' else '<i'\n"
           "    columns += n\n"
           "size = 8 + 4 * columns\n"
           "rows = (len(data) - 30000) // size\n"
           "print(rows)\n"
           "for k in range(min(rows, 64)):\n"
           "    at = 30000 + k * size + 8 + 4 * column\n"
           "    print(repr(struct.unpack(kind, data[at:at + 4])[0]))\n";
    std::vector<double> cells;
    {
        FILE* out = popen(("python3 '" + script + "' '" + file + "'").c_str(), "r");
        ASSERT_NE(out, nullptr);
        char line[128];
        while (std::fgets(line, sizeof line, out))
            cells.push_back(std::strtod(line, nullptr));
        pclose(out);
    }
    ASSERT_GE(cells.size(), 31u);
    const int rows = int(cells.front());
    cells.erase(cells.begin());
    EXPECT_GE(rows, 30);
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return IntField(state, "points") == rows &&
                   ListField(state, "colmax").size() == cells.size();
        },
        60))
        << rows << " rows\n"
        << state;
    EXPECT_EQ(IntField(state, "start"), 0) << state;
    EXPECT_EQ(ListField(state, "colmax"), cells) << state;
    ExpectConsecutive(cells);
    EXPECT_EQ(Quoted(state, "strip2"), "Plotted values: " + std::to_string(rows));
    LiveRoad::Screenshot("chart_view_recording");
}

// A sampling recording captured from the simulator is viewed as the controller starts the
// plot for it ("-c -1", its default configuration without plot settings): the follow tool is
// on. Moved with the mouse (which ends autoscale and following) and zoomed in with the wheel,
// one real double-click on the plot fits it whole, the value axis from the curve's minimum to
// its maximum, and keeps following once the user switched following on again; so does one
// "Zoom to window" after zooming in again.
TEST(ChartLive, ASamplingRecordingViewedAfterItsCaptureIsFittedWholeByOneFitAndKeepsFollowing)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("chartwave", {"--set", "memory=90000"});
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const std::string file = road.R().Home() + "/wave.jvs";
    ASSERT_TRUE(road.R().Command("capture samples " + file + " 3000 u1")) << road.R().Report();
    ASSERT_TRUE(road.R().App().WaitForMessage("captured " + file, 120)) << road.R().Report();
    ASSERT_TRUE(road.R().App().WaitForMessage("all stopped mode=4")) << road.R().Report();
    PlotPluginProcess& p = road.Start("addon_chart", "-1");
    ASSERT_FALSE(road.Registered(p).empty()) << p.NotesText();
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = p.State();
            return IntField(state, "points") == 3000 && Quoted(state, "ylabel") == "u1";
        },
        60))
        << road.R().Report() << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "1") << state;
    EXPECT_NE(IntField(state, "flags") & 1, 0) << state;

    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int x = std::atoi(at.c_str()) + IntField(state, "yruler") + PlotWidth(state) / 2;
    const int y = std::atoi(at.substr(at.find(',') + 1).c_str()) + PlotHeight(state) / 2;
    const int fitted = int(std::ceil(3000.0 / PlotWidth(state)));
    // The plot shows all points, its value axis from their minimum to their maximum (the
    // columns of a fit hold every point).
    const auto expectWhole = [&](const std::string& s)
    {
        EXPECT_EQ(IntField(s, "xzoom"), fitted) << s;
        EXPECT_EQ(IntField(s, "start"), 0) << s;
        const double max = DoubleField(s, "max"), min = DoubleField(s, "min");
        EXPECT_GT(max, min) << s;
        const AxisRange axis = ValueAxis(s);
        EXPECT_NEAR(axis.top, max, axis.pixel) << s;
        EXPECT_NEAR(axis.bottom, min, axis.pixel) << s;
    };
    // Moved with the real mouse, up and to the left (on in time), and zoomed in with the wheel
    // until a point takes several pixels.
    const auto moveAndZoomIn = [&]
    {
        ASSERT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
        ASSERT_EQ(Xdo("mousedown 1"), 0);
        ASSERT_EQ(Xdo("mousemove " + std::to_string(x - 60) + " " + std::to_string(y - 30)), 0);
        ASSERT_EQ(Xdo("mouseup 1"), 0);
        ASSERT_TRUE(apptest::WaitUntil(
            [&]
            {
                state = p.State();
                return PlotPluginProcess::Field(state, "followtool") == "0";
            },
            30))
            << state;
        EXPECT_EQ(IntField(state, "flags") & 7, 0) << state;
        for (int turn = 0; turn < 2 || (IntField(state, "xzoom") > 0 && turn < 10); ++turn)
        {
            p.Command("wheel -120");
            state = p.State();
        }
        ASSERT_LT(IntField(state, "xzoom"), 0) << state;
    };

    moveAndZoomIn();
    // Following again, as the user switches it on.
    EXPECT_EQ(p.Command("tool 6004"), "done tool 6004");
    // On a loaded machine the server can take the two presses too far apart for a double
    // click; the user would click again, and so does the test (a few times at most).
    bool fit = false;
    for (int attempt = 0; attempt < 4 && !fit; ++attempt)
    {
        ASSERT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
        ASSERT_EQ(Xdo("click --repeat 2 --delay 60 1"), 0);
        fit = apptest::WaitUntil(
            [&]
            {
                state = p.State();
                return IntField(state, "xzoom") == fitted;
            },
            10);
    }
    ASSERT_TRUE(fit) << state;
    expectWhole(state);
    EXPECT_NE(IntField(state, "flags") & 1, 0) << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "1") << state;
    LiveRoad::Screenshot("chart_view_sampling");

    moveAndZoomIn();
    EXPECT_EQ(p.Command("tool 6019"), "done tool 6019");
    expectWhole(p.State());
}
