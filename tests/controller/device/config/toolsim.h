// The configuration tool's device connected to a simulated instrument, its workers run to their
// end with the events they posted, and what the instrument received.
#pragma once

#include "controller/device/config/configtool.h"
#include "controller/device/config/vxmtoolthreads.h"
#include "controller/device/tools/yrkeventqueue.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

namespace yrk::test
{

struct ToolRun
{
    int code = 0;
    wxString text;                // the exit text
    std::vector<wxString> errors; // messages of a negative level
    std::vector<wxString> others; // messages of level 0 and above
    double seconds = 0;

    bool HasError(const std::string& part) const
    {
        for (const auto& e : errors)
            if (e.ToStdString().find(part) != std::string::npos)
                return true;
        return false;
    }
};

class ToolOnSim
{
public:
    explicit ToolOnSim(const std::string& model, std::vector<std::string> simArgs = {},
                       const std::string& serial = "123456")
        : m_sim(SimOptions{model, WithSerial(std::move(simArgs), serial)}),
          m_tool(JUVANO_APP_DIR "/dist/vxmcommands.db")
    {
        VXMConfigDevice& device = m_tool.GetDevice();
        device.SetDeviceData(DeviceData(wxString::Format("YRK,%s,%s,1.180", model, serial),
                                        m_sim.Link(), 115200, INTERFACE_SERIAL));
        if (device.Connect() != 0)
            throw std::runtime_error("cannot connect to the simulator");
        // As the main window hands the instrument to the tool: text answers, status cleared.
        device.Send("*CLS;FRMT 0");
        device.ClearStatus();
        Mark();
    }

    ConfigTool& Tool() { return m_tool; }
    VXMConfigDevice& Device() { return m_tool.GetDevice(); }
    SimProcess& Sim() { return m_sim; }

    ToolRun Save(const std::string& path)
    {
        VXMSaveThread worker(m_tool, wxString::FromUTF8(path), &m_events);
        return RunToEnd(worker);
    }
    ToolRun Load(const std::string& path)
    {
        m_tool.SetConfigFilePath(wxString::FromUTF8(path));
        VXMLoadThread worker(m_tool, &m_events);
        return RunToEnd(worker);
    }

    // Forgets the lines received so far.
    void Mark() { m_mark = m_sim.LoggedLines().size(); }
    // The lines received since the last Mark.
    std::vector<std::string> Received()
    {
        const std::vector<std::string> all = m_sim.LoggedLines();
        return std::vector<std::string>(all.begin() + long(std::min(m_mark, all.size())),
                                        all.end());
    }
    // A worker's last line ("GTL") needs no answer: it may not have been read yet when the
    // worker ends. True once the instrument's last received line is this one.
    bool LastLineBecomes(const std::string& line)
    {
        const auto deadline = yrk::test::DeadlineIn(std::chrono::seconds(10));
        while (true)
        {
            const std::vector<std::string> lines = Received();
            if (!lines.empty() && lines.back() == line)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ::usleep(10000);
        }
    }
    // The lines that set a value (confirmed by the completion query).
    std::vector<std::string> SetLines()
    {
        std::vector<std::string> sets;
        const std::string tail = ";*opc?";
        for (const auto& line : Received())
            if (line.size() > tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                sets.push_back(line);
        return sets;
    }

private:
    static std::vector<std::string> WithSerial(std::vector<std::string> args,
                                               const std::string& serial)
    {
        args.insert(args.end(), {"--serial", serial});
        return args;
    }

    ToolRun RunToEnd(Thread& worker)
    {
        ToolRun run;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(worker.Run(), 0);
        // Every wait of a worker is bounded by the instrument time-outs.
        const auto deadline = start + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline)
        {
            auto event = m_events.Next(500);
            if (!event)
                continue;
            if (event->GetEventType() == YRKEVT_MESSAGE)
                (event->GetValue() < 0 ? run.errors : run.others).push_back(event->GetText());
            else if (event->GetEventType() == YRKEVT_THREAD_EXIT)
            {
                worker.Wait();
                run.code = event->GetValue();
                run.text = event->GetText();
                run.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return run;
            }
        }
        ADD_FAILURE() << "the worker did not end";
        worker.Delete();
        run.code = -1000;
        return run;
    }

    SimProcess m_sim;
    ConfigTool m_tool;
    YRKEventQueue m_events;
    size_t m_mark = 0;
};

} // namespace yrk::test
