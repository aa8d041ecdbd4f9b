// Real windows for the menu tests: a wx application started once per test program (under the
// test run's X server), every toolkit assertion turned into a test failure, the library's log
// recorded, a simulated instrument connected as the controller's instrument, and screenshots
// when JUVANO_SCREENSHOT_DIR names a folder.
#pragma once

#include "controller/device/models/jvvxmbase.h"
#include "controller/menus/gui/controls/vxmremoteevent.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/support/wxpump.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace menustest
{

struct LogEntry
{
    wxLogLevel level;
    wxString text;
};

inline std::vector<LogEntry>& Logged()
{
    static std::vector<LogEntry> entries;
    return entries;
}

inline std::vector<std::string> LoggedErrors()
{
    std::vector<std::string> errors;
    for (const auto& e : Logged())
        if (e.level <= wxLOG_Error)
            errors.push_back(e.text.ToStdString());
    return errors;
}

inline size_t LoggedWarnings()
{
    size_t n = 0;
    for (const auto& e : Logged())
        n += e.level == wxLOG_Warning;
    return n;
}

class RecordingLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        Logged().push_back({level, text});
    }
};

inline void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion " << cond << " (" << msg << ") in " << func << " at "
                  << file << ":" << line;
}

// An X server of the test program's own: tests that type and click through the X test
// extension must not share the screen (and its pointer and keyboard) with tests running beside
// them, whose windows would appear on top at the same place.
class OwnXServer
{
public:
    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(fds[0]);
            // A test program that dies takes its server (and the server its lock files) along.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&wait, 1, yrk::test::ScaledMs(10000)) > 0 && ::read(fds[0], &c, 1) == 1 &&
               c != '\n')
            number.push_back(c);
        ::close(fds[0]);
        if (m_pid < 0 || number.empty())
            return false;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("XAUTHORITY");
        return true;
    }
    ~OwnXServer() { yrk::test::EndChild(m_pid); }

private:
    pid_t m_pid = -1;
};

class GuiEnvironment : public ::testing::Environment
{
public:
    explicit GuiEnvironment(bool ownDisplay = false) : m_ownDisplay(ownDisplay) {}
    void SetUp() override
    {
        if (m_ownDisplay)
        {
            m_server = std::make_unique<OwnXServer>();
            ASSERT_TRUE(m_server->Start()) << "no X server of our own (Xvfb)";
        }
        static int argc = 1;
        static char name[] = "menustest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // Without an active loop the application dispatches nothing: no X events (keys,
        // clicks) and no timers would ever arrive.
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
        wxSetAssertHandler(FailOnAssert);
        delete wxLog::SetActiveTarget(new RecordingLog);
        wxLog::SetTimestamp("");
    }
    void TearDown() override
    {
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
        m_server.reset();
    }

private:
    bool m_ownDisplay;
    std::unique_ptr<OwnXServer> m_server;
    wxGUIEventLoop* m_loop = nullptr;
};

using yrk::test::Pump;

// Here the limit is in milliseconds.
template <typename F> bool PumpUntil(F condition, int ms = 15000)
{
    return yrk::test::PumpUntilWithin(condition, std::chrono::milliseconds(ms));
}

// Lets the event loop run for a while (timers fire meanwhile); for "nothing happens" checks.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// A control's committed value, raised as the control raises it: a text entry gets its text
// (as pasted) and the Enter key, from which the toolkit's entry raises its enter event; other
// controls raise their command event.
inline void Commit(wxWindow* control, wxEventType type, const wxString& text = "", int integer = 0)
{
    if (auto* entry = dynamic_cast<wxTextCtrl*>(control))
    {
        entry->ChangeValue(text);
        wxKeyEvent enter(wxEVT_CHAR);
        enter.m_keyCode = WXK_RETURN;
        enter.SetEventObject(entry);
        entry->HandleWindowEvent(enter);
        return;
    }
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetString(text);
    event.SetInt(integer);
    control->HandleWindowEvent(event);
}

// The control of the element with this ID below the window.
template <typename T> T* Control(wxWindow* in, int id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(20000 + id, in));
}

// A screenshot of the whole screen, when the run asks for them.
inline void Screenshot(const std::string& name)
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    PumpFor(300);
    const std::string command =
        "import -window root '" + std::string(dir) + "/" + name + ".png' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The simulated instrument connected as the controller's instrument, in text mode with the
// short command language, as the controller prepares it before opening its menus.
class ConnectedInstrument
{
public:
    explicit ConnectedInstrument(const std::string& model, std::vector<std::string> args = {})
        : m_sim(yrk::test::SimOptions{model, std::move(args)})
    {
        const wxString idn = wxString::Format("YRK,%s,123456,1.180", model);
        yrk::g_device = yrk::CreateModelObject(
            yrk::DeviceData(idn, m_sim.Link(), 115200, yrk::INTERFACE_SERIAL));
        if (!yrk::g_device || yrk::g_device->Connect() != 0)
            throw std::runtime_error("cannot connect to the simulator");
        yrk::g_device->SetLanguage(yrk::VXMDevice::kLanguageShort);
        yrk::g_device->Write("*CLS;FRMT 0");
    }
    ~ConnectedInstrument()
    {
        delete yrk::g_device;
        yrk::g_device = nullptr;
    }
    yrk::wxIOBase* IO() const { return yrk::g_device->GetIO(); }
    yrk::test::SimProcess& Sim() { return m_sim; }

    // Pumps events until the instrument received the line; false after the time-out.
    bool WaitForLogged(const std::string& line, int ms = 15000)
    {
        return PumpUntil([&] { return Has(line); }, ms);
    }
    bool Has(const std::string& line) const
    {
        for (const auto& l : m_sim.LoggedLines())
            if (l == line)
                return true;
        return false;
    }
    // Lines holding the text anywhere.
    size_t CountContaining(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& l : m_sim.LoggedLines())
            n += l.find(text) != std::string::npos;
        return n;
    }

private:
    yrk::test::SimProcess m_sim;
};

} // namespace menustest
