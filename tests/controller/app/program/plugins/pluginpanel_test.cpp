// The plug-in panel on packages of a real scan: its page for none, one and three plug-ins (two
// to a row), texts of a package shown as written, and the start link of a picture whose path
// holds a blank, "&", a quote and "%": clicked, it reaches the main window's handler as the
// path of exactly that program, and the real controller starts that program. A double-click on a
// picture in the real controller starts one plug-in.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/log.h>

#include <filesystem>

#include "controller/app/core/plugins/launch/jvpluginscan.h"
#include "controller/app/gui/startpage/jvpluginpanel.h"
#include "controller/devicegui/view/jvhtmlwindow.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/guisupport.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/controller/app/road/road.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/xwindows/xwindows.h"

using namespace yrk;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

const char kOddFolder[] = "p q&r'\"s%41";

// The test packages' pictures are no real pictures: the library's complaint goes to the test's
// output, not into a modal box (the controller forwards it into its own log).
void QuietLibraryLog()
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

size_t Count(const wxString& text, const wxString& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != wxString::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The links of the shown page, in the order of its cells.
std::vector<wxString> PageLinks(wxHtmlWindow* html)
{
    std::vector<wxString> links;
    wxHtmlContainerCell* page = html->GetInternalRepresentation();
    for (wxHtmlTerminalCellsInterator i(page->GetFirstTerminal(), page->GetLastTerminal()); i; ++i)
    {
        if (wxHtmlLinkInfo* link = i->GetLink())
        {
            if (links.empty() || links.back() != link->GetHref())
                links.push_back(link->GetHref());
        }
    }
    return links;
}

TEST(PluginPanel, PagesForNoneOneAndThreePlugins)
{
    QuietLibraryLog();
    apptest::PluginDir folder(kOddFolder);
    for (const char* name : {"addon_a", "addon_b", "addon_c"})
        ASSERT_TRUE(folder.AddTestPlugin(
            name, apptest::PluginMeta(std::string(name) + " &lt;b&gt;&amp;", "")));
    const JVPluginScan scan = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
    ASSERT_EQ(scan.descriptors.size(), 3u);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "plugins", wxPoint(0, 0), wxSize(600, 400));
    auto* panel = new JVPluginPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 300));
    frame->Show();
    guitest::Pump();
    EXPECT_EQ(panel->GetMinSize(), wxSize(500, 300));
    JVHtmlWindow* html = panel->GetHtmlWindow();
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->GetName(), "jvhtmlwindow");

    struct Step
    {
        size_t plugins, rows, cells;
    } steps[] = {{0, 0, 0}, {1, 1, 1}, {3, 2, 3}};
    size_t added = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.plugins);
        while (added < s.plugins)
            panel->AddPlugin(scan.descriptors[added++]);
        const wxString page = JVPluginPanelPage(panel->GetPlugins());
        // The plug-ins' rows, then the separator's and the logo's.
        EXPECT_EQ(Count(page, "<tr><td width=50%"), s.rows);
        EXPECT_EQ(Count(page, "<td width=50%"), s.cells);
        EXPECT_EQ(Count(page, "</table></td></tr>"), s.rows) << "each row is closed";
        EXPECT_NE(page.find("<hr noshade size=2 width=100% color=\"#1F51A5\">"), wxString::npos);
        EXPECT_NE(page.find("src=\"file:dist/vxmlistbox.rsc#zip:yrklogo.png\""), wxString::npos);
        // What the window shows: one start link per plug-in, the name as written.
        const std::vector<wxString> links = PageLinks(html);
        ASSERT_EQ(links.size(), s.plugins);
        for (size_t i = 0; i < s.plugins; ++i)
        {
            wxString executable;
            ASSERT_TRUE(ParseStartLink(links[i], executable)) << links[i];
            EXPECT_EQ(executable, scan.descriptors[i].executable);
        }
        if (s.plugins)
        {
            EXPECT_NE(html->ToText().find("addon_a <b>&"), wxString::npos) << html->ToText();
        }
    }
    frame->Destroy();
    guitest::Pump();
}

TEST(PluginPanel, AClickedPictureStartsExactlyThatProgram)
{
    QuietLibraryLog();
    apptest::PluginDir folder(kOddFolder);
    ASSERT_TRUE(folder.AddTest("addon_test"));
    ASSERT_TRUE(folder.AddTestPlugin("addon_test2", apptest::PluginMeta("Second", "Zweiter")));
    const JVPluginScan scan = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
    ASSERT_EQ(scan.descriptors.size(), 2u);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "plugins", wxPoint(0, 0), wxSize(600, 400));
    auto* panel = new JVPluginPanel(frame);
    for (const JVPluginDescriptor& d : scan.descriptors)
        panel->AddPlugin(d);
    std::vector<wxString> sent;
    frame->Bind(JVEVT_HTML_LINK, [&](wxCommandEvent& e) { sent.push_back(e.GetString()); });
    frame->Show();
    guitest::Pump();
    // The second plug-in's picture, as the window hands a click on it to its link handler.
    const std::vector<wxString> links = PageLinks(panel->GetHtmlWindow());
    ASSERT_EQ(links.size(), 2u);
    panel->GetHtmlWindow()->OnLinkClicked(wxHtmlLinkInfo(links[1]));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !sent.empty(); }, 10));
    ASSERT_EQ(sent.size(), 1u);
    const std::string test2 = folder.Path("addon_test2");
    wxString executable;
    ASSERT_TRUE(ParseStartLink(sent[0], executable));
    EXPECT_EQ(std::string(executable.utf8_str()), test2);
    frame->Destroy();
    guitest::Pump();

    // That link given to the real controller's link handler.
    yrk::test::SimProcess sim;
    const std::string journals = apptest::MakeTempDir();
    apptest::ControlledApp app(
        "panel", {"JUVANO_TEST_DEVICE=" + sim.Link(), apptest::JournalPattern(journals)},
        "[paths]\nplugins=" + folder.Dir() + "\n");
    apptest::LaunchedGuard guard(journals, folder.Dir());
    ASSERT_TRUE(app.app->WaitForMessage("connected VXM240")) << app.app->Messages();
    ASSERT_TRUE(app.app->WaitForMessage("plugins scanned 2")) << app.app->Messages();
    const std::string line = "link " + std::string(sent[0].utf8_str());
    app.Command(line);
    ASSERT_TRUE(app.app->WaitForMessage("command " + line)) << app.app->Messages();
    ASSERT_TRUE(app.app->WaitForMessage("plugin name Test plug-in (ID: 1001)"))
        << app.app->Messages();
    const auto launched = apptest::LaunchedPlugins(journals);
    ASSERT_EQ(launched.size(), 1u);
    const std::vector<std::string> argv = apptest::CommandLineOf(launched[0].pid);
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(argv[0], test2);
    app.app.reset();
    guard.KillRemaining();
    std::error_code ignored;
    std::filesystem::remove_all(app.home, ignored);
    std::filesystem::remove_all(journals, ignored);
}

// A double-click on a plug-in's picture on the real controller's start page is one gesture, and
// starts one plug-in: its second click comes while the first start is still on its way (the
// table used to start twice, one window exactly over the other), and says that it is starting,
// or, on a busy machine, once the first plug-in has registered. Later, a click starts another, as
// a user who wants a second table does.
TEST(PluginPanel, ADoubleClickOnAPictureStartsOnePlugin)
{
    // The clicks must reach this controller, not a window of a test running beside this one.
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    apptest::PluginDir folder("double");
    ASSERT_TRUE(folder.AddAs("addon_grid"));
    yrk::test::SimProcess sim;
    const std::string journals = apptest::MakeTempDir();
    apptest::ControlledApp app(
        "double", {"JUVANO_TEST_DEVICE=" + sim.Link(), apptest::JournalPattern(journals)},
        "[paths]\nplugins=" + folder.Dir() + "\n");
    apptest::LaunchedGuard guard(journals, folder.Dir());
    apptest::AppProcess& ctrl = *app.app;
    ASSERT_TRUE(ctrl.WaitForMessage("connected VXM240")) << ctrl.Messages();
    const std::string window = yrk::test::WaitForXWindow("^Juvano ", 30000, true, display.Name());
    ASSERT_FALSE(window.empty()) << ctrl.Messages();
    const auto send = [&](const std::string& line) { app.Command(line); };
    const auto picture = [&]
    {
        // Over whatever window the plug-in opened.
        apptest::Xdotool({"windowraise", window});
        return apptest::WhereIn(ctrl, send, "jvhtmlwindow 0");
    };
    apptest::Spot spot = picture();
    ASSERT_GT(spot.width, 0) << ctrl.Messages();
    ASSERT_EQ(spot.text.rfind("vxm://plugins/start?", 0), 0u) << spot.text;
    const std::vector<std::string> at = spot.Point(spot.width / 2);
    apptest::Xdotool({"mousemove", at[0], at[1], "click", "--repeat", "2", "--delay", "80", "1"});
    // Both clicks handled: the second start ignored, or a second process started.
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            const std::string m = ctrl.Messages();
            return apptest::Occurrences(m, "start plugin ") >= 2 ||
                   m.find("plugin start ignored") != std::string::npos;
        },
        30))
        << ctrl.Messages();
    EXPECT_EQ(apptest::Occurrences(ctrl.Messages(), "start plugin "), 1u) << ctrl.Messages();
    // The second click, handled while the first start is on its way, is told why it starts
    // nothing; handled once that plug-in has registered (a busy machine) it is still the first
    // click's gesture and starts nothing either.
    if (ctrl.Messages().find("plugin start ignored, already starting") != std::string::npos)
    {
        EXPECT_TRUE(ctrl.WaitForMessage("</i> is starting.", 10)) << ctrl.Messages();
    }
    ASSERT_TRUE(ctrl.WaitForMessage("plugin name Test plug-in (ID: 1001)")) << ctrl.Messages();
    EXPECT_EQ(apptest::LaunchedPlugins(journals).size(), 1u);

    // Later, on purpose: another one.
    spot = picture();
    ASSERT_GT(spot.width, 0) << ctrl.Messages();
    const std::vector<std::string> again = spot.Point(spot.width / 2);
    apptest::Xdotool({"mousemove", again[0], again[1], "click", "1"});
    ASSERT_TRUE(ctrl.WaitForMessage("plugin name Test plug-in (ID: 1002)")) << ctrl.Messages();
    EXPECT_TRUE(
        apptest::WaitUntil([&] { return apptest::LaunchedPlugins(journals).size() == 2u; }, 30));
    app.Command("quit");
    EXPECT_EQ(ctrl.Wait(60), 0) << ctrl.Messages();
    guard.KillRemaining();
    std::error_code ignored;
    std::filesystem::remove_all(app.home, ignored);
    std::filesystem::remove_all(journals, ignored);
}

} // namespace
