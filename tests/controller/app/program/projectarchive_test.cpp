// A project file of some 1 MB that unpacks to a gigabyte: its project.xml among 60 entries of
// 16 MB of zeros that the project does not name, opened by the real controller on a display of
// its own. The project opens (its name in the window's title) and the controller's memory stays
// near its idle size.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controller/app/core/project/jvproject.h"
#include "tests/controller/app/controlledapp.h"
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
