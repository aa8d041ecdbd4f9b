// Every file the programs read by a name they were given, through the function their window or
// command line calls, with a FIFO under that name that nobody writes into: each reader refuses
// it at once as no file on the disk, and none waits for a writer (the guard would play one only
// after its limit, and the reader would then find an empty file).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "controller/app/core/project/jvproject.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "controller/recording/export/jvexport.h"
#include "controller/scripteditor/core/scriptfile.h"
#include "platform/files/readfile.h"
#include "plugins/addon_drive/core/motorparamfile.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
namespace fs = std::filesystem;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

wxString Wx(const std::string& path)
{
    return wxString::FromUTF8(path);
}

// Opens the file as its reader does; true when it refused the file as no file on the disk.
using Reader = std::function<bool(const std::string& path)>;

bool RecordingRefused(const std::string& path)
{
    JVRec rec;
    return !rec.LoadFile(Wx(path)) && rec.GetOpenResult() == ReadFileResult::NotAFile;
}

} // namespace

TEST(Readers, AFifoUnderTheNameOfAnyFileIsRefusedAtOnce)
{
    const std::string dir = test::MakeTempDir("readers");
    const struct
    {
        const char* what;
        const char* name;
        Reader refuses;
    } cases[] = {
        {"recording", "in.jvr", RecordingRefused},
        {"sampling recording", "in.jvs", RecordingRefused},
        {"spectrum recording", "in.jvh", RecordingRefused},
        {"a plug-in's viewed recording", "view.jvr",
         [](const std::string& path)
         {
             JVPlugApp app;
             JVPlugRecSrc source(&app);
             return !source.Connect(Wx(path)) && !source.IsConnected();
         }},
        {"export's recording", "export.jvr",
         [](const std::string& path) { return !CreateExporter(0)->OpenRecording(Wx(path)); }},
        {"project", "in.jvp",
         [](const std::string& path)
         {
             JVProject project;
             return !project.Load(Wx(path)) && project.GetLoadResult() == ReadFileResult::NotAFile;
         }},
        {"configuration file", "in.vxm",
         [](const std::string& path)
         {
             VXMConfiguration config;
             wxString model = "VXM240";
             return config.LoadFile(model, Wx(path)) == VXMConfiguration::LoadCannotOpen;
         }},
        {"script file", "in.scp",
         [](const std::string& path)
         {
             wxString text, error;
             return !ReadScriptFile(Wx(path), text, error) &&
                    error.Contains("it is not a regular file");
         }},
        {"motor parameter file", "motor.scp",
         [](const std::string& path)
         {
             std::string bytes;
             return ReadFileContents(path, MaxParameterFileSize, bytes) == ReadFileResult::NotAFile;
         }},
        {"jvspectrum's sampling recording", "tool.jvs",
         [&dir](const std::string& path)
         {
             const auto run = test::RunProgram(
                 {std::string(JUVANO_APP_DIR) + "/jvspectrum", path, "--out", dir + "/out.jvh"}, "",
                 20000);
             return run.exitCode != 0 && !run.timedOut &&
                    run.All().find("it is not a regular file") != std::string::npos;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::GuardedFifo fifo(dir + "/" + c.name);
        EXPECT_TRUE(c.refuses(fifo.Path()));
        EXPECT_FALSE(fifo.Released()) << "the reader waited on the FIFO for a writer";
    }
    fs::remove_all(dir);
}
