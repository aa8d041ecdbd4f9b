// The table program with the real controller and the simulated instrument: the last rows hold
// the simulator's values, following and the user's scrolling (the scroll bar, and the keys
// pressed on an X server of the test's own), selections kept while rows arrive, a value added
// while running; a recording of a million rows, spectrum recordings and a recording named on the
// controller's command line viewed; the digits set in the controller's options taken by a table
// that runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "src/recfile/jvrec.h"
#include "tests/plugins/valueplugin_support.h"
#include "tests/plugins/valueroad.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

using namespace valuetest;
using apptest::Road;
using apptest::WaitUntil;

namespace
{

struct Column
{
    std::string name;
    int channel;
    int index;
};

// The record number (modulo 8) of a row's cells, -1 when they are not the formula's for one
// record.
int PhaseOf(const std::vector<std::string>& cells, const std::vector<Column>& columns)
{
    if (cells.size() != columns.size())
        return -1;
    for (int n = 0; n < 8; ++n)
    {
        bool all = true;
        for (size_t c = 0; c < columns.size() && all; ++c)
            all = cells[c] == FormulaText(columns[c].name, columns[c].channel, n, columns[c].index);
        if (all)
            return n;
    }
    return -1;
}

// What is wrong with the rows in view: cells off the formula, records left out, labels not
// running on. Empty when nothing is.
std::string CheckRowsInView(const std::string& state, const std::vector<Column>& columns)
{
    const std::vector<std::string> rows = Split(ValuePluginProcess::Field(state, "cells"), ';');
    const std::vector<std::string> labels = Split(ValuePluginProcess::Field(state, "labels"), '|');
    std::string problems;
    int previous = -1;
    long previousLabel = -1;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const int phase = PhaseOf(Split(rows[r], '|'), columns);
        const long label = std::atol(labels.at(r).c_str());
        if (phase < 0)
            problems += "row " + labels[r] + ": " + rows[r] + " off the formula\n";
        else if (previous >= 0 && phase != (previous + 1) % 8)
            problems += "row " + labels[r] + ": record left out\n";
        if (previousLabel >= 0 && label != previousLabel + 1)
            problems += "label " + labels[r] + " after " + std::to_string(previousLabel) + "\n";
        previous = phase;
        previousLabel = label;
    }
    return problems;
}

long Rows(const std::string& state)
{
    return ValuePluginProcess::Number(state, "gridrows");
}

std::string LastLabel(const std::string& state)
{
    return Split(ValuePluginProcess::Field(state, "labels"), '|').back();
}

} // namespace

TEST(GridRoad, LiveRowsFollowingScrollingAndSelections)
{
    SemaphoreSweep sweep;
    Road road("gridlive", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    auto grid = StartOnRoad(road, "addon_grid", "grid");
    ASSERT_TRUE(grid) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("plugin name Table")) << road.Report();
    // "Request value" opens the controller's selection without a maximum for the table.
    ASSERT_EQ(grid->Command("tool 6001"), "done tool 6001");
    EXPECT_TRUE(road.App().WaitForMessage("select values 1001 max=0")) << road.Report();

    ASSERT_EQ(grid->Command("addvalue UTRMS:1/V;UHARM:1:0:2/V"),
              "done addvalue UTRMS:1/V;UHARM:1:0:2/V");
    const std::vector<Column> columns{
        {"UTRMS", 1, -1}, {"UHARM", 1, 0}, {"UHARM", 1, 1}, {"UHARM", 1, 2}};
    std::string state = grid->WaitState([](const std::string& s) { return Rows(s) >= 30; }, 120000);
    ASSERT_GE(Rows(state), 30) << state << "\n" << road.Report();
    EXPECT_EQ(ValuePluginProcess::Field(state, "columns"),
              "UTRMS1/V|UHARM1_(:0)/V|UHARM1_(:1)/V|UHARM1_(:2)/V");
    // Following: the newest row is the last in view, and every row in view is the formula's.
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "1");
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;
    EXPECT_EQ(CheckRowsInView(state, columns), "") << state;
    EXPECT_GE(std::atol(LastLabel(state).c_str()), Rows(state) - 1) << state;
    grid->Screenshot("grid_live_following");

    // A page up: following stops, the view stays while rows arrive.
    ASSERT_EQ(grid->Command("scroll pageup"), "done scroll pageup");
    state = grid->WaitState([](const std::string& s)
                            { return ValuePluginProcess::Field(s, "follow") == "0"; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "tool"), "0") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "0") << state;
    const std::string first = ValuePluginProcess::Field(state, "first");
    const long rows = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= rows + 10; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "first"), first) << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "0");
    EXPECT_EQ(CheckRowsInView(state, columns), "") << state;
    grid->Screenshot("grid_live_scrolled_up");

    // A selection stays while ticks append rows.
    const long top = ValuePluginProcess::Number(state, "first");
    const std::string block = std::to_string(top + 1) + ",1," + std::to_string(top + 3) + ",2";
    const std::string select =
        "select " + std::to_string(top + 1) + " 1 " + std::to_string(top + 3) + " 2";
    ASSERT_EQ(grid->Command(select), "done " + select);
    const long selectedAt = Rows(grid->State());
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= selectedAt + 10; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "selection"), block) << state;
    grid->Screenshot("grid_live_selection");

    // To the end by the scroll bar: following again, the view moves with the rows.
    ASSERT_EQ(grid->Command("scroll bottom"), "done scroll bottom");
    state = grid->WaitState([](const std::string& s)
                            { return ValuePluginProcess::Field(s, "follow") == "1"; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "tool"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "1") << state;
    const long now = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= now + 5; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "selection"), block) << state;
    EXPECT_EQ(CheckRowsInView(state, columns), "") << state;

    // The tool off: the view stays; the menu item on: at the end at once.
    ASSERT_EQ(grid->Command("tool 6003"), "done tool 6003");
    state = grid->State();
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "0") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "0") << state;
    const std::string kept = ValuePluginProcess::Field(state, "first");
    const long before = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= before + 10; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "first"), kept) << state;
    ASSERT_EQ(grid->Command("menu 6003"), "done menu 6003");
    state = grid->State();
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;

    // A value added while running: the acquisition starts again with it, every row in view
    // holds every value.
    ASSERT_EQ(grid->Command("addvalue ITRMS:2/A"), "done addvalue ITRMS:2/A");
    std::vector<Column> more = columns;
    more.push_back({"ITRMS", 2, -1});
    state =
        grid->WaitState([](const std::string& s)
                        { return ValuePluginProcess::Number(s, "gridcols") == 5 && Rows(s) >= 15; },
                        120000);
    EXPECT_EQ(ValuePluginProcess::Field(state, "selection"), "none")
        << "the table was attached anew";
    EXPECT_EQ(CheckRowsInView(state, more), "") << state;
    grid->Screenshot("grid_live_value_added");
}

namespace
{

// Keys and clicks through the X server's test extension, as a user's; false when xdotool failed.
bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return yrk::test::RunProgram(all, "", 30000).exitCode == 0;
}

// DISPLAY names the server while this lives.
class DisplayFor
{
public:
    explicit DisplayFor(const std::string& name)
    {
        const char* old = std::getenv("DISPLAY");
        m_old = old ? old : "";
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayFor() { setenv("DISPLAY", m_old.c_str(), 1); }

private:
    std::string m_old;
};

long First(const std::string& state)
{
    return ValuePluginProcess::Number(state, "first");
}

} // namespace

TEST(GridRoad, KeysMoveTheViewAndFollowingGoesWithIt)
{
    // Keys go to the window that has the keyboard: on a shared server that is whichever
    // window of another test came last.
    yrk::test::PrivateDisplay display;
    DisplayFor shown(display.Name());
    SemaphoreSweep sweep;
    Road road("gridkeys", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    auto grid = StartOnRoad(road, "addon_grid", "grid");
    ASSERT_TRUE(grid) << road.Report();
    ASSERT_EQ(grid->Command("addvalue UTRMS:1/V;ITRMS:1/A"), "done addvalue UTRMS:1/V;ITRMS:1/A");
    std::string state = grid->WaitState([](const std::string& s) { return Rows(s) >= 60; }, 120000);
    ASSERT_GE(Rows(state), 60) << state << "\n" << road.Report();

    // The user clicks into a cell of the first column: the keyboard is the grid's, the view
    // still follows.
    const std::string window = yrk::test::WaitForXWindow("^Table \\(ID: ");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(ValuePluginProcess::Field(state, "cellarea").c_str(), "%d,%d,%d,%d", &x,
                          &y, &w, &h),
              4)
        << state;
    ASSERT_TRUE(Xdotool(
        {"mousemove", "--sync", std::to_string(x + 10), std::to_string(y + h / 2), "click", "1"}));
    state = grid->WaitState([](const std::string& s)
                            { return ValuePluginProcess::Field(s, "keys") == "1"; });
    ASSERT_EQ(ValuePluginProcess::Field(state, "keys"), "1") << state;
    const long clicked = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= clicked + 5; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;

    // Page up: following stops, the view a page above the end stays there while rows arrive.
    const long endFirst = First(state);
    ASSERT_TRUE(Xdotool({"key", "Prior"}));
    state = grid->WaitState([](const std::string& s)
                            { return ValuePluginProcess::Field(s, "follow") == "0"; });
    ASSERT_EQ(ValuePluginProcess::Field(state, "follow"), "0") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "tool"), "0") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "0") << state;
    const long paged = First(state);
    EXPECT_LT(paged, endFirst) << state;
    const long rows = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= rows + 10; });
    EXPECT_EQ(First(state), paged) << "no jump back to the end: " << state;

    // Home: the first row at the top; a line down and up again; nothing follows.
    ASSERT_TRUE(Xdotool({"key", "Home"}));
    state = grid->WaitState([](const std::string& s) { return First(s) == 0; });
    EXPECT_EQ(First(state), 0) << state;
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    state = grid->WaitState([](const std::string& s) { return First(s) == 1; });
    EXPECT_EQ(First(state), 1) << state;
    ASSERT_TRUE(Xdotool({"key", "Up"}));
    state = grid->WaitState([](const std::string& s) { return First(s) == 0; });
    EXPECT_EQ(First(state), 0) << state;
    ASSERT_TRUE(Xdotool({"key", "Next"}));
    state = grid->WaitState([](const std::string& s) { return First(s) > 1; });
    EXPECT_GT(First(state), 1) << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "follow"), "0") << state;

    // End: the newest row in view, following again, and the view goes on with the rows.
    ASSERT_TRUE(Xdotool({"key", "End"}));
    state = grid->WaitState([](const std::string& s)
                            { return ValuePluginProcess::Field(s, "follow") == "1"; });
    ASSERT_EQ(ValuePluginProcess::Field(state, "follow"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "tool"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "menu"), "1") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;
    EXPECT_GE(std::atol(LastLabel(state).c_str()), Rows(state) - 1) << state;
    const long now = Rows(state);
    state = grid->WaitState([&](const std::string& s) { return Rows(s) >= now + 10; });
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;
    EXPECT_GT(First(state), paged) << state;
    grid->Screenshot("grid_keys_end");
}

namespace
{

// What is wrong with the cells in view for values shown with that many digits: a cell that is
// none of the texts the formula's records give its column. Empty when nothing is.
std::string CheckDigitsInView(const std::string& state, const std::vector<Column>& columns,
                              int digits)
{
    std::string problems;
    for (const std::string& row : Split(ValuePluginProcess::Field(state, "cells"), ';'))
    {
        const std::vector<std::string> cells = Split(row, '|');
        if (cells.size() != columns.size())
        {
            problems += row + ": not a cell for each column\n";
            continue;
        }
        for (size_t c = 0; c < cells.size(); ++c)
        {
            bool known = false;
            for (int n = 0; n < 8 && !known; ++n)
                known = cells[c] == FormulaText(columns[c].name, columns[c].channel, n,
                                                columns[c].index, digits);
            if (!known)
                problems += cells[c] + " is not shown with " + std::to_string(digits) + " digits\n";
        }
    }
    return problems;
}

} // namespace

// The user sets three digits in the controller's options while a table runs: once the table is
// built anew (a value added), it shows three digits.
TEST(GridRoad, AnOpenTableTakesTheDigitsSetInTheControllersOptions)
{
    // Keys and clicks go to the window under the pointer: not on a shared server.
    yrk::test::PrivateDisplay display;
    DisplayFor shown(display.Name());
    SemaphoreSweep sweep;
    Road road("griddigits", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    // In the controller's home, as the controller starts its plug-ins; its store names no
    // digits yet: six.
    auto grid = StartOnRoad(road, "addon_grid", "grid", {}, true, road.Home());
    ASSERT_TRUE(grid) << road.Report();
    ASSERT_EQ(grid->Command("addvalue UTRMS:1/V"), "done addvalue UTRMS:1/V");
    std::vector<Column> columns{{"UTRMS", 1, -1}};
    std::string state = grid->WaitState([](const std::string& s) { return Rows(s) >= 5; }, 120000);
    ASSERT_GE(Rows(state), 5) << state << "\n" << road.Report();
    EXPECT_EQ(CheckDigitsInView(state, columns, 6), "") << state;

    // "Options": the digits' spin control three steps down with the arrow key, then "Close".
    ASSERT_TRUE(road.Command("menu 1011")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("options dialog")) << road.Report();
    const apptest::Spot spin = apptest::Where(road, "numdigits");
    ASSERT_GE(spin.x, 0) << road.Report();
    const auto into = spin.Point(10);
    ASSERT_TRUE(Xdotool({"mousemove", into[0], into[1], "click", "1"}));
    ASSERT_TRUE(Xdotool({"key", "--delay", "100", "Down", "Down", "Down"}));
    const auto stored = [&]
    {
        std::ifstream in(road.Home() + "/.Juvano");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.find("numdigits=3") != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil(stored, 30)) << road.Report();
    const apptest::Spot close = apptest::Where(road, "ok");
    ASSERT_GE(close.x, 0) << road.Report();
    const auto button = close.Point(close.width / 2);
    ASSERT_TRUE(Xdotool({"mousemove", button[0], button[1], "click", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return apptest::Where(road, "numdigits").x < 0; }, 30))
        << road.Report();

    // A value added: the table is built anew with the digits the store holds now.
    ASSERT_EQ(grid->Command("addvalue ITRMS:1/A"), "done addvalue ITRMS:1/A");
    columns.push_back({"ITRMS", 1, -1});
    state =
        grid->WaitState([](const std::string& s)
                        { return ValuePluginProcess::Number(s, "gridcols") == 2 && Rows(s) >= 5; },
                        120000);
    ASSERT_EQ(ValuePluginProcess::Number(state, "gridcols"), 2) << state << "\n" << road.Report();
    EXPECT_EQ(CheckDigitsInView(state, columns, 3), "") << state;
    grid->Screenshot("grid_three_digits");
}

namespace
{

// Rows from..to-1 of a recording with one float and one int32 column, as Python's struct module
// reads them from the file: "<float> <int>" per row.
std::vector<std::string> ReadWithPython(const std::string& path, long from, long to)
{
    const std::string script = "import struct,sys\n"
                               "f=open(sys.argv[1],'rb')\n"
                               "for r in range(int(sys.argv[2]),int(sys.argv[3])):\n"
                               "    f.seek(30000+r*16)\n"
                               "    t,a,b=struct.unpack('<Qfi',f.read(16))\n"
                               "    print(repr(a),b)\n";
    const std::string command = "python3 -c \"" + script + "\" '" + path + "' " +
                                std::to_string(from) + " " + std::to_string(to);
    std::vector<std::string> lines;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
        {
            std::string line = buffer;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        pclose(p);
    }
    return lines;
}

// The cells of the rows in view against Python's reading of the file, formatted as the columns
// format them.
std::string CheckAgainstFile(const std::string& state, const std::string& path)
{
    const long first = ValuePluginProcess::Number(state, "first");
    const long last = ValuePluginProcess::Number(state, "last");
    const std::vector<std::string> rows = Split(ValuePluginProcess::Field(state, "cells"), ';');
    const std::vector<std::string> read = ReadWithPython(path, first, last + 1);
    if (read.size() != rows.size())
        return "python read " + std::to_string(read.size()) + " rows, the grid shows " +
               std::to_string(rows.size());
    yrk::VXMDataFormatter number(Digits, ',', 2, "", true), whole(Digits, ',', 1, "", true);
    std::string problems;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        double a = 0;
        long b = 0;
        std::sscanf(read[r].c_str(), "%lf %ld", &a, &b);
        const std::string expected = std::string(number.Format(a).utf8_str()) + "|" +
                                     std::string(whole.Format(double(b)).utf8_str());
        if (rows[r] != expected)
            problems += "row " + std::to_string(first + long(r)) + ": " + rows[r] +
                        " but the file holds " + read[r] + "\n";
    }
    return problems;
}

} // namespace

TEST(GridRoad, AMillionRowRecordingIsViewedInTheMemoryOfAThousand)
{
    SemaphoreSweep sweep;
    Road road("gridview");
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string dir = road.Home() + "/recordings";
    std::filesystem::create_directories(dir);
    const std::vector<yrk::JVRq> requests{yrk::test::ColumnRq("UTRMS", 1, 2),
                                          yrk::test::ColumnRq("CNT", -1, 1)};
    const auto values = [](uint32_t r, uint32_t c)
    { return c == 0 ? 200.0 + (r % 4096) / 64.0 : 3.0 * r; };
    const std::string small = dir + "/thousand.jvr", large = dir + "/million.jvr";
    ASSERT_TRUE(WriteRecording(small, requests, 1000, values));
    ASSERT_TRUE(WriteRecording(large, requests, 1000000, values));

    ASSERT_TRUE(road.Command("view " + small)) << road.Report();
    // Started as the controller starts a viewing plug-in: it asks for the recording's values.
    auto grid = StartOnRoad(road, "addon_grid", "grid", {"-c", "-1"});
    ASSERT_TRUE(grid) << road.Report();
    // The view goes to the newest row once the rows are in: both are waited for.
    const auto atEnd = [](const std::string& s)
    { return ValuePluginProcess::Field(s, "atend") == "1"; };
    std::string state =
        grid->WaitState([&](const std::string& s) { return Rows(s) == 1000 && atEnd(s); });
    ASSERT_EQ(Rows(state), 1000) << state << "\n" << road.Report();
    EXPECT_EQ(LastLabel(state), "1000") << state;
    EXPECT_EQ(CheckAgainstFile(state, small), "") << state;
    const long thousand = yrk::test::ProcessStatusField(grid->Pid(), "VmRSS");

    ASSERT_TRUE(road.Command("view " + large)) << road.Report();
    state = grid->WaitState([&](const std::string& s) { return Rows(s) == 1000000 && atEnd(s); });
    ASSERT_EQ(Rows(state), 1000000) << state << "\n" << road.Report();
    EXPECT_EQ(LastLabel(state), "1000000") << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "atend"), "1") << state;
    EXPECT_EQ(CheckAgainstFile(state, large), "") << state;
    grid->Screenshot("grid_million_end");
    ASSERT_EQ(grid->Command("scroll pageup"), "done scroll pageup");
    state = grid->State();
    EXPECT_EQ(CheckAgainstFile(state, large), "") << state;
    ASSERT_EQ(grid->Command("scroll top"), "done scroll top");
    state = grid->State();
    EXPECT_EQ(Split(ValuePluginProcess::Field(state, "labels"), '|').front(), "1") << state;
    EXPECT_EQ(CheckAgainstFile(state, large), "") << state;
    ASSERT_EQ(grid->Command("scroll thumbtrack 500000"), "done scroll thumbtrack 500000");
    state = grid->State();
    EXPECT_EQ(CheckAgainstFile(state, large), "") << state;
    const long million = yrk::test::ProcessStatusField(grid->Pid(), "VmRSS");
    // The file is 16 MB: the table holds none of it. Under the address sanitizer the resident
    // size is mostly its own (shadow memory, freed blocks held back) and tells nothing of it.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(million - thousand, 4000)
        << thousand << " kB with 1000 rows, " << million << " kB with a million";
#endif
    RecordProperty("resident_kb_thousand", int(thousand));
    RecordProperty("resident_kb_million", int(million));
}

TEST(GridRoad, SpectrumRecordingsAreLabelledBySpectralLine)
{
    SemaphoreSweep sweep;
    Road road("gridspectrum");
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string dir = road.Home() + "/recordings";
    std::filesystem::create_directories(dir);
    const std::string plain = dir + "/plain.jvh", inter = dir + "/inter.jvh";
    ASSERT_TRUE(WriteSpectrum(plain, 0, 6));
    ASSERT_TRUE(WriteSpectrum(inter, 2, 9));

    ASSERT_TRUE(road.Command("view " + plain)) << road.Report();
    auto grid = StartOnRoad(road, "addon_grid", "grid", {"-c", "-1"});
    ASSERT_TRUE(grid) << road.Report();
    std::string state = grid->WaitState([](const std::string& s) { return Rows(s) == 6; });
    ASSERT_EQ(Rows(state), 6) << state << "\n" << road.Report();
    ASSERT_EQ(grid->Command("scroll top"), "done scroll top");
    state = grid->State();
    EXPECT_EQ(ValuePluginProcess::Field(state, "columns"), "HFRQ1/Hz|HUAM1/V") << state;
    const std::vector<std::string> labels = Split(ValuePluginProcess::Field(state, "labels"), '|');
    ASSERT_GE(labels.size(), 2u) << state;
    EXPECT_EQ(labels[0], "0.");
    EXPECT_EQ(labels[1], "1.");
    // Line 1: 50 Hz, 230 V / 2.
    EXPECT_EQ(Split(ValuePluginProcess::Field(state, "cells"), ';').at(1), "50,0000000|115,000000")
        << state;
    grid->Screenshot("grid_spectrum_plain");

    ASSERT_TRUE(road.Command("view " + inter)) << road.Report();
    state = grid->WaitState([](const std::string& s) { return Rows(s) == 9; });
    ASSERT_EQ(grid->Command("scroll top"), "done scroll top");
    state = grid->State();
    const std::vector<std::string> lines = Split(ValuePluginProcess::Field(state, "labels"), '|');
    ASSERT_GE(lines.size(), 4u) << state;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"[0,0]", "[0,1]", "[0,2]", "[1,0]"}))
        << state;
    EXPECT_EQ(ValuePluginProcess::Field(state, "rowsize"), "3");
    grid->Screenshot("grid_spectrum_interharmonics");
}

TEST(GridRoad, AProjectOpenedByAFreshControllerBringsTheTableBackWithItsValues)
{
    SemaphoreSweep sweep;
    Road road("gridproject", {"JUVANO_TEST_AUTOSTART=1"});
    sweep.For(road);
    ASSERT_TRUE(road.Ok()) << road.Report();
    auto grid = StartOnRoad(road, "addon_grid", "grid");
    ASSERT_TRUE(grid) << road.Report();
    ASSERT_EQ(grid->Command("addvalue UTRMS:1/V;ITRMS:2/A"), "done addvalue UTRMS:1/V;ITRMS:2/A");
    const std::string before =
        grid->WaitState([](const std::string& s) { return Rows(s) >= 3; }, 120000);
    ASSERT_GE(Rows(before), 3) << before << "\n" << road.Report();
    const std::string project = road.Home() + "/table.jvp";
    ASSERT_TRUE(road.Command("saveproject " + project)) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("project saved 1")) << road.Report();

    // The fresh controller finds its own simulator where the project names the instrument and
    // starts the table itself: same values, same place, following, rows coming again.
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    yrk::test::SimProcess sim(options);
    const std::string moved = road.Home() + "/moved.jvp";
    ASSERT_TRUE(MoveProject(project, moved, sim.Link())) << moved;
    const std::string doorDir = road.Home() + "/fresh";
    std::filesystem::create_directories(doorDir);
    ValuePluginProcess launched("addon_grid", doorDir);
    std::vector<std::string> env = launched.DoorEnvironment();
    env.push_back("JUVANO_TEST_AUTOSTART=1");
    // Declared before the controller, these clean up after it has gone.
    SemaphoreSweep freshSweep;
    HomeRemover freshHome;
    apptest::ControlledApp fresh("gridfresh", env, DigitsSettings());
    freshSweep.For(fresh.shm);
    freshHome.m_dir = fresh.home;
    const uint16_t port = apptest::ServerPort(*fresh.app);
    ASSERT_NE(port, 0);
    LaunchedKiller killer("addon_grid", "-p " + std::to_string(port));
    fresh.Command("openproject " + moved);
    ASSERT_TRUE(fresh.app->WaitForMessage("project device 0")) << fresh.app->Messages();
    const std::string state =
        launched.WaitState([](const std::string& s) { return Rows(s) >= 3; }, 120000);
    ASSERT_GE(Rows(state), 3) << state << "\n" << fresh.app->Messages();
    for (const char* key : {"columns", "follow", "tool", "menu", "screen"})
        EXPECT_EQ(ValuePluginProcess::Field(state, key), ValuePluginProcess::Field(before, key))
            << key << "\n"
            << state << "\n"
            << before;
    const std::vector<Column> columns{{"UTRMS", 1, -1}, {"ITRMS", 2, -1}};
    EXPECT_EQ(CheckRowsInView(state, columns), "") << state;
    launched.Screenshot("grid_reopened");
}

// A recording named on the controller's command line: the controller starts the table of
// build/app/plugins for viewing, and the table shows the file's rows as Python reads them.
TEST(GridRoad, ARecordingNamedOnTheControllersCommandLineIsShownInTheTable)
{
    HomeRemover files;
    files.m_dir = apptest::MakeTempDir();
    const std::string path = files.m_dir + "/named.jvr";
    const std::vector<yrk::JVRq> requests{yrk::test::ColumnRq("UTRMS", 1, 2),
                                          yrk::test::ColumnRq("CNT", -1, 1)};
    ASSERT_TRUE(WriteRecording(path, requests, 40,
                               [](uint32_t r, uint32_t c)
                               { return c == 0 ? 230.0 + r / 8.0 : 2.0 * r; }));
    ValuePluginProcess launched("addon_grid", files.m_dir);
    SemaphoreSweep sweep;
    HomeRemover home;
    apptest::ControlledApp controller("gridcmdline", launched.DoorEnvironment(), DigitsSettings(),
                                      {path});
    sweep.For(controller.shm);
    home.m_dir = controller.home;
    const uint16_t port = apptest::ServerPort(*controller.app);
    ASSERT_NE(port, 0);
    LaunchedKiller killer("addon_grid", "-p " + std::to_string(port));
    const std::string state =
        launched.WaitState([](const std::string& s) { return Rows(s) == 40; });
    ASSERT_EQ(Rows(state), 40) << state << "\n" << controller.app->Messages();
    EXPECT_EQ(CheckAgainstFile(state, path), "") << state;
    launched.Screenshot("grid_command_line");
}
