// Reading a file whole within a bound: a file on the disk is read byte for byte; what is no
// such file (a folder, a FIFO, a device) and what is larger than the bound are refused with
// their reason, at once, and leave no bytes behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/readfile.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
namespace fs = std::filesystem;

namespace
{

class ReadFile : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = test::MakeTempDir("readfile"); }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    std::string m_dir;
};

} // namespace

TEST_F(ReadFile, AFileOnTheDiskIsReadWholeUpToItsBound)
{
    // Larger than one read, with zero bytes and both line ends in it.
    std::string large;
    for (int i = 0; large.size() < 300000; ++i)
        large += "x=" + std::to_string(i) + std::string(1, '\0') + (i % 2 ? "\r\n" : "\n");
    const struct
    {
        const char* name;
        std::string bytes;
        size_t bound;
        ReadFileResult result;
    } cases[] = {
        {"empty", "", 16, ReadFileResult::Ok},
        {"large", large, large.size(), ReadFileResult::Ok},
        {"one over", "12345678901234567", 16, ReadFileResult::TooLarge},
        {"far over", large, 16 * 1024, ReadFileResult::TooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = "before";
        int error = -1;
        EXPECT_EQ(ReadFileContents(Put(c.name, c.bytes), c.bound, bytes, &error), c.result);
        EXPECT_EQ(bytes, c.result == ReadFileResult::Ok ? c.bytes : std::string());
        EXPECT_EQ(error, 0);
    }

    // A file whose size the system does not know beforehand (it says 0) is bounded while it is
    // read.
    std::string bytes;
    EXPECT_EQ(ReadFileContents("/proc/self/status", 1 << 20, bytes), ReadFileResult::Ok);
    EXPECT_NE(bytes.find("Pid:"), std::string::npos);
    EXPECT_EQ(ReadFileContents("/proc/self/status", 16, bytes), ReadFileResult::TooLarge);
    EXPECT_EQ(bytes, "");
}

TEST_F(ReadFile, WhatIsNoFileOnTheDiskIsRefusedAtOnce)
{
    // A FIFO would wait for a writer, a device never ends or gives nothing; each is refused
    // without a byte read.
    test::GuardedFifo fifo(Path("fifo.scp"));
    fs::create_directory(Path("folder.scp"));
    for (const std::string& path :
         {fifo.Path(), Path("folder.scp"), std::string("/dev/zero"), std::string("/dev/null")})
    {
        SCOPED_TRACE(path);
        std::string bytes = "before";
        EXPECT_EQ(ReadFileContents(path, 1 << 20, bytes), ReadFileResult::NotAFile);
        EXPECT_EQ(bytes, "");
    }
    EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on until the guard wrote to it";

    std::string bytes = "before";
    int error = 0;
    EXPECT_EQ(ReadFileContents(Path("missing.scp"), 16, bytes, &error), ReadFileResult::CannotOpen);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(bytes, "");
}
