// The numeric display's texts in German, from the application's catalogue.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "plugins/addon_readout/frame/jvdisplayframe.h"
#include "src/plugin/jvplugin.h"
#include "tests/plugins/plotter/plotgui_support.h"

using namespace yrk;

namespace
{
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);
} // namespace

// The German catalogue is installed before the frame is built, because the texts are checked
// straight after construction with no step that would translate them again.
TEST(DisplayGerman, MenusToolAndTitleAreTranslated)
{
    auto* translations = new wxTranslations;
    // Set() takes ownership, so the test never deletes the object itself.
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    // The prefix has to be known before AddCatalog(), which searches the registered folders at
    // once.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    JVPlugApp app;
    auto* frame = new JVDisplayFrame(app);
    EXPECT_EQ(frame->GetTitle(), "Anzeige");
    wxMenu* view = frame->GetMenuBar()->GetMenu(1);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(1), "Ansicht");
    const char* const labels[] = {"Anzeige anhalten", "", "Schriftart für alle Werte wählen",
                                  "Schriftfarbe für alle Werte wählen", "Hintergrundfarbe wählen"};
    // The labels are UTF-8 bytes; FromUTF8() keeps the umlauts independent of the locale.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(view->FindItemByPosition(i)->GetItemLabelText(), wxString::FromUTF8(labels[i]))
            << i;
    const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(JVDisplayFrame::ID_PAUSE);
    EXPECT_EQ(tool->GetLabel(), "Aktualisieren");
    EXPECT_EQ(tool->GetShortHelp(), wxString::FromUTF8("Hält die Anzeige an / setzt sie fort"));
    // These two belong to an entry's popup menu, so they are looked up directly.
    EXPECT_EQ(wxGetTranslation("Remove this value"), "Diesen Wert entfernen");
    EXPECT_EQ(wxGetTranslation("Change font color"), wxString::FromUTF8("Schriftfarbe ändern"));
    frame->Destroy();
    // Destroy() only queues the frame; pumping lets it be deleted while app still exists.
    plotgui::PumpUntil([&] { return !wxPendingDelete.Member(frame); });
    // Deletes the German translations, so later tests in this process don't inherit them.
    wxTranslations::Set(nullptr);
}
