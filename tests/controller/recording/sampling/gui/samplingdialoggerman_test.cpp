// The sampling dialog and its spectrum page as a German user sees them, from the application's
// catalogue; no instrument is needed to build them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/translation.h>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/jvsamplingdialog.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;

namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

} // namespace

TEST(SamplingDialogGerman, TheTabsAndTheSpectrumPageAreTranslated)
{
    // wxTranslations::Set takes ownership of the object, so it is not deleted here. It must be in
    // place before the dialog is built, since the labels get their text during construction.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    // Without the catalogue wx falls back to the English source texts and every comparison below
    // would fail, so the test stops here.
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    SamplingSetup setup;
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* dialog = new JVSamplingDialog(setup, owner, wxID_ANY,
                                        wxGetTranslation("Select sampling values to transfer"));
    // Compared as UTF-8 bytes, so the umlauts do not depend on the locale the test runs in.
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Zu übertragende Abtastwerte auswählen");
    wxNotebook* tabs = dialog->GetNotebook();
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetPageText(0).utf8_string(), "Spektrum");
    EXPECT_EQ(tabs->GetPageText(1).utf8_string(), "Transiente");
    EXPECT_EQ(tabs->GetPageText(2).utf8_string(), "nur Abtastwerte");
    wxWindow* page = tabs->GetPage(0);
    const std::pair<const char*, const char*> labels[] = {
        {"startsampling", "Aufzeichnung starten"},
        {"starttransient", "auf Transiente warten"},
        {"abortsampling", "abbrechen"},
        {"autocheck", "automatisch"},
        {"nofilter", "kein Filter verwenden (verursacht Aliasing-Effekte)"},
    };
    // The window names stay the same in every language; only the labels change, which is why the
    // controls are looked up by name.
    for (const auto& [name, german] : labels)
    {
        wxWindow* w = wxWindow::FindWindowByName(name, page);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->GetLabel().utf8_string(), german) << name;
    }
    // The search starts at the spectrum page, so it finds the notebook inside that page and not
    // the dialog's own.
    auto* inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("tabs", page));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetPageText(0).utf8_string(), "Oberschwingungsanalyse");
    EXPECT_EQ(inner->GetPageText(1).utf8_string(), "Frequenzanalyse");
    owner->Destroy();
    // Deletes the German translations, so that later tests in the same process get English texts
    // again.
    wxTranslations::Set(nullptr);
}
