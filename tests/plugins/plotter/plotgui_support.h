// Real plot windows in the test process: a wx application started once per test program under
// the test run's X server, a frame to put plots in, the buffer's pixels, and screenshots.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/waitscale.h"

namespace plotgui
{

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "plottest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

// Handles what is pending, again and again, until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    for (;;)
    {
        wxTheApp->ProcessPendingEvents();
        while (wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive()->Pending())
            wxEventLoopBase::GetActive()->Dispatch();
        wxTheApp->Yield(true);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline void Pump(int ms = 50)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool IsDark() const { return r + g + b < 200; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb Pixel(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The folder screenshots go to (JUVANO_SCREENSHOT_DIR), empty when none are wanted.
inline std::string ScreenshotDir()
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    return dir ? dir : "";
}

// The window as the screen shows it, taken with ImageMagick's import, and the buffer beside it.
inline void Screenshot(wxWindow* window, const wxImage& buffer, const std::string& name)
{
    const std::string dir = ScreenshotDir();
    if (dir.empty())
        return;
    window->Raise();
    window->Refresh();
    window->Update();
    Pump(300);
    const wxRect r = window->GetScreenRect();
    const std::string command = "import -display \"$DISPLAY\" -window root -crop " +
                                std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                                std::to_string(r.x) + "+" + std::to_string(r.y) + " \"" + dir +
                                "/" + name + ".png\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    buffer.SaveFile(wxString::FromUTF8(dir + "/" + name + "_buffer.png"), wxBITMAP_TYPE_PNG);
}

} // namespace plotgui
