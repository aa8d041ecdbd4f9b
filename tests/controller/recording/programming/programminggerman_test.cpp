// The record-programming dialog as a German user sees it, from the application's catalogue.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "controller/recording/programming/recordprogrammingdialog.h"
#include "controller/recording/recordingtriggerlist.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;

namespace
{

// Nothing reads the pointer later, hence maybe_unused; the variable exists so that the
// registration runs during static initialisation, before the tests start.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

} // namespace

TEST(ProgrammingGerman, EveryTextOfThePagesIsTranslated)
{
    auto* translations = new wxTranslations;
    // Set takes ownership of the object, so the plain new needs no matching delete. It has to
    // happen before the dialog is built, because labels are translated once, when the controls are
    // created.
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    // Needs the language and the lookup prefix set above, since both decide which file is searched
    // for. Stopping here keeps a missing catalogue from showing up as a failure of each text
    // below.
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    RecordingTriggerList triggers;
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* dialog = new RecordProgrammingDialog(triggers, owner, wxID_ANY,
                                               wxGetTranslation("Program recording"));
    EXPECT_EQ(dialog->GetTitle(), "Aufzeichnung programmieren");
    auto label = [&](const char* name)
    {
        // The search covers the dialog and its descendants only. A missing control is reported by
        // name and yields an empty text, so the loop below still goes through the remaining names.
        wxWindow* w = wxWindow::FindWindowByName(name, dialog);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->GetLabel() : wxString();
    };
    const std::pair<const char*, const char*> labels[] = {
        {"starttimecheck", "Startzeit:"},
        {"stoptimecheck", "Stoppzeit:"},
        {"durationcheck", "Dauer:"},
        {"synctime", "VXM-Zeit auf PC-Zeit stellen"},
        {"removetrigger", "Ausgewählten Trigger entfernen"},
        {"addmeasuringvaluetrigger", "Trigger hinzufügen"},
        {"adddigitalinputtrigger", "Trigger hinzufügen"},
    };
    for (const auto& [name, german] : labels)
        EXPECT_EQ(label(name).utf8_string(), german) << name;
    auto* tabs = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("programmingtabs", dialog));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetPageText(0).utf8_string(), "Start-/Stoppzeit");
    EXPECT_EQ(tabs->GetPageText(1).utf8_string(), "Messwert-Trigger");
    EXPECT_EQ(tabs->GetPageText(2).utf8_string(), "Digitaleingangs-Trigger");
    auto* source = dynamic_cast<wxRadioBox*>(wxWindow::FindWindowByName("timesource", dialog));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetLabel().utf8_string(), "Zeitquelle wählen");
    EXPECT_EQ(source->GetString(1).utf8_string(), "PC-Uhr verwenden");
    auto* action = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("digitalaction", dialog));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetString(1).utf8_string(), "Aufzeichnung beenden");
    auto* logic = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("logicoperator0", dialog));
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->GetString(1).utf8_string(), "UND");
    auto* abort = dynamic_cast<wxButton*>(wxWindow::FindWindowById(wxID_CANCEL, dialog));
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->GetLabel().utf8_string(), "Abbrechen");
    // The dialog goes before its owner, because a wxWindow deletes its remaining children and the
    // second delete would then hit a freed dialog.
    delete dialog;
    delete owner;
    // Frees the German translations, so tests run later in the same process get untranslated
    // texts.
    wxTranslations::Set(nullptr);
}
