// Real windows in the test process: a wx application started once per test program (under the
// test run's X server), HOME and the shared-memory names of its own, the built-in pictures, and
// message boxes switched to recording.
#pragma once

#include "tests/support/vxmsimprocess.h"
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/log/jvpictures.h"
#include "tests/support/runprogram.h"
#include "tests/support/wxpump.h"

namespace guitest
{

struct Box
{
    wxString caption, text;
    long style;
};

// The boxes shown since the last Take, and the answer the next ones get (0: the default).
struct Boxes
{
    std::vector<Box> shown;
    int answer = 0;
};

inline Boxes& RecordedBoxes()
{
    static Boxes boxes;
    return boxes;
}

// Message boxes go to RecordedBoxes (as for every test); a test that replaced the recorder puts
// this one back.
inline void RecordBoxes()
{
    yrk::JVSetMessageBoxRecorder(
        [](const wxString& text, const wxString& caption, long style)
        {
            RecordedBoxes().shown.push_back({caption, text, style});
            return RecordedBoxes().answer ? RecordedBoxes().answer : yrk::JVDefaultAnswer(style);
        });
    // Dialogs of our own are noted the same way, their static texts as the text, and
    // cancelled.
    yrk::JVSetDialogRecorder(
        [](wxDialog& dialog)
        {
            RecordedBoxes().shown.push_back({dialog.GetTitle(), yrk::JVDialogTexts(dialog), 0});
            return static_cast<int>(wxID_CANCEL);
        });
}

// For a look at a window: when JUVANO_SCREENSHOT_DIR names a folder, the window is raised,
// drawn and cut from the screen into <name>.png there.
inline void Screenshot(wxWindow* window, const std::string& name)
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    if (!dir || !*dir)
    {
        return;
    }
    window->Raise();
    // GTK draws from its frame clock, which only a full turn of its main loop runs.
    for (int i = 0; i < 50; ++i)
    {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const wxRect r = window->GetScreenRect();
    const auto run =
        yrk::test::RunProgram({"/usr/bin/import", "-window", "root", "-crop",
                               std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                                   std::to_string(r.x) + "+" + std::to_string(r.y),
                               std::string(dir) + "/" + name + ".png"});
    EXPECT_EQ(run.exitCode, 0) << run.All();
}

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_home = yrk::test::MakeTempDir("gui");
        setenv("HOME", m_home.c_str(), 1);
        const std::string shm = "/jvgui_" + std::to_string(getpid());
        m_shm = shm.substr(1);
        setenv("JUVANO_SHM_NAME", shm.c_str(), 1);
        setenv("JUVANO_SEM_PREFIX", (shm + "_sem_").c_str(), 1);
        // The command database is found relative to the working directory.
        ASSERT_EQ(chdir(JUVANO_APP_DIR), 0);
        static int argc = 1;
        static char name[] = "guitest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // The library's own complaints (a picture a page names that cannot be read) go to the
        // test's output, as the program sends them to its log window: never into a modal box
        // nobody answers.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        wxImage::AddHandler(new wxPNGHandler);
        yrk::AddBuiltInPictures();
        yrk::JVSettings::Open();
        RecordBoxes();
    }
    void TearDown() override
    {
        yrk::JVSettings::Close();
        wxEntryCleanup();
        // Each test runs in a process of its own: what this one made goes with it (its HOME,
        // and the shared memory and semaphores a window left, also when a test failed).
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
        {
            const std::string name = entry.path().filename().string();
            if (name == m_shm || name.rfind(m_shm + "_", 0) == 0 ||
                name.rfind("sem." + m_shm + "_", 0) == 0)
            {
                std::filesystem::remove(entry.path(), ignored);
            }
        }
    }

private:
    std::string m_home;
    std::string m_shm;
};

using yrk::test::Pump;

template <typename F> bool PumpUntil(F condition, int seconds = 30)
{
    return yrk::test::PumpUntilWithin(condition, std::chrono::seconds(seconds));
}

} // namespace guitest
