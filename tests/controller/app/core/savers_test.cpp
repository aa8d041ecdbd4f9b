// Every file the system saves, through the function its window calls: a save over a symbolic
// link replaces the file the link leads to (so every name of it sees the new contents) and keeps
// that file's mode; a new file gets the usual mode; a save that fails leaves the old file whole
// and nothing beside it; a FIFO or a device in the file's place is refused at once and left as
// it is; what a killed save of the same file left beside it is removed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "controller/app/core/project/jvproject.h"
#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/report/job/vxmreportjob.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "controller/scripteditor/core/scriptfile.h"
#include "controller/scripteditor/core/scripttext.h"
#include "platform/files/readfile.h"
#include "plugins/addon_drive/core/motorfields.h"
#include "plugins/addon_drive/core/motorparamfile.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/guisupport.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/support/filestate.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using yrk::test::ModeOf;
using yrk::test::NamesIn;
namespace fs = std::filesystem;

// GoogleTest takes ownership of the environment. The variable exists only so that the registration
// runs before main starts the tests.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// A file that cannot be opened reads as an empty string, with no error. A check on the result
// therefore has to look for real contents or compare with text read earlier.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

wxString Wx(const std::string& path)
{
    return wxString::FromUTF8(path);
}

// One kind of file with its save and its check. Each test below runs the same steps over the whole
// list, so a new kind needs only one more entry in Savers(). Its save has to report failure
// through the return value, and its file has to be longer than 64 bytes, or the size limit in
// AFailedSaveLeavesTheOldFileWhole would not stop it.
struct Saver
{
    const char* what;
    const char* extension;
    // Saves to the path as the saver's window does; false when the save reports a failure.
    std::function<bool(const std::string& path)> save;
    // Whether the file at the path reads back as what the saver wrote.
    std::function<bool(const std::string& path)> readsBack;
    // An earlier file of the kind at the path, for a saver that writes into its old file (a
    // database keeps its other tables); none: any old bytes will do.
    std::function<bool(const std::string& path)> makeOld = nullptr;
};

// The fixture further down has the same name. Inside its tests the plain name means the class,
// which is why they write ::Savers to call this function. The recording has to exist by the time
// an export entry saves, not when the list is built, and its path is copied into the lambda, so
// the list may outlive the argument.
std::vector<Saver> Savers(const std::string& recording)
{
    // The export dialog's path: an exporter of the open recording, the file chosen by name (its
    // extension names the writer).
    const auto exportTo = [recording](const std::string& path)
    {
        // Each save opens the recording with an exporter of its own, so an export that failed
        // leaves nothing behind in the next one.
        auto exporter = CreateExporter(0);
        return exporter->OpenRecording(Wx(recording)) &&
               exporter->Export(test::Settings().Set(exportkey::FileName, path)) ==
                   JVExportBase::Done;
    };
    return {
        {"motor parameter file", ".scp",
         [](const std::string& path)
         {
             int error = 0;
             return WriteFileReplacing(
                 path,
                 FormatParameterFile(MotorFieldNames(),
                                     {5500, 1450, 4, 50, 400, 11.2, 0.82, 1.3, 0}),
                 error);
         },
         [](const std::string& path)
         {
             std::string bytes;
             return ReadFileContents(path, MaxParameterFileSize, bytes) == ReadFileResult::Ok &&
                    ParseParameterFile(bytes, MotorFieldNames()).status ==
                        ParameterFileContents::Ok;
         }},
        {"script file", ".scp",
         [](const std::string& path)
         {
             // The first line takes 20 bytes. The 200 letters after it carry the file well past
             // the 64 bytes a failing save is allowed to write.
             wxString error;
             return WriteScriptFile(Wx(path), "EFF.%=P:1/S:1*100;\r\n" + wxString('x', 200),
                                    SCRIPT_EOL_DOS, error);
         },
         [](const std::string& path)
         {
             wxString text, error;
             // Only the start is compared, so the check does not depend on how the line ends come
             // back.
             return ReadScriptFile(Wx(path), text, error) && text.StartsWith("EFF.%=P:1/S:1*100;");
         }},
        {"export (CSV)", ".csv", exportTo,
         [](const std::string& path)
         { return ReadAll(path).find("TIMESTAMP (ms)") != std::string::npos; }},
        {"export (SpreadsheetML)", ".xml", exportTo,
         [](const std::string& path)
         {
             // Both the head and the closing tag are looked for, because a file cut off half way
             // would still begin correctly.
             const std::string text = ReadAll(path);
             return text.rfind("<?xml", 0) == 0 && text.find("</Workbook>") != std::string::npos;
         }},
        {"project", ".jvp",
         [](const std::string& path)
         {
             JVProject project;
             project.AddPlugin("plugins/addon_grid", "<config/>");
             return project.Save(Wx(path));
         },
         [](const std::string& path)
         {
             JVProject project;
             return project.Load(Wx(path)) && project.GetPlugins().size() == 1;
         }},
        {"configuration file", ".vxm",
         [](const std::string& path)
         {
             VXMConfigValueArray values;
             values.Add(VXMConfigValue("AVER", "0", 0, 0, false, 3, "8"));
             return SaveConfigFile(Wx(path), values) == 0;
         },
         [](const std::string& path)
         {
             VXMConfiguration config;
             wxString model = "VXM240";
             // The count matters as much as the value: the older file from makeOld holds two
             // entries, AVER with 1 and CYCL with 0.2. After the save only AVER with 8 may remain,
             // so an old entry left in the table makes this false.
             return config.LoadFile(model, Wx(path)) == 0 && config.GetValues().GetCount() == 1 &&
                    config.GetValues()[0].GetValue() == "8";
         },
         [](const std::string& path)
         {
             // Differs from what save writes in both the number of entries and the value of AVER,
             // so old and new contents cannot be confused.
             VXMConfigValueArray values;
             values.Add(VXMConfigValue("AVER", "0", 0, 0, false, 3, "1"));
             values.Add(VXMConfigValue("CYCL", "0", 0, 0, false, 4, "0.2"));
             return SaveConfigFile(Wx(path), values) == 0;
         }},
        {"recording", ".jvr",
         [](const std::string& path)
         {
             // Creating, appending and flushing all count towards the result, so a write that
             // fails at any of the three is reported as a failed save.
             JVRec rec(JVREC_NORMAL, NewRecordHeader({test::ColumnRq("UTRMS", 1, 2)}));
             return rec.Create(Wx(path)) && rec.AppendRow(1, {230.0}) && rec.Flush();
         },
         [](const std::string& path)
         {
             JVRec rec;
             // 230.0 is a whole number that floating point holds exactly, so comparing with == is
             // sound here.
             return rec.LoadFile(Wx(path)) && rec.GetNumRows() == 1 && rec.GetValue(0, 0) == 230.0;
         }},
        {"problem report", ".pdf",
         [](const std::string& path)
         {
             PDFReport report;
             report.Cell(40, 10, wxString("Problem report"));
             report.Close();
             wxString text;
             return VXMReportJob::SaveReport(report, Wx(path), text);
         },
         [](const std::string& path)
         {
             // The marker at the start and the one at the end are both needed to tell a complete
             // document from a truncated one.
             const std::string bytes = ReadAll(path);
             return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
         }},
    };
}

class Savers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder comes first because the recording lies in it. TearDown also runs when the
        // assertion below fails, so the folder is removed in that case too.
        m_dir = test::MakeTempDir("savers");
        m_recording = m_dir + "/values.jvr";
        ASSERT_TRUE(test::WriteContinuous(m_recording, {test::ColumnRq("UTRMS", 1, 2)}, 3,
                                          [](uint32_t r, uint32_t) { return 230.0 + r; }));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A folder of its own for one case.
    std::string Folder(const std::string& name)
    {
        const std::string dir = m_dir + "/" + name;
        fs::create_directories(dir);
        return dir;
    }

    std::string m_dir;
    std::string m_recording;
};

} // namespace

TEST_F(Savers, ASaveOverALinkReplacesItsFileAndKeepsTheMode)
{
    int n = 0;
    for (const Saver& saver : ::Savers(m_recording))
    {
        SCOPED_TRACE(saver.what);
        // The counter moves on only in the next line, so both folders get the same number:
        // link0/work and link0/shared, then link1 and so on.
        const std::string work = Folder("link" + std::to_string(n) + "/work");
        const std::string shared = Folder("link" + std::to_string(n++) + "/shared");
        const std::string file = shared + "/file" + saver.extension;
        const std::string link = work + "/mine" + saver.extension;
        if (saver.makeOld)
        {
            ASSERT_TRUE(saver.makeOld(file));
        }
        else
        {
            std::ofstream(file, std::ios::binary) << "the old contents\n";
        }
        // 0640 is chosen because a newly created file would get 0644 under the mask 022 set below.
        // A save that swapped in a new file without copying the mode would show.
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        const std::string old = ReadAll(file);
        // The target is relative and is resolved from the link's own folder, work, not from the
        // current directory. A saver that joins it to the wrong folder misses the file.
        fs::create_symlink("../shared/file" + std::string(saver.extension), link);

        ::umask(022);
        ASSERT_TRUE(saver.save(link));
        EXPECT_TRUE(fs::is_symlink(link)) << "the link is still a link";
        // read_symlink throws when the path is not a link, so it is asked only if the check above
        // held.
        if (fs::is_symlink(link))
        {
            EXPECT_EQ(fs::read_symlink(link).string(),
                      "../shared/file" + std::string(saver.extension));
        }
        EXPECT_TRUE(saver.readsBack(file)) << "the shared file holds the new contents";
        EXPECT_NE(ReadAll(file), old);
        EXPECT_EQ(ModeOf(file), 0640u);
        EXPECT_EQ(ModeOf(link), 0640u) << "the link's file, not a new one of the usual mode";
        EXPECT_EQ(NamesIn(work), std::set<std::string>{"mine" + std::string(saver.extension)});
        EXPECT_EQ(NamesIn(shared), std::set<std::string>{"file" + std::string(saver.extension)})
            << "nothing left beside the file";
    }
}

// The mask 027 differs from the common 022 on purpose: a mode fixed at 0644, or the 0600 of a
// private temporary file, would not come out as 0640.
TEST_F(Savers, ANewFileGetsTheUsualMode)
{
    int n = 0;
    for (const Saver& saver : ::Savers(m_recording))
    {
        SCOPED_TRACE(saver.what);
        const std::string dir = Folder("new" + std::to_string(n++));
        const std::string path = dir + "/new" + saver.extension;
        ::umask(027);
        ASSERT_TRUE(saver.save(path));
        ::umask(022);
        EXPECT_TRUE(saver.readsBack(path));
        EXPECT_EQ(ModeOf(path), 0640u) << "0666 (SQLite: 0644) less the mask 027";
        EXPECT_EQ(NamesIn(dir), std::set<std::string>{"new" + std::string(saver.extension)});
    }
}

TEST_F(Savers, AFailedSaveLeavesTheOldFileWhole)
{
    int n = 0;
    for (const Saver& saver : ::Savers(m_recording))
    {
        SCOPED_TRACE(saver.what);
        const std::string dir = Folder("fail" + std::to_string(n++));
        const std::string path = dir + "/old" + saver.extension;
        // A file the saver wrote itself, so that its old contents are a real file of its kind.
        ASSERT_TRUE(saver.save(path));
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const std::string old = ReadAll(path);

        // The disk refuses every byte beyond the first 64 (a file size limit stops root too).
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit in force is kept so that it can be put back right after the save. SIGXFSZ is
        // ignored first because its default action ends the process; ignored, the write fails with
        // an error the saver can report.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // Only the soft limit is lowered. The hard limit stays, since a process without privileges
        // could not raise it again.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is stored and judged later, so that the limit covers the save alone and not
        // the files the checks or the test's own output may write.
        const bool saved = saver.save(path);
        ::setrlimit(RLIMIT_FSIZE, &before);

        EXPECT_FALSE(saved) << "the failure is reported";
        EXPECT_EQ(ReadAll(path), old) << "the old file is whole";
        EXPECT_EQ(ModeOf(path), 0640u);
        EXPECT_EQ(NamesIn(dir), std::set<std::string>{"old" + std::string(saver.extension)})
            << "no temporary file is left";
    }
}

TEST_F(Savers, AFifoInTheFilesPlaceIsRefusedAtOnceAndStays)
{
    int n = 0;
    for (const Saver& saver : ::Savers(m_recording))
    {
        SCOPED_TRACE(saver.what);
        const std::string dir = Folder("fifo" + std::to_string(n++));
        const std::string name = "target" + std::string(saver.extension);
        bool released = false;
        {
            test::GuardedFifo fifo(dir + "/" + name);
            EXPECT_FALSE(saver.save(fifo.Path())) << "the refusal is reported";
            EXPECT_TRUE(fs::is_fifo(fifo.Path())) << "the FIFO is not replaced by a file";
            EXPECT_EQ(NamesIn(dir), std::set<std::string>{name}) << "nothing left beside it";
            // Asked while the guard still exists; the value outlives the block and is checked
            // after it.
            released = fifo.Released();
        }
        EXPECT_FALSE(released) << "the saver waited on the FIFO";
    }
}

TEST_F(Savers, ASaveRemovesWhatAKilledSaveOfTheSameFileLeft)
{
    // A process that is gone: the temporary file it made is a leftover.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    int n = 0;
    for (const Saver& saver : ::Savers(m_recording))
    {
        SCOPED_TRACE(saver.what);
        const std::string dir = Folder("left" + std::to_string(n++));
        const std::string name = "saved" + std::string(saver.extension);
        // The name carries the saved file's name and the number of the process that made it. With
        // process 4321 and the script file it is .saved.scp.4321.1.part.
        const std::string leftover = "." + name + "." + std::to_string(gone) + ".1.part";
        std::ofstream(dir + "/" + leftover, std::ios::binary) << "half of a killed save";
        ASSERT_TRUE(saver.save(dir + "/" + name));
        EXPECT_TRUE(saver.readsBack(dir + "/" + name));
        // The exact set shows two things at once: the leftover is gone, and the save's own
        // temporary file is too.
        EXPECT_EQ(NamesIn(dir), std::set<std::string>{name});
    }
}
