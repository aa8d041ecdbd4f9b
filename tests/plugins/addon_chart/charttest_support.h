// The plot programs (addon_chart, addon_bars) started as processes for the tests, driven through
// the plug-ins' test door, with the fake controller of tests/src feeding them rows through a
// shared memory of the test's own; and the checks of image files the screenshot writes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/shm/jvshm.h"
#include "tests/plugins/shared/plotpluginprocess.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/src/shm/shm_test_support.h"

namespace charttest
{

using plottest::PlotPluginProcess;

inline std::string Program(const std::string& name)
{
    return std::string(JUVANO_APP_DIR) + "/plugins/" + name;
}

// The text of key="..." in a state line.
inline std::string Quoted(const std::string& state, const std::string& key)
{
    const std::string mark = " " + key + "=\"";
    const size_t at = state.find(mark);
    if (at == std::string::npos)
        return "";
    const size_t from = at + mark.size();
    return state.substr(from, state.find('"', from) - from);
}

inline int IntField(const std::string& state, const std::string& key)
{
    const std::string v = PlotPluginProcess::Field(state, key);
    return v.empty() ? -99999 : std::atoi(v.c_str());
}

inline double DoubleField(const std::string& state, const std::string& key)
{
    const std::string v = PlotPluginProcess::Field(state, key);
    return v.empty() ? -1e300 : std::strtod(v.c_str(), nullptr);
}

// The numbers of a comma-separated field ("-" entries as NaN).
inline std::vector<double> ListField(const std::string& state, const std::string& key)
{
    std::vector<double> out;
    const std::string v = PlotPluginProcess::Field(state, key);
    size_t from = 0;
    while (from <= v.size() && !v.empty() && v != "-")
    {
        const size_t comma = v.find(',', from);
        const std::string item = v.substr(from, comma == std::string::npos ? comma : comma - from);
        out.push_back(item == "-" ? std::nan("") : std::strtod(item.c_str(), nullptr));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return out;
}

// The plot area's width and height in pixels.
inline int PlotWidth(const std::string& state)
{
    return std::atoi(PlotPluginProcess::Field(state, "plot").c_str());
}
inline int PlotHeight(const std::string& state)
{
    const std::string plot = PlotPluginProcess::Field(state, "plot");
    return std::atoi(plot.substr(plot.find('x') + 1).c_str());
}

// The values the linear value axis shows at the top and at the bottom edge of the plot area.
struct AxisRange
{
    double top, bottom, pixel; // pixel: the value of one pixel's height
};
inline AxisRange ValueAxis(const std::string& state)
{
    const double scale = DoubleField(state, "scale");
    const double origin = DoubleField(state, "origin");
    return {origin / scale, (origin - PlotHeight(state)) / scale, 1.0 / scale};
}

// What kind of picture a file holds by its first bytes: "BMP", "PNG", "JPEG" or "".
inline std::string ImageMagic(const std::string& path)
{
    const std::vector<uint8_t> b = yrk::test::ReadBytes(path);
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M')
        return "BMP";
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return "PNG";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return "JPEG";
    return "";
}

// ImageMagick's identify: "<format> <width>x<height>".
inline std::string Identify(const std::string& path)
{
    const std::string command = "identify -format '%m %wx%h' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// A plot program against the fake controller, with a shared memory of one value column that
// the test fills.
class FakeRoad
{
public:
    explicit FakeRoad(const std::string& program, std::vector<std::string> extraArgs = {})
    {
        std::filesystem::create_directories(m_dir.File("home"));
        setenv("HOME", m_dir.File("home").c_str(), 1);
        std::vector<std::string> args = {"-p", m_ctrl.PortText()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        m_plugin = std::make_unique<PlotPluginProcess>(Program(program), m_dir.File(""), args,
                                                       std::vector<std::string>{});
    }
    bool Start(uint32_t serial)
    {
        if (!m_plugin->Started() || !m_ctrl.Accept(60000))
            return false;
        if (!m_ctrl.Send(13, rawpeer::U32(serial) + rawpeer::U32(0)))
            return false;
        return m_ctrl.Read(60000).code == 13;
    }
    // Shared mode with the given requests (raw records) and `columns` value columns.
    bool Share(const std::string& records, uint32_t count, uint32_t columns)
    {
        if (!m_owner.Allocate(yrk::JVShmLayout::Size))
            return false;
        m_pair = m_owner.AllocAllSemaphores(1);
        if (m_pair < 0 || !m_owner.SetValueCount(columns))
            return false;
        m_ctrl.Send(8);
        m_ctrl.Send(11, rawpeer::U32(0) + rawpeer::U32(count) + records + records);
        m_ctrl.Send(3, rawpeer::U32(0) + rawpeer::U32(columns));
        m_ctrl.Send(21, rawpeer::U32(uint32_t(m_pair)));
        m_ctrl.Send(16);
        return m_plugin->WaitNotes([](const auto& n)
                                   { return PlotPluginProcess::Count(n, "tick ") > 0; });
    }
    bool WriteRow(const std::vector<double>& values)
    {
        if (!m_owner.WaitForPlugin(unsigned(m_pair)))
            return false;
        const bool ok = m_owner.WriteRow(1000 + m_rows++, values.data(), uint32_t(values.size()));
        m_owner.PostForPlugin(unsigned(m_pair));
        return ok;
    }
    // Started with serial 11 in shared mode with one voltage column, and `points` rows of it
    // plotted: a plot with something to save.
    bool ShowVoltage(unsigned points)
    {
        if (!Start(11) || !Share(yrk::test::RawRecord("UTRMS", -1, -1, 1), 1, 1))
            return false;
        for (unsigned i = 0; i < points; ++i)
            if (!WriteRow({230.0 + i}))
                return false;
        return WaitPoints(points);
    }
    // Waits until the state's "points" field reaches n.
    bool WaitPoints(unsigned n)
    {
        return m_plugin->WaitNotes([&](const auto&)
                                   { return IntField(m_plugin->State(), "points") >= int(n); });
    }
    void Stop()
    {
        m_ctrl.Send(15);
        m_ctrl.ReadCode(17);
    }

    PlotPluginProcess& Plugin() { return *m_plugin; }
    yrk::test::FakeController& Ctrl() { return m_ctrl; }
    const yrk::test::TempDir& Dir() const { return m_dir; }

private:
    yrk::test::ShmNames m_names;
    yrk::test::TempDir m_dir;
    yrk::test::FakeController m_ctrl;
    yrk::wxSHM m_owner{true};
    int m_pair = -1;
    uint64_t m_rows = 0;
    std::unique_ptr<PlotPluginProcess> m_plugin;
};

} // namespace charttest
