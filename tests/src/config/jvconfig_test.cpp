// The configuration store's file ~/.Juvano as other programs meet it while the store writes it:
// there at every moment and whole (a reader in a loop beside many writes), a write on a full
// disk refused with the system's reason and the file as it was, and a value written again as it
// stood writes nothing.
#include <gtest/gtest.h>

#include <wx/config.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "src/config/jvconfig.h"
#include "tests/support/filestate.h"
#include "tests/support/fulldisk.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// HOME in a folder of the test's own for the block, the store's file in it.
class Home
{
public:
    explicit Home(const std::string& dir) : m_dir(dir)
    {
        const char* old = std::getenv("HOME");
        m_old = old ? old : "";
        ::setenv("HOME", m_dir.c_str(), 1);
    }
    ~Home() { ::setenv("HOME", m_old.c_str(), 1); }
    std::string Store() const { return m_dir + "/.Juvano"; }

private:
    std::string m_dir;
    std::string m_old;
};

} // namespace

TEST(ConfigStore, ThereIsAWholeSettingsFileAtEveryMomentOfManyWrites)
{
    const std::string dir = test::MakeTempDir("configstore");
    const Home home(dir);
    auto config = OpenJuvanoConfig();
    ASSERT_TRUE(WriteFlushed(*config, key::AppDir, wxString("/opt/juvano")));
    ASSERT_TRUE(WriteFlushed(*config, key::NumDigits, 9L));

    std::atomic<bool> stop{false};
    std::atomic<long> looks{0}, missing{0}, partial{0};
    // One reader looks for the file's name as often as it can (a gap between the old file's
    // removal and the new one's rename is a few microseconds wide), one reads it whole.
    std::thread looker(
        [&]
        {
            struct stat st
            {
            };
            while (!stop)
            {
                if (::stat(home.Store().c_str(), &st) != 0)
                    missing += errno == ENOENT;
                ++looks;
            }
        });
    std::thread reader(
        [&]
        {
            while (!stop)
            {
                const int fd = ::open(home.Store().c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                {
                    missing += errno == ENOENT;
                    continue;
                }
                std::string text;
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    text.append(buffer, size_t(n));
                ::close(fd);
                ++looks;
                partial += text.find("appdir=/opt/juvano\n") == std::string::npos ||
                           text.find("numdigits=") == std::string::npos;
            }
        });
    // Each write changes the text: the file is written every time.
    bool written = true;
    for (int i = 0; i < 300 && written; ++i)
        written = WriteFlushed(*config, key::NumDigits, long(3 + i % 6));
    stop = true;
    looker.join();
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(missing.load(), 0) << "the file was missing at " << missing << " of " << looks
                                 << " looks";
    EXPECT_EQ(partial.load(), 0) << "a file cut short, or without what was written before";
    EXPECT_NE(ReadAll(home.Store()).find("numdigits=8\n"), std::string::npos)
        << ReadAll(home.Store());
    EXPECT_EQ(test::NamesIn(dir), std::set<std::string>{".Juvano"}) << "nothing left beside it";
    std::filesystem::remove_all(dir);
}

// A value written again as it stands changes nothing: the file is not written (it is the same
// file afterwards), so that a store on a full or read-only disk fails only where it must.
TEST(ConfigStore, AValueWrittenAgainAsItStandsWritesNothing)
{
    const std::string dir = test::MakeTempDir("configsame");
    const Home home(dir);
    {
        auto config = OpenJuvanoConfig();
        ASSERT_TRUE(WriteFlushed(*config, key::NumDigits, 4L));
    }
    struct stat before = {};
    ASSERT_EQ(::stat(home.Store().c_str(), &before), 0);
    auto config = OpenJuvanoConfig();
    EXPECT_TRUE(WriteFlushed(*config, key::NumDigits, 4L));
    struct stat after = {};
    ASSERT_EQ(::stat(home.Store().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_TRUE(WriteFlushed(*config, key::NumDigits, 5L));
    ASSERT_EQ(::stat(home.Store().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new value is written";
    std::filesystem::remove_all(dir);
}

// HOME on a disk with no byte free: the write fails with the system's reason, the file keeps
// what it held, and nothing is left beside it.
TEST(ConfigStore, AWriteOnAFullHomeFailsWithTheSystemsReason)
{
    test::FullDisk disk("confighome");
    if (!disk.Ok())
        GTEST_SKIP() << "no file system of the test's own: " << disk.Why();
    const Home home(disk.Dir());
    auto config = OpenJuvanoConfig();
    ASSERT_TRUE(WriteFlushed(*config, key::NumDigits, 4L));
    const std::string before = ReadAll(home.Store());
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(WriteFlushed(*config, key::RecordDir, wxString(std::string(8192, 'r'))));
    EXPECT_EQ(ConfigSaveError(*config), ENOSPC);
    EXPECT_EQ(ReadAll(home.Store()), before);
    EXPECT_EQ(disk.Names(), std::set<std::string>{".Juvano"});
    disk.Empty();
}
