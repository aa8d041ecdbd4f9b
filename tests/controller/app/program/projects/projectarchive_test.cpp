// Small files that would cost gigabytes or end a program, given to the real controller on a
// display of its own. A project file of some 1 MB that unpacks to a gigabyte: its project.xml
// among 60 entries of 16 MB of zeros that the project does not name; the project opens (its name
// in the window's title) and the controller's memory stays near its idle size. A plug-in package
// of some 16 KB whose name is 15 MB of letters: skipped as damaged by the scan, the controller's
// memory bounded. A project whose time plot is 2,147,483,647 pixels wide (its own settings at
// the ends of their ranges), beside a table beyond every screen and a numeric display of no
// height: the real plug-ins all register and stay, each window placed on the screen.
#include <gtest/gtest.h>

#include <tinyxml2.h>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controller/app/core/project/jvproject.h"
#include "src/plugin/jvpluginconfig.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"

using namespace apptest;

namespace
{

// The archive of `project` with `count` entries of 16 MB of zeros around its own: half before,
// half after, every other one named as a plug-in's entry that the project does not list. The
// zeros are compressed once and copied as they are into each padding entry.
bool WritePadded(const std::string& project, const std::string& path, int count)
{
    const std::string zeros = path + ".zeros";
    {
        wxFFileOutputStream out(wxString::FromUTF8(zeros));
        wxZipOutputStream zip(out, 9);
        zip.PutNextEntry("zeros");
        const std::string block(1024 * 1024, '\0');
        for (int i = 0; i < 16; ++i)
            zip.Write(block.data(), block.size());
        if (!zip.Close() || !out.Close())
            return false;
    }
    wxFFileInputStream zerosFile(wxString::FromUTF8(zeros));
    wxZipInputStream zerosZip(zerosFile);
    std::unique_ptr<wxZipEntry> zeroEntry(zerosZip.GetNextEntry());
    wxFFileInputStream projectFile(wxString::FromUTF8(project));
    wxZipInputStream projectZip(projectFile);
    wxFFileOutputStream out(wxString::FromUTF8(path));
    wxZipOutputStream zip(out);
    if (!zeroEntry)
        return false;
    const auto pad = [&](int i)
    {
        auto* entry = new wxZipEntry(*zeroEntry);
        entry->SetName(i % 2 ? wxString::Format("plugin_%d.xml", i) : wxString::Format("pad%d", i));
        return zerosZip.OpenEntry(*zeroEntry) && zip.CopyEntry(entry, zerosZip);
    };
    int i = 0;
    for (; i < count / 2; ++i)
        if (!pad(i))
            return false;
    std::unique_ptr<wxZipEntry> own;
    while (own.reset(projectZip.GetNextEntry()), own)
        if (!zip.CopyEntry(own.release(), projectZip))
            return false;
    for (; i < count; ++i)
        if (!pad(i))
            return false;
    const bool ok = zip.Close() && out.Close();
    std::filesystem::remove(zeros);
    return ok;
}

} // namespace

TEST(ProjectArchive, PaddingEntriesTheProjectDoesNotNameAreNotRead)
{
    const std::string files = MakeTempDir();
    const std::string plain = files + "/plain.jvp", padded = files + "/padded.jvp";
    {
        wxInitializer init;
        ASSERT_TRUE(init.IsOk());
        yrk::JVProject project;
        project.SetPath(wxString::FromUTF8(padded)); // the name the window's title shows
        ASSERT_TRUE(project.Save(wxString::FromUTF8(plain)));
        ASSERT_TRUE(WritePadded(plain, padded, 60));
    }
    EXPECT_LT(std::filesystem::file_size(padded), 4u * 1024u * 1024u) << "a small file";

    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    ControlledApp run("padded", {}, "", {"-l", "en", padded});
    ASSERT_TRUE(run.app->WaitForMessage("open project " + padded, 30)) << run.app->Messages();
    EXPECT_FALSE(yrk::test::WaitForXWindow("^Juvano .*\\[padded\\]", 30000).empty())
        << run.app->Messages();
    // The door answers once the opening is over.
    run.Command("deviceview");
    ASSERT_TRUE(run.app->WaitForMessage("\ndeviceview ", 30)) << run.app->Messages();
    const long peakKb = yrk::test::ProcessStatusField(run.app->Pid(), "VmHWM");
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 300L * 1024L) << "peak resident memory " << peakKb << " kB";
    EXPECT_EQ(run.app->Messages().find("Error opening file"), std::string::npos)
        << run.app->Messages();
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(60), 0) << run.app->Messages();
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
}

TEST(ProjectArchive, APackageWhoseNameIsFifteenMegabytesIsSkippedWithinABound)
{
    PluginDir folder;
    ASSERT_TRUE(folder.AddTestPlugin("addon_big", "<plugin><name><en>" +
                                                      std::string(15 * 1024 * 1024, 'A') +
                                                      "</en></name><description><en>Big</en>"
                                                      "</description></plugin>"));
    ASSERT_TRUE(folder.AddTestPlugin("addon_small", PluginMeta("Small", "")));
    EXPECT_LT(std::filesystem::file_size(folder.Path("addon_big.rsc")), 64u * 1024u)
        << "a small file";

    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    ControlledApp run("bigname", {}, "[paths]\nplugins=" + folder.Dir() + "\n", {"-l", "en"});
    ASSERT_TRUE(run.app->WaitForMessage("plugins scanned ", 60)) << run.app->Messages();
    // The door answers once the window is up with its start page.
    run.Command("deviceview");
    ASSERT_TRUE(run.app->WaitForMessage("\ndeviceview ", 60)) << run.app->Messages();
    EXPECT_NE(run.app->Messages().find("plugins scanned 1"), std::string::npos)
        << run.app->Messages().substr(0, 4000);
    const long peakKb = yrk::test::ProcessStatusField(run.app->Pid(), "VmHWM");
    EXPECT_GT(peakKb, 0);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's own memory comes on top: about 115 MB plain, 250 to 300 MB instrumented.
    constexpr long kBoundKb = 500L * 1024L;
#else
    constexpr long kBoundKb = 200L * 1024L;
#endif
    EXPECT_LT(peakKb, kBoundKb) << "peak resident memory " << peakKb << " kB";
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(60), 0) << run.app->Messages().substr(0, 4000);
}

namespace
{

// The "geometry" of a plug-in configuration text; all -2 when it has none.
yrk::JVPluginGeometry GeometryOf(const std::string& xml)
{
    yrk::JVPluginGeometry g{-2, -2, -2, -2};
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return g;
    const tinyxml2::XMLElement* config = doc.FirstChildElement("config");
    const tinyxml2::XMLElement* e = config ? config->FirstChildElement("geometry") : nullptr;
    if (e)
        g = {e->IntAttribute("x"), e->IntAttribute("y"), e->IntAttribute("w"),
             e->IntAttribute("h")};
    return g;
}

// A plug-in configuration with that geometry and, for the time plot, the numbers of its own
// settings at the ends of their ranges.
std::string ConfigWith(const yrk::JVPluginGeometry& place, bool plot)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* config = yrk::JVWritePluginConfig(doc, place, {});
    if (plot)
    {
        tinyxml2::XMLElement* parameters = doc.NewElement("parameters");
        parameters->SetAttribute("xzoom", "-2147483648");
        parameters->SetAttribute("yscale", "1e-300");
        parameters->SetAttribute("zeroline", "-99999999999999999999");
        config->InsertEndChild(parameters);
        tinyxml2::XMLElement* visuals = doc.NewElement("visuals");
        visuals->SetAttribute("mindeltax", "2147483647");
        visuals->SetAttribute("graph", "0 0 0 100 2147483647");
        config->InsertEndChild(visuals);
    }
    return yrk::JVPluginConfigText(doc);
}

} // namespace

TEST(ProjectArchive, AProjectOfWindowsBeyondEveryScreenKeepsAllItsPlugins)
{
    const std::string files = MakeTempDir();
    const std::string path = files + "/wide.jvp", saved = files + "/saved.jvp";
    const std::string plugins = std::string(JUVANO_APP_DIR) + "/plugins/";
    const struct
    {
        const char* program;
        yrk::JVPluginGeometry stored;
    } windows[] = {
        {"addon_chart", {0, 0, 2147483647, 400}},
        {"addon_grid", {2147483000, -2147483000, 400, 300}},
        {"addon_readout", {100, 100, 300, 0}},
    };
    {
        wxInitializer init;
        ASSERT_TRUE(init.IsOk());
        yrk::JVProject project;
        for (const auto& w : windows)
            project.AddPlugin(wxString::FromUTF8(plugins + w.program),
                              ConfigWith(w.stored, std::string(w.program) == "addon_chart"));
        ASSERT_TRUE(project.Save(wxString::FromUTF8(path)));
    }

    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    ControlledApp run("wideplot", {}, "[paths]\nplugins=" + plugins + "\n", {"-l", "en"});
    ASSERT_TRUE(run.app->WaitForMessage("plugins scanned ", 60)) << run.app->Messages();
    run.Command("openproject " + path);
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(run.app->Messages(), "plugin name ") == 3; },
                          yrk::test::ScaledSeconds(60)))
        << run.app->Messages();
    // Every plug-in answers for its configuration, after it registered and laid out its window.
    run.Command("saveproject " + saved);
    ASSERT_TRUE(run.app->WaitForMessage("project saved 1", yrk::test::ScaledSeconds(60)))
        << run.app->Messages();
    EXPECT_NE(run.app->Messages().find("plugin configurations 3"), std::string::npos)
        << run.app->Messages();
    EXPECT_EQ(run.app->Messages().find("plugin lost"), std::string::npos) << run.app->Messages();
    EXPECT_EQ(run.app->Messages().find("plugin process ended"), std::string::npos)
        << run.app->Messages();
    {
        wxInitializer init;
        ASSERT_TRUE(init.IsOk());
        yrk::JVProject back;
        ASSERT_TRUE(back.Load(wxString::FromUTF8(saved)));
        ASSERT_EQ(back.GetPlugins().size(), 3u);
        for (const yrk::JVProjectPlugin& plugin : back.GetPlugins())
        {
            SCOPED_TRACE(plugin.executable.utf8_string());
            // Each window as the controller opens a plug-in without a configuration: 640 by 480
            // pixels on the screen (the toolkit may round the size a little).
            const yrk::JVPluginGeometry g = GeometryOf(plugin.xml);
            EXPECT_GE(g.x, 0);
            EXPECT_GE(g.y, 0);
            EXPECT_NEAR(g.w, 640, 40);
            EXPECT_NEAR(g.h, 480, 40);
            EXPECT_LE(g.x + g.w, 1280);
            EXPECT_LE(g.y + g.h, 1024);
        }
    }
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(60), 0) << run.app->Messages();
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
}
