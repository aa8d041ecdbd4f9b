// The script editor's windows in a test program: a wx application started once (on the test
// run's X server, or on a private one for tests that type with xdotool), HOME of its own, the
// application folder as working folder, and editors connected to the simulator.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "controller/device/link/vxmdevice.h"
#include "controller/scripteditor/core/editorsettings.h"
#include "controller/scripteditor/gui/mystyledtextctrl.h"
#include "controller/scripteditor/gui/scripteditorframe.h"
#include "controller/scripteditor/gui/scripteditorrun.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/wxpump.h"

namespace edtest
{

class EditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_home = yrk::test::MakeTempDir("sed");
        setenv("HOME", m_home.c_str(), 1);
        // The editor finds its database, archive and help books relative to the working folder.
        ASSERT_EQ(chdir(JUVANO_APP_DIR), 0);
        static int argc = 1;
        static char name[] = "scripteditortest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // A library message goes to the test's output, never into a box that waits.
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override
    {
        wxEntryCleanup();
        std::filesystem::remove_all(m_home);
    }

private:
    std::string m_home;
};

inline ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

using yrk::test::Pump;

// Runs the real event loop for a while: painting on GTK follows the frame clock, which only a
// running loop serves.
inline void RunLoopFor(int ms)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
    timer.StartOnce(ms);
    loop.Run();
}

template <typename F> bool PumpUntil(F condition, int seconds = 30)
{
    return yrk::test::PumpUntilWithin(condition, std::chrono::seconds(seconds));
}

// A connection to the simulator as the controller holds it: open, short commands, identity read.
inline std::unique_ptr<yrk::VXMDevice> ConnectTo(const yrk::test::SimProcess& sim)
{
    auto device = std::make_unique<yrk::VXMDevice>(
        yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200));
    EXPECT_EQ(device->Connect(), 0);
    device->SetLanguage(yrk::VXMDevice::kLanguageShort);
    EXPECT_NE(device->GetModel(), "invalid");
    return device;
}

// Boxes and file dialogs answered by the test: every box is noted and answered with `answer`
// (0: the default button), every file dialog with `path`.
struct Answers
{
    struct Box
    {
        wxString text, caption;
        long style;
        wxWindow* parent;
    };
    std::vector<Box> boxes;
    int answer = 0;
    wxString path;
    int chosen = 0; // file dialogs shown

    yrk::ScriptEditorDialogs Dialogs()
    {
        yrk::ScriptEditorDialogs d;
        d.messageBox =
            [this](const wxString& text, const wxString& caption, long style, wxWindow* parent)
        {
            boxes.push_back({text, caption, style, parent});
            if (answer)
                return answer;
            if (style & wxYES_NO)
                return (style & wxNO_DEFAULT) ? int(wxID_NO) : int(wxID_YES);
            return int(wxID_OK);
        };
        d.chooseFile = [this](bool, const wxString&)
        {
            ++chosen;
            return path;
        };
        return d;
    }
};

// An editor over the device's connection, lent to it as the controller lends it; shown.
inline yrk::ScriptEditorFrame* OpenEditor(yrk::VXMDevice* device, Answers* answers = nullptr,
                                          int language = 0)
{
    yrk::DeviceData data;
    std::unique_ptr<yrk::wxIOBase> transport;
    if (device)
    {
        data = device->GetDeviceData();
        device->Write("FRMT 0\n");
        transport = device->ReleaseIO();
    }
    auto* frame = new yrk::ScriptEditorFrame(
        data, "dist/vxmcommands.db", yrk::ScriptEditorHelpBook(language), "dist/scripteditor.rsc",
        nullptr, "Script editor", wxDefaultPosition, wxDefaultSize, std::move(transport));
    if (answers)
        frame->SetDialogs(answers->Dialogs());
    frame->Show();
    Pump();
    return frame;
}

// Destroys the editor and gives the device its connection back.
inline void CloseEditor(yrk::ScriptEditorFrame* frame, yrk::VXMDevice* device)
{
    if (device)
        device->AttachIO(frame->ReleaseTransport());
    frame->Destroy();
    Pump();
}

// The state pane's text and the style of each of its lines' first character.
inline wxString StateText(yrk::ScriptEditorFrame* frame)
{
    return frame->GetStatePane()->GetText();
}

inline int StateLineStyle(yrk::ScriptEditorFrame* frame, int line)
{
    wxStyledTextCtrl* pane = frame->GetStatePane();
    pane->Colourise(0, -1);
    return pane->GetStyleAt(pane->PositionFromLine(line));
}

// Runs a program of the system and waits for it (xdotool, import, python3).
inline yrk::test::ProgramRun Run(const std::vector<std::string>& args, int timeoutMs = 60000)
{
    return yrk::test::RunProgram(args, "", timeoutMs);
}

// Where screenshots of the tests are kept for a person to look at.
inline std::string ScreenshotDir()
{
    const std::string dir = JUVANO_BINARY_DIR "/screenshots/scripteditor";
    std::filesystem::create_directories(dir);
    return dir;
}

// A picture of the window as the screen shows it (ImageMagick's import of the root window,
// cut to the window), named after the test; true when the file was written.
inline bool Screenshot(wxWindow* window, const std::string& name)
{
    // Not raised: that would put the window over its own popups (call tips).
    window->Update();
    PumpUntil([window] { return window->IsShownOnScreen(); }, 5);
    // Popups (call tips) and late paints reach the screen over a few turns of the loop.
    RunLoopFor(500);
    const wxRect r = window->GetScreenRect();
    const std::string path = ScreenshotDir() + "/" + name + ".png";
    const auto run =
        Run({"/usr/bin/import", "-display",
             wxGetenv("DISPLAY") ? std::string(wxString(wxGetenv("DISPLAY")).utf8_string())
                                 : std::string(":0"),
             "-window", "root", "-crop",
             std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                 "+" + std::to_string(r.y),
             path});
    return run.exitCode == 0 && std::filesystem::exists(path);
}

} // namespace edtest
