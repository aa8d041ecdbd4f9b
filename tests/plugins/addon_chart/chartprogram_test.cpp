// The time plot program against the fake controller: what a new user sees before a value
// comes, the keypad keys and the context menu, rows drawn from the shared memory with the
// strip counting them, the wheel, the zoom commands, panning, the zoom rectangle and the fit,
// a sideways drag and the hint with the real mouse, and the settings loaded and saved through
// the configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <tinyxml2.h>

#include "tests/plugins/addon_chart/charttest_support.h"
#include "tests/plugins/addon_chart/livesupport.h"

using namespace charttest;
using namespace yrk::test;
using rawpeer::U32;

namespace
{

// Numeric keypad key codes of the toolkit.
constexpr int KeyMultiply = 387, KeyAdd = 388, KeySubtract = 390, KeyDivide = 392;

std::string Key(int code)
{
    return "key " + std::to_string(code);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The context menu with the lines painter and neither autorange, autoscale nor follow ticked.
const char* const UntickedPopup = "popup Appearance {Bars, Spline, Lines*} | - | Autorange | "
                                  "Autoscale | Follow | X Ruler* | Y Ruler* | Enable zoom | "
                                  "Zoom to width";

// Until the program noted the pop-up menu with these items.
bool NotedPopup(PlotPluginProcess& p, const std::string& items)
{
    return p.WaitNotes([&](const auto& notes)
                       { return std::find(notes.begin(), notes.end(), items) != notes.end(); });
}

// The state after a command, once the program noted it done.
std::string After(PlotPluginProcess& p, const std::string& line)
{
    EXPECT_EQ(p.Command(line), "done " + line);
    return p.State();
}

} // namespace

TEST(ChartProgram, BeforeAValueTheStripSaysSoAndTheKeysKeepTheirLimits)
{
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(7));
    PlotPluginProcess& p = road.Plugin();
    std::string state = p.State();
    EXPECT_NE(state.find("title=Plot (ID: 7) enabled=1 shown=1"), std::string::npos) << state;
    EXPECT_EQ(Quoted(state, "strip1"), "No value selected") << state;
    EXPECT_EQ(Quoted(state, "strip2"), "Plotted values: 0") << state;
    EXPECT_EQ(Quoted(state, "ylabel"), "[none]") << state;
    EXPECT_EQ(Quoted(state, "caption"), "measuring cycle") << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "1") << state;
    // "Request value": the controller's selection for at most one value.
    EXPECT_EQ(p.Command("tool 6001"), "done tool 6001");
    const RawFrame f = road.Ctrl().ReadCode(10);
    EXPECT_EQ(f.data, U32(1));

    // The keypad: label spacing and tick distance, each within its limits.
    const int spacing = IntField(state, "labelspacing");
    state = After(p, Key(KeyMultiply));
    EXPECT_EQ(IntField(state, "labelspacing"), spacing + 1);
    state = After(p, Key(KeyDivide));
    EXPECT_EQ(IntField(state, "labelspacing"), spacing);
    const int ticks = IntField(state, "tickdistance");
    state = After(p, Key(KeyAdd));
    EXPECT_EQ(IntField(state, "tickdistance"), ticks + 1);
    state = After(p, Key(KeySubtract));
    EXPECT_EQ(IntField(state, "tickdistance"), ticks);
    const std::string limits = road.Dir().File("limits.xml");
    WriteFile(limits, "<config><visuals mindeltax=\"1\" mindeltay=\"100\"/></config>");
    state = After(p, "config " + limits);
    state = After(p, Key(KeyDivide));
    EXPECT_EQ(IntField(state, "labelspacing"), 1);
    state = After(p, Key(KeyAdd));
    EXPECT_EQ(IntField(state, "tickdistance"), 100);
    WriteFile(limits, "<config><visuals mindeltax=\"500\" mindeltay=\"10\"/></config>");
    After(p, "config " + limits);
    state = After(p, Key(KeyMultiply));
    EXPECT_EQ(IntField(state, "labelspacing"), 500);
    state = After(p, Key(KeySubtract));
    EXPECT_EQ(IntField(state, "tickdistance"), 10);
    // Any other key only redraws.
    state = After(p, "key 65");
    EXPECT_EQ(IntField(state, "labelspacing"), 500);

    // The context menu holds the painters and the switches, each ticked as it stands.
    EXPECT_EQ(p.Command("mouse rightdown 200 100"), "done mouse rightdown 200 100");
    EXPECT_TRUE(NotedPopup(p, UntickedPopup)) << p.NotesText();
}

TEST(ChartProgram, RowsAreCountedAndTheWheelZoomAndPanMoveThePlotAsTheUserExpects)
{
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(8));
    PlotPluginProcess& p = road.Plugin();
    ASSERT_TRUE(road.Share(RawRecord("UTRMS", -1, -1, 1), 1, 1));
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(road.WriteRow({230.0 + (i % 8) / 8.0 + (i % 100) * 0.01}));
    ASSERT_TRUE(road.WaitPoints(1500)) << p.NotesText();
    std::string state = p.State();
    EXPECT_EQ(Quoted(state, "strip1"), "Plotting UTRMS1") << state;
    EXPECT_EQ(Quoted(state, "strip2"), "Plotted values: 1500") << state;
    EXPECT_EQ(Quoted(state, "ylabel"), "UTRMS1") << state;
    // Following, and autoscaled onto the column's extremes.
    EXPECT_NE(IntField(state, "flags") & 1, 0) << state;
    EXPECT_NEAR(DoubleField(state, "max"), 231.865, 1e-3) << state;
    EXPECT_NEAR(DoubleField(state, "min"), 230.0, 1e-3) << state;

    // The wheel: 1 up to 2, then down 1, -2, -3 and up again -2, -1, 2.
    state = After(p, "wheel 120");
    EXPECT_EQ(IntField(state, "xzoom"), 2);
    for (int zoom : {1, -2, -3})
    {
        state = After(p, "wheel -120");
        EXPECT_EQ(IntField(state, "xzoom"), zoom);
    }
    for (int zoom : {-2, -1, 2})
    {
        state = After(p, "wheel 120");
        EXPECT_EQ(IntField(state, "xzoom"), zoom);
    }
    // With Ctrl the value axis zooms; with Shift only the bars' gap changes, never below 0.
    const double scale = DoubleField(state, "scale");
    state = After(p, "wheel 120 ctrl");
    EXPECT_NEAR(DoubleField(state, "scale"), scale * 1.33, scale * 1e-6) << state;
    EXPECT_EQ(IntField(state, "xzoom"), 2);
    EXPECT_EQ(p.Command("popup 6016"), "done popup 6016");
    state = After(p, "wheel -120 shift");
    EXPECT_EQ(IntField(state, "bargap"), 0) << state;
    state = After(p, "wheel 120 shift");
    EXPECT_EQ(IntField(state, "bargap"), 1) << state;
    EXPECT_EQ(IntField(state, "xzoom"), 2);
    p.Command("popup 6008");

    // The zoom commands keep the middle value and step the x zoom: out at -2 gives 2, in at 1
    // gives -2.
    p.Command("tool 6004"); // follow off: the rows stay where they are
    state = p.State();
    const auto middle = [](const std::string& s)
    {
        const double scale = DoubleField(s, "scale");
        const double origin = DoubleField(s, "origin");
        const int height = std::atoi(PlotPluginProcess::Field(s, "plot")
                                         .substr(PlotPluginProcess::Field(s, "plot").find('x') + 1)
                                         .c_str());
        return (origin - height / 2) / scale;
    };
    const double value = middle(state);
    state = After(p, "tool 6018");
    EXPECT_EQ(IntField(state, "xzoom"), 1);
    EXPECT_NEAR(middle(state), value, 3.0 / DoubleField(state, "scale"));
    state = After(p, "tool 6018");
    EXPECT_EQ(IntField(state, "xzoom"), -2);
    EXPECT_NEAR(middle(state), value, 3.0 / DoubleField(state, "scale"));
    state = After(p, "tool 6017");
    EXPECT_EQ(IntField(state, "xzoom"), 2);
    EXPECT_NEAR(middle(state), value, 3.0 / DoubleField(state, "scale"));

    // Panning: the curve follows the mouse both ways, switches the follow tool off and stops
    // at the first point.
    p.Command("tool 6004"); // follow on again
    state = p.State();
    ASSERT_EQ(PlotPluginProcess::Field(state, "followtool"), "1");
    const int start = IntField(state, "start");
    const int origin = IntField(state, "origin");
    p.Command("mouse leftdown 300 100");
    state = After(p, "mouse drag 340 130");
    EXPECT_EQ(IntField(state, "start"), start - 40) << state;
    EXPECT_EQ(IntField(state, "origin"), origin + 30) << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "0") << state;
    EXPECT_EQ(IntField(state, "flags") & 7, 0) << state;
    state = After(p, "mouse drag 320 130");
    EXPECT_EQ(IntField(state, "start"), start - 20) << state;
    state = After(p, "mouse drag 5000 130");
    EXPECT_EQ(IntField(state, "start"), 0) << state;
    p.Command("mouse leftup 5000 130");

    // The double-click fits all points; with the follow tool on it keeps following.
    p.Command("tool 6004");
    state = After(p, "mouse leftdclick 200 100");
    const int width = std::atoi(PlotPluginProcess::Field(state, "plot").c_str());
    EXPECT_EQ(IntField(state, "xzoom"), int(std::ceil(1500.0 / width))) << state;
    EXPECT_NE(IntField(state, "flags") & 1, 0) << state;

    // Zoom mode: the left button draws a rectangle and both axes zoom into it.
    p.Command("tool 6004");
    state = After(p, "tool 6006");
    EXPECT_EQ(PlotPluginProcess::Field(state, "zoommode"), "1");
    const double before = DoubleField(state, "scale");
    const int zoom = IntField(state, "xzoom");
    p.Command("mouse leftdown 150 40");
    p.Command("mouse drag 250 120");
    state = After(p, "mouse leftup 250 120");
    EXPECT_GT(DoubleField(state, "scale"), before) << state;
    EXPECT_LT(IntField(state, "xzoom"), zoom) << state;
    state = After(p, "tool 6006");
    EXPECT_EQ(PlotPluginProcess::Field(state, "zoommode"), "0");

    // The value removed: the label says "[none]" and the strip "No value selected".
    road.Ctrl().Send(12, U32(0));
    ASSERT_TRUE(p.WaitNotes([&](const auto&) { return Quoted(p.State(), "ylabel") == "[none]"; }))
        << p.State();
    state = p.State();
    EXPECT_EQ(Quoted(state, "strip1"), "No value selected") << state;
    EXPECT_EQ(IntField(state, "flags") & 1, 0) << state;
    road.Stop();
}

TEST(ChartProgram, ASidewaysDragWithTheMouseEndsAutoscaleAsTheContextMenuShows)
{
    // The real mouse: on an X server of the test's own.
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(10));
    PlotPluginProcess& p = road.Plugin();
    ASSERT_TRUE(road.Share(RawRecord("UTRMS", -1, -1, 1), 1, 1));
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(road.WriteRow({230.0 + (i % 100) * 0.01}));
    ASSERT_TRUE(road.WaitPoints(1500)) << p.NotesText();
    // Stopped: no new row moves the plot while the mouse does.
    road.Stop();
    std::string state = p.State();
    // The value added switched autoscale on.
    ASSERT_EQ(IntField(state, "flags") & 6, 4) << state;
    const int start = IntField(state, "start");
    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int x = std::atoi(at.c_str()) + IntField(state, "yruler") + 200;
    const int y = std::atoi(at.substr(at.find(',') + 1).c_str()) + 100;
    // 40 pixels to the right, not one up or down: the curve moves 40 points back.
    ASSERT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
    ASSERT_EQ(Xdo("mousedown 1"), 0);
    ASSERT_EQ(Xdo("mousemove " + std::to_string(x + 40) + " " + std::to_string(y)), 0);
    ASSERT_EQ(Xdo("mouseup 1"), 0);
    ASSERT_TRUE(p.WaitNotes(
        [&](const auto&)
        {
            state = p.State();
            return IntField(state, "start") == start - 40;
        }))
        << state;
    EXPECT_EQ(IntField(state, "flags") & 7, 0) << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "0") << state;
    // The context menu, opened with the right button, ticks neither.
    ASSERT_EQ(Xdo("click 3"), 0);
    EXPECT_TRUE(NotedPopup(p, UntickedPopup)) << p.NotesText();
}

// Zoomed in and moved by hand (which ends autoscale), the curve's ends are off the screen: one
// "Zoom to window", the tool or the double-click, shows all points and fits the value axis to
// all of them, from the first point's -315.5 to the last one's +315.5.
TEST(ChartProgram, OneZoomToWindowAfterZoomingInShowsTheWholeCurve)
{
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(11));
    PlotPluginProcess& p = road.Plugin();
    ASSERT_TRUE(road.Share(RawRecord("UTRMS", -1, -1, 1), 1, 1));
    const int points = 1500;
    for (int i = 0; i < points; ++i)
        ASSERT_TRUE(road.WriteRow({-315.5 + 631.0 * i / (points - 1)}));
    ASSERT_TRUE(road.WaitPoints(points)) << p.NotesText();
    road.Stop();
    std::string state = p.State();
    const int fitted = int(std::ceil(double(points) / PlotWidth(state)));
    for (const std::string fit : {"tool 6019", "mouse leftdclick 200 100"})
    {
        SCOPED_TRACE(fit);
        // A drag to the left and up, then the wheel into the plot until a point takes several
        // pixels.
        p.Command("mouse leftdown 300 100");
        p.Command("mouse drag 260 80");
        p.Command("mouse leftup 260 80");
        for (int turn = 0; turn < 2 || (IntField(state, "xzoom") > 0 && turn < 6); ++turn)
            state = After(p, "wheel -120");
        ASSERT_EQ(IntField(state, "flags") & 6, 0) << state;
        ASSERT_LT(IntField(state, "xzoom"), 0) << state;
        const AxisRange zoomed = ValueAxis(state);
        ASSERT_TRUE(zoomed.top < 315.5 || zoomed.bottom > -315.5) << state;

        state = After(p, fit);
        EXPECT_EQ(IntField(state, "xzoom"), fitted) << state;
        EXPECT_EQ(IntField(state, "start"), 0) << state;
        EXPECT_DOUBLE_EQ(DoubleField(state, "max"), 315.5) << state;
        EXPECT_DOUBLE_EQ(DoubleField(state, "min"), -315.5) << state;
        const AxisRange axis = ValueAxis(state);
        EXPECT_NEAR(axis.top, 315.5, axis.pixel) << state;
        EXPECT_NEAR(axis.bottom, -315.5, axis.pixel) << state;
    }
}

// With 4 pixels per point the mouse between two points names the nearer one: 3 pixels right of
// a point the hint shows the next one, 1 pixel right of it the point itself. Right of the newest
// point, up to the plot's edge, it names the newest, with 4 and with 7 pixels per point.
TEST(ChartProgram, TheHintShowsThePointNearestToTheMouse)
{
    // The real mouse: on an X server of the test's own.
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(12));
    PlotPluginProcess& p = road.Plugin();
    ASSERT_TRUE(road.Share(RawRecord("UTRMS", -1, -1, 1), 1, 1));
    // Alternately 0 and 1: the autoscaled curve runs along the top and the bottom edge, where
    // the hint goes, away from the mouse in the middle.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(road.WriteRow({double(i % 2)}));
    // Not stopped: the hint shows the values of a running acquisition (no row comes unless
    // the test writes one).
    ASSERT_TRUE(road.WaitPoints(600)) << p.NotesText();
    for (int i = 0; i < 3; ++i)
        p.Command("wheel -120");
    std::string state = p.State();
    ASSERT_EQ(IntField(state, "xzoom"), -4) << state;
    const int start = IntField(state, "start");
    const std::string at = PlotPluginProcess::Field(state, "plotscreen");
    const int left = std::atoi(at.c_str()) + IntField(state, "yruler");
    const int y = std::atoi(at.substr(at.find(',') + 1).c_str()) + PlotHeight(state) / 2;
    const int column = 40;
    // True once the hint shows that point with the mouse at x.
    const auto hintAt = [&](int x, int point)
    {
        EXPECT_EQ(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
        const std::string want = "(x = " + std::to_string(point) + " y = ";
        const bool shown = p.WaitNotes(
            [&](const auto&)
            {
                state = p.State();
                return Quoted(state, "hint").rfind(want, 0) == 0 &&
                       PlotPluginProcess::Field(state, "hintshown") == "1";
            });
        EXPECT_TRUE(shown) << want << " | " << state;
        return shown;
    };
    const struct
    {
        int dx; // pixels right of the column's point
        int point;
    } cases[] = {{3, column + 1}, {1, column}, {2, column + 1}, {-1, column}, {-2, column}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        hintAt(left + 4 * column + c.dx, start + c.point);
    }

    for (const int pixels : {4, 7})
    {
        SCOPED_TRACE(::testing::Message() << pixels << " pixels per point");
        while (IntField(state, "xzoom") > -pixels)
        {
            p.Command("wheel -120");
            state = p.State();
        }
        ASSERT_EQ(IntField(state, "xzoom"), -pixels) << state;
        const int first = IntField(state, "start");
        const int newest = left + pixels * (599 - first);
        const int edge = left + PlotWidth(state);
        ASSERT_LT(newest, edge) << "following: the newest point is in the plot | " << state;
        for (int x = newest; x < edge; ++x)
        {
            SCOPED_TRACE(::testing::Message() << x - newest << " pixels right of the newest");
            // From another point first, so that the hint seen is the one of this pixel.
            ASSERT_TRUE(hintAt(left + pixels * 10, first + 10));
            hintAt(x, 599);
        }
    }
}

TEST(ChartProgram, SettingsComeBackAndHostileValuesChangeNothing)
{
    FakeRoad road("addon_chart");
    ASSERT_TRUE(road.Start(9));
    PlotPluginProcess& p = road.Plugin();
    const std::string original = road.Dir().File("original.xml");
    ASSERT_EQ(p.Command("saveconfig " + original), "done saveconfig " + original);

    // Without "visuals" and "parameters" nothing changes.
    const std::string bare = road.Dir().File("bare.xml");
    WriteFile(bare, "<config><geometry x=\"0\" y=\"0\" w=\"600\" h=\"400\"/></config>");
    p.Command("config " + bare);
    const std::string afterBare = road.Dir().File("afterbare.xml");
    p.Command("saveconfig " + afterBare);
    tinyxml2::XMLDocument a, b;
    ASSERT_EQ(a.LoadFile(original.c_str()), tinyxml2::XML_SUCCESS);
    ASSERT_EQ(b.LoadFile(afterBare.c_str()), tinyxml2::XML_SUCCESS);
    for (const char* element : {"visuals", "parameters"})
    {
        const tinyxml2::XMLElement* x = a.FirstChildElement("config")->FirstChildElement(element);
        const tinyxml2::XMLElement* y = b.FirstChildElement("config")->FirstChildElement(element);
        ASSERT_TRUE(x && y) << element;
        for (const tinyxml2::XMLAttribute* at = x->FirstAttribute(); at; at = at->Next())
            EXPECT_STREQ(at->Value(), y->Attribute(at->Name())) << element << " " << at->Name();
    }

    // Set: every attribute comes back as loaded.
    const std::string set = road.Dir().File("set.xml");
    WriteFile(set, "<config><visuals background=\"1 2 3 100\" ruler=\"4 5 6 106\" "
                   "mag=\"7 8 9 112\" graph_alternate=\"10 11 12 111\" graph=\"13 14 15 100 2\" "
                   "zeroline=\"16 17 18 101 1\" helplines=\"19 20 21 103 1\" "
                   "thinhelplines=\"22 23 24 102 1\" text=\"25 26 27\" mindeltax=\"80\" "
                   "mindeltay=\"33\"/><parameters autorange=\"0\" autoscale=\"0\" follow=\"0\" "
                   "xruler=\"0\" yruler=\"1\" yscale=\"9.9999999999999995e-08\" xzoom=\"-4\" "
                   "zeroline=\"120\" graph_painter=\"2\"/></config>");
    p.Command("config " + set);
    const std::string saved = road.Dir().File("saved.xml");
    p.Command("saveconfig " + saved);
    const std::string text = ReadText(saved);
    EXPECT_NE(text.find("yscale=\"9.9999999999999995e-08\""), std::string::npos) << text;
    EXPECT_NE(text.find("background=\"1 2 3 100\""), std::string::npos) << text;
    EXPECT_NE(text.find("graph_painter=\"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("xruler=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("zeroline=\"120\""), std::string::npos) << text;

    // Both flags on: only autoscale stays.
    const std::string both = road.Dir().File("both.xml");
    WriteFile(both, "<config><parameters autorange=\"1\" autoscale=\"1\" follow=\"0\"/></config>");
    std::string state = After(p, "config " + both);
    EXPECT_EQ(IntField(state, "flags") & 7, 4) << state;
    // A configuration sets the plot's follow; the tool stays as the user left it.
    EXPECT_EQ(PlotPluginProcess::Field(state, "followtool"), "1") << state;

    // Hostile: not one value of it is taken.
    p.Command("config " + set);
    const std::string good = road.Dir().File("good.xml");
    p.Command("saveconfig " + good);
    const std::string hostile = road.Dir().File("hostile.xml");
    WriteFile(hostile, "<config><visuals background=\"300 2 3 100\" ruler=\"4 5 6 999\" "
                       "mag=\"7 8\" graph_alternate=\"-1 0 0 100\" graph=\"1 1 1 105 1\" "
                       "zeroline=\"1 1 1 100 -5\" helplines=\"a b c d e\" "
                       "thinhelplines=\"0 0 0 0 0\" text=\"1 2 256\" mindeltax=\"0\" "
                       "mindeltay=\"101\"/><parameters autorange=\"7\" autoscale=\"x\" "
                       "follow=\"-1\" xruler=\"2\" yruler=\"\" yscale=\"0\" xzoom=\"0\" "
                       "zeroline=\"12.5\" graph_painter=\"3\"/></config>");
    p.Command("config " + hostile);
    const std::string afterHostile = road.Dir().File("afterhostile.xml");
    p.Command("saveconfig " + afterHostile);
    EXPECT_EQ(ReadText(afterHostile), ReadText(good));
    for (const char* scale : {"-1", "inf", "nan", "1e999"})
    {
        WriteFile(hostile,
                  std::string("<config><parameters autorange=\"0\" autoscale=\"0\" follow=\"0\" "
                              "xruler=\"0\" yscale=\"") +
                      scale + "\"/></config>");
        p.Command("config " + hostile);
        p.Command("saveconfig " + afterHostile);
        EXPECT_EQ(ReadText(afterHostile), ReadText(good)) << scale;
    }
    // The program still answers.
    state = p.State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "painter"), "2") << state;
}
