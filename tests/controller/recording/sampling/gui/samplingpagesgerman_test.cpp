// The transient and the samples-only page as a German user sees them, from the application's
// catalogue: every label, button and choice of the pages and their controls.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "controller/device/jvvxmbase.h"
#include "controller/recording/sampling/gui/freesamplingpanel.h"
#include "controller/recording/sampling/gui/transientpanel.h"
#include "tests/support/wxtestapp.h"

#include <set>
#include <string>

using namespace yrk;

namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

// Walks the window tree depth first and gathers the labels of static texts and buttons. A radio
// box contributes its choices, read one by one, but not its own label. The set merges texts that
// occur more than once, so a count is 0 or 1 however many controls show the text.
void CollectTexts(wxWindow* window, std::set<std::string>& texts)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child))
            texts.insert(child->GetLabel().utf8_string());
        if (auto* radio = dynamic_cast<wxRadioBox*>(child))
            for (unsigned i = 0; i < radio->GetCount(); ++i)
                texts.insert(radio->GetString(i).utf8_string());
        CollectTexts(child, texts);
    }
}

} // namespace

TEST(SamplingPagesGerman, EveryTextOfThePagesIsTranslated)
{
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));

    // No instrument: the pages say so through their door and still show every text.
    std::vector<wxString> errors;
    // Only the error callback is filled; it appends to the local list, which is declared first so
    // that the callback can refer to it.
    const SamplingMessages messages{[&](const wxString& t) { errors.push_back(t); }, nullptr,
                                    nullptr};
    // Set explicitly because g_device is a global that other tests in the same process may have
    // used.
    g_device = nullptr;
    JVWaveformParams params;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages");
    auto* transient = new JVTransientPanel(params, messages, frame);
    transient->Refresh();
    auto* free = new JVFreeSamplingPanel(params, messages, frame);
    ASSERT_FALSE(errors.empty());
    // Only the first message is compared, as the number of complaints does not matter here. It is
    // expected in German, so the messages go through the catalogue as well.
    EXPECT_EQ(errors.front().utf8_string(), "Fehler bei der Kommunikation mit dem VXM.");

    std::set<std::string> texts;
    // Both pages fill one set, so a text below passes when either page shows it.
    CollectTexts(transient, texts);
    CollectTexts(free, texts);
    const char* german[] = {
        "Aufzeichnungsrate:",
        "Aufzeichnungsrate",
        "Abtastwerte pro Sekunde",
        "Zeit vor dem Ereignis:",
        "Zeit nach dem Ereignis:",
        "Abtastwerte vor dem Ereignis:",
        "Abtastwerte nach dem Ereignis:",
        "fortlaufende Aufzeichnung",
        "nach dem ersten Transienten anhalten",
        "Suche nach Transienten starten",
        "Aufzeichnung starten",
        "abbrechen",
        "Aufzeichnungsdauer",
        "in Abtastwerten",
        "z. B. 20.5k, 1M",
    };
    for (const char* text : german)
        EXPECT_EQ(texts.count(text), 1u) << text;
    // Catches what the list above cannot: if one page showed "abbrechen" and the other still
    // "abort", the German text would be found, and only the English one would give the
    // untranslated button away.
    for (const char* english : {"recording rate", "abort", "start recording", "in samples"})
        EXPECT_EQ(texts.count(english), 0u) << english;
    frame->Destroy();
    // Set(nullptr) frees the translations and returns later tests to the English texts.
    wxTranslations::Set(nullptr);
}
