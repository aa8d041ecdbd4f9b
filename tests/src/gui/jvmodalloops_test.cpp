// A quit that meets modal loops nested for real, on a display of the test's own: wx dialogs, GTK
// message boxes, native file choosers (one with its question before it replaces a file), the
// print dialog, a progress dialog and a loop of the program's own, one inside another up to
// three deep, ours over GTK's own dialogs too. Each inner window is opened from inside
// the loop of the one below it (as a button's handler or a watchdog's event opens it), and the
// quit comes as a quit signal comes, through a file descriptor the innermost loop watches. Every
// loop must return, innermost first, with the answer its cancel button gives, and the quit's
// action must run after the last one, within a bounded time.
#include "src/gui/jvmodalloops.h"

#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/support/wxpump.h"
#include "tests/support/wxtestapp.h"
#include "tests/support/xwindows/xwindows.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace yrk;

namespace
{

[[maybe_unused]] auto* const g_app = test::RegisterWxTestApp();

enum class Kind
{
    Dialog,   // a wx dialog with OK and Cancel
    Box,      // a GTK message box with Yes and No (GTK's own loop)
    Chooser,  // the native file chooser
    Replace,  // a save chooser with its own question open: replace the file chosen?
    Print,    // the print dialog that GTK's print operation runs
    Progress, // a progress dialog over work that the dialog below it does, then ends itself
    Own       // a loop of the program's own over a window of its own (as the script editor's)
};

struct NestCase
{
    const char* name;
    std::vector<Kind> levels;
};

void PrintTo(const NestCase& c, std::ostream* out)
{
    *out << c.name;
}

// What a level's window is called on the screen.
std::string TitleOf(Kind kind, size_t level)
{
    return kind == Kind::Print ? "Print" : "level " + std::to_string(level + 1);
}

class OnePage : public wxPrintout
{
public:
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int) override { return true; }
};

// The nest of one case, opened level by level; what returned is noted in order.
class Nest : public wxEventLoopSourceHandler
{
public:
    explicit Nest(const std::vector<Kind>& levels)
        : m_levels(levels), m_windows(levels.size(), nullptr), m_home(std::getenv("HOME"))
    {
        EXPECT_EQ(::pipe2(m_quit, O_CLOEXEC | O_NONBLOCK), 0);
        m_source.reset(wxEventLoopBase::AddSourceForFD(m_quit[0], this, wxEVENT_SOURCE_INPUT));
        for (size_t i = 0; i < levels.size(); ++i)
            m_openers.push_back(std::make_unique<wxTimer>());
    }
    ~Nest() override
    {
        if (m_asker.joinable())
            m_asker.join();
        if (m_watcher.joinable())
            m_watcher.join();
        m_source.reset();
        ::close(m_quit[0]);
        ::close(m_quit[1]);
    }

    // The quit, read inside whichever loop runs (a progress dialog's update lets it through too).
    void OnReadWaiting() override
    {
        char byte;
        while (::read(m_quit[0], &byte, 1) == 1)
            JVModalLoops::QuitWhenNoneOpen(
                [this]
                {
                    Note("action");
                    m_done = true;
                });
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    // Shows the level; the next one opens from inside its loop once its window is on the screen
    // (over a chooser's question once that is asked: the window then opens over GTK's own).
    void Open(size_t level)
    {
        const Kind kind = m_levels[level];
        const std::string title = TitleOf(kind, level);
        if (level + 1 < m_levels.size())
        {
            if (kind == Kind::Replace)
                m_asker = std::thread(
                    [this, title]
                    {
                        const test::XDisplay x;
                        const auto shown = test::DeadlineIn(std::chrono::seconds(20));
                        while (x.Find("^" + title + "$").empty() &&
                               std::chrono::steady_clock::now() < shown)
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        AskToReplace(x, title);
                        m_asked = true;
                    });
            wxTimer& opener = *m_openers[level];
            opener.Bind(wxEVT_TIMER,
                        [this, level, kind, title, &opener](wxTimerEvent&)
                        {
                            if (!Shown(title) || (kind == Kind::Replace && !m_asked))
                                return;
                            opener.Stop();
                            Open(level + 1);
                        });
            opener.Start(50);
        }
        else
        {
            // The quit signal, once the innermost window is on the screen.
            m_watcher = std::thread([this, title, kind] { SignalWhenShown(title, kind); });
        }
        wxWindow* parent = Parent(level);
        int answer = -1;
        switch (kind)
        {
        case Kind::Dialog:
        {
            wxDialog dialog(parent, wxID_ANY, title);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 20);
            dialog.SetSizerAndFit(sizer);
            m_windows[level] = &dialog;
            answer = dialog.ShowModal();
            break;
        }
        case Kind::Box:
        {
            wxMessageDialog box(parent, "A question", title, wxYES_NO);
            answer = box.ShowModal();
            break;
        }
        case Kind::Chooser:
        {
            wxFileDialog chooser(parent, title, m_home, "", "*", wxFD_OPEN);
            m_windows[level] = &chooser;
            answer = chooser.ShowModal();
            break;
        }
        case Kind::Replace:
        {
            // The name it starts with is taken: its Save asks first, in a dialog of GTK's.
            std::ofstream(m_home + "/taken.txt") << "taken";
            wxFileDialog chooser(parent, title, m_home, "taken.txt", "*",
                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            m_windows[level] = &chooser;
            answer = chooser.ShowModal();
            break;
        }
        case Kind::Print:
        {
            wxPrintDialogData data;
            wxPrinter printer(&data);
            OnePage page;
            const bool printed = printer.Print(parent, &page, true);
            answer = printed                                            ? wxID_OK
                     : wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? wxID_CANCEL
                                                                        : -1;
            break;
        }
        case Kind::Progress:
        {
            // The work of the dialog below, as an export runs from its button: it goes on until
            // cancelled (at most a while), then that dialog's code ends its dialog itself.
            wxProgressDialog progress(title, "Working...", 100, parent,
                                      wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
            const auto end = test::DeadlineIn(std::chrono::seconds(20));
            int step = 0;
            while (progress.Update(step++ % 99) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answer = progress.WasCancelled() ? wxID_CANCEL : wxID_OK;
            Note(level, answer);
            if (auto* below = dynamic_cast<wxDialog*>(Parent(level)))
                below->EndModal(wxID_OK);
            return;
        }
        case Kind::Own:
        {
            wxFrame frame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(300, 200));
            m_windows[level] = &frame;
            frame.Show();
            wxGUIEventLoop loop;
            bool ended = false;
            JVModalLoops::Own own(
                [&]
                {
                    ended = true;
                    frame.Hide();
                    loop.ScheduleExit();
                });
            loop.Run();
            answer = ended ? wxID_CANCEL : wxID_OK;
            break;
        }
        }
        m_windows[level] = nullptr;
        Note(level, answer);
    }

    bool Done() const { return m_done; }
    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }

private:
    // The nearest window below the level that can own another.
    wxWindow* Parent(size_t level) const
    {
        for (size_t below = level; below-- > 0;)
            if (m_windows[below])
                return m_windows[below];
        return nullptr;
    }

    bool Shown(const std::string& title) const
    {
        return !m_display.Find("^" + title + "$").empty();
    }

    void SignalWhenShown(const std::string& title, Kind kind)
    {
        const test::XDisplay x;
        const auto shown = test::DeadlineIn(std::chrono::seconds(20));
        while (x.Find("^" + title + "$").empty() && std::chrono::steady_clock::now() < shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (kind == Kind::Replace)
            AskToReplace(x, title);
        Note("quit");
        EXPECT_EQ(::write(m_quit[1], "q", 1), 1);
        // A loop that does not return keeps the test's thread for ever: the program ends here
        // with what had returned by then.
        const auto returned = test::DeadlineIn(std::chrono::seconds(10));
        while (!m_done && std::chrono::steady_clock::now() < returned)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_done)
        {
            std::string seen;
            for (const std::string& event : Events())
                seen += event + "; ";
            std::fprintf(stderr, "not every loop returned within 10 s after the quit: %s\n",
                         seen.c_str());
            std::fflush(stderr);
            ::_exit(3);
        }
    }

    // The user's Return in the chooser, whose name field holds the taken name: its question
    // comes, a window without a title of its own.
    void AskToReplace(const test::XDisplay& x, const std::string& title)
    {
        const std::vector<test::XWindowInfo> choosers = x.Find("^" + title + "$");
        ASSERT_FALSE(choosers.empty());
        const std::string chooser = std::to_string(choosers.front().id);
        const auto focused = test::DeadlineIn(std::chrono::seconds(10));
        while (test::RunProgram({"/usr/bin/xdotool", "windowfocus", "--sync", chooser}).exitCode !=
                   0 &&
               std::chrono::steady_clock::now() < focused)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(test::RunProgram({"/usr/bin/xdotool", "key", "Return"}).exitCode, 0);
        const auto asked = test::DeadlineIn(std::chrono::seconds(20));
        while (std::chrono::steady_clock::now() < asked)
        {
            if (!test::UntitledWindows(x).empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the chooser asked nothing";
    }

    void Note(size_t level, int answer)
    {
        Note("returned " + std::to_string(level + 1) + " " + std::to_string(answer));
    }
    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(event);
    }

    std::vector<Kind> m_levels;
    std::vector<wxWindow*> m_windows;
    std::vector<std::unique_ptr<wxTimer>> m_openers;
    std::string m_home;
    const test::XDisplay m_display;
    int m_quit[2] = {-1, -1};
    std::unique_ptr<wxEventLoopSource> m_source;
    std::thread m_watcher;
    std::thread m_asker;
    std::atomic<bool> m_asked{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
};

// The answer a level's cancel gives: No for a yes/no box; the dialog below a progress dialog
// is ended by its own code, with OK, once the work has stopped.
int CancelAnswer(const std::vector<Kind>& levels, size_t level)
{
    if (levels[level] == Kind::Box)
        return wxID_NO;
    if (level + 1 < levels.size() && levels[level + 1] == Kind::Progress)
        return wxID_OK;
    return wxID_CANCEL;
}

std::vector<std::string> Expected(const std::vector<Kind>& levels)
{
    std::vector<std::string> events = {"quit"};
    for (size_t level = levels.size(); level-- > 0;)
        events.push_back("returned " + std::to_string(level + 1) + " " +
                         std::to_string(CancelAnswer(levels, level)));
    events.push_back("action");
    return events;
}

// Variables of this process's environment set for as long as the object lives.
class EnvironmentFor
{
public:
    explicit EnvironmentFor(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const auto& [name, value] : values)
        {
            const char* was = std::getenv(name.c_str());
            m_previous.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~EnvironmentFor()
    {
        for (const auto& [name, value] : m_previous)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;
};

std::vector<std::string>& Asserts()
{
    static std::vector<std::string> asserts;
    return asserts;
}

class QuitNest : public testing::TestWithParam<NestCase>
{
};

} // namespace

TEST_P(QuitNest, EveryLoopReturnsInnermostFirstAndThenTheQuitRuns)
{
    if (!test::OnPrivateDisplay())
    {
        // The case runs in a program of its own (a quit is once per process), with a HOME of its
        // own where the file chooser starts and the toolkit's settings kept in memory.
        const std::string home = test::MakeTempDir("nest");
        const EnvironmentFor environment({{"HOME", home}, {"GSETTINGS_BACKEND", "memory"}});
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const auto run = test::RunOnPrivateDisplay(
            std::string(info->test_suite_name()) + "." + info->name(), test::ScaledMs(60000));
        std::filesystem::remove_all(home);
        EXPECT_EQ(run.exitCode, 0) << run.All();
        return;
    }
    // An assertion of the toolkit (a dialog ended twice, one not shown ended) is a failure here,
    // not a box that waits.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond,
           const wxString& msg)
        {
            Asserts().push_back(
                wxString::Format("%s(%d) %s: %s %s", file, line, func, cond, msg).utf8_string());
        });
    JVModalLoops::Install();
    const std::vector<Kind>& levels = GetParam().levels;
    Nest nest(levels);
    nest.Open(0);
    EXPECT_TRUE(test::PumpUntilWithin([&] { return nest.Done(); }, std::chrono::seconds(10)));
    EXPECT_EQ(nest.Events(), Expected(levels));
    EXPECT_TRUE(JVModalLoops::IsQuitting());
    EXPECT_EQ(Asserts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Nests, QuitNest,
    testing::Values(NestCase{"dialog", {Kind::Dialog}}, NestCase{"box", {Kind::Box}},
                    NestCase{"chooser", {Kind::Chooser}},
                    NestCase{"dialog_dialog", {Kind::Dialog, Kind::Dialog}},
                    NestCase{"dialog_box", {Kind::Dialog, Kind::Box}},
                    NestCase{"dialog_chooser", {Kind::Dialog, Kind::Chooser}},
                    NestCase{"dialog_replace", {Kind::Dialog, Kind::Replace}},
                    NestCase{"box_dialog", {Kind::Box, Kind::Dialog}},
                    NestCase{"chooser_dialog", {Kind::Chooser, Kind::Dialog}},
                    NestCase{"dialog_print", {Kind::Dialog, Kind::Print}},
                    NestCase{"dialog_progress", {Kind::Dialog, Kind::Progress}},
                    NestCase{"own_dialog", {Kind::Own, Kind::Dialog}},
                    NestCase{"dialog_dialog_dialog", {Kind::Dialog, Kind::Dialog, Kind::Dialog}},
                    NestCase{"dialog_dialog_box", {Kind::Dialog, Kind::Dialog, Kind::Box}},
                    NestCase{"dialog_own_chooser", {Kind::Dialog, Kind::Own, Kind::Chooser}},
                    NestCase{"chooser_dialog_box", {Kind::Chooser, Kind::Dialog, Kind::Box}},
                    // Ours over GTK's own: that one cannot return before ours has.
                    NestCase{"print_box", {Kind::Print, Kind::Box}},
                    NestCase{"print_dialog", {Kind::Print, Kind::Dialog}},
                    NestCase{"replace_box", {Kind::Replace, Kind::Box}},
                    NestCase{"replace_dialog", {Kind::Replace, Kind::Dialog}},
                    NestCase{"dialog_print_box", {Kind::Dialog, Kind::Print, Kind::Box}},
                    NestCase{"own_print_dialog", {Kind::Own, Kind::Print, Kind::Dialog}},
                    NestCase{"print_dialog_box", {Kind::Print, Kind::Dialog, Kind::Box}},
                    NestCase{"dialog_replace_box", {Kind::Dialog, Kind::Replace, Kind::Box}}),
    [](const testing::TestParamInfo<NestCase>& info) { return std::string(info.param.name); });
