// The real remote menu dialog on the controller's instrument (g_device) connected to the
// simulator over a pseudo-terminal, for each model: four pages, one value per element kind with
// the exact line the instrument received, a rebuild after a "!" command and after a polled
// change (keeping the selected page and its inner tab), a refused value in red, the notice of an
// instrument without menus (and no polls), one that falls silent asked no further (no more pages
// after an unanswered one, no more polls after an unanswered poll), and values that would smuggle a
// second command, a line end or a double quote onto the wire never reaching it when pasted (typed:
// typing_test.cpp). A scripted transport adds a page that fails to build. Screenshots land in
// JUVANO_SCREENSHOT_DIR when it is set.
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/pages/wxremotevxmdialog.h"
#include "controller/menus/gui/pages/wxvxmdialog.h"
#include "tests/controller/menus/gui/menusgui.h"
#include "tests/controller/menus/scriptedio.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

using namespace yrk;
using menustest::Commit;
using menustest::Control;
using menustest::Pump;
using menustest::PumpUntil;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new menustest::GuiEnvironment);

namespace
{

wxRemoteVxmDialog* Open(wxIOBase* io, long timeoutMs = 10000)
{
    auto* dialog = new wxRemoteVxmDialog(
        nullptr, wxID_ANY, "VXM Setup Dialog", io, timeoutMs, wxPoint(0, 0), wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "remoteVxmDialog");
    dialog->Show();
    Pump();
    return dialog;
}

class RemoteDialog : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { menustest::Logged().clear(); }
    // The dialog goes before the instrument whose transport it polls.
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
        Pump();
        m_vxm.reset();
    }
    menustest::ConnectedInstrument& Connect(const std::string& model,
                                            std::vector<std::string> args = {})
    {
        m_vxm = std::make_unique<menustest::ConnectedInstrument>(model, std::move(args));
        return *m_vxm;
    }
    wxVXMDialog* Page(size_t index) { return m_dialog->GetBook().GetPage(index); }
    template <typename T> T* On(size_t page, int id) { return Control<T>(Page(page), id); }
    void Select(size_t page)
    {
        m_dialog->GetNotebook()->SetSelection(page);
        Pump();
    }

    std::unique_ptr<menustest::ConnectedInstrument> m_vxm;
    wxRemoteVxmDialog* m_dialog = nullptr;
};

} // namespace

TEST_P(RemoteDialog, FourPagesValuesRebuildsAndRefusals)
{
    const std::string model = GetParam();
    menustest::ConnectedInstrument& vxm = Connect(model);
    m_dialog = Open(vxm.IO());
    wxNotebook* notebook = m_dialog->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 4u);
    const char* const tabs[] = {"Measure", "Ranges", "Misc.", "IO Settings"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(notebook->GetPageText(i), tabs[i]);
        EXPECT_TRUE(Page(i)->IsBuilt()) << tabs[i];
    }
    EXPECT_TRUE(m_dialog->GetBook().GetTimer().IsRunning());
    EXPECT_TRUE(menustest::LoggedErrors().empty());
    for (size_t i = 0; i < 4; ++i)
    {
        Select(i);
        menustest::Screenshot(model + "-" + std::to_string(i + 1) + "-" + tabs[i]);
    }
    const size_t channels = model == "VXM12" ? 1 : model == "VXM240" ? 4 : 8;
    auto* inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("VXMDHNotebook", Page(1)));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetPageCount(), channels);

    // One value per element kind, each with the line the instrument received.
    Select(0);
    Commit(On<wxWindow>(0, 2), wxEVT_TEXT_ENTER, "0,5");
    EXPECT_TRUE(vxm.WaitForLogged("CYCL 0.5"));
    Commit(On<wxWindow>(0, 3), wxEVT_TEXT_ENTER, "12");
    EXPECT_TRUE(vxm.WaitForLogged("AVER 12"));
    On<wxChoice>(0, 120)->SetSelection(3);
    Commit(On<wxWindow>(0, 120), wxEVT_CHOICE, "Filter 3", 3);
    EXPECT_TRUE(vxm.WaitForLogged("FILT 3,0"));
    Select(2);
    Commit(On<wxWindow>(2, 1), wxEVT_TEXT_ENTER, "2027.02.28");
    EXPECT_TRUE(vxm.WaitForLogged("DATE 2027,02,28"));
    Commit(On<wxWindow>(2, 2), wxEVT_TEXT_ENTER, "13:45:00");
    EXPECT_TRUE(vxm.WaitForLogged("TIME 13,45,00"));
    Commit(On<wxWindow>(2, 3), wxEVT_TEXT_ENTER, "two\nlines");
    EXPECT_TRUE(vxm.WaitForLogged("UTXT \"two\\nlines\"")) << "a line end inside the quotes";
    Commit(On<wxWindow>(2, 4), wxEVT_CHECKBOX, "", 0);
    EXPECT_TRUE(vxm.WaitForLogged("BEEP 0"));
    Commit(On<wxWindow>(2, 5), wxEVT_BUTTON);
    EXPECT_TRUE(vxm.WaitForLogged("*CLS"));
    Select(3);
    EXPECT_FALSE(On<wxWindow>(3, 1)->IsEnabled()) << "the serial link in use";
    EXPECT_TRUE(On<wxWindow>(3, 2)->IsEnabled());
    Commit(On<wxWindow>(3, 2), wxEVT_TEXT_ENTER, "7");
    EXPECT_TRUE(vxm.WaitForLogged("GADR 7"));

    // A polled change: auto range off on the last channel; the poll finds the menu changed and
    // rebuilds "Ranges", which stays selected on the same inner tab.
    Select(1);
    inner->SetSelection(channels - 1);
    Pump();
    const std::string last = std::to_string(channels);
    const int base = 1000 + 10 * int(channels);
    wxWeakRef<wxVXMDialog> rangesBefore = Page(1);
    EXPECT_FALSE(On<wxWindow>(1, base + 1)->IsEnabled()) << "auto range: no range choice";
    Commit(On<wxWindow>(1, base + 2), wxEVT_CHECKBOX, "", 0);
    EXPECT_TRUE(vxm.WaitForLogged("UAM" + last + " 0"));
    ASSERT_TRUE(PumpUntil([&] { return !rangesBefore; })) << "rebuilt after a poll";
    EXPECT_EQ(notebook->GetSelection(), 1);
    inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("VXMDHNotebook", Page(1)));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetSelection(), int(channels - 1)) << "the inner tab is kept";
    EXPECT_TRUE(On<wxWindow>(1, base + 1)->IsEnabled());
    menustest::Screenshot(model + "-5-Ranges-manual");
    On<wxChoice>(1, base + 1)->SetSelection(0);
    Commit(On<wxWindow>(1, base + 1), wxEVT_CHOICE, On<wxChoice>(1, base + 1)->GetString(0), 0);
    const std::string lowest = model == "VXM12" ? "15" : model == "VXM240" ? "6" : "3";
    EXPECT_TRUE(vxm.WaitForLogged("URNG" + last + " " + lowest));

    // A command with the rebuild mark: both first pages at once.
    Select(0);
    wxWeakRef<wxVXMDialog> measureBefore = Page(0);
    On<wxChoice>(0, 1)->SetSelection(4);
    Commit(On<wxWindow>(0, 1), wxEVT_CHOICE, "Transients", 4);
    EXPECT_TRUE(vxm.WaitForLogged("MODE 4"));
    ASSERT_TRUE(PumpUntil([&] { return !measureBefore; }));
    EXPECT_NE(On<wxWindow>(0, 6), nullptr) << "the transients row";
    EXPECT_EQ(On<wxChoice>(0, 1)->GetSelection(), 4);

    // A refused value turns red at the next poll and yellow again when typed in.
    auto* cycle = On<wxVxmTextCtrl>(0, 2);
    ASSERT_NE(cycle, nullptr);
    Commit(cycle, wxEVT_TEXT_ENTER, "100");
    EXPECT_TRUE(vxm.WaitForLogged("CYCL 100"));
    ASSERT_TRUE(PumpUntil([&] { return cycle->GetBackgroundColour() == vxmcolours::Refused(); }));
    menustest::Screenshot(model + "-6-refused");
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = '1';
    cycle->HandleWindowEvent(key);
    EXPECT_EQ(cycle->GetBackgroundColour(), vxmcolours::Modified());
    EXPECT_TRUE(menustest::LoggedErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, RemoteDialog, ::testing::Values("VXM12", "VXM240", "VXM360"));

TEST_F(RemoteDialog, SmuggledCommandsNeverReachTheInstrument)
{
    menustest::ConnectedInstrument& vxm = Connect("VXM240");
    m_dialog = Open(vxm.IO());
    ASSERT_NE(m_dialog->GetNotebook(), nullptr);
    Select(0);

    // Pasted into the averaging SPIN: the number goes out.
    Commit(On<wxWindow>(0, 3), wxEVT_TEXT_ENTER, "1;*RST");
    EXPECT_TRUE(vxm.WaitForLogged("AVER 1"));
    EXPECT_EQ(On<wxTextCtrl>(0, 3)->GetValue(), "1");

    // Pasted into entries whose value stands bare or in quotes: refused, red, nothing sent.
    const struct
    {
        size_t page;
        int id;
        const char* text;
    } refused[] = {
        {0, 2, "1;*RST"},          {0, 2, "0.5\n*RST"},  {0, 2, "0.5\r*RST"},
        {0, 2, "0.5\"*RST"},       {2, 3, "a\"b"},       {2, 3, "x\";*RST;UTXT \"y"},
        {2, 1, "2027.02.28;*RST"}, {2, 2, "13:45;*RST"}, {2, 1, "28.02"},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.text);
        Select(r.page);
        auto* entry = On<wxTextCtrl>(r.page, r.id);
        menustest::Logged().clear();
        Commit(entry, wxEVT_TEXT_ENTER, r.text);
        Pump();
        EXPECT_EQ(entry->GetBackgroundColour(), vxmcolours::Refused());
        EXPECT_EQ(menustest::LoggedWarnings(), 1u);
    }

    auto* cycle = On<wxTextCtrl>(0, 2);
    // The instrument still takes a sound value, and never saw the smuggled parts.
    Commit(cycle, wxEVT_TEXT_ENTER, "0,25");
    EXPECT_TRUE(vxm.WaitForLogged("CYCL 0.25"));
    EXPECT_EQ(vxm.CountContaining("*RST"), 0u);
    EXPECT_EQ(vxm.CountContaining("\""), 0u);
    EXPECT_EQ(vxm.CountContaining("\\n"), 0u);
    EXPECT_EQ(vxm.CountContaining("\\r"), 0u);
    EXPECT_TRUE(vxm.Has("AVER 1"));
}

TEST_F(RemoteDialog, ARefusalAfterARebuildPaintsNoFreedControl)
{
    menustest::ConnectedInstrument& vxm = Connect("VXM12");
    m_dialog = Open(vxm.IO());
    ASSERT_NE(m_dialog->GetNotebook(), nullptr);
    wxWindow* cycle = On<wxWindow>(0, 2);
    Commit(cycle, wxEVT_TEXT_ENTER, "100");
    // The page writes the value and queues the action; a rebuild frees the control first.
    static_cast<wxEvtHandler*>(Page(0))->ProcessPendingEvents();
    m_dialog->RebuildPages();
    Pump();
    EXPECT_TRUE(vxm.WaitForLogged("CYCL 100"));
    EXPECT_EQ(m_dialog->GetBook().GetLastControl(), nullptr);
    EXPECT_FALSE(m_dialog->Poll()) << "the refusal is seen, nothing is painted";
    EXPECT_NE(On<wxWindow>(0, 2)->GetBackgroundColour(), vxmcolours::Refused());
}

TEST_F(RemoteDialog, InstrumentWithoutMenusGetsTheNoticeAndNoPolls)
{
    menustest::ConnectedInstrument& vxm = Connect("VXM360", {"--set", "menus=0"});
    m_dialog = Open(vxm.IO());
    EXPECT_EQ(m_dialog->GetNotebook(), nullptr);
    EXPECT_FALSE(m_dialog->GetBook().GetTimer().IsRunning());
    auto* notice = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", m_dialog));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetLabel(),
              "The connected device doesn't support remote\ncontrol via menu settings!");
    EXPECT_NE(wxWindow::FindWindowById(wxID_CANCEL, m_dialog), nullptr);
    menustest::Screenshot("VXM360-unsupported");
    menustest::PumpFor(1000);
    EXPECT_EQ(vxm.CountContaining("*tst? 12"), 1u) << "asked once, never polled";
    EXPECT_FALSE(vxm.Has("*tst? 13"));
}

// An instrument that falls silent holds the window no longer than one wait: after the support
// test, the first page's description does not come and the three after it are not asked (each
// would hold the window for its whole time-out) nor built, so nothing is polled; after the four
// pages, the first poll goes unanswered and the polling ends.
TEST_F(RemoteDialog, AnInstrumentThatFallsSilentIsAskedNoFurther)
{
    const struct
    {
        const char* answered; // lines the simulator answers
        const char* lastPage; // the last description asked for
        bool built;
        size_t polls;
    } cases[] = {
        {"1", "*tst? 13", false, 0},
        {"5", "*tst? 16", true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answered);
        menustest::ConnectedInstrument& vxm =
            Connect("VXM240", {"--fault", std::string("silent-after=") + c.answered});
        m_dialog = Open(vxm.IO(), 1000);
        ASSERT_NE(m_dialog->GetNotebook(), nullptr);
        EXPECT_EQ(m_dialog->GetNotebook()->GetPageCount(), 4u);
        EXPECT_EQ(m_dialog->GetBook().ArePagesBuilt(), c.built);
        ASSERT_TRUE(vxm.WaitForLogged(c.lastPage));
        if (c.polls > 0)
        {
            ASSERT_TRUE(vxm.WaitForLogged("*tst? 12;errall?"));
        }
        menustest::PumpFor(1500);
        bool later = false;
        for (const char* page : {"*tst? 13", "*tst? 14", "*tst? 15", "*tst? 16"})
        {
            EXPECT_EQ(vxm.Has(page), !later) << page;
            later = later || std::string(page) == c.lastPage;
        }
        EXPECT_EQ(vxm.CountContaining("errall"), c.polls);
        if (c.polls > 0)
        {
            EXPECT_FALSE(m_dialog->GetBook().GetTimer().IsRunning());
        }
        m_dialog->Destroy();
        m_dialog = nullptr;
        Pump();
        m_vxm.reset();
    }
}

TEST(RemoteDialogScripted, APageThatFailsStopsThePollsButNotTheRebuilds)
{
    menustest::ScriptedIO io;
    io.answers = {{"*tst? 12\n", "\"0\"\n"},
                  {"*tst? 13\n", "\"CHECK ID=1\"\n"},
                  {"*tst? 14\n", "\"BOXSIZER CHILDREN=1\nBUTTON ID=1 IFACE='!GO'\"\n"},
                  {"*tst? 15\n", "\"\"\n"},
                  {"*tst? 16\n", "\"\"\n"},
                  {"*tst? 12;errall?\n", "\"1\";0,\"No error\"\n"}};
    wxRemoteVxmDialog* dialog = Open(&io);
    ASSERT_NE(dialog->GetNotebook(), nullptr);
    EXPECT_FALSE(dialog->GetBook().ArePagesBuilt());
    EXPECT_FALSE(dialog->GetBook().GetPage(0)->IsBuilt());
    io.written.clear();
    menustest::PumpFor(700);
    EXPECT_EQ(io.written.find("errall"), std::string::npos) << "no polls";
    wxWeakRef<wxVXMDialog> before = dialog->GetBook().GetPage(1);
    Commit(Control<wxWindow>(before.get(), 1), wxEVT_BUTTON);
    ASSERT_TRUE(PumpUntil([&] { return !before; }));
    EXPECT_EQ(io.written.substr(0, 3), "GO\n");
    dialog->Destroy();
    Pump();

    menustest::ScriptedIO other;
    other.answers = {{"*tst? 12\n", "\"10\"\n"}};
    wxRemoteVxmDialog* unsupported = Open(&other);
    EXPECT_EQ(unsupported->GetNotebook(), nullptr);
    EXPECT_FALSE(unsupported->GetBook().GetTimer().IsRunning());
    unsupported->Destroy();
    Pump();
}
