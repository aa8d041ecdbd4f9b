// Script files on disk, read back with python3: bytes kept per line-end setting, the degree
// sign kept, failed saves that leave the old file (also for root, through a file size limit).
#include <gtest/gtest.h>

#include "controller/scripteditor/core/scriptfile.h"
#include "controller/scripteditor/core/scripttext.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace yrk;

namespace
{

class ScriptFiles : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = test::MakeTempDir("scpfile"); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const char* name) const { return m_dir + "/" + name; }
    static void Put(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The file's bytes as python3 reads them, as a Python bytes literal.
    static std::string PythonBytes(const std::string& path)
    {
        const auto run =
            test::RunProgram({"/usr/bin/python3", "-c",
                              "import sys; print(repr(open(sys.argv[1],'rb').read()))", path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out.substr(0, run.out.find_last_not_of('\n') + 1);
    }

    std::string m_dir;
};

} // namespace

TEST_F(ScriptFiles, OpenAndSaveKeepLineFeedsWhateverTheSetting)
{
    // A file is read with LF line ends; with DOS the text is written as it stands, so a DOS
    // file opened and saved again has LF line ends too.
    const struct
    {
        int eol;
        const char* bytes;
        const char* python;
    } cases[] = {
        {SCRIPT_EOL_DOS,
         "# 20\xB0"
         "C\nx=1;\n",
         "b'# 20\\xb0C\\nx=1;\\n'"},
        {SCRIPT_EOL_UNIX,
         "# 20\xB0"
         "C\nx=1;\n",
         "b'# 20\\xb0C\\nx=1;\\n'"},
        {SCRIPT_EOL_DOS,
         "# 20\xB0"
         "C\r\nx=1;\r\n",
         "b'# 20\\xb0C\\nx=1;\\n'"},
    };
    for (const auto& c : cases)
    {
        Put(Path("in.scp"), c.bytes);
        wxString text, error;
        ASSERT_TRUE(ReadScriptFile(Path("in.scp"), text, error)) << error;
        ASSERT_TRUE(WriteScriptFile(Path("out.scp"), text, c.eol, error)) << error;
        EXPECT_EQ(PythonBytes(Path("out.scp")), c.python);
    }
}

TEST_F(ScriptFiles, LineEndsAsTheSettingSays)
{
    // Lines opened from a file end in LF, lines typed afterwards in CR LF: DOS keeps both, Unix
    // makes every line end LF.
    const wxString text = "a=1;\nb=2;\r\nc=3;\r\n";
    wxString error;
    ASSERT_TRUE(WriteScriptFile(Path("dos.scp"), text, SCRIPT_EOL_DOS, error));
    ASSERT_TRUE(WriteScriptFile(Path("unix.scp"), text, SCRIPT_EOL_UNIX, error));
    EXPECT_EQ(PythonBytes(Path("dos.scp")), "b'a=1;\\nb=2;\\r\\nc=3;\\r\\n'");
    EXPECT_EQ(PythonBytes(Path("unix.scp")), "b'a=1;\\nb=2;\\nc=3;\\n'");
    struct stat st;
    ASSERT_EQ(stat(Path("dos.scp").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // A replaced file keeps its permissions; no temporary file stays behind.
    chmod(Path("dos.scp").c_str(), 0640);
    ASSERT_TRUE(WriteScriptFile(Path("dos.scp"), "x=1;\n", SCRIPT_EOL_DOS, error));
    ASSERT_EQ(stat(Path("dos.scp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(ScriptFiles, AFailedSaveLeavesTheOldFile)
{
    Put(Path("old.scp"), "old=1;\r\n");
    wxString error;
    // A file size limit stops the write for root as well.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written =
        WriteScriptFile(Path("old.scp"), wxString('x', 200) + ";\n", SCRIPT_EOL_DOS, error);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("old.scp"), wxString::npos) << error;
    EXPECT_EQ(PythonBytes(Path("old.scp")), "b'old=1;\\r\\n'");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "the temporary file is removed";

    EXPECT_FALSE(WriteScriptFile(Path("nofolder/x.scp"), "x", SCRIPT_EOL_DOS, error));
    EXPECT_NE(error.find("x.scp"), wxString::npos);
    std::filesystem::create_directory(Path("dir.scp"));
    EXPECT_FALSE(WriteScriptFile(Path("dir.scp"), "x", SCRIPT_EOL_DOS, error));
    EXPECT_TRUE(std::filesystem::is_directory(Path("dir.scp")));

    wxString text = "kept";
    EXPECT_FALSE(ReadScriptFile(Path("missing.scp"), text, error));
    EXPECT_EQ(text, "kept");
    EXPECT_NE(error.find("missing.scp"), wxString::npos);
}

TEST_F(ScriptFiles, WhatIsNoScriptIsRefusedWithItsReason)
{
    // A FIFO named as a script is refused at once (it would wait for a writer), a file larger
    // than any script before its bytes are read; the text stays as it was.
    test::GuardedFifo fifo(Path("fifo.scp"));
    // Sparse: it takes no room on the disk.
    Put(Path("huge.scp"), "");
    std::filesystem::resize_file(Path("huge.scp"), MaxScriptFileSize + 1);
    const struct
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo.Path(), "not a regular file"},
        {Path("huge.scp"), "larger than 16 MB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        wxString text = "kept", error;
        EXPECT_FALSE(ReadScriptFile(c.path, text, error));
        EXPECT_EQ(text, "kept");
        EXPECT_NE(error.find(c.path), wxString::npos) << error;
        EXPECT_NE(error.find(c.reason), wxString::npos) << error;
    }
    EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on until the guard wrote to it";
}

TEST_F(ScriptFiles, ALinkStaysALink)
{
    Put(Path("real.scp"), "a\n");
    std::filesystem::create_symlink(Path("real.scp"), Path("link.scp"));
    wxString error;
    ASSERT_TRUE(WriteScriptFile(Path("link.scp"), "b=1;\n", SCRIPT_EOL_UNIX, error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.scp")));
    EXPECT_EQ(PythonBytes(Path("real.scp")), "b'b=1;\\n'");
}
