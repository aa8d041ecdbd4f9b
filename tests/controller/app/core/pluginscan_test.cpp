// The plug-in scan: which packages become descriptors (and menu items), what their texts and
// modes are, and how a start link or a project's stored path is tied to one scanned program.
#include <gtest/gtest.h>

#include <wx/filesys.h>

#include "controller/app/core/plugins/launch/jvpluginscan.h"
#include "tests/controller/app/guisupport.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/support/runprogram.h"

using namespace yrk;
using apptest::PluginDir;
using apptest::PluginMeta;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

std::vector<wxString> Names(const JVPluginScan& scan)
{
    std::vector<wxString> names;
    for (const auto& d : scan.descriptors)
        names.push_back(d.name);
    return names;
}

TEST(PluginScan, TakesWellFormedPackagesWithTheirProgramAndSkipsTheRest)
{
    PluginDir folder;
    ASSERT_TRUE(folder.AddTestPlugin("addon_a", PluginMeta("Alpha", "Alpha de", "0;Harm")));
    // No description inside: skipped.
    ASSERT_TRUE(folder.AddPackage("addon_b", "", false) && folder.AddProgram("addon_b"));
    // Another root.
    ASSERT_TRUE(folder.AddTestPlugin("addon_c", PluginMeta("Gamma", "Gamma", "", "addon")));
    // English only.
    ASSERT_TRUE(folder.AddTestPlugin("addon_d", PluginMeta("Delta", "")));
    // No program beside it.
    ASSERT_TRUE(folder.AddPackage("addon_e", PluginMeta("Epsilon", "Epsilon")));
    // Not XML at all; and a file that does not match the pattern.
    ASSERT_TRUE(folder.AddTestPlugin("addon_f", "<plugin><name>"));
    ASSERT_TRUE(folder.AddTestPlugin("other_g", PluginMeta("G", "G")));
    // A damaged archive.
    std::ofstream(folder.Path("addon_h.rsc")) << "PK\x03\x04 not really";
    ASSERT_TRUE(folder.AddProgram("addon_h"));
    // Texts beyond what a description holds: a name of 15 MB in a package of some 16 KB (and
    // one a letter too long for the menu), a description of a page, a list of modes longer
    // than all five names. A name at its bound is taken.
    ASSERT_TRUE(folder.AddTestPlugin("addon_i", "<plugin><name><en>" + std::string(15 << 20, 'I') +
                                                    "</en></name><description><en>I</en>"
                                                    "</description></plugin>"));
    ASSERT_TRUE(folder.AddTestPlugin("addon_j", PluginMeta(std::string(81, 'J'), "")));
    ASSERT_TRUE(folder.AddTestPlugin("addon_k", PluginMeta(std::string(80, 'K'), "")));
    ASSERT_TRUE(folder.AddTestPlugin("addon_l", "<plugin><name><en>L</en></name><description><en>" +
                                                    std::string(1001, 'l') +
                                                    "</en></description></plugin>"));
    ASSERT_TRUE(folder.AddTestPlugin("addon_m", PluginMeta("M", "", std::string(101, ';'))));

    const JVPluginScan en = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
    EXPECT_TRUE(en.anyPackage);
    ASSERT_EQ(Names(en), (std::vector<wxString>{"Alpha", "Delta", std::string(80, 'K')}));
    const JVPluginDescriptor& a = en.descriptors[0];
    EXPECT_EQ(a.description, "About Alpha");
    EXPECT_EQ(a.executable, wxString::FromUTF8(folder.Path("addon_a")));
    EXPECT_EQ(a.modes.GetMask(), (1u << 0) | (1u << 3)) << "numbers and names both count";
    EXPECT_TRUE(a.picture.EndsWith(".rsc#zip:pixmap.png")) << a.picture;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> picture(fs.OpenFile(a.picture));
    EXPECT_TRUE(picture) << "the picture's location opens";

    const JVPluginScan de = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "de");
    EXPECT_EQ(Names(de), (std::vector<wxString>{wxString::FromUTF8("Alpha de")}))
        << "a package without German texts is skipped in German";
    EXPECT_EQ(de.descriptors[0].description, wxString::FromUTF8("Über Alpha de"));
}

TEST(PluginScan, FoldersWithBlanksSemicolonsAndHashesAreRead)
{
    for (const char* suffix : {"p q;x", "bench #2", "50% [a]"})
    {
        PluginDir folder(suffix);
        ASSERT_TRUE(folder.AddTestPlugin("addon_a", PluginMeta("Alpha", "Alpha")));
        const JVPluginScan scan = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
        ASSERT_EQ(scan.descriptors.size(), 1u) << suffix;
        wxFileSystem fs;
        std::unique_ptr<wxFSFile> picture(fs.OpenFile(scan.descriptors[0].picture));
        EXPECT_TRUE(picture) << suffix;
    }
}

TEST(PluginScan, NinePackagesAreNineDescriptorsButTheMenuShowsEight)
{
    PluginDir folder;
    for (int i = 1; i <= 9; ++i)
    {
        const std::string name = "P" + std::to_string(i);
        ASSERT_TRUE(folder.AddTestPlugin("addon_" + std::to_string(i), PluginMeta(name, name)));
    }
    const JVPluginScan scan = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
    ASSERT_EQ(scan.descriptors.size(), 9u);
    const auto items = PluginMenuItems(scan.descriptors);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items.front().id, 1034);
    EXPECT_EQ(items.front().label, "P1");
    EXPECT_EQ(items.back().id, 1041);
    EXPECT_EQ(items.back().label, "P8");
}

TEST(PluginScan, AFolderWithoutPackagesSaysSo)
{
    PluginDir folder;
    const JVPluginScan scan = ScanPluginFolder(wxString::FromUTF8(folder.Dir()), "en");
    EXPECT_FALSE(scan.anyPackage);
    EXPECT_TRUE(scan.descriptors.empty());
}

TEST(PluginScan, TheFolderSettingFallsBackToPlugins)
{
    PluginDir folder;
    EXPECT_EQ(PluginFolder(""), "plugins");
    EXPECT_EQ(PluginFolder("/no/such/folder"), "plugins");
    EXPECT_EQ(PluginFolder(wxString::FromUTF8(folder.Dir())), wxString::FromUTF8(folder.Dir()));
}

TEST(PluginScan, ModeListsTakeNumbersAndNames)
{
    EXPECT_EQ(ParsePluginModes("0;1;2;3;4").GetMask(), 31u);
    EXPECT_EQ(ParsePluginModes("Norm;harm;TRANS").GetMask(), (1u << 0) | (1u << 3) | (1u << 4));
    EXPECT_EQ(ParsePluginModes("7;x;;-1").GetMask(), 0u);
}

std::vector<JVPluginDescriptor> TwoPrograms()
{
    JVPluginDescriptor test, test2;
    test.executable = "/opt/p q;x/addon_test";
    test2.executable = "/opt/p q;x/addon_test2";
    return {test, test2};
}

TEST(PluginLinks, ALinkStartsOnlyTheProgramItNamesExactly)
{
    const auto list = TwoPrograms();
    const struct
    {
        const char* link;
        const char* expected; // nullptr: nothing starts
    } cases[] = {
        {"vxm://plugins/start?/opt/p q;x/addon_test", "/opt/p q;x/addon_test"},
        // The longer name is not the shorter program with something behind it.
        {"vxm://plugins/start?/opt/p q;x/addon_test2", "/opt/p q;x/addon_test2"},
        {"vxm://plugins/start?/opt/p%20q%3Bx/addon_test2", "/opt/p q;x/addon_test2"},
        // Text behind or before the path reaches nothing.
        {"vxm://plugins/start?/opt/p q;x/addon_test;touch /tmp/x", nullptr},
        {"vxm://plugins/start?/opt/p q;x/addon_test -c 5", nullptr},
        {"vxm://plugins/start?x/opt/p q;x/addon_test", nullptr},
        {"vxm://plugins/start?/usr/bin/addon_test", nullptr},
        {"vxm://plugins/start", nullptr},
    };
    for (const auto& c : cases)
    {
        wxString executable;
        ASSERT_TRUE(ParseStartLink(c.link, executable)) << c.link;
        const JVPluginDescriptor* found = FindPluginByExecutable(list, executable);
        if (c.expected)
        {
            ASSERT_NE(found, nullptr) << c.link;
            EXPECT_EQ(found->executable, c.expected) << c.link;
        }
        else
            EXPECT_EQ(found, nullptr) << c.link;
    }
    wxString ignored;
    EXPECT_FALSE(ParseStartLink("vxm://config/load", ignored));
    wxString back;
    ASSERT_TRUE(ParseStartLink(MakeStartLink("/opt/p q;x/addon_test"), back));
    EXPECT_EQ(back, "/opt/p q;x/addon_test");
}

TEST(PluginLinks, AProjectsStoredPathFindsOnlyAScannedProgram)
{
    JVPluginDescriptor chart, grid;
    chart.executable = "plugins/addon_chart";
    grid.executable = "plugins/addon_grid";
    const std::vector<JVPluginDescriptor> list{chart, grid};
    const struct
    {
        const char* stored;
        const char* expected;
        std::vector<wxString> tries;
    } cases[] = {
        {"plugins/addon_grid", "plugins/addon_grid", {}},
        {"C:\\prog\\addon_chart.exe", "plugins/addon_chart", {}},
        {"/opt/juvano/plugins/addon_chart", "plugins/addon_chart", {}},
        {"D:\\x y\\addon_grid", "plugins/addon_grid", {}},
        // Programs that are no scanned plug-in never run, whatever the file holds.
        {"/bin/touch", nullptr, {"plugins/touch"}},
        {"C:\\tools\\evil.exe", nullptr, {"plugins/evil", "plugins/C:\\tools\\evil"}},
        {"C:\\prog/sub\\addon_x.exe", nullptr, {"plugins/addon_x", "plugins/sub\\addon_x"}},
    };
    for (const auto& c : cases)
    {
        std::vector<wxString> tries;
        const JVPluginDescriptor* found = ResolveProjectPlugin(list, c.stored, "plugins", tries);
        if (c.expected)
        {
            ASSERT_NE(found, nullptr) << c.stored;
            EXPECT_EQ(found->executable, c.expected) << c.stored;
        }
        else
            EXPECT_EQ(found, nullptr) << c.stored;
        EXPECT_EQ(tries, c.tries) << c.stored;
    }
}

// What a user gets: the six packages of the application, read by another zip reader.
TEST(PluginPackages, TheApplicationsSixPackagesHoldTheirDescriptionAndPicture)
{
    const std::string script = R"(
import sys, zipfile, struct, xml.etree.ElementTree as ET
for name in ["addon_drive", "addon_chart", "addon_grid", "addon_bars", "addon_setup", "addon_readout"]:
    z = zipfile.ZipFile(sys.argv[1] + "/" + name + ".rsc")
    assert z.testzip() is None, name
    assert sorted(z.namelist()) == ["meta.xml", "pixmap.png"], (name, z.namelist())
    root = ET.fromstring(z.read("meta.xml"))
    assert root.tag == "plugin", name
    for what in ["name", "description"]:
        for lang in ["en", "de"]:
            text = root.find(what).find(lang).text
            assert text and text.strip(), (name, what, lang)
    modes = [int(m) for m in root.find("measuringmodes").text.split(";")]
    assert modes and all(0 <= m <= 4 for m in modes), name
    png = z.read("pixmap.png")
    assert png[:8] == b"\x89PNG\r\n\x1a\n", name
    w, h = struct.unpack(">II", png[16:24])
    assert (w, h) == (48, 48) and png[25] == 6, (name, w, h)
print("ok")
)";
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/python3", "-c", script, std::string(JUVANO_APP_DIR) + "/plugins"});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    EXPECT_EQ(run.out, "ok\n") << run.All();
}

} // namespace
