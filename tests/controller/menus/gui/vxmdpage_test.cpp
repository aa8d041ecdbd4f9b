// One menu page on a scripted transport, under Xvfb: the description query, the page built or
// not, the command line each committed value writes, the action passed on to the notebook's
// holder (with the rebuild mark, with the control as a weak reference), values refused and
// marked red, and the inner notebook's page kept.
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/controls/wxactionevent.h"
#include "controller/menus/gui/pages/wxvxmdialog.h"
#include "controller/menus/gui/pages/wxvxmdpanel.h"
#include "tests/controller/menus/gui/menusgui.h"
#include "tests/controller/menus/scriptedio.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

using namespace yrk;
using menustest::Commit;
using menustest::Control;
using menustest::Pump;
using menustest::ScriptedIO;

// Each page is a `wxVXMDialog` inside a notebook inside a frame, talking to a `ScriptedIO` that
// answers queries from a map and records what is written. The constructor sends the query and
// builds the controls from the answer. A committed value then travels in two queued steps: the
// page writes the command line, and an action event climbs to the frame, whose handler records it.
// Tests must therefore run the queue before they look at either.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new menustest::GuiEnvironment);

namespace
{

// The outer quotes belong to the answer, as the transport delivers it. The twelve direct children
// include the CHOICE but not its two options. In IFACE, @ takes the plain value and @@ the value
// in quotes; a leading ! asks for a rebuild and is not sent.
const char* const kControls = "\"BOXSIZER ORIENT=1 CHILDREN=12\n"
                              "  BUTTON ID=1 IFACE='RAW'\n"
                              "  BUTTON ID=2\n"
                              "  INPUT ID=3 IFACE='A @@ B @'\n"
                              "  BUTTON ID=4 IFACE='!REBUILD 1'\n"
                              "  BUTTON ID=5 IFACE='REBUILD 1'\n"
                              "  CHOICE ID=6 CHILDREN=2\n"
                              "    OPTION LABEL=first IFACE='PICK @'\n"
                              "    OPTION LABEL='se cond' IFACE='PICK @@'\n"
                              "  INPUT IFACE='ZERO @'\n"
                              "  SPIN ID=7 MIN=0 MAX=100 VALUE=3 IFACE='AVER @'\n"
                              "  INPUT ID=8 IFACE='X @'\n"
                              "  DATE ID=9 IFACE='DATE @'\n"
                              "  CHECK ID=10 IFACE='FLAG@'\n"
                              "  TIME ID=11 IFACE='TIME @'\n\"\n";

// `m_io` is a member and so outlives the frame destroyed in `TearDown`; pages write through the
// pointer they were given for as long as they live.
class Page : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(600, 500));
        m_notebook = new wxNotebook(m_frame, wxID_ANY);
        // Bound on the frame, not on the notebook, so an action is recorded only if it travels up
        // through the parents. `m_actions` and `m_sources` grow together, one entry each per
        // event.
        m_frame->Bind(wxEVT_VXM_ACTION,
                      [this](wxActionEvent& e)
                      {
                          m_actions.push_back(e.GetCommand());
                          m_sources.push_back(e.GetSourceWindow());
                      });
        m_frame->Show();
        menustest::Logged().clear();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Pump();
    }
    // The answer has to be in the map before the page is made, because the constructor already
    // asks. Clearing `written` afterwards keeps that query out of the first `Sent()`.
    wxVXMDialog* Make(const std::string& answer, long timeoutMs = 2000)
    {
        m_io.answers["*tst? 13\n"] = answer;
        auto* page = new wxVXMDialog(m_notebook, wxID_ANY, "*tst? 13\n", &m_io, timeoutMs);
        m_notebook->AddPage(page, "Measure");
        m_io.written.clear();
        return page;
    }
    // Runs the queue first, then takes the text out and leaves `written` empty, so each call
    // returns only what was sent since the last one.
    std::string Sent()
    {
        Pump();
        std::string out;
        std::swap(out, m_io.written);
        return out;
    }

    wxFrame* m_frame = nullptr;
    wxNotebook* m_notebook = nullptr;
    ScriptedIO m_io;
    std::vector<std::string> m_actions;
    std::vector<wxWindow*> m_sources;
};

} // namespace

TEST_F(Page, AsksForItsDescriptionAndBuildsIt)
{
    // Left over from before the query; if it were read as part of the answer, the description
    // would not come out as checked below.
    m_io.input = "stale continuous output\n";
    m_io.answers["*tst? 13\n"] = "\"BOXSIZER CHILDREN=1\nTEXT ID=1 LABEL='say \"hi\"'\"\n";
    auto* page = new wxVXMDialog(m_notebook, wxID_ANY, "*tst? 13\n", &m_io, 2000);
    EXPECT_EQ(m_io.written, "*tst? 13\n");
    EXPECT_TRUE(page->IsBuilt());
    EXPECT_EQ(page->GetName(), "panel");
    auto* text = Control<wxStaticText>(page, 1);
    ASSERT_NE(text, nullptr);
    // Double quotes inside the description are lost on reading: `say "hi"` arrives as `say hi`.
    EXPECT_EQ(text->GetLabel(), "say hi");
    EXPECT_EQ(text->GetParent(), page->GetContent());

    const struct
    {
        const char* answer;
        bool built;
    } cases[] = {
        {"\"\"\n", true},                       // an empty description: an empty page
        {"", true},                             // no answer at all: the same
        {"\"BOXSIZER CHILDREN=2\nTEXT", false}, // cut off by the time-out
        {"\"CHECK\"\n", false},                 // not a sizer
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_io.answers["*tst? 14\n"] = c.answer;
        // Lives on the stack and is never added as a page, so it leaves the notebook's children at
        // the end of each round. The short time-out keeps the cases without a complete answer
        // quick.
        wxVXMDialog other(m_notebook, wxID_ANY, "*tst? 14\n", &m_io, 100);
        EXPECT_EQ(other.IsBuilt(), c.built);
    }

    menustest::Logged().clear();
    ScriptedIO endless;
    // This source never stops sending, so the size limit of 256 * 1024 = 262144 bytes has to end
    // the reading, well before the 60 second time-out.
    endless.endless = true;
    wxVXMDialog huge(m_notebook, wxID_ANY, "*tst? 13\n", &endless, 60000);
    EXPECT_FALSE(huge.IsBuilt());
    EXPECT_EQ(menustest::LoggedErrors(),
              (std::vector<std::string>{"The menu description is larger than 262144 bytes"}));
}

TEST_F(Page, CommittedValuesWriteTheirLines)
{
    wxVXMDialog* page = Make(kControls);
    ASSERT_TRUE(page->IsBuilt());
    const struct
    {
        int id;
        wxEventType type;
        const char* text;
        int integer;
        // Only the first placeholder is filled: 'A @@ B @' with x gives `A "x" B @`. FLAG@ gets a
        // space before its value, dots and colons of DATE and TIME become commas, and SPIN sends
        // 250 as its maximum 100 and "5;*RST" as 5. A line break passes inside a quoted value.
        const char* line;
        bool rebuild;
    } cases[] = {
        {1, wxEVT_BUTTON, "", 0, "RAW\n", false},
        {2, wxEVT_BUTTON, "", 0, "\n", false},
        {3, wxEVT_TEXT_ENTER, "x", 0, "A \"x\" B @\n", false},
        {4, wxEVT_BUTTON, "", 0, "REBUILD 1\n", true},
        {5, wxEVT_BUTTON, "", 0, "REBUILD 1\n", false},
        {6, wxEVT_CHOICE, "se cond", 1, "PICK \"se cond\"\n", false},
        {7, wxEVT_TEXT_ENTER, "250", 0, "AVER 100\n", false},
        {7, wxEVT_TEXT_ENTER, "5;*RST", 0, "AVER 5\n", false},
        {9, wxEVT_TEXT_ENTER, "24.12.2008", 0, "DATE 24,12,2008\n", false},
        {10, wxEVT_CHECKBOX, "", 1, "FLAG 1\n", false},
        {11, wxEVT_TEXT_ENTER, "12:30:00", 0, "TIME 12,30,00\n", false},
        {3, wxEVT_TEXT_ENTER, "two\nlines", 0, "A \"two\nlines\" B @\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        m_actions.clear();
        m_sources.clear();
        wxWindow* control = Control<wxWindow>(page, c.id);
        ASSERT_NE(control, nullptr);
        // `SetSelection` sends no event of its own, so the line that follows comes from `Commit`
        // alone.
        if (auto* choice = dynamic_cast<wxChoice*>(control))
            choice->SetSelection(c.integer);
        Commit(control, c.type, c.text, c.integer);
        // Has to come before the checks on `m_actions`, since it is `Sent()` that runs the queue.
        EXPECT_EQ(Sent(), c.line);
        ASSERT_EQ(m_actions.size(), 1u) << "passed on to the notebook's holder";
        // The action carries a command only for the rebuild mark: IDs 4 and 5 write the same line,
        // but only 4 was written with the !.
        EXPECT_EQ(!m_actions[0].empty(), c.rebuild);
        EXPECT_EQ(m_sources[0], control);
    }
    EXPECT_EQ(Control<wxTextCtrl>(page, 7)->GetValue(), "5") << "a SPIN shows what it sent";
    EXPECT_EQ(menustest::LoggedWarnings(), 0u);
}

TEST_F(Page, SomeEventsSendNothing)
{
    wxVXMDialog* page = Make(kControls);
    auto* choice = Control<wxChoice>(page, 6);
    Commit(choice, wxEVT_CHOICE, "", -1);
    EXPECT_EQ(Sent(), "") << "no selection";

    // An entry without ID: Enter turns it white and sends nothing.
    wxVxmTextCtrl* zero = nullptr;
    // The INPUT without ID has a negative automatic identifier, while those with an ID lie above
    // the base; that tells it from the other entries.
    for (wxWindow* child : page->GetContent()->GetChildren())
        if (auto* entry = dynamic_cast<wxVxmTextCtrl*>(child); entry && entry->GetId() < 0)
            zero = entry;
    ASSERT_NE(zero, nullptr);
    // The key comes first so that the entry leaves its committed colour; otherwise the change on
    // Enter could not be seen.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'a';
    zero->HandleWindowEvent(key);
    EXPECT_EQ(zero->GetBackgroundColour(), vxmcolours::Modified());
    Commit(zero, wxEVT_TEXT_ENTER, "a");
    EXPECT_EQ(zero->GetBackgroundColour(), vxmcolours::Committed());
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(m_actions.empty());
}

TEST_F(Page, ValuesThatCannotBeSentTurnRed)
{
    wxVXMDialog* page = Make(kControls);
    const struct
    {
        int id;
        const wxString text;
    } cases[] = {
        {8, "1;*RST"},      {8, "0.5\n*RST"},
        {8, "1\r"},         {8, "say \"x\""},
        {3, "a\"b"},        {9, "24.12"},
        {9, "1.2.3.4"},     {8, wxString::FromUTF8("5 \xe2\x82\xac")},
        {11, "12:00;*RST"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.ToStdString());
        // Cleared for each case, so that the single warning expected below belongs to this value.
        menustest::Logged().clear();
        auto* entry = Control<wxTextCtrl>(page, c.id);
        Commit(entry, wxEVT_TEXT_ENTER, c.text);
        EXPECT_EQ(Sent(), "");
        EXPECT_EQ(entry->GetBackgroundColour(), vxmcolours::Refused());
        EXPECT_EQ(menustest::LoggedWarnings(), 1u);
    }
    EXPECT_TRUE(m_actions.empty());
}

TEST_F(Page, AnActionOutlivesItsControl)
{
    wxVXMDialog* page = Make(kControls);
    wxWindow* button = Control<wxWindow>(page, 1);
    Commit(button, wxEVT_BUTTON);
    // Runs the page's own queue only. `Pump()` would deliver the action to the frame as well, and
    // nothing would be waiting when the button goes. The cast is needed because wxWindow restricts
    // access to this method.
    static_cast<wxEvtHandler*>(page)
        ->ProcessPendingEvents(); // the page writes and passes the action on
    EXPECT_EQ(m_io.written, "RAW\n");
    // A child window is deleted at once, unlike a frame, so the waiting action now refers to a
    // control that no longer exists.
    button->Destroy(); // a rebuild frees the controls while the action waits
    static_cast<wxEvtHandler*>(m_frame)->ProcessPendingEvents();
    ASSERT_EQ(m_actions.size(), 1u);
    EXPECT_EQ(m_sources[0], nullptr) << "the action names no freed control";
}

TEST_F(Page, InnerNotebookPageIsSavedAndRestored)
{
    wxVXMDialog* page = Make("\"BOXSIZER CHILDREN=1\n NOTEBOOK ACTIVE=0 CHILDREN=3\n"
                             "  NBPAGE LABEL=a\n  NBPAGE LABEL=b\n  NBPAGE LABEL=c\"\n");
    auto* inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("VXMDHNotebook", page));
    ASSERT_NE(inner, nullptr);
    inner->SetSelection(2);
    Pump();
    EXPECT_EQ(page->GetSavedSelection(), 2);
    // Moves away from the page to be restored, so that the selection of 1 below can only come from
    // the restore call.
    inner->SetSelection(0);
    EXPECT_TRUE(page->RestoreNotebookSelection(1));
    EXPECT_EQ(inner->GetSelection(), 1);
    // True means that an inner notebook was found, not that its page changed; 7 and -1 are both
    // accepted and leave page 1 open.
    EXPECT_TRUE(page->RestoreNotebookSelection(7)) << "past the pages: nothing changes";
    EXPECT_EQ(inner->GetSelection(), 1);
    EXPECT_TRUE(page->RestoreNotebookSelection(-1));
    EXPECT_EQ(inner->GetSelection(), 1);

    wxVXMDialog* plain = Make("\"BOXSIZER\"\n");
    // -1 stands for no inner notebook, the same value that the restore call above takes without
    // effect.
    EXPECT_EQ(plain->GetSavedSelection(), -1);
    EXPECT_FALSE(plain->RestoreNotebookSelection(0)) << "no inner notebook";
}
