// The configuration plug-in against a fake controller for the switches the real controller
// never sends in that order: the grant while the plug-in still waits for its status answer, a
// second grant, leaving exclusive, every refusal. The instrument behind the fake controller is
// the simulator's core in this process, so the pages are the simulator's own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/controller/menus/authored.h"
#include "tests/plugins/shared/plotpluginprocess.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

namespace setuptest
{

using plottest::PlotPluginProcess;

inline std::string Program()
{
    return std::string(JUVANO_APP_DIR) + "/plugins/addon_setup";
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

inline std::string Field(const std::string& state, const std::string& key)
{
    return PlotPluginProcess::Field(state, key);
}

// Waits for the program to end, without reaping it (its process object does that); its exit
// status, or -1 when it still runs after the time.
inline int WaitForExit(pid_t pid, int seconds = 60)
{
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
    while (std::chrono::steady_clock::now() < end)
    {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The fake controller with the instrument, served from a thread of its own.
class FakeHost
{
public:
    // status: the answer to every status query; grantEarly: the exclusive-mode packet goes out
    // as soon as the plug-in asks, before the status answer; presets: the instrument's settings
    // ("menus" "0": a firmware without menus).
    FakeHost(const std::string& model, uint32_t serial, uint32_t status, bool grantEarly,
             std::map<std::string, std::string> presets = {})
        : m_instrument(menustest::MakeInstrument(model, std::move(presets))), m_serial(serial),
          m_status(status), m_grantEarly(grantEarly)
    {
        std::filesystem::create_directories(m_dir + "/home");
        m_plugin = std::make_unique<PlotPluginProcess>(
            Program(), m_dir, std::vector<std::string>{"-p", m_ctrl.PortText()},
            std::vector<std::string>{"HOME=" + m_dir + "/home"}, JUVANO_APP_DIR);
    }
    ~FakeHost()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_plugin.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Accepts the plug-in, greets it and sends it the mode every newcomer gets (shared), then
    // serves it.
    bool Start()
    {
        if (!m_plugin->Started() || !m_ctrl.Accept(60000))
            return false;
        Send(13, rawpeer::U32(m_serial) + rawpeer::U32(0));
        Send(8);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    void Send(uint32_t code, const std::string& data = std::string())
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_ctrl.Send(code, data);
    }
    void Grant() { Send(9, rawpeer::U32(m_serial)); }

    // The command lines the plug-in sent to the instrument, and the codes it sent.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    size_t CountLines(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : Lines())
            n += l == line;
        return n;
    }
    size_t CountCodes(uint32_t code) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t n = 0;
        for (uint32_t c : m_codes)
            n += c == code;
        return n;
    }
    bool WaitForLine(const std::string& line, int seconds = 60)
    {
        Wait([&] { return CountLines(line) > 0; }, seconds);
        return CountLines(line) > 0;
    }
    bool WaitForCode(uint32_t code, int seconds = 60)
    {
        Wait([&] { return CountCodes(code) > 0; }, seconds);
        return CountCodes(code) > 0;
    }
    PlotPluginProcess& Plugin() { return *m_plugin; }

    int WaitForExit(int seconds = 60) { return setuptest::WaitForExit(m_plugin->Pid(), seconds); }

    // Waits until the state line satisfies the condition; the last state line.
    std::string WaitState(const std::function<bool(const std::string&)>& done, int seconds = 60)
    {
        std::string state;
        Wait([&] { return done(state = m_plugin->State()); }, seconds);
        return state;
    }

private:
    static void Wait(const std::function<bool()>& condition, int seconds)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (!condition() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    void Serve()
    {
        while (!m_stop)
        {
            if (m_ctrl.Silent(100))
                continue;
            const yrk::test::RawFrame frame = m_ctrl.Read(20000);
            if (frame.code == 0)
                break; // the plug-in went
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_codes.push_back(frame.code);
            }
            switch (frame.code)
            {
            case 2:
                if (m_grantEarly && m_status == 0)
                    Grant();
                break;
            case 6:
                Send(6, rawpeer::U32(m_status));
                break;
            case 15:
                break;
            case 18:
                Execute(frame.data.substr(0, frame.data.find('\0')));
                break;
            case 19:
                Send(20);
                break;
            default:
                break;
            }
        }
    }

    // What the instrument answers, sent back as the controller relays it (code 2).
    void Execute(const std::string& text)
    {
        std::string answer;
        size_t from = 0;
        while (from < text.size())
        {
            const size_t end = text.find('\n', from);
            const std::string line = text.substr(from, end == std::string::npos ? end : end - from);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_lines.push_back(line);
            }
            answer += m_instrument.ExecuteLine(line);
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
        if (!answer.empty())
            Send(2, answer);
    }

    std::string m_dir = yrk::test::MakeTempDir("setupfake");
    yrk::test::FakeController m_ctrl;
    yrk::sim::Instrument m_instrument;
    uint32_t m_serial;
    uint32_t m_status;
    bool m_grantEarly;
    std::unique_ptr<PlotPluginProcess> m_plugin;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_sendLock;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<uint32_t> m_codes;
};

} // namespace setuptest
