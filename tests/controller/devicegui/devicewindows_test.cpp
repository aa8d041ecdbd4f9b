// The instrument library's windows as a user sees them, each on a display of its own: the
// instrument list with every model, validated and not, and texts that look like markup; the
// device information dialog for each way an instrument is reached; a date and time typed with
// real keys, and a value outside the limits refused. Screenshots go to build/screenshots/devicegui.
#include "controller/devicegui/pages/vxminfo.h"
#include "controller/devicegui/pages/vxmlistbox.h"
#include "controller/devicegui/time/timectrls.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"
#include "tests/support/xwindows/xwindows.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace yrk;

namespace
{

class WindowsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!test::OnPrivateDisplay())
            return; // the shared display only starts the copies
        static int argc = 1;
        static char name[] = "devicewindowstest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxImage::AddHandler(new wxPNGHandler);
        m_started = true;
    }
    void TearDown() override
    {
        if (m_started)
            wxEntryCleanup();
    }

private:
    bool m_started = false;
};

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// On the test run's shared display the test starts itself again on a private one.
#define ON_PRIVATE_DISPLAY()                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (!test::OnPrivateDisplay())                                                             \
        {                                                                                          \
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();            \
            const auto run = test::RunOnPrivateDisplay(std::string(info->test_suite_name()) +      \
                                                       "." + info->name());                        \
            EXPECT_EQ(run.exitCode, 0) << run.All();                                               \
            return;                                                                                \
        }                                                                                          \
    } while (0)

const wxString kArchive = JUVANO_APP_DIR "/dist/vxmlistbox.rsc";

std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Painting on GTK follows the frame clock, which only a running loop serves.
void RunLoopFor(int ms)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
    timer.StartOnce(ms);
    loop.Run();
}

std::string Shot(const std::string& name)
{
    const std::string dir = JUVANO_BINARY_DIR "/screenshots/devicegui";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    const auto run = test::RunProgram({"/usr/bin/import", "-window", "root", path}, "", 60000);
    EXPECT_EQ(run.exitCode, 0) << run.All();
    return path;
}

// xdotool typing while the loop runs, as for a user: each key is handled before the next.
void Keys(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(60));
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "xdotool did not end";
        }
        RunLoopFor(50);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RunLoopFor(200);
}

// A date-and-time field of seconds precision, as the export and the record-programming dialogs
// have it, in a frame of that title: shown, its window found and given the focus, its
// date-changed events counted.
struct SecondsField
{
    SecondsField(const std::string& title, const wxDateTime& base)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(400, 120));
        ctrl = new DateTimeCtrl(frame, wxID_ANY, base, wxInvalidDateTime, wxInvalidDateTime,
                                wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "seconds");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(ctrl, 0, wxALL, 10);
        frame->SetSizer(sizer);
        frame->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { ++changes; });
        frame->Show();
        RunLoopFor(500);
        text = ctrl->GetTimeCtrl()->GetTextCtrl();
        window = test::WaitForXWindow("^" + title + "$", 30000);
        EXPECT_FALSE(window.empty()) << title;
        if (!window.empty())
            Keys({"windowfocus", "--sync", window});
    }
    ~SecondsField()
    {
        frame->Destroy();
        RunLoopFor(100);
    }
    wxFrame* frame = nullptr;
    DateTimeCtrl* ctrl = nullptr;
    TimeTextCtrl* text = nullptr;
    int changes = 0;
    std::string window;
};

TEST(DeviceWindows, ListBoxShowsEveryModelAndTextsAsText)
{
    ON_PRIVATE_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Instruments", wxPoint(0, 0), wxSize(640, 620));
    auto* list = new VXMListBox(kArchive, frame);
    DeviceData neverValidated(INTERFACE_SERIAL, "/dev/ttyS1", 38400);
    neverValidated.ParseIdn("YRK,VXM12,11,3.132");
    const DeviceData devices[] = {
        DeviceData("YRK,VXM12,110011,3.132", "/dev/ttyUSB0", 115200, INTERFACE_SERIAL),
        neverValidated,
        DeviceData("YRK,VXM240,240024,2.120", "gpib0", 5, INTERFACE_GPIB_BUFFERED),
        DeviceData("YRK,VXM240,abc,2.120", "/dev/ttyUSB1", 57600, INTERFACE_SERIAL),
        DeviceData("YRK,VXM360,360036,4.076", "gpib0", 12, INTERFACE_GPIB),
        DeviceData("YRK,VXM360,x,4.076", "/dev/ttyACM0", 9600, INTERFACE_SERIAL),
        DeviceData("ACME,DMM7,5,1.0", "/dev/ttyUSB2", 19200, INTERFACE_SERIAL),
        DeviceData("YRK,VXM12,77,<b>&", "/dev/<b>&tty", 115200, INTERFACE_SERIAL),
    };
    for (const DeviceData& d : devices)
        list->AddDevice(d);
    frame->Show();
    list->SetSelection(0);
    RunLoopFor(1500);
    Shot("listbox");

    ASSERT_EQ(list->GetItemCount(), std::size(devices));
    EXPECT_EQ(list->GetSelectedDevice(), list->GetDevice(0));
    EXPECT_EQ(list->GetDevice(std::size(devices)), nullptr);
    // What the list shows is the text as typed: the markup-like characters arrive as characters.
    const DeviceData* odd = list->GetDevice(std::size(devices) - 1);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(S(odd->GetPort()), "/dev/<b>&tty");
    // Each picture the items name is in the archive and loads.
    for (const char* picture : {"vxm12-4.png", "vxm12-4off.png", "vxm240-4.png", "vxm240-4off.png",
                                "vxm360-4.png", "vxm360-4off.png", "scpidevice-4.png"})
    {
        wxFileSystem fs;
        wxFSFile* file = fs.OpenFile("file://" + kArchive + "#zip:" + picture);
        ASSERT_NE(file, nullptr) << picture;
        wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(image.IsOk()) << picture;
        delete file;
    }
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_EQ(list->GetSelectedDevice(), nullptr);
    frame->Destroy();
    RunLoopFor(100);
}

TEST(DeviceWindows, InformationDialogForEachInterface)
{
    ON_PRIVATE_DISPLAY();
    struct Row
    {
        DeviceData device;
        const char* shot;
        std::vector<std::string> shown;  // in the page's text
        std::vector<std::string> absent; // not in it
    };
    const Row rows[] = {
        {DeviceData("YRK,VXM240,240024,2.120", "/dev/ttyUSB0", 115200, INTERFACE_SERIAL),
         "info_serial",
         {"VXM240", "240024", "2.120", "/dev/ttyUSB0", "Baudrate:", "115200"},
         {"Primary Address"}},
        {DeviceData("YRK,VXM360,360036,4.076", "gpib0", 12, INTERFACE_GPIB_BUFFERED),
         "info_gpib",
         {"VXM360", "360036", "Primary Address:", "12"},
         {"Baudrate"}},
        {DeviceData("YRK,VXM12,<b>&,3.132", "attached", 0, INTERFACE_ATTACHED),
         "info_attached",
         {"VXM12", "<b>&", "3.132"},
         {"Baudrate", "Primary Address"}},
    };
    for (const Row& r : rows)
    {
        auto* dialog = new VXMInfoDialog(r.device, kArchive, nullptr, wxID_ANY, "VXM Information",
                                         wxPoint(0, 0), wxSize(600, 500));
        dialog->Show();
        RunLoopFor(1500);
        Shot(r.shot);
        const std::string text = S(dialog->GetPanel()->GetHtmlWindow()->ToText());
        for (const std::string& s : r.shown)
            EXPECT_NE(text.find(s), std::string::npos) << r.shot << ": " << s << "\n" << text;
        for (const std::string& s : r.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << r.shot << ": " << s << "\n" << text;
        EXPECT_GE(dialog->GetSize().GetWidth(), 600);
        EXPECT_GE(dialog->GetSize().GetHeight(), 500);
        dialog->Destroy();
        RunLoopFor(100);
    }
}

TEST(DeviceWindows, DateAndTimeTypedWithRealKeys)
{
    ON_PRIVATE_DISPLAY();
    const wxDateTime base(1, wxDateTime::Mar, 2025, 8, 15, 20, 250);
    const wxDateTime lower(1, wxDateTime::Jan, 2025, 0, 0, 0, 0);
    const wxDateTime upper(31, wxDateTime::Dec, 2025, 23, 59, 59, 999);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Date and time", wxPoint(0, 0), wxSize(400, 120));
    auto* ctrl = new DateTimeCtrl(frame, wxID_ANY, base, lower, upper, wxDefaultPosition,
                                  wxDefaultSize, wxTAB_TRAVERSAL, "datetimectrl", 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ctrl, 0, wxALL, 10);
    frame->SetSizer(sizer);
    frame->Show();
    RunLoopFor(500);
    TimeTextCtrl* text = ctrl->GetTimeCtrl()->GetTextCtrl();
    ASSERT_EQ(S(text->GetValue()), "08:15:20:250") << "the whole text fits the entry's limit";

    struct Row
    {
        std::vector<std::string> keys; // xdotool arguments after Home
        const char* shown;
        int millisecond;
    };
    const Row rows[] = {
        {{"type", "--delay", "80", "103045455"}, "10:30:45:455", 455}, // every field typed over
        {{"key", "2"}, "23:15:20:250", 250},                // a leading 2 lowers the second digit
        {{"type", "3"}, "08:15:20:250", 250},               // no hour begins with 3
        {{"key", "End", "type", "1"}, "08:15:20:250", 250}, // nothing beyond the text
        {{"key", "Right", "Right", "Right", "Up"}, "08:16:20:250", 250}, // the minutes' step
        {{"key", "End", "Left", "Left", "Left", "type", "1"}, "08:15:20:150", 150},
    };
    int index = 0;
    for (const Row& r : rows)
    {
        ASSERT_EQ(ctrl->SetDateTime(base), 0);
        RunLoopFor(100);
        const std::string window = test::WaitForXWindow("^Date and time$", 30000);
        ASSERT_FALSE(window.empty());
        Keys({"windowfocus", "--sync", window});
        text->SetFocus();
        RunLoopFor(200);
        Keys({"key", "Home"});
        // xdotool takes one command after another on one command line.
        std::vector<std::string> args;
        for (const std::string& k : r.keys)
            args.push_back(k);
        Keys(args);
        EXPECT_EQ(S(text->GetValue()), r.shown) << "row " << index;
        EXPECT_EQ(ctrl->GetDateTime().GetMillisecond(), r.millisecond) << "row " << index;
        EXPECT_EQ(S(ctrl->GetDateTime().Format("%H:%M:%S")), std::string(r.shown).substr(0, 8))
            << "the date-and-time control follows its time entry, row " << index;
        EXPECT_EQ(S(ctrl->GetDateTime().Format("%Y-%m-%d")), "2025-03-01") << "row " << index;
        if (index == 0)
            Shot("datetime_typed");
        ++index;
    }

    // Outside the limits nothing changes: the value, the date shown and the time shown.
    ASSERT_EQ(ctrl->SetDateTime(base), 0);
    RunLoopFor(100);
    for (const wxDateTime& outside :
         {wxDateTime(31, wxDateTime::Dec, 2024, 23, 59, 59, 999),
          wxDateTime(1, wxDateTime::Jan, 2026, 0, 0, 0, 0), wxDateTime(wxInvalidDateTime)})
    {
        EXPECT_EQ(ctrl->SetDateTime(outside), -1);
        EXPECT_EQ(ctrl->GetDateTime(), base);
        EXPECT_EQ(S(ctrl->GetDatePicker()->GetValue().Format("%Y-%m-%d")), "2025-03-01");
        EXPECT_EQ(S(text->GetValue()), "08:15:20:250");
    }
    EXPECT_EQ(ctrl->SetDateTime(upper), 0) << "the limits themselves are inside";
    EXPECT_EQ(S(text->GetValue()), "23:59:59:999");
    RunLoopFor(300);
    Shot("datetime_upper");
    frame->Destroy();
    RunLoopFor(100);
}

// A time of seconds precision, as the export and the record-programming dialogs have it, typed
// over with real keys: a selection (a triple click, Ctrl+A) is replaced by what is typed, a time
// typed or stepped is the time shown (no hidden milliseconds), an entry emptied through its own
// menu holds no time (the value stays the last one shown) and a digit fills it again.
TEST(DeviceWindows, ASelectedTimeIsTypedOverAndAnEmptiedOneHoldsNoTime)
{
    ON_PRIVATE_DISPLAY();
    const wxDateTime base(2, wxDateTime::May, 2024, 16, 27, 20, 403);
    SecondsField field("Seconds", base);
    DateTimeCtrl* ctrl = field.ctrl;
    TimeTextCtrl* text = field.text;
    const int& changes = field.changes;
    ASSERT_EQ(S(text->GetValue()), "16:27:20");
    ASSERT_FALSE(field.window.empty());
    // Clicks into the entry, 12 pixels from its left edge.
    auto click = [&](int times, int button)
    {
        const wxRect r = text->GetScreenRect();
        // No --sync: xdotool waits for a move that does not come when the pointer is there.
        Keys({"mousemove", std::to_string(r.x + 12), std::to_string(r.y + r.height / 2), "click",
              "--repeat", std::to_string(times), "--delay", "120", std::to_string(button)});
    };
    auto shown = [&] { return S(ctrl->GetDateTime().Format("%H:%M:%S")); };

    click(3, 1);
    Keys({"type", "--delay", "80", "16:27:30"});
    Keys({"key", "Tab"});
    EXPECT_EQ(S(text->GetValue()), "16:27:30");
    EXPECT_EQ(shown(), "16:27:30");
    EXPECT_EQ(ctrl->GetDateTime().GetMillisecond(), 0) << "the time typed is the time shown";
    EXPECT_TRUE(ctrl->HoldsTime());

    Keys({"key", "ctrl+a"});
    Keys({"type", "--delay", "80", "08:30:00"});
    EXPECT_EQ(S(text->GetValue()), "08:30:00");
    Keys({"key", "Up"});
    EXPECT_EQ(S(text->GetValue()), "08:30:01") << "Up at the seconds' field";
    EXPECT_EQ(ctrl->GetDateTime().GetMillisecond(), 0);
    EXPECT_EQ(S(ctrl->GetDateTime().Format("%Y-%m-%d")), "2024-05-02") << "the date stays";

    // Selected whole and cut by the entry's menu (its first item): no time, the value as it was.
    const int before = changes;
    click(3, 1);
    click(1, 3);
    Keys({"key", "--delay", "150", "Down", "Return"});
    EXPECT_EQ(S(text->GetValue()), "");
    EXPECT_FALSE(ctrl->HoldsTime());
    EXPECT_EQ(shown(), "08:30:01");
    EXPECT_EQ(changes, before) << "no time, no change told";
    Keys({"key", "Home", "type", "1"});
    EXPECT_EQ(S(text->GetValue()), "18:30:01") << "filled from the time shown last";
    EXPECT_TRUE(ctrl->HoldsTime());
    EXPECT_EQ(shown(), "18:30:01");
}

// Characters typed with Shift over a selected time (":" is Shift+; on a US layout, as xdotool
// types it here; "A", "!"): none of them is put in place of the selection, the time stays and
// nothing is told; a digit typed next still types over the time, and Ctrl+A still selects it.
TEST(DeviceWindows, AShiftedCharacterOverASelectedTimeLeavesTheTime)
{
    ON_PRIVATE_DISPLAY();
    SecondsField field("Shifted", wxDateTime(2, wxDateTime::May, 2024, 16, 27, 20, 0));
    DateTimeCtrl* ctrl = field.ctrl;
    TimeTextCtrl* text = field.text;
    ASSERT_FALSE(field.window.empty());
    text->SetFocus();
    RunLoopFor(200);
    for (const char* key : {"colon", "shift+semicolon", "shift+a", "exclam", "shift+period"})
    {
        SCOPED_TRACE(key);
        Keys({"key", "ctrl+a"});
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        ASSERT_EQ(to - from, 8) << "the whole time selected";
        Keys({"key", key});
        EXPECT_EQ(S(text->GetValue()), "16:27:20");
        EXPECT_TRUE(ctrl->HoldsTime());
        EXPECT_EQ(S(ctrl->GetDateTime().Format("%H:%M:%S")), "16:27:20");
        EXPECT_EQ(field.changes, 0);
    }
    Keys({"key", "ctrl+a"});
    Keys({"type", "--delay", "80", "08:30:00"});
    EXPECT_EQ(S(text->GetValue()), "08:30:00") << "the colons typed between the digits go nowhere";
    EXPECT_EQ(S(ctrl->GetDateTime().Format("%H:%M:%S")), "08:30:00");
}

} // namespace
