// The menu edit controls under Xvfb: colours and events per key (synthetic key events), the
// bounded entry's clamping on Enter, and the events travelling up to the frame. Real typing is
// in typing_test.cpp.
#include "controller/menus/gui/controls/vxmremoteevent.h"
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "tests/controller/menus/gui/menusgui.h"

#include <wx/frame.h>
#include <wx/panel.h>

using namespace yrk;
using menustest::Pump;

// Synthetic key events go straight to the handlers of the two edit controls, which change their
// colour at once and post a modified or committed event. Those events climb from the control
// through the panel to the frame, where the fixture counts them. Colours and values can thus be
// checked right after a key, counts only after the queue has run.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new menustest::GuiEnvironment);

namespace
{

class EditControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "edit", wxPoint(0, 0), wxSize(400, 200));
        m_panel = new wxPanel(m_frame);
        m_text = new wxVxmTextCtrl(m_panel, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1),
                                   wxTE_PROCESS_ENTER);
        m_bounded = new wxVxmBoundedTextCtrl(m_panel, wxID_ANY, "50", 0, 100, wxPoint(10, 60),
                                             wxSize(200, -1), wxTE_PROCESS_ENTER);
        // Bound two levels above the controls, so the counters also prove that the events
        // propagate upward.
        m_frame->Bind(VXMEVT_REMOTE_MODIFIED, [this](VXMRemoteEvent&) { ++m_modified; });
        m_frame->Bind(VXMEVT_REMOTE_COMMITTED, [this](VXMRemoteEvent&) { ++m_committed; });
        m_frame->Show();
        Pump();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Pump();
    }
    // Calls the handlers directly and does not put the character into the native control, so the
    // text stays as it was; tests that need a certain text set it with `ChangeValue`.
    static void Key(wxWindow* control, int code)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(control);
        control->HandleWindowEvent(key);
    }
    // Every key posts its event; they arrive once the queue runs.
    void Counts(int modified, int committed)
    {
        Pump();
        EXPECT_EQ(m_modified, modified);
        EXPECT_EQ(m_committed, committed);
        // Starting again from zero makes each call count only the keys pressed since the previous
        // one.
        m_modified = m_committed = 0;
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxVxmTextCtrl* m_text = nullptr;
    wxVxmBoundedTextCtrl* m_bounded = nullptr;
    int m_modified = 0, m_committed = 0;
};

} // namespace

TEST_F(EditControls, TextEntryColoursOnEveryKey)
{
    EXPECT_FALSE(m_text->GetModifiedFlag());
    Key(m_text, 'a');
    EXPECT_TRUE(m_text->GetModifiedFlag());
    EXPECT_EQ(m_text->GetBackgroundColour(), vxmcolours::Modified());
    Counts(1, 0);
    Key(m_text, WXK_TAB);
    EXPECT_TRUE(m_text->GetModifiedFlag()) << "Tab keeps the state";
    EXPECT_EQ(m_text->GetBackgroundColour(), vxmcolours::Modified());
    // Tab leaves flag and colour alone, yet it still posts a modified event.
    Counts(1, 0);
    // Ten keys must give ten events: they are not merged while they wait in the queue.
    for (int i = 0; i < 10; ++i)
        Key(m_text, '0' + i);
    Counts(10, 0);
    Key(m_text, WXK_RETURN);
    EXPECT_FALSE(m_text->GetModifiedFlag());
    EXPECT_EQ(m_text->GetBackgroundColour(), vxmcolours::Committed());
    Counts(0, 1);
    Key(m_text, WXK_RETURN);
    Counts(0, 1); // every key posts, not only a change of state
}

TEST_F(EditControls, BoundedEntryTakesDigitsAndClampsOnEnter)
{
    const wxColour before = m_bounded->GetBackgroundColour();
    Key(m_bounded, 'x');
    EXPECT_EQ(m_bounded->GetBackgroundColour(), before) << "a letter changes nothing";
    EXPECT_EQ(m_bounded->GetValue(), "50");
    Counts(0, 0);
    Key(m_bounded, '7');
    EXPECT_EQ(m_bounded->GetBackgroundColour(), vxmcolours::Modified());
    Counts(1, 0);
    // Unlike Tab in the plain entry, a cursor key posts nothing here.
    Key(m_bounded, WXK_LEFT);
    Counts(0, 0);

    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"250", "100"}, {"-5", "0"}, {"", "0"}, {"42", "42"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // `ChangeValue` raises no text event and goes past the key filter, so texts such as "-5"
        // can be put in. Enter then clamps to 0..100: 250 becomes 100, -5 becomes 0, and an empty
        // entry becomes the minimum, 0.
        m_bounded->ChangeValue(c.typed);
        Key(m_bounded, WXK_RETURN);
        EXPECT_EQ(m_bounded->GetValue(), c.shown);
        EXPECT_EQ(m_bounded->GetBackgroundColour(), vxmcolours::Committed());
    }
    // One commit for each of the four Enter keys and no modification, as setting the text by code
    // does not count as one.
    Counts(0, 4);

    // With 10 as minimum and 5 as maximum no value could satisfy both limits, so 7 has to stay as
    // it is.
    auto* inverted = new wxVxmBoundedTextCtrl(m_panel, wxID_ANY, "", 10, 5);
    inverted->ChangeValue("7");
    Key(inverted, WXK_RETURN);
    EXPECT_EQ(inverted->GetValue(), "7") << "a maximum below the minimum clamps nothing";
}
