// The numeric display program with the real controller and the simulated instrument: entries
// hold the simulator's values, formatted; a list cut in the middle, a value added while running,
// pausing; the configuration saved in a project, handed back to the program started again with
// its number, and brought back by a fresh controller that opens the project; a recording made
// while the display was open, viewed from the dialog at its end and later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <memory>

#include "plugins/addon_readout/values/jvdisplayentry.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugsrc.h"
#include "src/recfile/jvrec.h"
#include "tests/plugins/valueroad.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/xwindows/xwindows.h"

using namespace valuetest;
using apptest::Road;
using apptest::WaitUntil;

namespace
{

struct Value
{
    std::string name;
    int channel;
    std::string unit;
    int first = -1, last = -1;
};

// What an entry of that unit shows for the value, as the state line writes it.
std::string ShownText(const std::string& unit, double value)
{
    yrk::VXMDataFormatter formatter(Digits, ',', 2, wxString::FromUTF8(unit), true);
    return std::string(yrk::JVTestWord(yrk::JVDisplayValueText(&formatter, value)).utf8_str());
}

std::string Texts(const Value& v, int n)
{
    std::string texts;
    const int from = v.first < 0 ? -1 : v.first, to = v.first < 0 ? -1 : v.last;
    for (int i = from; i <= to; ++i)
        texts += (texts.empty() ? "" : "|") +
                 ShownText(v.unit, apptest::Expected(v.name, v.channel, n, i));
    return texts;
}

// What is wrong with the entries: other values than the formula's for one record. Empty when
// nothing is.
std::string CheckEntries(const std::string& state, const std::vector<Value>& values)
{
    if (ValuePluginProcess::Number(state, "entries") != long(values.size()))
        return "entries=" + ValuePluginProcess::Field(state, "entries");
    for (int n = 0; n < 8; ++n)
    {
        bool all = true;
        for (size_t i = 0; i < values.size() && all; ++i)
            all = ValuePluginProcess::Field(state, "e" + std::to_string(i) + "values") ==
                  Texts(values[i], n);
        if (all)
            return "";
    }
    return "no record gives these values";
}

bool ShowsValues(const std::string& state, size_t entries)
{
    if (ValuePluginProcess::Number(state, "entries") != long(entries))
        return false;
    for (size_t i = 0; i < entries; ++i)
        if (ValuePluginProcess::Field(state, "e" + std::to_string(i) + "values").rfind("0,0", 0) ==
            0)
            return false;
    return true;
}

// The door's right click on entry i (the list's items lie their heights and margins apart).
std::string RightClickOn(ValuePluginProcess& display, size_t i)
{
    const std::string state = display.State();
    long y = 10;
    for (size_t k = 0; k < i; ++k)
        y += ValuePluginProcess::Number(state, "e" + std::to_string(k) + "height") + 20;
    return display.Command("mouse rightdown 30 " + std::to_string(y + 2));
}

} // namespace

TEST(ReadoutRoad, EntriesShowTheSimulatorsValuesThroughRemovalsAdditionsAndPause)
{
    SemaphoreSweep sweep;
    Road road("readoutlive", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    auto display = StartOnRoad(road, "addon_readout", "readout");
    ASSERT_TRUE(display) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("plugin name Display")) << road.Report();
    ASSERT_EQ(display->Command("menu 6001"), "done menu 6001");
    EXPECT_TRUE(road.App().WaitForMessage("select values 1001 max=0")) << road.Report();

    const std::string add = "addvalue UTRMS:1/V;UHARM:1:0:9/V;ITRMS:2/A";
    ASSERT_EQ(display->Command(add), "done " + add);
    std::vector<Value> values{{"UTRMS", 1, "V"}, {"UHARM", 1, "V", 0, 9}, {"ITRMS", 2, "A"}};
    std::string state =
        display->WaitState([](const std::string& s) { return ShowsValues(s, 3); }, 120000);
    EXPECT_EQ(CheckEntries(state, values), "") << state << "\n" << road.Report();
    EXPECT_EQ(ValuePluginProcess::Field(state, "e1label"), "UHARM1_(0:9)/V:_");
    EXPECT_EQ(ValuePluginProcess::Field(state, "e2first"), "11");
    display->Screenshot("readout_live");

    // The middle of the list goes: two entries, each with the values of its own part.
    ASSERT_EQ(display->Command("removevalue UHARM:1:3:5"), "done removevalue UHARM:1:3:5");
    values = {
        {"UTRMS", 1, "V"}, {"UHARM", 1, "V", 0, 2}, {"UHARM", 1, "V", 6, 9}, {"ITRMS", 2, "A"}};
    state = display->WaitState([](const std::string& s) { return ShowsValues(s, 4); }, 120000);
    EXPECT_EQ(ValuePluginProcess::Field(state, "e1label"), "UHARM1_(0:2)/V:_") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "e2label"), "UHARM1_(6:9)/V:_") << state;
    EXPECT_EQ(CheckEntries(state, values), "") << state;

    // A value added while running.
    ASSERT_EQ(display->Command("addvalue P:3/W"), "done addvalue P:3/W");
    values.push_back({"P", 3, "W"});
    state = display->WaitState([](const std::string& s) { return ShowsValues(s, 5); }, 120000);
    EXPECT_EQ(CheckEntries(state, values), "") << state;
    display->Screenshot("readout_cut_and_added");

    // Paused: the values stay while rows arrive; continuing shows the newest.
    ASSERT_EQ(display->Command("tool 6006"), "done tool 6006");
    state = display->State();
    EXPECT_EQ(ValuePluginProcess::Field(state, "paused"), "1");
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "1");
    const std::string shown = ValuePluginProcess::Field(state, "e0values");
    const long rows = ValuePluginProcess::Number(state, "rows");
    state = display->WaitState([&](const std::string& s)
                               { return ValuePluginProcess::Number(s, "rows") >= rows + 3; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "e0values"), shown) << state;
    ASSERT_EQ(display->Command("tool 6006"), "done tool 6006");
    state = display->WaitState([&](const std::string& s)
                               { return ValuePluginProcess::Field(s, "e0values") != shown; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "paused"), "0");
    EXPECT_EQ(CheckEntries(state, values), "") << state;

    // "Remove this value" from the menu of the entry under the pointer.
    ASSERT_EQ(RightClickOn(*display, 1).rfind("done mouse rightdown", 0), 0u);
    EXPECT_TRUE(display->HasNote("popup Request value | - | Change background | Remove this "
                                 "value | Change font | Change font color"));
    EXPECT_EQ(ValuePluginProcess::Field(display->State(), "selected"), "1");
    ASSERT_EQ(display->Command("popup 6008"), "done popup 6008");
    values.erase(values.begin() + 1);
    state = display->WaitState([](const std::string& s) { return ShowsValues(s, 4); }, 120000);
    EXPECT_EQ(ValuePluginProcess::Field(state, "e1label"), "UHARM1_(6:9)/V:_") << state;
    EXPECT_EQ(CheckEntries(state, values), "") << state;
}

TEST(ReadoutRoad, TheConfigurationComesBackToTheProgramStartedAgain)
{
    SemaphoreSweep sweep;
    Road road("readoutconfig", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    auto display = StartOnRoad(road, "addon_readout", "readout");
    ASSERT_TRUE(display) << road.Report();
    const std::string add = "addvalue UTRMS:1/V;ITRMS:2/A;P:3/W";
    ASSERT_EQ(display->Command(add), "done " + add);
    std::string state =
        display->WaitState([](const std::string& s) { return ShowsValues(s, 3); }, 120000);
    ASSERT_TRUE(ShowsValues(state, 3)) << state << "\n" << road.Report();

    // Bold italic 14 pt in a face of its own, light, and the default face; a colour each.
    const char* fonts[] = {"font 14 72 93 92 0 DejaVu Serif", "font 11 74 90 91 0 DejaVu Sans",
                           "font 12 70 90 90 0"};
    const char* colours[] = {"colour 200 0 0", "colour 0 120 0", "colour 0 0 180"};
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(RightClickOn(*display, i).rfind("done ", 0), 0u);
        for (const std::string& line : {std::string(fonts[i]), std::string("popup 6003"),
                                        std::string(colours[i]), std::string("popup 6004")})
            ASSERT_EQ(display->Command(line), "done " + line);
    }
    ASSERT_EQ(display->Command("colour 255 250 220"), "done colour 255 250 220");
    ASSERT_EQ(display->Command("menu 6005"), "done menu 6005");
    ASSERT_EQ(display->Command("menu 6006"), "done menu 6006");
    const std::string before = display->State();
    EXPECT_EQ(ValuePluginProcess::Field(before, "paused"), "1") << before;
    EXPECT_EQ(ValuePluginProcess::Field(before, "e1font").substr(0, 12), "11,74,90,91,") << before;
    display->Screenshot("readout_styled");

    // Saved in a project: the controller collects the configuration (code 14), and Python's
    // XML parser reads the plug-in's file in the archive.
    const std::string project = road.Home() + "/readout.jvp";
    ASSERT_TRUE(road.Command("saveproject " + project)) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("plugin configurations 1")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("project saved 1")) << road.Report();
    const std::string script =
        "import sys,zipfile,xml.dom.minidom as M,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "n=[m for m in z.namelist() if m.startswith('plugin_')]\n"
        "print(' '.join(n))\n"
        "t=z.read(n[0])\n"
        // The whole document, its declaration included, as any XML reader takes it.
        "M.parseString(t)\n"
        "c=E.fromstring(t)\n"
        "print(c.tag,' '.join(e.tag for e in c))\n"
        "for e in c.findall('request_display'):\n"
        "    print(' '.join(k+'='+v for k,v in e.attrib.items()))\n"
        "for n in ('background','state'):\n"
        "    print(n,' '.join(k+'='+v for k,v in c.find(n).attrib.items()))\n";
    std::string parsed;
    if (FILE* p = popen(("python3 -c \"" + script + "\" '" + project + "'").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            parsed += buffer;
        pclose(p);
    }
    std::vector<std::string> lines = Split(parsed, '\n');
    ASSERT_GE(lines.size(), 7u) << parsed;
    EXPECT_EQ(lines[0], "plugin_0.xml") << parsed;
    lines.erase(lines.begin());
    EXPECT_EQ(lines[0], "config geometry request request request request_display "
                        "request_display request_display background state");
    EXPECT_EQ(lines[1], "red=200 green=0 blue=0 pt=14 family=72 style=93 weight=92 underlined=0 "
                        "face=DejaVu Serif");
    const auto startsWith = [](const std::string& text, const std::string& start)
    { return text.rfind(start, 0) == 0; };
    const auto endsWith = [](const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(startsWith(lines[2], "red=0 green=120 blue=0 pt=11 family=74 style=90 weight=91 "
                                     "underlined=0 face="))
        << lines[2];
    // The default face is stored empty, whatever family the system's default face is of.
    EXPECT_TRUE(startsWith(lines[3], "red=0 green=0 blue=180 pt=12 family=")) << lines[3];
    EXPECT_TRUE(endsWith(lines[3], " style=90 weight=90 underlined=0 face=")) << lines[3];
    EXPECT_EQ(lines[4], "background red=255 green=250 blue=220");
    EXPECT_EQ(lines[5], "state paused=1");

    // The program closed, and started again with its number: the controller hands the
    // configuration it collected back (code 1).
    ASSERT_EQ(display->Command("menu 6000"), "done menu 6000");
    ASSERT_TRUE(WaitUntil([&] { return !display->IsRunning(); }, 60)) << road.Report();
    display.reset();
    auto again = StartOnRoad(road, "addon_readout", "again", {"-c", "0"}, false);
    ASSERT_TRUE(again) << road.Report();
    state = again->WaitState(
        [](const std::string& s)
        {
            return ValuePluginProcess::Number(s, "entries") == 3 &&
                   ValuePluginProcess::Field(s, "stored") == "0";
        },
        120000);
    for (const char* key :
         {"paused", "tool", "menu", "background", "listbackground", "e0label", "e1label", "e2label",
          "e0font", "e1font", "e2font", "e0colour", "e1colour", "e2colour", "screen"})
        EXPECT_EQ(ValuePluginProcess::Field(state, key), ValuePluginProcess::Field(before, key))
            << key << "\n"
            << state << "\n"
            << before;
    EXPECT_EQ(ValuePluginProcess::Field(state, "tool"), "1");
    again->Screenshot("readout_restored");

    // A fresh controller opens the project, finds an instrument at the place the project names
    // (a simulator of its own) and starts the display itself, which comes back as it was saved.
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    yrk::test::SimProcess sim(options);
    const std::string moved = road.Home() + "/moved.jvp";
    ASSERT_TRUE(MoveProject(project, moved, sim.Link())) << moved;
    const std::string doorDir = road.Home() + "/fresh";
    std::filesystem::create_directories(doorDir);
    ValuePluginProcess launched("addon_readout", doorDir);
    std::vector<std::string> env = launched.DoorEnvironment();
    env.push_back("JUVANO_TEST_AUTOSTART=1");
    // Declared before the controller, these clean up after it has gone.
    SemaphoreSweep freshSweep;
    HomeRemover freshHome;
    apptest::ControlledApp fresh("readoutfresh", env, DigitsSettings());
    freshSweep.For(fresh.shm);
    freshHome.m_dir = fresh.home;
    const uint16_t port = apptest::ServerPort(*fresh.app);
    ASSERT_NE(port, 0);
    LaunchedKiller killer("addon_readout", "-p " + std::to_string(port));
    fresh.Command("openproject " + moved);
    ASSERT_TRUE(fresh.app->WaitForMessage("project device 0")) << fresh.app->Messages();
    state = launched.WaitState(
        [](const std::string& s)
        {
            return ValuePluginProcess::Number(s, "entries") == 3 &&
                   ValuePluginProcess::Field(s, "stored") == "0";
        },
        120000);
    for (const char* key :
         {"paused", "tool", "menu", "background", "listbackground", "e0label", "e1label", "e2label",
          "e0font", "e1font", "e2font", "e0colour", "e1colour", "e2colour"})
        EXPECT_EQ(ValuePluginProcess::Field(state, key), ValuePluginProcess::Field(before, key))
            << key << "\n"
            << state << "\n"
            << before << "\n"
            << fresh.app->Messages();
    launched.Screenshot("readout_reopened");
}

namespace
{

// The value in the recording's last row of its column of that value (the columns of the time
// come first); NaN when it does not open or lacks the value.
double LastRecordedValue(const std::string& path, const std::string& name, int channel)
{
    yrk::JVRec rec;
    if (!rec.LoadFile(wxString::FromUTF8(path)) || rec.GetNumRows() == 0)
        return std::nan("");
    uint32_t column = 0;
    for (const yrk::JVRq& r : rec.GetRequests())
    {
        if (r.GetName() == name && r.GetChannel() == channel)
            return rec.GetValue(rec.GetNumRows() - 1, column);
        column += uint32_t(yrk::JVPlugColumnCount(r));
    }
    return std::nan("");
}

// A display that was open with UTRMS1 while a recording was made, which has just ended: the
// dialog at its end is shown for real, on an X server of the test's own, for real keys. Viewing
// starts the plug-ins of the controller's folder: an empty one, so the display is the only
// program.
class ReadoutViewing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        m_screen.UseInThisProcess();
        m_road = std::make_unique<Road>(
            "readoutview",
            std::vector<std::string>{"JUVANO_TEST_AUTOSTART=1", "JUVANO_TEST_DIALOGS=show"},
            std::vector<std::string>{}, "VXM240", m_noPlugins.Settings());
        m_sweep.For(*m_road);
        ASSERT_TRUE(m_road->Ok()) << m_road->Report();
        m_display = StartOnRoad(*m_road, "addon_readout", "readout");
        ASSERT_TRUE(m_display) << m_road->Report();
        ASSERT_EQ(m_display->Command("addvalue UTRMS:1/V"), "done addvalue UTRMS:1/V");
        std::string state = WaitMode(yrk::JVPLUGIN_MODE_SHARED);
        ASSERT_TRUE(ShowsValues(state, 1)) << state << "\n" << m_road->Report();

        m_path = m_road->Home() + "/viewed.jvr";
        ASSERT_TRUE(m_road->Command("record " + m_path)) << m_road->Report();
        state = m_display->WaitState(
            [&](const std::string& s)
            {
                return ValuePluginProcess::Field(s, "mode") == Mode(yrk::JVPLUGIN_MODE_RECORD) &&
                       ValuePluginProcess::Number(s, "rows") >= 3 && ShowsValues(s, 1);
            },
            60000);
        ASSERT_EQ(ValuePluginProcess::Field(state, "mode"), Mode(yrk::JVPLUGIN_MODE_RECORD))
            << state;
        ASSERT_TRUE(m_road->Command("stoprecord")) << m_road->Report();
        ASSERT_TRUE(m_road->App().WaitForMessage("dialog Recording finished", 60))
            << m_road->Report();
        m_last = ShownText("V", LastRecordedValue(m_path, "UTRMS", 1));
        ASSERT_NE(m_last, ShownText("V", 0.0)) << m_path;
        m_dialog = yrk::test::WaitForXWindow("^Recording finished$", 60000);
        ASSERT_FALSE(m_dialog.empty()) << m_road->Report();
        apptest::Xdotool({"windowfocus", "--sync", m_dialog});
    }

    static std::string Mode(int mode) { return std::to_string(mode); }
    // Until the display has taken the switch to that mode and shows a value (or, with a text,
    // that text) in its one entry; the last state line read.
    std::string WaitMode(int mode, const std::string& shown = "")
    {
        return m_display->WaitState(
            [&](const std::string& s)
            {
                return ValuePluginProcess::Field(s, "mode") == Mode(mode) &&
                       (shown.empty() ? ShowsValues(s, 1)
                                      : ValuePluginProcess::Field(s, "e0values") == shown);
            },
            20000);
    }

    // The tests after this one go on with the display they had.
    struct DisplayBack
    {
        std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        ~DisplayBack() { setenv("DISPLAY", display.c_str(), 1); }
    } m_back;
    yrk::test::PrivateDisplay m_screen;
    apptest::EmptyPluginFolder m_noPlugins;
    SemaphoreSweep m_sweep;
    std::unique_ptr<Road> m_road;
    std::unique_ptr<ValuePluginProcess> m_display;
    std::string m_path, m_last, m_dialog;
};

} // namespace

// No row arrives in view mode, so the rows the file holds are all there is to show: the last.
TEST_F(ReadoutViewing, ViewRecordingInTheDialogShowsTheRecordingsLastRow)
{
    // "View recording." has the keyboard when the dialog opens.
    apptest::Xdotool({"key", "Return"});
    ASSERT_TRUE(m_road->App().WaitForMessage("dialog answered 5100", 60)) << m_road->Report();
    const std::string state = WaitMode(yrk::JVPLUGIN_MODE_VIEWRECORD, m_last);
    EXPECT_EQ(ValuePluginProcess::Field(state, "e0values"), m_last) << state << "\n"
                                                                    << m_road->Report();
    m_display->Screenshot("readout_viewed");
}

TEST_F(ReadoutViewing, TheRecordingViewedLaterShowsItsLastRow)
{
    // "View recording later.": the display is live again (held, without values), then the
    // recording is opened from the door.
    apptest::Xdotool({"key", "Escape"});
    ASSERT_TRUE(m_road->App().WaitForMessage("dialog answered 5101", 60)) << m_road->Report();
    std::string state = WaitMode(yrk::JVPLUGIN_MODE_SHARED, ShownText("V", 0.0));
    ASSERT_EQ(ValuePluginProcess::Field(state, "mode"), Mode(yrk::JVPLUGIN_MODE_SHARED))
        << state << "\n"
        << m_road->Report();
    ASSERT_TRUE(m_road->Command("view " + m_path)) << m_road->Report();
    state = WaitMode(yrk::JVPLUGIN_MODE_VIEWRECORD, m_last);
    EXPECT_EQ(ValuePluginProcess::Field(state, "e0values"), m_last) << state << "\n"
                                                                    << m_road->Report();
}
