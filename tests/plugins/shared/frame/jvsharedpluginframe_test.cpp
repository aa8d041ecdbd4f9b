// The shared plug-in frame in the test process: its menu and tool bar, its title, and the chain
// of refresh ticks driven by the framework's start and stop events.
#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugins/shared/frame/jvsharedpluginframe.h"
#include "plugins/shared/frame/jvtoolpicture.h"
#include "src/plugin/jvplugin.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using namespace plotgui;

namespace
{

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Smallest concrete frame for these tests. It builds the shared bars and, at each refresh, writes
// down the interval in force at that moment, so a test can read back both how often the refresh
// ran and how long the chain waited each time. Settings are left empty because no test here loads
// or saves any.
class CountingFrame : public JVSharedPluginFrame
{
public:
    explicit CountingFrame(JVPlugApp& app) : JVSharedPluginFrame(app, "Counting", wxSize(300, 200))
    {
        CreateBars();
    }
    void RefreshValues() override
    {
        ++m_refreshes;
        m_intervals.push_back(GetInterval());
    }
    void LoadSettings(tinyxml2::XMLElement*) override {}
    void SaveSettings(tinyxml2::XMLElement*) override {}

    int m_refreshes = 0;
    std::vector<int> m_intervals;
};

// Gone before the application it listens to: a frame's deletion waits for the idle time.
void Close(wxFrame* frame)
{
    // Destroy only queues a top-level window in wxPendingDelete; the deletion itself happens when
    // the pumped event loop becomes idle.
    frame->Destroy();
    // Only the pointer value is looked up in the list, so the check stays valid once the frame has
    // been deleted.
    PumpUntil([&] { return !wxPendingDelete.Member(frame); });
}

// ProcessEvent runs the handlers before it returns, which lets the tests check the frame directly
// after a Send without pumping events.
void Send(JVPlugApp& app, wxEventType type)
{
    JVEvent event(type);
    app.GetEventTarget()->ProcessEvent(event);
}

} // namespace

TEST(SharedPluginFrame, FileMenuAndToolBarOfferTheValueCommands)
{
    JVPlugApp app;
    // On the heap, as Destroy in Close ends in a delete of the frame.
    auto* frame = new CountingFrame(app);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* file = bar->GetMenu(size_t(bar->FindMenu("File")));
    // An ASSERT, since the checks below index the items up to 3.
    ASSERT_EQ(file->GetMenuItemCount(), 4u);
    const wxMenuItemList& items = file->GetMenuItems();
    EXPECT_EQ(items[0]->GetId(), 6001);
    // GetItemLabelText leaves out mnemonics and accelerators, so the check holds for the bare
    // wording only.
    EXPECT_EQ(items[0]->GetItemLabelText(), "Request value");
    EXPECT_EQ(items[0]->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(items[1]->GetId(), 6002);
    EXPECT_EQ(items[1]->GetItemLabelText(), "Remove value");
    EXPECT_TRUE(items[2]->IsSeparator());
    EXPECT_EQ(items[3]->GetId(), 6000);
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetToolBitmapSize(), wxSize(22, 22));
    const wxToolBarToolBase* add = tools->FindById(6001);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetShortHelp(), "Request a value");
    EXPECT_EQ(add->GetLabel(), "Request value");
    EXPECT_TRUE(add->GetNormalBitmap().IsOk());
    EXPECT_NE(tools->FindById(6000), nullptr);
    Close(frame);

    // A bar without "File" gets nothing.
    wxMenuBar other;
    // The bar takes ownership of the menu and deletes it when it goes out of scope.
    other.Append(new wxMenu, "View");
    JVSharedPluginFrame::AddValueCommands(&other);
    EXPECT_EQ(other.GetMenu(0)->GetMenuItemCount(), 0u);
}

TEST(SharedPluginFrame, RegistrationEnablesShowsAndTitlesTheFrame)
{
    JVPlugApp app;
    auto* frame = new CountingFrame(app);
    // Disabled by hand, so that the enabled state below can only come from the registration event.
    frame->Disable();
    Send(app, JVEVT_CLOSE); // not the registration: the title stays
    EXPECT_EQ(frame->GetTitle(), "Counting");
    EXPECT_FALSE(frame->IsShown());
    Send(app, JVEVT_REGISTERED);
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), wxString::Format("Counting (ID: %d)", app.GetSerial()));
    Close(frame);
}

// Follows the whole life of the tick chain: start, growing intervals, stop, and a second start.
// Each expected interval is 50 ms longer than the last until 230 ms, where it stays: 30, 80, 130,
// 180, 230, 230. Six refreshes thus need about 880 ms, far below the 10 seconds allowed.
TEST(SharedPluginFrame, TicksBackOffWhileIdleAndStopEndsThemAfterOneMoreRefresh)
{
    JVPlugApp app;
    auto* frame = new CountingFrame(app);
    Send(app, JVEVT_STARTED);
    EXPECT_TRUE(frame->GetRefreshTimer().IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return frame->m_refreshes >= 6; }, 10000));
    // The interval each tick waited: the one set before it.
    const std::vector<int> waited(frame->m_intervals.begin(), frame->m_intervals.begin() + 6);
    EXPECT_EQ(waited, (std::vector<int>{30, 80, 130, 180, 230, 230}));
    // The pump may have let more than six refreshes through, so the stop is measured from the
    // count reached here.
    const int before = frame->m_refreshes;
    Send(app, JVEVT_STOPPED);
    // The last refresh runs inside the stop event itself, hence exactly one more without any
    // pumping.
    EXPECT_EQ(frame->m_refreshes, before + 1);
    EXPECT_FALSE(frame->GetRefreshTimer().IsRunning());
    EXPECT_FALSE(frame->IsRefreshing());
    // Another start begins again at 30 ms.
    Send(app, JVEVT_STARTED);
    EXPECT_EQ(frame->GetInterval(), 30);
    // The stop already accounted for one refresh after "before"; reaching two proves that a timer
    // tick of the new chain has arrived.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_refreshes >= before + 2; }, 10000));
    Send(app, JVEVT_STOPPED);
    Close(frame);
}

TEST(SharedPluginFrame, ATimerOfTheProgramFrameDoesNotTick)
{
    JVPlugApp app;
    auto* frame = new CountingFrame(app);
    Send(app, JVEVT_STARTED);
    // The premise of this test: with equal ids the two timers' events could not be told apart by
    // id.
    EXPECT_NE(frame->GetRefreshTimer().GetTimerId(), 6007);
    // A timer of the program's own on the same frame (the bar chart's is 6007): its events
    // reach the frame while the refresh chain runs, but never the refresh.
    int own = 0;
    frame->Bind(
        wxEVT_TIMER,
        [&](wxTimerEvent& e)
        {
            ++own;
            // Passes the event on to the frame's other handlers. Without it the search would end
            // here and the unchanged refresh count below would prove nothing.
            e.Skip();
        },
        6007);
    wxTimer timer(frame, 6007);
    const int before = frame->m_refreshes;
    for (int i = 0; i < 5; ++i)
    {
        // The event is made by hand and the timer never started. As no event loop runs between
        // these calls, no real refresh tick can slip in and disturb the count.
        wxTimerEvent tick(timer);
        frame->GetEventHandler()->ProcessEvent(tick);
    }
    EXPECT_EQ(own, 5);
    EXPECT_EQ(frame->m_refreshes, before);
    // The refresh timer's own events do tick.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_refreshes > before; }, 10000));
    Send(app, JVEVT_STOPPED);
    Close(frame);
}

namespace
{

// A frame whose test window writes down what reaches it.
class DoorFrame : public CountingFrame
{
public:
    explicit DoorFrame(JVPlugApp& app) : CountingFrame(app)
    {
        // A child of the frame, which deletes it together with itself.
        m_window = new wxWindow(this, wxID_ANY);
        m_window->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { Seen("leftdown", e); });
        m_window->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { Seen("motion", e); });
        m_window->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) { Seen("wheel", e); });
        m_window->Bind(wxEVT_KEY_DOWN,
                       [this](wxKeyEvent& e) {
                           m_seen.push_back(
                               wxString::Format("key %d ctrl=%d", e.GetKeyCode(), e.ControlDown()));
                       });
        // Bound after the base class's handlers and therefore asked first. It does not skip, so a
        // menu command is written down here and goes no further.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e)
             { m_seen.push_back(wxString::Format("menu %d", e.GetId())); });
    }
    // The window that the door's mouse, wheel and key commands reach; menu commands go to the
    // frame instead.
    wxWindow* GetTestWindow() override { return m_window; }

    std::vector<wxString> m_seen;

private:
    // One text per mouse event, with position, button, Ctrl and wheel rotation, so that a single
    // vector comparison checks content and order together.
    void Seen(const char* what, wxMouseEvent& e)
    {
        m_seen.push_back(wxString::Format("%s %d %d left=%d ctrl=%d rotation=%d", what, e.GetX(),
                                          e.GetY(), e.LeftIsDown(), e.ControlDown(),
                                          e.GetWheelRotation()));
    }
    wxWindow* m_window;
};

// Gives an empty string when the file cannot be opened, so it can be polled before the notes
// exist.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Hands the door a batch of commands through the control file, waits for the last one's note, then
// compares what the frame received with what was noted. The second half calls the message box and
// file selector functions directly, which answer without opening a window while the door is
// active.
TEST(SharedPluginFrame, TheTestDoorDrivesTheFrameAndStandsInForBoxesAndSelectors)
{
    const std::string dir = yrk::test::MakeTempDir("door"), control = dir + "/control",
                      notes = dir + "/notes";
    std::ofstream(control).close();
    EXPECT_FALSE(JVPluginTestDoor::IsActive());
    // Both variables are set before the application and the frame are built, and the check above
    // shows the door closed until then.
    setenv("JUVANO_PLUGIN_TEST_CONTROL", control.c_str(), 1);
    setenv("JUVANO_PLUGIN_TEST_NOTES", notes.c_str(), 1);
    JVPlugApp app;
    auto* frame = new DoorFrame(app);
    // All lines are appended at once, with "state" last, so its "done" note marks the end of the
    // batch.
    std::ofstream(control, std::ios::app)
        << "mouse leftdown 10 20\nmouse drag 30 40 ctrl\nwheel -120 5 6 ctrl\nkey 392\n"
           "menu 6002\nanswer /tmp/picture one.png\nnonsense\nstate\n";
    ASSERT_TRUE(PumpUntil([&] { return ReadAll(notes).find("done state") != std::string::npos; }));
    // The wheel command names the rotation first and the position after it: "wheel -120 5 6 ctrl"
    // arrives at 5, 6 with rotation -120. A drag arrives as a motion with the left button held.
    EXPECT_EQ(frame->m_seen, (std::vector<wxString>{"leftdown 10 20 left=1 ctrl=0 rotation=0",
                                                    "motion 30 40 left=1 ctrl=1 rotation=0",
                                                    "wheel 5 6 left=0 ctrl=1 rotation=-120",
                                                    "key 392 ctrl=0", "menu 6002"}));
    const std::string text = ReadAll(notes);
    // An unknown command is noted as failed and does not hold up the "state" line behind it.
    EXPECT_NE(text.find("failed nonsense"), std::string::npos) << text;
    // shown=0 because no registration event was sent in this test.
    EXPECT_NE(text.find("state title=Counting enabled=1 shown=0 refreshing=0"), std::string::npos)
        << text;
    // The program's box and file selector: noted, the default answer, the queued path (taken
    // as the dialog takes it: ".png" is no extension of "*.bmp").
    EXPECT_EQ(JVPluginMessageBox("Overwrite?", "Question", wxYES_NO, frame), wxYES);
    EXPECT_EQ(JVPluginMessageBox("Image could not be saved.", "Error", wxOK, frame), wxOK);
    EXPECT_EQ(JVPluginFileSelector("Please choose", "", "", ".bmp", "*.bmp", wxFD_SAVE, frame),
              "/tmp/picture one.png.bmp");
    // The one queued answer was used up by the call before, so this selector returns an empty
    // path, as if cancelled.
    EXPECT_EQ(JVPluginFileSelector("Again", "", "", ".bmp", "*.bmp", wxFD_SAVE, frame), "");
    const std::string after = ReadAll(notes);
    EXPECT_NE(after.find("box Question: Overwrite?"), std::string::npos) << after;
    EXPECT_NE(after.find("box Error: Image could not be saved."), std::string::npos) << after;
    EXPECT_NE(after.find("file Please choose -> /tmp/picture one.png.bmp"), std::string::npos)
        << after;
    Close(frame);
    // The environment belongs to the whole process; left set, it would reach the tests that run
    // after this one.
    unsetenv("JUVANO_PLUGIN_TEST_CONTROL");
    unsetenv("JUVANO_PLUGIN_TEST_NOTES");
    std::remove(control.c_str());
    std::remove(notes.c_str());
    // Last, since a directory can only be removed this way once it is empty.
    std::remove(dir.c_str());
}

TEST(SharedPluginFrame, TheToolBarPicturesAreOursAt22By22)
{
    for (const char* name : {"add.png", "quit.png"})
    {
        SCOPED_TRACE(name);
        wxImage image;
        ASSERT_TRUE(image.LoadFile(
            wxString::Format("%s/plugins/resources/icons/toolbar/%s", JUVANO_APP_DIR, name),
            wxBITMAP_TYPE_PNG));
        EXPECT_EQ(image.GetSize(), wxSize(22, 22));
        // GetAlpha below needs an alpha channel, so the test stops here without one.
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(0, 0), 0);     // round: the corners are clear
        EXPECT_EQ(image.GetAlpha(11, 11), 255); // the symbol in the middle is white
        EXPECT_EQ(image.GetRed(11, 11), 255);
        EXPECT_EQ(image.GetGreen(11, 11), 255);
    }
}

TEST(SharedPluginFrame, AToolPictureIsTheFileAsItIsOrTheThemesSymbol)
{
    const std::string dir = yrk::test::MakeTempDir("toolpicture");
    // Removed also when a check below fails.
    struct Remove
    {
        std::string path;
        ~Remove()
        {
            // The overload with an error code does not throw on a file system error, which matters
            // in a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } remove{dir};
    const std::string folder = dir + "/resources/icons/toolbar";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    const std::string real =
        std::string(JUVANO_APP_DIR) + "/plugins/resources/icons/toolbar/follow_down.png";
    ASSERT_EQ(std::system(("cp '" + real + "' '" + folder + "/follow_down.png'").c_str()), 0);
    // Begins like a PNG but holds no picture, so the file is found and its loading fails.
    std::ofstream(folder + "/broken.png") << "\x89PNG not a picture";

    // Flattens a bitmap to its RGB bytes followed by the alpha bytes, if it has them. A 22 by 22
    // picture with alpha gives 1452 + 484 = 1936 bytes.
    const auto pixels = [](const wxBitmap& bitmap)
    {
        const wxImage image = bitmap.ConvertToImage();
        std::string bytes(reinterpret_cast<const char*>(image.GetData()),
                          size_t(image.GetWidth() * image.GetHeight() * 3));
        if (image.HasAlpha())
            bytes.append(reinterpret_cast<const char*>(image.GetAlpha()),
                         size_t(image.GetWidth() * image.GetHeight()));
        return bytes;
    };
    wxImage file;
    ASSERT_TRUE(file.LoadFile(real, wxBITMAP_TYPE_PNG));
    const wxBitmap theme = wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_TOOLBAR, wxSize(22, 22));
    const struct
    {
        const char* name;
        std::string expected;
    } cases[] = {
        {"follow_down.png", pixels(wxBitmap(file))},
        {"missing.png", pixels(theme)},
        {"broken.png", pixels(theme)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Keeps wxWidgets' messages about pictures that fail to load out of the test output.
        wxLogNull quiet;
        const wxBitmap picture = JVToolPicture(dir, c.name, wxART_GO_DOWN);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), wxSize(22, 22));
        // Compared inside EXPECT_TRUE so that a failure does not print the raw pixel bytes.
        EXPECT_TRUE(pixels(picture) == c.expected);
    }
}
