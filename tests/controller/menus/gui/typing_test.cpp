// Real typing through the X server's test extension, on an X server of this program's own: the
// bounded entry takes only digits and "-" and clamps on Enter, a text entry takes every key, on
// the remote menu dialog with the simulator "1;*RST" or a double quote typed into an entry
// never reaches the instrument, and Enter in a one-line entry that sends nothing leaves the
// dialog open while a multi-line one takes it as a line end.
#include "controller/menus/gui/controls/vxmremoteevent.h"
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/pages/wxremotevxmdialog.h"
#include "controller/menus/gui/pages/wxvxmdialog.h"
#include "tests/controller/menus/gui/menusgui.h"
#include "tests/controller/menus/scriptedio.h"

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

using namespace yrk;
using menustest::Pump;
using menustest::PumpUntil;

static auto* const g_env =
    ::testing::AddGlobalTestEnvironment(new menustest::GuiEnvironment(/*ownDisplay=*/true));

namespace
{

// Without a window manager a click gives the keyboard to the entry.
void Focus(wxUIActionSimulator& sim, wxTextCtrl* entry)
{
    sim.MouseMove(entry->GetScreenRect().GetPosition() + wxPoint(10, 8));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == entry; }, 5000))
        << "the entry has the keyboard";
    // The click's own handling ends first; then the old text goes, as the user deletes it.
    menustest::PumpFor(100);
    entry->ChangeValue("");
}

// Keys as xdotool gives them, through the test extension: the toolkit handles them as a user's,
// the default button's Enter included (a key event made in the program passes that by).
void Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = yrk::test::RunProgram(all, "", 30000);
    EXPECT_EQ(run.exitCode, 0) << run.All();
}

// The remote menu dialog on the instrument, shown at the top left of the screen.
wxRemoteVxmDialog* ShowDialog(wxIOBase* io)
{
    auto* dialog =
        new wxRemoteVxmDialog(nullptr, wxID_ANY, "VXM Setup Dialog", io, 10000, wxPoint(0, 0));
    dialog->Show();
    Pump();
    return dialog;
}

// The first text entry below the window that passes the test.
wxTextCtrl* FindEntry(wxWindow* in, const std::function<bool(wxTextCtrl*)>& wanted)
{
    for (wxWindow* child : in->GetChildren())
    {
        if (auto* entry = dynamic_cast<wxTextCtrl*>(child); entry && wanted(entry))
            return entry;
        if (wxTextCtrl* found = FindEntry(child, wanted))
            return found;
    }
    return nullptr;
}

// The pixels of the window in that colour as the screen shows it, counted by ImageMagick from
// the X server's picture; -1 when it cannot say.
long PixelsOf(wxWindow* window, const wxColour& colour)
{
    Pump();
    const wxRect r = window->GetScreenRect();
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/import", "-window", "root", "-crop",
         wxString::Format("%dx%d+%d+%d", r.width, r.height, r.x, r.y).ToStdString(), "-format",
         "%c", "-depth", "8", "histogram:info:-"},
        "", 30000);
    if (run.exitCode != 0)
        return -1;
    // One line per colour: "   1234: (255,255,128) #FFFF80 srgb(255,255,128)".
    const std::string rgb =
        wxString::Format(" (%d,%d,%d) ", colour.Red(), colour.Green(), colour.Blue()).ToStdString();
    long n = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find(rgb) != std::string::npos)
            n += std::atol(line.c_str());
    return n;
}

} // namespace

TEST(Typing, EditControls)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "edit", wxPoint(0, 0), wxSize(400, 200));
    auto* panel = new wxPanel(frame);
    auto* text = new wxVxmTextCtrl(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1),
                                   wxTE_PROCESS_ENTER);
    auto* bounded = new wxVxmBoundedTextCtrl(panel, wxID_ANY, "50", 0, 100, wxPoint(10, 60),
                                             wxSize(200, -1), wxTE_PROCESS_ENTER);
    int modified = 0;
    frame->Bind(VXMEVT_REMOTE_MODIFIED, [&](VXMRemoteEvent&) { ++modified; });
    frame->Show();
    Pump();
    wxUIActionSimulator sim;

    Focus(sim, bounded);
    sim.Text("1;*RST2\"x");
    EXPECT_TRUE(PumpUntil([&] { return bounded->GetValue() == "12"; }, 5000))
        << bounded->GetValue();
    EXPECT_EQ(bounded->GetBackgroundColour(), vxmcolours::Modified());
    wxString entered;
    bounded->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent& e) { entered = e.GetString(); });
    Focus(sim, bounded);
    sim.Text("250");
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !entered.empty(); }, 5000));
    EXPECT_EQ(entered, "100") << "clamped before the enter event reports the value";
    EXPECT_EQ(bounded->GetBackgroundColour(), vxmcolours::Committed());

    Focus(sim, text);
    Pump();
    modified = 0;
    sim.Text("a;b");
    EXPECT_TRUE(PumpUntil([&] { return text->GetValue() == "a;b"; }, 5000))
        << "a text entry takes every key; what it may send is decided on sending";
    Pump();
    EXPECT_EQ(modified, 3);
    frame->Destroy();
    Pump();
}

TEST(Typing, SmuggledCommandsTypedNeverReachTheInstrument)
{
    menustest::ConnectedInstrument vxm("VXM240");
    wxRemoteVxmDialog* dialog = ShowDialog(vxm.IO());
    ASSERT_NE(dialog->GetNotebook(), nullptr);
    wxVXMDialog* measure = dialog->GetBook().GetPage(0);
    wxUIActionSimulator sim;

    auto* average = menustest::Control<wxTextCtrl>(measure, 3);
    Focus(sim, average);
    sim.Text("7;*RST");
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(vxm.WaitForLogged("AVER 7"));

    auto* cycle = menustest::Control<wxTextCtrl>(measure, 2);
    Focus(sim, cycle);
    sim.Text("2;*RST");
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return cycle->GetBackgroundColour() == vxmcolours::Refused(); }))
        << "typed \"2;*RST\" is refused";
    Focus(sim, cycle);
    sim.Text("0\"2");
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return cycle->GetBackgroundColour() == vxmcolours::Refused(); }));

    Focus(sim, cycle);
    sim.Text("0,25");
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(vxm.WaitForLogged("CYCL 0.25")) << "a sound value still goes out";
    EXPECT_EQ(vxm.CountContaining("*RST"), 0u);
    EXPECT_EQ(vxm.CountContaining("\""), 0u);
    dialog->Destroy();
    Pump();
}

TEST(Typing, EnterInAnEntryWithoutAnIdSendsNothingAndLeavesTheDialogOpen)
{
    menustest::ConnectedInstrument vxm("VXM240");
    wxRemoteVxmDialog* dialog = ShowDialog(vxm.IO());
    ASSERT_NE(dialog->GetNotebook(), nullptr);
    dialog->GetNotebook()->SetSelection(3);
    Pump();
    // "IO Settings" shows the serial number in an entry whose element has no ID.
    wxTextCtrl* serial = FindEntry(dialog->GetBook().GetPage(3),
                                   [](wxTextCtrl* entry) { return entry->GetValue() == "123456"; });
    ASSERT_NE(serial, nullptr);
    EXPECT_LT(serial->GetId(), 20000);
    wxUIActionSimulator sim;
    Focus(sim, serial);
    const size_t before = vxm.Sim().LoggedLines().size();
    Xdotool({"type", "--delay", "30", "4711"});
    EXPECT_TRUE(PumpUntil([&] { return serial->GetValue() == "4711"; }, 5000))
        << serial->GetValue();
    EXPECT_EQ(serial->GetBackgroundColour(), vxmcolours::Modified());
    Xdotool({"key", "Return"});
    EXPECT_TRUE(
        PumpUntil([&] { return serial->GetBackgroundColour() == vxmcolours::Committed(); }, 5000));
    // A few polls' time: a command would have gone by then, a closed dialog be hidden.
    menustest::PumpFor(1000);
    EXPECT_TRUE(dialog->IsShown()) << "Enter went on to the dialog's Close button";
    const std::vector<std::string> lines = vxm.Sim().LoggedLines();
    for (size_t i = before; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "*tst? 12;errall?") << "only the polls reach the instrument";
    dialog->Destroy();
    Pump();
}

TEST(Typing, EnterInAMultiLineEntryWithoutAnIdIsALineEnd)
{
    // A page with a multi-line and a one-line entry, neither with an ID, on the real dialog.
    menustest::ScriptedIO io;
    io.answers = {{"*tst? 12\n", "\"0\"\n"},
                  {"*tst? 13\n", "\"BOXSIZER ORIENT=1 CHILDREN=2\n"
                                 "INPUT MULTILINE=1 VALUE=a W=1 H=1 IFACE='NOTE @@'\n"
                                 "INPUT VALUE=x IFACE='NAME @'\"\n"},
                  {"*tst? 14\n", "\"\"\n"},
                  {"*tst? 15\n", "\"\"\n"},
                  {"*tst? 16\n", "\"\"\n"},
                  {"*tst? 12;errall?\n", "\"0\";0,\"No error\"\n"}};
    wxRemoteVxmDialog* dialog = ShowDialog(&io);
    ASSERT_NE(dialog->GetNotebook(), nullptr);
    wxWindow* page = dialog->GetBook().GetPage(0);
    wxTextCtrl* multi = FindEntry(page, [](wxTextCtrl* e) { return e->IsMultiLine(); });
    wxTextCtrl* single = FindEntry(page, [](wxTextCtrl* e) { return e->IsSingleLine(); });
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(single, nullptr);
    io.written.clear();
    wxUIActionSimulator sim;

    Focus(sim, multi);
    multi->ChangeValue("a");
    multi->SetInsertionPointEnd();
    Xdotool({"type", "--delay", "30", "b"});
    Xdotool({"key", "Return"});
    Xdotool({"type", "--delay", "30", "c"});
    EXPECT_TRUE(PumpUntil([&] { return multi->GetValue() == "ab\nc"; }, 5000)) << multi->GetValue();

    Focus(sim, single);
    Xdotool({"type", "--delay", "30", "y"});
    EXPECT_TRUE(PumpUntil([&] { return single->GetValue() == "y"; }, 5000)) << single->GetValue();
    Xdotool({"key", "Return"});
    EXPECT_TRUE(
        PumpUntil([&] { return single->GetBackgroundColour() == vxmcolours::Committed(); }, 5000));
    // A few polls' time: a command would have gone by then, a closed dialog be hidden.
    menustest::PumpFor(1000);
    EXPECT_TRUE(dialog->IsShown()) << "Enter went on to the dialog's Close button";
    EXPECT_EQ(multi->GetValue(), "ab\nc");
    std::string sent = io.written;
    for (size_t at; (at = sent.find("*tst? 12;errall?\n")) != std::string::npos;)
        sent.erase(at, 17);
    EXPECT_EQ(sent, "") << "only the polls reach the instrument";
    dialog->Destroy();
    Pump();
}

// The keyboard layout of the test's X server while it lives: the toolkit has taken it once a
// key of the layout gives its letter in the entry (the entry is emptied again).
class KeyboardLayout
{
public:
    KeyboardLayout(const char* layout, const char* probe, wxTextCtrl* entry)
    {
        Run(layout);
        m_taken = PumpUntil(
            [&]
            {
                entry->ChangeValue("");
                Xdotool({"type", probe});
                return PumpUntil([&] { return entry->GetValue() == wxString::FromUTF8(probe); },
                                 300);
            },
            10000);
        entry->ChangeValue("");
    }
    ~KeyboardLayout() { Run("us"); }
    bool Taken() const { return m_taken; }

private:
    static void Run(const char* layout)
    {
        const auto run = yrk::test::RunProgram({"/usr/bin/setxkbmap", "-layout", layout});
        EXPECT_EQ(run.exitCode, 0) << run.All();
    }
    bool m_taken = false;
};

// The instrument's display text, a multi-line entry, sent by Enter as the one-line entries are:
// every letter typed while it was light yellow turns white with the entry (the letters kept
// the yellow they were typed with), on each model, with a letter of a German keyboard too; a
// text the instrument cannot take turns red, its letters too.
TEST(Typing, AMultiLineEntrySentByEnterTakesTheColourOfItsStateWithItsLetters)
{
    const struct
    {
        const char* model;
        const char* layout; // for letters the server's default layout lacks
        const char* text;
        const char* sent; // as the instrument receives it, in Latin-1; none: refused
    } cases[] = {
        {"VXM240", "de", "Bench 7 \xC3\xBCmlaut", "UTXT \"Bench 7 \xFCmlaut\""},
        {"VXM12", nullptr, "VXM12 bench", "UTXT \"VXM12 bench\""},
        {"VXM240", nullptr, "say \"hi\"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.model << " " << c.text);
        menustest::ConnectedInstrument vxm(c.model);
        wxRemoteVxmDialog* dialog = ShowDialog(vxm.IO());
        ASSERT_NE(dialog->GetNotebook(), nullptr);
        dialog->GetNotebook()->SetSelection(2);
        Pump();
        auto* text = menustest::Control<wxTextCtrl>(dialog->GetBook().GetPage(2), 3);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->IsMultiLine());
        wxUIActionSimulator sim;
        Focus(sim, text);
        std::unique_ptr<KeyboardLayout> layout;
        if (c.layout)
        {
            layout = std::make_unique<KeyboardLayout>(c.layout, "\xC3\xBC", text);
            ASSERT_TRUE(layout->Taken()) << "the toolkit types with the layout " << c.layout;
        }
        Xdotool({"type", "--delay", "30", c.text});
        EXPECT_TRUE(PumpUntil([&] { return text->GetValue() == wxString::FromUTF8(c.text); }, 5000))
            << text->GetValue();
        const wxColour modified = vxmcolours::Modified();
        EXPECT_TRUE(PumpUntil([&] { return PixelsOf(text, modified) > 0; }, 5000))
            << "typed, not sent: light yellow";
        Xdotool({"key", "Return"});
        const wxColour state = c.sent ? vxmcolours::Committed() : vxmcolours::Refused();
        EXPECT_TRUE(PumpUntil([&] { return text->GetBackgroundColour() == state; }, 5000));
        if (c.sent)
        {
            EXPECT_TRUE(vxm.WaitForLogged(c.sent));
        }
        else
        {
            EXPECT_EQ(vxm.CountContaining("UTXT"), 0u);
        }
        EXPECT_TRUE(PumpUntil([&] { return PixelsOf(text, modified) == 0; }, 5000))
            << PixelsOf(text, modified) << " pixels of the entry stay light yellow";
        if (!c.sent)
        {
            EXPECT_EQ(PixelsOf(text, vxmcolours::Committed()), 0)
                << "white letters on the red entry";
        }
        EXPECT_EQ(text->GetValue(), wxString::FromUTF8(c.text)) << "Enter sent, no line end";
        menustest::Screenshot(std::string("utxt_") + c.model + (c.sent ? "" : "_refused"));
        layout.reset();
        dialog->Destroy();
        Pump();
    }
}
