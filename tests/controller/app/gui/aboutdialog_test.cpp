// The about dialog: name and version, its pictures found in the archives the build made (each
// member a PNG, read with Python's zipfile), web and mail links handed to the desktop's opener
// (recorded, nothing started), and a relative link loaded into the window itself.
#include <gtest/gtest.h>
#include <wx/html/htmlcell.h>

#include <filesystem>
#include <fstream>

#include "controller/app/core/pages/jvaboutpage.h"
#include "controller/app/core/plugins/launch/jvlaunch.h"
#include "controller/app/core/project/jvproject.h"
#include "controller/app/gui/dialogs/jvaboutdialog.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;

// Opens the about dialog inside a test GUI environment and checks the picture archives through a
// separate Python process. The fixture puts a recorder in place of the launcher, so a clicked link
// ends as an argument list in `launched` and can be compared word by word. The dialog test takes
// links from the laid-out page and gives them straight to the click handler. The archive test
// needs no window: the exit code of one child process per archive is its verdict.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// The link returned belongs to a cell of the page now shown. Loading another page destroys the
// cells, so use the pointer before that. Null means that no link begins with the prefix.
wxHtmlLinkInfo* FindLink(wxHtmlWindow* html, const wxString& prefix)
{
    wxHtmlContainerCell* page = html->GetInternalRepresentation();
    // Links hang on the cells, not on the window, so the walk goes over the terminal cells. A link
    // spread over several cells is found at its first one.
    for (wxHtmlTerminalCellsInterator i(page->GetFirstTerminal(), page->GetLastTerminal()); i; ++i)
        if (i->GetLink() && i->GetLink()->GetHref().StartsWith(prefix))
            return i->GetLink();
    return nullptr;
}

class AboutDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JVSetLaunchRecorder([this](const std::vector<wxString>& argv)
                            { launched.push_back(argv); });
    }
    // The recorder captures this fixture, so it must be gone before the fixture is destroyed;
    // otherwise a later launch would write into a dead object.
    void TearDown() override { JVSetLaunchRecorder({}); }
    std::vector<std::vector<wxString>> launched;
};

TEST_F(AboutDialog, WebAndMailLinksGoToTheDesktopOthersLoadInPlace)
{
    JVAboutDialog dialog(nullptr, wxID_ANY, "Information");
    EXPECT_EQ(dialog.GetName(), "dialog");
    JVAboutHtmlWindow* html = dialog.GetHtmlWindow();
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->GetName(), "htmlWindow");
    const wxString text = html->ToText();
    EXPECT_NE(text.find("Juvano " + GetSoftwareVersion()), wxString::npos) << text;
    EXPECT_NE(text.find("Visualization, logging and analysis software"), wxString::npos);
    EXPECT_NE(text.find("Contact information"), wxString::npos);
    // The whole page is seen: the window is as large as its laid-out page.
    wxHtmlContainerCell* cells = html->GetInternalRepresentation();
    EXPECT_GE(html->GetClientSize().GetHeight(), cells->GetHeight());

    wxHtmlLinkInfo* web = FindLink(html, JV_ABOUT_WEB_LINK);
    wxHtmlLinkInfo* mail = FindLink(html, "mailto:");
    ASSERT_TRUE(web && mail);
    html->OnLinkClicked(*web);
    html->OnLinkClicked(*mail);
    // This address is not taken from the page: an http link is handed on because of its form, not
    // because it is the known web link.
    html->OnLinkClicked(wxHtmlLinkInfo("http://www.yrk.example/old"));
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched[0], (std::vector<wxString>{"xdg-open", JV_ABOUT_WEB_LINK}));
    EXPECT_EQ(launched[1], (std::vector<wxString>{"xdg-open", JV_ABOUT_MAIL_LINK}));
    EXPECT_EQ(launched[2], (std::vector<wxString>{"xdg-open", "http://www.yrk.example/old"}));

    // A relative link names a page beside the working folder: it replaces the about page.
    const std::string folder = yrk::test::MakeTempDir("about");
    std::ofstream(folder + "/licence.html") << "<html><body>Licence page</body></html>";
    const wxString old = wxGetCwd();
    // The working folder belongs to the whole process, so it is put back right after the click.
    // The page must therefore be read within the click itself, not later.
    ASSERT_TRUE(wxSetWorkingDirectory(folder));
    html->OnLinkClicked(wxHtmlLinkInfo("licence.html"));
    wxSetWorkingDirectory(old);
    EXPECT_NE(html->ToText().find("Licence page"), wxString::npos) << html->ToText();
    // Still the three launches from before: the relative link did not reach the opener.
    EXPECT_EQ(launched.size(), 3u);
    std::filesystem::remove_all(folder);
}

TEST(PictureArchives, EveryMemberNamedIsAPng)
{
    // A missing member makes `read` raise, and a wrong one trips an assert; both give a non-zero
    // exit code. Byte 25 is the PNG colour type: 8 signature bytes, 4 length, 4 chunk type, 4
    // width, 4 height and 1 bit depth come before it, and 6 means RGB with alpha.
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1])\n"
                               "for n in sys.argv[2:]:\n"
                               "  d=z.read(n)\n"
                               "  assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n', n\n"
                               "  assert d[25]==6, n+' is not RGBA'\n"
                               "  print(n)\n";
    const std::string dist = std::string(JUVANO_APP_DIR) + "/dist/";
    std::vector<std::string> listbox = {"background_yrk_orange.png", "background_yrk_green.png",
                                        "background_yrk_grey.png",   "binaryfile.png",
                                        "scpidevice-4.png",          "yrklogo.png"};
    // Three models times three endings add nine names to the six above, such as vxm12-4.png,
    // vxm12-4off.png and vxm12.png.
    for (const char* model : {"vxm12", "vxm240", "vxm360"})
        for (const char* kind : {"-4.png", "-4off.png", ".png"})
            listbox.push_back(std::string(model) + kind);
    struct Archive
    {
        std::string path;
        std::vector<std::string> members;
    } archives[] = {{dist + "vxmlistbox.rsc", listbox},
                    {dist + "vxmconfig.rsc", {"yrklogo0.5.png"}}};
    for (const Archive& a : archives)
    {
        std::vector<std::string> args = {"/usr/bin/python3", "-c", script, a.path};
        args.insert(args.end(), a.members.begin(), a.members.end());
        const auto run = yrk::test::RunProgram(args);
        EXPECT_EQ(run.exitCode, 0) << a.path << "\n" << run.All();
    }
}

} // namespace
