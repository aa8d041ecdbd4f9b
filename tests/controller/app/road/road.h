// The whole road for the tests: the simulated instrument with its fixed values, the real
// controller connected to it, and test plug-ins reading rows through the shared memory; with the
// simulator's formula to check every value a plug-in wrote down.
#pragma once

#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/controller/app/road/testpluginprocess.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/statvfs.h>

namespace apptest
{

// One column of a plug-in: a value, or one element of a list range.
struct RoadColumn
{
    std::string name;
    int channel = -1;
    int index = -1;
};

// The columns of the last request list the journal names ("requests added <n>: U:1 H:1:0:3",
// or "requests removed <n>: ..." after the controller took some away).
inline std::vector<RoadColumn> ColumnsOf(const std::vector<std::string>& lines)
{
    std::vector<RoadColumn> columns;
    for (const std::string& line : lines)
    {
        if (line.rfind("requests added ", 0) != 0 && line.rfind("requests removed ", 0) != 0)
            continue;
        columns.clear();
        std::string list = line.substr(line.find(':') + 1);
        list = list.substr(0, list.rfind(" t="));
        std::istringstream in(list);
        std::string token;
        while (in >> token)
        {
            std::vector<std::string> f;
            std::istringstream parts(token);
            std::string part;
            while (std::getline(parts, part, ':'))
                f.push_back(part);
            if (f.size() < 2)
                continue;
            const int channel = std::atoi(f[1].c_str());
            if (f.size() < 4)
            {
                columns.push_back({f[0], channel, -1});
                continue;
            }
            for (int k = std::atoi(f[2].c_str()); k <= std::atoi(f[3].c_str()); ++k)
                columns.push_back({f[0], channel, k});
        }
    }
    return columns;
}

// The record number modulo 8 the row's values were made from; -1 when the row does not have a
// value for each column, or a value is not the formula's for one and the same record.
inline int RecordPhase(const JournalRow& row, const std::vector<RoadColumn>& columns)
{
    if (columns.empty() || row.values.size() != columns.size())
        return -1;
    const RoadColumn& first = columns.front();
    const double eighths =
        (row.values[0] - Expected(first.name, first.channel, 0, first.index)) * 8.0;
    const long phase = std::lround(eighths);
    if (phase < 0 || phase > 7 || std::fabs(eighths - double(phase)) > 1e-3)
        return -1;
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const RoadColumn& col = columns[c];
        if (std::fabs(row.values[c] - Expected(col.name, col.channel, phase, col.index)) > 1e-3)
            return -1;
    }
    return int(phase);
}

// What is wrong with a run of rows from one acquisition: a value off the formula, a record left
// out or a time stamp going back. Empty when nothing is.
inline std::string CheckConsecutiveRows(const std::vector<JournalRow>& rows,
                                        const std::vector<RoadColumn>& columns)
{
    std::ostringstream problems;
    int previous = -1;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int phase = RecordPhase(rows[i], columns);
        if (phase < 0)
            problems << "row " << i << ": values off the formula\n";
        else if (previous >= 0 && phase != (previous + 1) % 8)
            problems << "row " << i << ": record phase " << phase << " after " << previous << "\n";
        if (rows[i].index != i)
            problems << "row " << i << " numbered " << rows[i].index << "\n";
        if (i > 0 && rows[i].stamp <= rows[i - 1].stamp)
            problems << "row " << i << ": time stamp " << rows[i].stamp << " after "
                     << rows[i - 1].stamp << "\n";
        previous = phase;
    }
    return problems.str();
}

// The controller still greets a new plug-in and answers its status query.
inline void ExpectControllerAnswers(uint16_t port, const std::string& context)
{
    FakePlugin fresh(port);
    ASSERT_TRUE(fresh.IsConnected()) << context;
    RawPacket p;
    ASSERT_TRUE(fresh.ReceiveCode(13, p, 60000)) << context;
    EXPECT_EQ(fresh.Status(), 0u) << context;
}

// The lines of a program's standard error in which GTK warns or complains.
inline std::vector<std::string> GtkLines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find("Gtk-CRITICAL") != std::string::npos ||
            line.find("Gtk-WARNING") != std::string::npos)
            found.push_back(line);
    return found;
}

// The simulator, the controller connected to it and its plug-in server's port.
class Road
{
public:
    // tag: part of the shared-memory name; extraEnv: more of the controller's environment;
    // simArgs: more of the simulator's arguments ("--set mode=3"); model: the simulated one;
    // settings: the controller's settings file before it starts; beforeConnect: what is done
    // with the simulator before the controller opens its link (its clock set, say); args: the
    // controller's command line ("-l de"); errorFile: where its standard error goes (the test's
    // own when empty).
    explicit Road(const std::string& tag, const std::vector<std::string>& extraEnv = {},
                  const std::vector<std::string>& simArgs = {}, const std::string& model = "VXM240",
                  const std::string& settings = "",
                  const std::function<void(yrk::test::SimProcess&)>& beforeConnect = {},
                  const std::vector<std::string>& args = {}, const std::string& errorFile = "")
        : m_sim(SimOpts(simArgs, model)),
          m_run(tag.c_str(), WithDevice(extraEnv, Prepared(m_sim, beforeConnect)), settings, args,
                errorFile)
    {
        if (App().WaitForMessage("connected " + model))
            m_port = ServerPort(App());
    }
    ~Road()
    {
        m_plugins.clear();
        m_run.app.reset();
        RemoveSemaphoresOf(m_run.shm);
        std::error_code ignored;
        std::filesystem::remove_all(m_run.home, ignored);
    }

    bool Ok() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    AppProcess& App() { return *m_run.app; }
    yrk::test::SimProcess& Sim() { return m_sim; }
    const std::string& Home() const { return m_run.home; }
    // The controller's shared-memory name; its semaphores' names begin with it too.
    const std::string& Shm() const { return m_run.shm; }

    // A line for the controller's test control file, as the user's menu command of that name;
    // true once the controller noted that it carried it out.
    bool Command(const std::string& line)
    {
        m_run.Command(line);
        return App().WaitForMessage("command " + line);
    }

    // A test plug-in with its own journal in the home folder.
    TestPlugin& AddPlugin(const TestPlugin::Options& options)
    {
        const std::string journal =
            Home() + "/journal_" + std::to_string(m_plugins.size() + 1) + ".txt";
        m_plugins.push_back(
            std::make_unique<TestPlugin>(m_port, Home(), m_run.shm, journal, options));
        return *m_plugins.back();
    }
    TestPlugin& Plugin(size_t i) { return *m_plugins.at(i); }

    // Everything the test may want to see when it fails.
    std::string Report() const
    {
        std::string all = "--- controller\n" + Shortened(m_run.app->Messages());
        for (size_t i = 0; i < m_plugins.size(); ++i)
        {
            const std::string text = m_plugins[i]->Text();
            // The rows themselves say little; their first lines and the events do.
            std::istringstream in(text);
            std::string line;
            int rows = 0;
            all += "--- plug-in " + std::to_string(i + 1) + "\n";
            while (std::getline(in, line))
                if (line.rfind("row ", 0) != 0 || ++rows <= 3)
                    all += line + "\n";
            all += "(" + std::to_string(rows) + " rows)\n";
        }
        // A disk filled meanwhile by something else on the machine fails a test as a fault of
        // its own would (a full /dev/shm leaves the plug-ins without rows, as no semaphore can
        // be made there): said, so that the report names the cause.
        for (const std::string& disk : {std::string("/dev/shm"), m_run.home})
        {
            struct statvfs st = {};
            if (::statvfs(disk.c_str(), &st) == 0 &&
                static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < 1024 * 1024)
                all += "--- the disk of " + disk + " is full\n";
        }
        return all;
    }

private:
    // A long message file (after thousands of clients) as its first and last lines.
    static std::string Shortened(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines.size() > 80 && i == 20)
                out += "...\n";
            if (lines.size() <= 80 || i < 20 || i + 40 >= lines.size())
                out += lines[i] + "\n";
        }
        return out;
    }

    static std::string Prepared(yrk::test::SimProcess& sim,
                                const std::function<void(yrk::test::SimProcess&)>& beforeConnect)
    {
        if (beforeConnect)
            beforeConnect(sim);
        return sim.Link();
    }
    static std::vector<std::string> WithDevice(std::vector<std::string> env, const std::string& tty)
    {
        env.push_back("JUVANO_TEST_DEVICE=" + tty);
        // A plug-in that is slow to acknowledge on a loaded machine (its first window built under
        // a sanitizer takes seconds) is waited for, as a user who declines to detach it would:
        // the road tests are about what it does once it runs.
        env.push_back("JUVANO_TEST_CHOICE=cancel");
        return env;
    }
    static yrk::test::SimOptions SimOpts(const std::vector<std::string>& more,
                                         const std::string& model)
    {
        yrk::test::SimOptions opts;
        opts.model = model;
        opts.args = {"--deterministic"};
        opts.args.insert(opts.args.end(), more.begin(), more.end());
        return opts;
    }

    yrk::test::SimProcess m_sim;
    ControlledApp m_run;
    uint16_t m_port = 0;
    std::vector<std::unique_ptr<TestPlugin>> m_plugins;
};

// "where <what>: x y w h text" from the controller's notes: the rectangle (x -1 when the
// controller has no such control shown) and the text; the note that answers this question, not
// an earlier one of the same words.
struct Spot
{
    int x = -1, y = -1, width = 0, height = 0;
    std::string text;
    // A point `into` pixels from the left edge (at most halfway), at half the height.
    std::vector<std::string> Point(int into) const
    {
        return {std::to_string(x + std::min(into, width / 2)), std::to_string(y + height / 2)};
    }
};

// send: writes a line for the controller's door.
inline Spot WhereIn(AppProcess& app, const std::function<void(const std::string&)>& send,
                    const std::string& what)
{
    const std::string head = "where " + what + ": ";
    const size_t earlier = Occurrences(app.Messages(), head);
    send("where " + what);
    Spot spot;
    WaitUntil(
        [&]
        {
            const std::string all = app.Messages();
            if (Occurrences(all, head) <= earlier)
                return false;
            const size_t at = all.rfind(head);
            std::istringstream in(
                all.substr(at + head.size(), all.find('\n', at) - at - head.size()));
            Spot read;
            if (!(in >> read.x >> read.y >> read.width >> read.height))
                return true; // "none"
            spot = read;
            in >> std::ws;
            std::getline(in, spot.text);
            return true;
        },
        30);
    return spot;
}

inline Spot Where(Road& road, const std::string& what)
{
    return WhereIn(
        road.App(), [&road](const std::string& line) { road.Command(line); }, what);
}

// A plug-in folder with nothing in it, removed with the object. A capture ends viewed, and
// viewing starts the plug-ins of the controller's folder: with this one none outlives the test.
struct EmptyPluginFolder
{
    std::string path = yrk::test::MakeTempDir("noplugins");
    ~EmptyPluginFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // The controller's settings that name it as the plug-in folder.
    std::string Settings() const { return "[paths]\nplugins=" + path + "\n"; }
};

// The road of a capture, with an empty plug-in folder.
class CaptureRoad
{
public:
    CaptureRoad(const std::string& tag, const std::vector<std::string>& simArgs,
                const std::string& model,
                const std::function<void(yrk::test::SimProcess&)>& beforeConnect = {},
                const std::vector<std::string>& extraEnv = {})
        : m_road(tag, extraEnv, simArgs, model, m_noPlugins.Settings(), beforeConnect)
    {
    }
    Road& operator*() { return m_road; }
    Road* operator->() { return &m_road; }

private:
    EmptyPluginFolder m_noPlugins;
    Road m_road;
};

// The capture's end: the captured file opened for viewing, or an end without one.
inline bool WaitForCaptureEnd(Road& road, int seconds = 120)
{
    return WaitUntil(
        [&]
        {
            const std::string m = road.App().Messages();
            return m.find("\ncaptured ") != std::string::npos ||
                   m.find("\ncapture ended") != std::string::npos;
        },
        seconds);
}

// A continued transient search through the door, its files numbered beside `base`, on a
// simulator with three events (`--set transients=3`); true once the fourth search, which finds
// nothing, waits.
inline bool StartContinuedSearchOfThree(Road& road, const std::string& base)
{
    return road.Command("capture transient " + base + " 0 u1,i1 100 200 1") &&
           road.App().WaitForMessage(
               "progress Waiting for transient events...: -1 Searching for transient events...\\n3 "
               "transient events recorded till now.",
               120);
}

} // namespace apptest
