// The table's texts in German, from the application's catalogue.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "plugins/addon_grid/jvgridframe.h"
#include "src/plugin/jvplugin.h"
#include "tests/plugins/plotter/plotgui_support.h"

using namespace yrk;

namespace
{
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);
} // namespace

TEST(GridGerman, MenuToolAndTitleAreTranslated)
{
    // The frame's texts are checked right after it is constructed, so the German catalogue has to
    // be in place before that. Set takes ownership of this object, which is why nothing here
    // deletes it.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    // The prefix must be registered before AddCatalog, which searches the known prefixes when it
    // is called.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    JVPlugApp app;
    auto* frame = new JVGridFrame(app);
    EXPECT_EQ(frame->GetTitle(), "Tabelle");
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabelText(1), "Ansicht");
    EXPECT_EQ(bar->FindItem(JVGridFrame::ID_FOLLOW)->GetItemLabelText(), "Letztem Wert folgen");
    const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(JVGridFrame::ID_FOLLOW);
    EXPECT_EQ(tool->GetLabel(), "Automatisch scrollen");
    EXPECT_EQ(tool->GetShortHelp(), "Den aktuellen Werten folgen");
    // Destroy only queues a top-level window for deletion. Pumping until it has left the pending
    // list ends the frame while app, a local it was built on, still exists.
    frame->Destroy();
    plotgui::PumpUntil([&] { return !wxPendingDelete.Member(frame); });
    // Set deletes the installed object, so German does not carry over into later tests of this
    // process.
    wxTranslations::Set(nullptr);
}
