// The value hint in the test process under Xvfb: the same text twice neither resizes nor
// repaints it, a new text fits it, and the mouse over it reaches the plot below in the plot's
// own coordinates.
#include <gtest/gtest.h>

#include "plugins/plotter/wxplotterhint.h"
#include "tests/plugins/plotter/plotgui_support.h"

using namespace plotgui;

namespace
{
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace

TEST(PlotHint, TheSameTextChangesNothingAndTheMouseGoesToThePlot)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hint", wxDefaultPosition, wxSize(400, 300));
    auto* plot = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    auto* hint = new wxPlotHint(plot);
    EXPECT_EQ(hint->GetName(), "panel");
    // The "modern" family is a fixed-pitch one; the toolkit reports it as such.
    EXPECT_TRUE(hint->GetFont().IsFixedWidth());
    EXPECT_EQ(hint->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    hint->SetText("(x = 12 y = 230,125)");
    const wxSize size = hint->GetSize();
    int w = 0, h = 0;
    hint->GetTextExtent("(x = 12 y = 230,125)", &w, &h);
    EXPECT_EQ(size, wxSize(w + 4, h + 4));
    EXPECT_EQ(hint->GetChangeCount(), 1u);
    hint->SetSize(10, 10);
    hint->SetText("(x = 12 y = 230,125)");
    EXPECT_EQ(hint->GetChangeCount(), 1u);
    EXPECT_EQ(hint->GetSize(), wxSize(10, 10)) << "the same text does not resize";
    hint->SetText("y = 1");
    EXPECT_EQ(hint->GetChangeCount(), 2u);
    EXPECT_NE(hint->GetSize(), wxSize(10, 10));

    hint->Move(50, 40);
    hint->Show();
    Pump(100);
    std::vector<std::pair<wxEventType, wxPoint>> seen;
    for (const auto& kind :
         {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MOUSEWHEEL})
        plot->Bind(kind,
                   [&](wxMouseEvent& e) { seen.emplace_back(e.GetEventType(), e.GetPosition()); });
    for (const auto& kind :
         {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MOUSEWHEEL})
    {
        wxMouseEvent e(kind);
        e.SetPosition(wxPoint(3, 2));
        e.SetEventObject(hint);
        hint->GetEventHandler()->ProcessEvent(e);
    }
    ASSERT_EQ(seen.size(), 5u);
    for (const auto& [type, at] : seen)
        EXPECT_EQ(at, wxPoint(53, 42)) << type;
    frame->Destroy();
    Pump(50);
}
