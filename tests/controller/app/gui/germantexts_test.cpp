// The preferences and about dialogs with the German catalogue the build made, as a German user
// sees them: every label, button and page name translated, nothing left in English.
// Screenshots go to build/screenshots/german.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/fs_zip.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <filesystem>
#include <memory>
#include <set>

#include "controller/app/gui/dialogs/jvaboutdialog.h"
#include "controller/app/gui/dialogs/jvoptionsdialog.h"
#include "controller/devicegui/pages/vxminfo.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

using namespace yrk;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

void RunLoopFor(int ms)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
    timer.StartOnce(ms);
    loop.Run();
}

// The window's own picture (not the screen's: other tests share this display), found by a
// title of this process's own.
void Shot(wxTopLevelWindow* window, const std::string& name)
{
    const std::string dir = JUVANO_BINARY_DIR "/screenshots/german";
    std::filesystem::create_directories(dir);
    const std::string title = name + " " + std::to_string(getpid());
    window->SetTitle(title);
    RunLoopFor(300);
    // Another test's window may go on the shared display while the tree is walked.
    const std::string id = yrk::test::WaitForXWindow("^" + title + "$", 30000);
    ASSERT_FALSE(id.empty()) << title;
    const auto run =
        yrk::test::RunProgram({"/usr/bin/import", "-window", id, dir + "/" + name + ".png"});
    EXPECT_EQ(run.exitCode, 0) << run.All();
}

// The texts a user reads in a window: labels, buttons, check boxes, page names, its title.
void CollectTexts(wxWindow* window, std::vector<std::string>& texts)
{
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            texts.push_back(S(book->GetPageText(i)));
    if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxButton*>(window) ||
        dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxTopLevelWindow*>(window))
        if (!window->GetLabel().empty())
            texts.push_back(S(window->GetLabel()));
    for (wxWindow* child : window->GetChildren())
        CollectTexts(child, texts);
}

class GermanTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = std::make_unique<wxLocale>();
        {
            wxLogNull quiet;
            m_locale->Init(wxLANGUAGE_GERMAN, wxLOCALE_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(".");
        ASSERT_TRUE(m_locale->AddCatalog("juvano_de"));
        // The application's archive handler, for the about page's logo.
        static bool zip = false;
        if (!zip)
            wxFileSystem::AddHandler(new wxZipFSHandler);
        zip = true;
    }
    void TearDown() override { m_locale.reset(); }

    std::unique_ptr<wxLocale> m_locale;
};

// Texts a German reader meets unchanged.
const std::set<std::string> kSameInGerman = {"OK", "Juvano", "Info"};

TEST_F(GermanTexts, PreferencesDialog)
{
    std::vector<std::string> english;
    {
        wxLocale* german = m_locale.release();
        delete german; // the English texts first, for the comparison
        JVOptionsDialog dialog(nullptr);
        CollectTexts(&dialog, english);
    }
    SetUp();
    JVOptionsDialog dialog(nullptr);
    std::vector<std::string> german;
    CollectTexts(&dialog, german);
    ASSERT_EQ(german.size(), english.size());
    for (size_t i = 0; i < german.size(); ++i)
    {
        if (!kSameInGerman.count(english[i]))
        {
            EXPECT_NE(german[i], english[i]) << "left in English";
        }
    }
    dialog.Show();
    RunLoopFor(800);
    Shot(&dialog, "options_de");
}

TEST_F(GermanTexts, AboutDialog)
{
    JVAboutDialog dialog(nullptr, wxID_ANY, _("Information"));
    std::vector<std::string> texts;
    CollectTexts(&dialog, texts);
    const std::string page = S(dialog.GetHtmlWindow()->ToText());
    dialog.Show();
    RunLoopFor(800);
    Shot(&dialog, "about_de");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Angaben");
    EXPECT_NE(page.find("Kontakt"), std::string::npos) << page;
    EXPECT_EQ(page.find("Contact information"), std::string::npos) << page;
    EXPECT_EQ(page.find("Visualization, logging and analysis software"), std::string::npos) << page;
}

TEST_F(GermanTexts, DeviceInformationDialog)
{
    const DeviceData gpib("YRK,VXM360,360036,4.076", "gpib0", 12, INTERFACE_GPIB_BUFFERED);
    VXMInfoDialog dialog(gpib, "dist/vxmlistbox.rsc", nullptr, wxID_ANY, "VXM Information",
                         wxDefaultPosition, wxSize(600, 500));
    const std::string page = S(dialog.GetPanel()->GetHtmlWindow()->ToText());
    for (const char* german : {"Geräteinformation", "Gerät", "Seriennummer", "Firmware",
                               "Schnittstelle", "Primäradresse"})
        EXPECT_NE(page.find(german), std::string::npos) << german << "\n" << page;
    EXPECT_EQ(page.find("Device"), std::string::npos) << page;
    dialog.Show();
    RunLoopFor(800);
    Shot(&dialog, "info_de");
}

} // namespace
