// A plug-in program asks the real controller, connected to the simulator, to let the user choose
// its values: the controller's value selection opens for it, real double-clicks on its list add
// values, its OK button closes it, the plug-in receives what was chosen, and its window is back
// in front of the controller's. On an X server of the test's own, once with a window manager
// (the active window and the manager's stacking order, as a desktop has them) and once without
// (the server's own stacking order, which then nobody but the programs changes). After "Search for
// devices" the selection offers the variables of the instrument's script.
#include "tests/controller/app/road/desktop.h"

#include "controller/app/core/project/jvproject.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

using namespace apptest;

namespace
{

// The names of the values the plug-in holds after the last change it was told of.
std::set<std::string> HeldNames(const TestPlugin& plugin)
{
    std::set<std::string> names;
    for (const RoadColumn& column : ColumnsOf(plugin.Lines()))
        names.insert(column.name);
    return names;
}

bool Visible(const std::string& pattern)
{
    return !yrk::test::XDisplay().Find(pattern).empty();
}

struct SelectionCase
{
    const char* name;
    bool windowManager;
};

void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class PluginValueSelection : public ::testing::TestWithParam<SelectionCase>
{
};

} // namespace

TEST_P(PluginValueSelection, ChosenByDoubleClicksReachThePluginWhoseWindowComesBackOnTop)
{
    const bool managed = GetParam().windowManager;
    OwnDesktop desktop;
    if (!desktop.Start(managed))
        return;
    const XConnection& x = *desktop.x;

    Road road("valsel", {"JUVANO_TEST_VALUE_SELECTION=show"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin::Options options;
    options.select = true;
    TestPlugin& plugin = road.AddPlugin(options);
    ASSERT_TRUE(plugin.WaitFor("event registered ")) << road.Report();
    const std::string text = plugin.Text();
    const size_t at = text.find("event registered ") + 17;
    const std::string serial = text.substr(at, text.find(' ', at) - at);
    ASSERT_TRUE(road.App().WaitForMessage("select values " + serial + " max=0")) << road.Report();

    const std::string dialog = yrk::test::WaitForXWindow("^Select values for plugin ");
    EXPECT_EQ(Xdotool({"getwindowname", dialog}),
              "Select values for plugin Test plug-in (ID: " + serial + ")");
    const std::string own = yrk::test::WaitForXWindow("^Test plug-in \\(ID: ");
    const std::string controller = yrk::test::WaitForXWindow("^Juvano ");
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(controller.empty());
    // The user had the controller in front of the plug-in before the selection came up: only
    // the raise after it brings the plug-in forward again.
    Xdotool({"windowraise", controller});
    Xdotool({"windowraise", dialog});

    // Two values chosen by double-clicks on the first two rows of the list shown.
    std::set<std::string> chosen;
    for (int row = 0; row < 2; ++row)
    {
        const Spot spot = Where(road, "listCtrl " + std::to_string(row));
        ASSERT_GE(spot.x, 0) << road.Report();
        ASSERT_FALSE(spot.text.empty());
        chosen.insert(spot.text);
        // The server carries out the move before the clicks sent after it on the same
        // connection; waiting for the move (--sync) would wait long when the pointer is there.
        // Each double-click aims at another point: two at one point in quick succession are
        // one double-click and a triple-click's rest to the toolkit.
        const auto point = spot.Point(30 + 80 * row);
        Xdotool({"mousemove", point[0], point[1], "click", "--repeat", "2", "--delay", "80", "1"});
        ASSERT_TRUE(WaitUntil([&] { return HeldNames(plugin).count(spot.text) == 1; }, 30))
            << spot.text << " not received\n"
            << road.Report();
    }
    EXPECT_EQ(HeldNames(plugin), chosen);
    Screenshot(std::string("valueselection_chosen_") + GetParam().name);

    const Spot ok = Where(road, "ok");
    ASSERT_GE(ok.x, 0) << road.Report();
    const auto okPoint = ok.Point(ok.width / 2);
    Xdotool({"mousemove", okPoint[0], okPoint[1], "click", "1"});
    ASSERT_TRUE(WaitUntil([] { return !Visible("^Select values for plugin "); }, 30));
    ASSERT_TRUE(road.App().WaitForMessage("raised Test plug-in (ID: " + serial + ") 1"))
        << road.Report();

    const Window pluginWindow = std::stoul(own);
    auto onTop = [&]
    {
        const auto stacking = x.Stacking(managed);
        return !stacking.empty() && stacking.back() == pluginWindow &&
               (!managed || x.ActiveWindow() == pluginWindow);
    };
    EXPECT_TRUE(WaitUntil(onTop, 30))
        << "top " << (x.Stacking(managed).empty() ? 0 : x.Stacking(managed).back()) << ", active "
        << x.ActiveWindow() << ", plug-in " << pluginWindow << ", controller " << controller;
    Screenshot(std::string("valueselection_closed_") + GetParam().name);
    EXPECT_EQ(HeldNames(plugin), chosen) << "closing the selection keeps what was chosen";
}

INSTANTIATE_TEST_SUITE_P(Desktops, PluginValueSelection,
                         ::testing::Values(SelectionCase{"WindowManager", true},
                                           SelectionCase{"NoWindowManager", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the German user interface ("-l de") the value selection shows the values as the German
// user reads them: the command database's German descriptions, and the pseudo values' and the
// script variables' descriptions from the German catalogue; the search page finds a value by a
// German word of its description. Typed and clicked with xdotool, on an X server of the test's
// own with a window manager.
TEST(GermanValueSelection, ShowsGermanDescriptionsAndFindsValuesByGermanWords)
{
    OwnDesktop desktop;
    if (!desktop.Start())
        return;

    Road road("valde", {"JUVANO_TEST_VALUE_SELECTION=show"}, {}, "VXM240", "", {}, {"-l", "de"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    // The script variables are read when a project opens ("Open project", an empty one).
    const std::string project = road.Home() + "/empty.jvp";
    ASSERT_TRUE(yrk::JVProject().Save(wxString::FromUTF8(project)));
    road.Command("file " + project);
    road.Command("menu 1004");
    ASSERT_TRUE(road.App().WaitForMessage("busy Liste der Skriptvariablen wird vom VXM gelesen"))
        << road.Report();
    TestPlugin::Options options;
    options.select = true;
    TestPlugin& plugin = road.AddPlugin(options);
    ASSERT_TRUE(plugin.WaitFor("event registered ")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("select values ")) << road.Report();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Werte für das Plugin Test plug-in ").empty())
        << road.Report();

    // The first rows: the date and time pseudo values, then the variables of the instrument's
    // own script (the simulator's factory script defines EFF and PLOSS). Column 2 is the
    // description.
    const struct
    {
        const char* name;
        const char* description;
    } first[] = {
        {"DATE_MS", "aktuelles Datum"},
        {"TIME_MS", "aktuelle Uhrzeit mit Millisekunden"},
        {"EFF", "vom Benutzerskript definierte Variable"},
        {"PLOSS", "vom Benutzerskript definierte Variable"},
    };
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(Where(road, "listCtrl " + std::to_string(row)).text, first[row].name);
        EXPECT_EQ(Where(road, "listCtrl " + std::to_string(row) + " 2").text,
                  first[row].description)
            << first[row].name;
    }
    Screenshot("valueselection_german");

    // Typed into a page's search field as the user types (clicked into first); true once the
    // list shows exactly these names from its first row on, in this order.
    auto search = [&](const std::string& typed, const std::vector<std::string>& names)
    {
        const Spot field = Where(road, "text");
        if (field.x < 0)
            return false;
        const auto point = field.Point(field.width / 2);
        Xdotool({"mousemove", point[0], point[1], "click", "1"});
        Xdotool({"type", "--delay", "40", typed});
        return WaitUntil(
            [&]
            {
                for (size_t row = 0; row <= names.size(); ++row)
                {
                    const Spot shown = Where(road, "listCtrl " + std::to_string(row));
                    if (row == names.size() ? shown.x >= 0 : shown.text != names[row])
                        return false;
                }
                return true;
            },
            30);
    };
    // The first page finds names from their beginning; its row shows the German description.
    ASSERT_TRUE(search("ITRMS", {"ITRMS"})) << road.Report();
    EXPECT_EQ(Where(road, "listCtrl 0 2").text, "Echteffektivwert des Stroms");
    EXPECT_NE(Where(road, "listCtrl 0 3").text, "") << "the SCPI name";
    // The second page ("Suche", Ctrl+PageDown from the first) finds words anywhere in the four
    // texts: the German word is in the descriptions of the current and the voltage.
    Xdotool({"key", "ctrl+Next"});
    ASSERT_TRUE(WaitUntil([&] { return Where(road, "listCtrl 0").text == "DATE_MS"; }, 30))
        << "the search page, with every value, did not come\n"
        << road.Report();
    ASSERT_TRUE(search("echteffektivwert", {"ITRMS", "UTRMS"})) << road.Report();
    EXPECT_EQ(Where(road, "listCtrl 1 2").text, "Echteffektivwert der Spannung");
    Screenshot("valueselection_german_search");
}

// "Search for devices" finds the simulator on the port the settings name and connects it; a
// plug-in's "Request value" then offers the variables of the instrument's own script (its
// factory script's EFF and PLOSS), right after the date and time values.
TEST(PluginValueSelectionAfterSearch, OffersTheScriptsVariables)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    yrk::test::SimProcess sim(options);
    ControlledApp run("valsearch",
                      {"JUVANO_TEST_VALUE_SELECTION=show", "JUVANO_TEST_CHOICE=cancel"},
                      "[device]\nports=" + sim.Link() + "\n");
    AppProcess& app = *run.app;
    const uint16_t port = ServerPort(app);
    ASSERT_NE(port, 0) << app.Messages();
    run.Command("menu 1021");
    ASSERT_TRUE(app.WaitForMessage("connected VXM240", 120)) << app.Messages();

    TestPlugin::Options asking;
    asking.select = true;
    TestPlugin plugin(port, run.home, run.shm, run.home + "/journal.txt", asking);
    ASSERT_TRUE(plugin.WaitFor("event registered ")) << plugin.Text() << app.Messages();
    ASSERT_TRUE(app.WaitForMessage("select values ")) << app.Messages();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Select values for plugin ").empty());

    std::vector<std::string> rows;
    for (int row = 0; row < 6; ++row)
    {
        const Spot spot = WhereIn(
            app, [&run](const std::string& line) { run.Command(line); },
            "listCtrl " + std::to_string(row));
        if (spot.x < 0)
            break;
        rows.push_back(spot.text);
    }
    const std::vector<std::string> first = {"DATE_MS", "TIME_MS", "EFF", "PLOSS"};
    ASSERT_GE(rows.size(), first.size()) << app.Messages();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(first.size())), first)
        << ::testing::PrintToString(rows) << "\n"
        << app.Messages();

    const Spot ok = WhereIn(
        app, [&run](const std::string& line) { run.Command(line); }, "ok");
    ASSERT_GE(ok.x, 0) << app.Messages();
    const auto okPoint = ok.Point(ok.width / 2);
    Xdotool({"mousemove", okPoint[0], okPoint[1], "click", "1"});
    ASSERT_TRUE(WaitUntil([] { return !Visible("^Select values for plugin "); }, 30));
    run.Command("quit");
    EXPECT_EQ(app.Wait(60), 0) << app.Messages();
    RemoveSemaphoresOf(run.shm);
}
