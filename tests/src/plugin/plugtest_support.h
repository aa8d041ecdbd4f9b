// A plug-in application on a fake controller: the link, the configuration folder and the shared
// memory names of one test, and a pump that plays the plug-in's event loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <wx/init.h>

#include "src/plugin/jvplugin.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/src/shm/shm_test_support.h"
#include "tests/support/waitscale.h"

namespace yrk::test
{

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_init = std::make_unique<wxInitializer>(); }
    void TearDown() override { m_init.reset(); }

private:
    std::unique_ptr<wxInitializer> m_init;
};

inline ::testing::Environment* const g_wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Plays the event loop until the condition holds; false when it did not within the time.
inline bool Pump(JVPlugApp& app, const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        app.PollSocket();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class PlugLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        const std::string home = m_dir.File("home");
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        m_app = std::make_unique<JVPlugApp>();
    }

    // Connects the plug-in with the extra arguments and registers it with the serial.
    bool Start(std::vector<wxString> extra = {}, uint32_t serial = 5)
    {
        std::vector<wxString> args = {m_program, "-p", m_ctrl.PortText()};
        args.insert(args.end(), extra.begin(), extra.end());
        m_app->SetArguments(args);
        if (!m_app->Init("Table") || !m_ctrl.Accept())
            return false;
        m_ctrl.Send(13, rawpeer::U32(serial) + rawpeer::U32(0));
        if (!Pump(*m_app, [&] { return m_app->GetSerial() == int32_t(serial); }))
            return false;
        return m_ctrl.Read().code == 13;
    }

    bool SendAndPump(uint32_t code, const std::string& data, const std::function<bool()>& done)
    {
        return m_ctrl.Send(code, data) && Pump(*m_app, done);
    }

    // The program's path as its first argument.
    wxString m_program = "plug";
    ShmNames m_names;
    TempDir m_dir;
    FakeController m_ctrl;
    std::unique_ptr<JVPlugApp> m_app;
};

} // namespace yrk::test
