// The real controller driven through its test control file, and a fake plug-in that answers
// as a well-behaved one does, in a thread of its own.
#pragma once

#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apptest
{

// Answers what a well-behaved plug-in answers: STOP with 17, CLOSE with 20 (then waits for the
// controller's 20), in a thread of its own until its connection ends.
class PolitePlugin
{
public:
    explicit PolitePlugin(uint16_t port) : m_plugin(port)
    {
        m_plugin.NoteArrivalTimes();
        m_thread = std::thread(
            [this]
            {
                RawPacket p;
                while (!m_stop && m_plugin.IsConnected())
                {
                    if (!m_plugin.Receive(p, 200))
                        continue;
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        m_codes.push_back(p.code);
                    }
                    if (p.code == 15)
                        SendWhole(17, {});
                    else if (p.code == 19)
                    {
                        m_closeArrival = m_plugin.LastArrival();
                        SendWhole(20, {});
                    }
                    else if (p.code == 20)
                        m_closed = true;
                }
            });
    }
    ~PolitePlugin()
    {
        m_stop = true;
        m_thread.join();
    }
    // A packet from the plug-in, sent beside the thread that answers.
    bool Send(uint32_t code, const std::vector<uint8_t>& data = {})
    {
        return SendWhole(code, data);
    }
    bool Closed() const { return m_closed; }
    // When the kernel received the controller's CLOSE (real-time clock, ns; -1: none came).
    // The times of several plug-ins follow the order in which the controller sent.
    long long CloseArrival() const { return m_closeArrival; }
    // Every code received so far, in order.
    std::vector<uint32_t> Codes() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_codes;
    }
    // Waits until the codes received hold `code` at least `count` times.
    bool WaitForCode(uint32_t code, size_t count = 1, int seconds = 30) const
    {
        return WaitUntil(
            [&]
            {
                const auto codes = Codes();
                return size_t(std::count(codes.begin(), codes.end(), code)) >= count;
            },
            seconds);
    }

private:
    // One packet at a time on the socket: a send that the controller takes in parts must not
    // have the other thread's packet between its parts.
    bool SendWhole(uint32_t code, const std::vector<uint8_t>& data)
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        return m_plugin.Send(code, data);
    }

    FakePlugin m_plugin;
    std::mutex m_sendLock;
    std::atomic<bool> m_stop{false}, m_closed{false};
    std::atomic<long long> m_closeArrival{-1};
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_codes;
    std::thread m_thread;
};

// Runs xdotool on this process's display (a failure is a test failure); the first line it
// printed. Windows are found with yrk::test::WaitForXWindow: xdotool's search ends with an X
// error when a window goes while it walks the tree.
inline std::string Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = yrk::test::RunProgram(all, "", 30000);
    EXPECT_EQ(run.exitCode, 0) << run.All();
    return run.out.substr(0, run.out.find('\n'));
}

// Types a whole path into the real file chooser of that window (its id) and accepts it, for a
// file that exists: true once GTK asks before it replaces the file, its question left open.
inline bool AskToReplaceIn(const std::string& chooser, const std::string& path)
{
    const yrk::test::XDisplay x;
    // The question is a window without a title, and the program may show such windows already.
    const std::vector<unsigned long> before = yrk::test::UntitledWindows(x);
    auto asked = [&]
    {
        for (unsigned long id : yrk::test::UntitledWindows(x))
            if (std::find(before.begin(), before.end(), id) == before.end())
                return true;
        return false;
    };
    if (chooser.empty())
        return false;
    Xdotool({"windowfocus", "--sync", chooser});
    // GTK's chooser takes a whole path in its name field, and lets a Return pass while it still
    // reads the folder typed: pressed again, as a user would.
    Xdotool({"key", "--delay", "60", "ctrl+a"});
    Xdotool({"type", "--delay", "60", path});
    for (int tries = 0; tries < 10 && !asked(); ++tries)
    {
        Xdotool({"key", "Return"});
        WaitUntil(asked, 3);
    }
    return asked();
}

// The controller with its own HOME, shared memory and control file.
struct ControlledApp
{
    // settings: lines of the settings file ~/.Juvano written before the start; args: the
    // program's command line; errorFile: where its standard error goes (the test's own when
    // empty).
    explicit ControlledApp(const char* name, std::vector<std::string> env = {},
                           const std::string& settings = "",
                           const std::vector<std::string>& args = {},
                           const std::string& errorFile = "")
        : home(MakeTempDir()), shm(UniqueShmName(name)), control(home + "/control")
    {
        std::ofstream(control).close();
        if (!settings.empty())
            std::ofstream(home + "/.Juvano") << settings;
        env.push_back("JUVANO_TEST_CONTROL=" + control);
        env.push_back("JUVANO_PLUGIN_PORTS=24500-24599");
        app = std::make_unique<AppProcess>(home, shm, JUVANO_APP_DIR, args, false, env, errorFile);
    }
    ~ControlledApp() { RemoveShm(shm); }
    void Command(const std::string& line) { std::ofstream(control, std::ios::app) << line << "\n"; }
    // Views the recording through the door; true once the controller is in view-record mode
    // (the door notes the line at once, the mode comes only after every plug-in has stopped).
    bool View(const std::string& path, int seconds = 60)
    {
        const size_t before = Occurrences(app->Messages(), "\nviewing\n");
        Command("view " + path);
        return WaitUntil([&] { return Occurrences(app->Messages(), "\nviewing\n") > before; },
                         seconds);
    }
    std::string home, shm, control;
    std::unique_ptr<AppProcess> app;
};

} // namespace apptest
