// Building pages from read descriptions, under Xvfb: the building stage's messages, the windows
// each element becomes (parent, identifier, name, style, state) and how they sit in their
// sizers, and a bounded fuzz of building with every toolkit assertion failing the test.
#include "controller/menus/gui/controls/vxmdbuilder.h"
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/pages/wxvxmdpanel.h"
#include "tests/controller/menus/authored.h"
#include "tests/controller/menus/gui/menusgui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <random>

using namespace yrk;
using menustest::Pump;

// The tests hand a description text to a panel, which reads it and builds child windows in a frame
// owned by the fixture. They then find those windows by `kWindowIdBase` plus the ID in the text
// and compare their state and sizer items with what was written. The first test goes below the
// panel and drives `VXMDesc` and `VXMDControlBuilder` itself, so that the builder's window stack
// can be empty. Captured log lines are shared between tests, hence the clearing before each one.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new menustest::GuiEnvironment);

namespace
{

// Panels are made as children of `m_frame`, so the tests never delete them: the frame takes them
// along when it goes.
class Build : public ::testing::Test
{
protected:
    // The log is cleared last, so nothing logged while the frame came up counts against a test.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "build");
        m_frame->Show();
        menustest::Logged().clear();
    }
    // `Destroy` on a top-level window only schedules the deletion, so the queue is run here,
    // before the next test makes its frame.
    void TearDown() override
    {
        m_frame->Destroy();
        Pump();
    }
    // The result of `Build` is checked without stopping, and the panel is returned even after a
    // failed build so that a test can look at what is left in it. The frame is laid out first
    // because that may size the panel; the panel then arranges its children within that size.
    wxVXMDPanel* Panel(const std::string& text, bool expectBuilt = true)
    {
        auto* panel = new wxVXMDPanel(m_frame);
        EXPECT_EQ(panel->Build(text), expectBuilt) << text;
        m_frame->Layout();
        panel->Layout();
        return panel;
    }
    // Searches all descendants of `in`. The result is null both when no window has the identifier
    // and when it is of another class, so a non-null check also proves the type. With the base at
    // 20000, ID 5 is looked up as 20005.
    template <typename T> T* Window(wxWindow* in, int id)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(vxmd::kWindowIdBase + id, in));
    }
    // Gives the item in the innermost sizer holding the window, where its proportion, flags and
    // border are kept; null for a window in no sizer.
    static wxSizerItem* ItemOf(wxWindow* window)
    {
        wxSizer* sizer = window->GetContainingSizer();
        return sizer ? sizer->GetItem(window) : nullptr;
    }

    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(Build, MessagesOfTheBuildingStage)
{
    // With the page itself on the window stack every element has a window to stand in; the
    // parent messages show when the builder is driven without one.
    const struct
    {
        const char* text;
        // The whole list is compared, so order and number matter: the element that failed reports
        // first, then each enclosing sizer going outward. Children are numbered from 1 and an
        // omitted ID reads as 0. In the BOXSIZER case the first child, an empty sizer, needs no
        // window and succeeds, so the error names child 2.
        VXMDMessages expected;
    } cases[] = {
        {"INPUT ID=1", {"The input, ID '1', must have a parent!"}},
        {"DATE ID=2", {"The input, ID '2', must have a parent!"}},
        {"TIME ID=3", {"The input, ID '3', must have a parent!"}},
        {"BUTTON ID=4", {"The button, ID '4', must have a parent!"}},
        {"TEXT ID=5", {"The text, ID '5', must have a parent!"}},
        {"CHOICE ID=6", {"The choice, ID '6', must have a parent!"}},
        {"CHECK ID=7", {"The checkbox, ID '7', must have a parent!"}},
        {"SPIN ID=8", {"The spin, ID '8', must have a parent!"}},
        {"NOTEBOOK ID=9 ACTIVE=0 CHILDREN=1\nNBPAGE",
         {"The notebook, ID '9', must have a parent!"}},
        {"BOXSIZER ID=2 CHILDREN=2\nBOXSIZER\nTEXT ID=3",
         {"The text, ID '3', must have a parent!",
          "Error creating the child nr. 2 of the boxsizer, ID 2!"}},
        {"GRIDSIZER ID=4 COLS=1 CHILDREN=1\nBOXSIZER CHILDREN=1\nCHECK",
         {"The checkbox, ID '0', must have a parent!",
          "Error creating the child nr. 1 of the boxsizer, ID 0!",
          "Error creating the child nr. 1 of the gridsizer, ID 4!"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new description for each case, since messages collect in it; parsing has to succeed so
        // that the messages come from building alone.
        VXMDesc desc;
        ASSERT_TRUE(desc.Parse(c.text));
        VXMDControlBuilder builder(desc, nullptr);
        EXPECT_EQ(builder.CreateControl(*desc.GetTop()), nullptr);
        EXPECT_EQ(desc.GetMessages(), c.expected);
    }
    VXMDesc page;
    ASSERT_TRUE(page.Parse("NOTEBOOK ACTIVE=0 CHILDREN=1\nNBPAGE ID=3"));
    VXMDControlBuilder builder(page, nullptr);
    // The frame now serves as parent for the notebook, which in turn is the parent its page needs.
    builder.PushWindow(m_frame);
    auto* notebook = static_cast<wxNotebook*>(builder.CreateControl(*page.GetTop()));
    ASSERT_NE(notebook, nullptr) << "a page is a window of its notebook";
    EXPECT_EQ(notebook->GetPageCount(), 1u);
    // Getting the frame back shows that building the notebook removed whatever it had pushed. The
    // next pop finds an empty stack and gives null, which also sets up the last check: the page,
    // built alone, has no parent.
    ASSERT_EQ(builder.PopWindow(), m_frame);
    EXPECT_EQ(builder.PopWindow(), nullptr);
    EXPECT_EQ(builder.CreateControl(*static_cast<VXMDHContainer*>(page.GetTop())->GetChild(0)),
              nullptr);
    EXPECT_EQ(page.GetMessages().back(), "The notebook-page, ID '3', must have a parent!");
}

TEST_F(Build, TopLevelElementsAndLogging)
{
    // A text holding only a comment is a successful build of nothing: no windows and no sizer.
    wxVXMDPanel* empty = Panel("# nothing\n");
    EXPECT_EQ(empty->GetChildren().GetCount(), 0u);
    EXPECT_EQ(empty->GetSizer(), nullptr);
    EXPECT_TRUE(menustest::LoggedErrors().empty());

    wxVXMDPanel* check = Panel("CHECK ID=2 LABEL=alone", false);
    EXPECT_NE(Window<wxCheckBox>(check, 2), nullptr) << "built before the check failed";
    EXPECT_EQ(menustest::LoggedErrors(),
              (std::vector<std::string>{"The first element must be a sizer"}));

    // Without this the error of the CHECK panel would still be in the list compared below.
    menustest::Logged().clear();
    wxVXMDPanel* bad = Panel("BOXSIZER CHILDREN=2\nTEXT", false);
    EXPECT_EQ(bad->GetDesc(), nullptr) << "a description that does not read is dropped";
    // CHILDREN=2 with a single TEXT leaves one child missing when the text ends.
    EXPECT_EQ(menustest::LoggedErrors(),
              (std::vector<std::string>{"Unexpected end of input. 1 children missing",
                                        "Parsing the source failed!"}))
        << "logged as errors, innermost first";
    // `Panel("")` already counts as the one build, so even a valid description is turned down
    // afterwards.
    EXPECT_FALSE(Panel("")->Build("BOXSIZER")) << "a panel builds once";
}

TEST_F(Build, WindowsOfTheElements)
{
    // CHILDREN counts direct children only: two TEXT, INPUT, SPIN, two CHECK, BUTTON, CHOICE and
    // NOTEBOOK make nine. Options and pages count for their own parent. Whoever adds an element
    // here must raise its parent's number too.
    wxVXMDPanel* panel = Panel("BOXSIZER ORIENT=1 CHILDREN=9\n"
                               "  TEXT LABEL='Mode'\n"
                               "  TEXT ID=0 LABEL=zero\n"
                               "  INPUT ID=1 VALUE='0.2' MULTILINE=1 IFACE='X @'\n"
                               "  SPIN ID=2 VALUE=7 MIN=1 MAX=9 ENABLED=0\n"
                               "  CHECK ID=3 LABEL='On' VALUE=1\n"
                               "  CHECK LABEL='Off' VALUE=2\n"
                               "  BUTTON LABEL='Press'\n"
                               "  CHOICE ID=4 ACTIVE=1 CHILDREN=3\n"
                               "    OPTION LABEL=a\n    OPTION LABEL=b\n    OPTION LABEL=c\n"
                               "  NOTEBOOK ID=5 ACTIVE=2 CHILDREN=3\n"
                               "    NBPAGE LABEL=one\n    NBPAGE LABEL=two\n"
                               "    NBPAGE ID=6 LABEL=three CHILDREN=1\n"
                               "      GRIDSIZER COLS=2 CHILDREN=2\n"
                               "        DATE ID=7 VALUE=2026.01.02\n"
                               "        TIME ID=8 VALUE=10:11:12 ENABLED=1\n");
    auto* input = Window<wxVxmTextCtrl>(panel, 1);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetValue(), "0.2");
    EXPECT_TRUE(input->IsMultiLine());
    EXPECT_TRUE(input->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(input->GetName(), "text");
    EXPECT_EQ(input->GetParent(), panel) << "controls of the top-level sizer stand in the page";

    auto* spin = Window<wxVxmBoundedTextCtrl>(panel, 2);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetValue(), "7");
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 9);
    EXPECT_FALSE(spin->IsEnabled());

    auto* on = Window<wxCheckBox>(panel, 3);
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->GetValue());
    EXPECT_EQ(on->GetName(), "check");
    auto* choice = Window<wxChoice>(panel, 4);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetCount(), 3u);
    // ACTIVE counts from 0, so 1 selects the second option, "b"; likewise ACTIVE=2 opens the page
    // labelled "three" below.
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(choice->GetStringSelection(), "b");

    // Found by its window name rather than its identifier, so that both get checked.
    auto* notebook = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("VXMDHNotebook", panel));
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(notebook->GetId(), vxmd::kWindowIdBase + 5);
    EXPECT_EQ(notebook->GetSelection(), 2);
    EXPECT_EQ(notebook->GetPageText(2), "three");
    auto* date = Window<wxVxmTextCtrl>(panel, 7);
    ASSERT_NE(date, nullptr);
    // The GRIDSIZER between page and DATE is no window, so the parent is the page itself, ID 6.
    EXPECT_EQ(date->GetParent(), Window<wxWindow>(panel, 6)) << "inside a page, the page's panel";
    EXPECT_EQ(date->GetParent()->GetName(), "panel");
    EXPECT_FALSE(date->IsMultiLine());

    // IDs 0: an automatic identifier for controls, 20000 for a fixed text.
    int automatic = 0, texts20000 = 0;
    // Looks at direct children only. The TEXT without ID and the one with ID=0 both end up at the
    // bare base, which gives two; the "Off" check and the "Press" button get negative toolkit
    // identifiers, which gives the other two. CHECK ID=3 has a positive one and is not counted.
    for (wxWindow* child : panel->GetChildren())
    {
        if (dynamic_cast<wxStaticText*>(child) && child->GetId() == vxmd::kWindowIdBase)
            ++texts20000;
        if ((dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxButton*>(child)) &&
            child->GetId() < 0)
            ++automatic;
    }
    EXPECT_EQ(texts20000, 2);
    EXPECT_EQ(automatic, 2);
}

TEST_F(Build, GrowthInsideSizers)
{
    // The outer sizer has no ORIENT and is a row; the inner one, with ORIENT=1, is a column. The
    // same W and H therefore mean different things for the buttons and for the inner sizer.
    wxVXMDPanel* panel =
        Panel("BOXSIZER CHILDREN=2\n"
              "  BOXSIZER ORIENT=1 CHILDREN=2 W=2\n"
              "    BUTTON ID=1 W=1 H=3 BORDER=7\n"
              "    BUTTON ID=2 BORDER=-4\n"
              "  GRIDSIZER COLS=5 ROWS=0 GROWCOLS='0;4' GROWROWS='0;3' CHILDREN=2\n"
              "    BUTTON ID=3 H=9\n"
              "    BUTTON ID=4 W=-1 H=1\n");
    wxSizerItem* column = ItemOf(Window<wxWindow>(panel, 1));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetProportion(), 3) << "H is the share along a column";
    EXPECT_TRUE(column->GetFlag() & wxEXPAND) << "W fills a column's breadth";
    EXPECT_EQ(column->GetBorder(), 7);
    EXPECT_EQ((column->GetFlag() & wxALL), wxALL);
    EXPECT_EQ(ItemOf(Window<wxWindow>(panel, 2))->GetBorder(), 0) << "a negative margin is none";

    // Item 0 of the row is the inner BOXSIZER, written with W=2 and no H: it takes a share of 2
    // and does not expand across the row.
    wxSizerItem* inRow = panel->GetSizer()->GetItem(size_t(0));
    ASSERT_TRUE(inRow->IsSizer());
    EXPECT_EQ(inRow->GetProportion(), 2) << "W is the share along a row";
    EXPECT_FALSE(inRow->GetFlag() & wxEXPAND);

    wxSizerItem* cell = ItemOf(Window<wxWindow>(panel, 3));
    // In a grid cell H=9 does not become the proportion, as H=3 did in the column; it stays at 1.
    EXPECT_EQ(cell->GetProportion(), 1);
    EXPECT_FALSE(cell->GetFlag() & wxEXPAND);
    auto* grid = dynamic_cast<wxFlexGridSizer*>(Window<wxWindow>(panel, 3)->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsColGrowable(0));
    // Two children in five columns fill a single row, so of GROWROWS '0;3' only row 0 can take
    // effect.
    EXPECT_FALSE(grid->IsRowGrowable(3)) << "a row that was not built cannot grow";
    EXPECT_TRUE(grid->IsRowGrowable(0));
    // Nothing is compared after this resize; it makes the sizers share out real space, where a
    // toolkit assertion would fail the test.
    m_frame->SetSize(800, 600);
    m_frame->Layout();
    Pump();
}

TEST_F(Build, BoundedFuzzOfBuilding)
{
    std::vector<std::string> texts;
    const auto authored = menustest::AuthoredDescriptions();
    for (const auto& a : authored)
        texts.push_back(a.text);
    // Descriptions that read well but push the toolkit: huge shares and margins, more columns
    // than children, growth where no row was built, IDs at the limit.
    texts.push_back("BOXSIZER CHILDREN=2 W=2147483647\n BUTTON W=2147483647 H=2147483647 "
                    "BORDER=2147483647\n BUTTON W=-2147483648 BORDER=-2147483648");
    // ID 12766 on top of the base 20000 gives 32766, just under the largest signed 16-bit value,
    // 32767.
    texts.push_back("GRIDSIZER COLS=2147483647 GROWCOLS=2147483646 GROWROWS=2147483647 CHILDREN=1\n"
                    " TEXT ID=12766");
    texts.push_back("GRIDSIZER COLS=1 CHILDREN=0 GROWROWS=9");
    texts.push_back("GRIDSIZER COLS=0");
    texts.push_back("BOXSIZER CHILDREN=1\n SPIN ID=1 VALUE=-2147483648 MIN=2147483647 MAX=-5");
    // The fixed seed makes a failing text come up again on the next run of the same build, as long
    // as the authored descriptions stay the same.
    std::mt19937 random(2929);
    const std::string alphabet = "=' #\n;-0123456789ACDEINOTWXH@";
    // Stops at 160 mutated texts that still read, or after 20000 tries, so a low yield cannot keep
    // the loop running.
    for (int i = 0, made = 0; made < 160 && i < 20000; ++i)
    {
        std::string text = authored[random() % authored.size()].text;
        for (int e = 0; e < 3; ++e)
        {
            // The remainder needs a text that is not empty. Both kinds of edit keep it so: one
            // replaces a character, the other inserts a copy of 1 to 30 characters from the same
            // text, cut short at its end.
            const size_t at = random() % text.size();
            if (random() % 2)
                text[at] = alphabet[random() % alphabet.size()];
            else
                text.insert(at, text.substr(random() % text.size(), 1 + random() % 30));
        }
        // Texts that do not read are dropped, as they would never reach the building stage.
        VXMDesc probe;
        if (probe.Parse(text))
        {
            texts.push_back(text);
            ++made;
        }
    }
    for (const auto& text : texts)
    {
        SCOPED_TRACE(text.substr(0, 80));
        auto* panel = new wxVXMDPanel(m_frame);
        // The result is ignored on purpose: a refused build is fine here, as long as building,
        // layout and destruction raise no assertion.
        panel->Build(text);
        panel->SetSize(640, 480);
        panel->Layout();
        panel->Fit();
        Pump();
        panel->Destroy();
        Pump();
        // Stops at the first bad text, so that the trace points to one description.
        if (HasFailure())
            break;
    }
}
