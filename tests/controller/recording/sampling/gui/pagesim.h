// What the sampling pages' tests against the simulator share: the instrument as the controller
// holds it while the dialog is open (g_device), a frame for the page, and the controls used as
// a user would.
#pragma once

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/gui/wavemultiinputctrl.h"
#include "controller/recording/sampling/gui/waveselectorctrl.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/recording/sampling/samplingsim.h"
#include "tests/support/runprogram.h"
#include "tests/support/screenshotfile.h"
#include "tests/support/waitscale.h"
#include "tests/support/wxpump.h"
#include "tests/support/wxtestapp.h"
#include "tests/support/xwindows/xwindows.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace yrk::test
{

const wxColour kYellow(255, 255, 0);
const wxColour kWhite(255, 255, 255);

inline std::vector<wxString> Lines(const wxListBox* list)
{
    std::vector<wxString> out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i));
    return out;
}

inline void DoubleClick(wxListBox* list, int line)
{
    list->SetSelection(line);
    wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, list->GetId());
    dclick.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(dclick);
}

inline void PressEnter(wxTextCtrl* entry)
{
    wxCommandEvent enter(wxEVT_TEXT_ENTER, entry->GetId());
    enter.SetEventObject(entry);
    entry->GetEventHandler()->ProcessEvent(enter);
}

// The instrument as the controller holds it while the dialog is open.
class PageOnSim : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<ModelOnSim>(GetParam());
        g_device = &m_sim->Dev();
        m_setup = std::make_unique<SamplingSetup>(&m_sim->Dev());
        Params().m_physicalChannels = {1, 2, 3};
        m_frame = new wxFrame(nullptr, wxID_ANY, "page");
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        g_device = nullptr;
    }
    JVWaveformParams& Params() { return m_setup->GetWaveformParams(); }

    // The page as the user sees it, kept with the test output: the frame sized to the page,
    // found on the X server by a title of its own, and taken by ImageMagick.
    void Screenshot(wxWindow* page, const std::string& what)
    {
        const std::string name = what + "_" + GetParam();
        const std::string title = "sampling page " + name + " " + std::to_string(getpid());
        m_frame->SetTitle(title);
        m_frame->SetClientSize(page->GetBestSize());
        m_frame->Show();
        m_frame->Raise();
        // Without a running loop nothing reaches the window from the X server: it would stay
        // unmapped and unpainted. A loop of our own, for a bounded while.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        bool painted = false;
        const auto paint = [&](wxPaintEvent& event)
        {
            painted = true;
            event.Skip();
        };
        page->Bind(wxEVT_PAINT, paint);
        page->Refresh(true, nullptr);
        const auto run = [&](std::chrono::milliseconds limit, const std::function<bool()>& done)
        {
            const auto end = yrk::test::DeadlineIn(limit);
            while (std::chrono::steady_clock::now() < end && !done())
            {
                loop.DispatchTimeout(20);
                wxTheApp->ProcessPendingEvents();
                wxTheApp->ProcessIdle();
            }
        };
        run(std::chrono::seconds(10), [&] { return painted; });
        // The children paint after the page.
        run(std::chrono::milliseconds(500), [] { return false; });
        page->Unbind(wxEVT_PAINT, paint);
        EXPECT_TRUE(painted);
        ASSERT_TRUE(m_frame->IsShownOnScreen());
        // Other tests' windows come and go on the shared server while the tree is walked.
        const std::string window = WaitForXWindow("^" + title + "$", 10000);
        ASSERT_FALSE(window.empty()) << title;
        const ScreenshotFile picture(JUVANO_BINARY_DIR "/screenshots/samplingpages", name);
        const std::string file = picture.Path();
        // Other tests' windows on the shared server may cover ours, and a covered part comes
        // out black: raised again and taken again, a few times at most, until hardly a pixel
        // is pure black (the theme draws its text in grey).
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            RunProgram({"/usr/bin/xdotool", "windowraise", window}, "", 10000);
            run(std::chrono::milliseconds(300), [] { return false; });
            const ProgramRun taken =
                RunProgram({"/usr/bin/import", "-window", window, file}, "", 30000);
            ASSERT_EQ(taken.exitCode, 0) << taken.All();
            const ProgramRun black = RunProgram({"/usr/bin/convert", file, "-alpha", "off", "-fx",
                                                 "r+g+b==0", "-format", "%[fx:mean]", "info:"},
                                                "", 30000);
            if (black.exitCode == 0 && std::atof(black.out.c_str()) < 0.02)
                break;
        }
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
    JVVXMBase& Dev() { return m_sim->Dev(); }

    std::unique_ptr<ModelOnSim> m_sim;
    std::unique_ptr<SamplingSetup> m_setup;
    wxFrame* m_frame = nullptr;
    Door m_door;
};

} // namespace yrk::test
