// Saving whole through a temporary file: the file a name leads to is replaced (links stay links),
// keeps its permissions and group, a new file gets the usual ones, and every failure leaves the
// old file as it was with no temporary file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files/replacingfile.h"
#include "tests/support/filestate.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using yrk::test::ModeOf;
using yrk::test::NamesIn;
namespace fs = std::filesystem;

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Every name in the folder (links included, not followed).
class Folder
{
public:
    Folder() : m_dir(test::MakeTempDir("replacing")) {}
    ~Folder() { fs::remove_all(m_dir); }
    std::string operator/(const std::string& name) const { return m_dir + "/" + name; }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
};

// Runs the block with the process's mask set to mask.
template <typename Block> void WithMask(mode_t mask, Block block)
{
    const mode_t old = ::umask(mask);
    block();
    ::umask(old);
}

// Runs the block with writes beyond `bytes` refused (a full disk stands in; root is stopped by
// it too).
template <typename Block> void WithFileSizeLimit(rlim_t bytes, Block block)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    block();
    ::setrlimit(RLIMIT_FSIZE, &old);
}

} // namespace

TEST(ReplacingFile, TheFileANameLeadsToIsReplacedAndKeepsItsMode)
{
    const struct
    {
        const char* what;
        // The links made first: name -> what it points to (relative to the folder or absolute).
        std::vector<std::pair<std::string, std::string>> links;
        const char* saved;  // the name the save is given
        const char* target; // the file that must hold the new contents
        bool exists;        // the target held an old file (mode 0640)
    } cases[] = {
        {"a plain file", {}, "motor.scp", "motor.scp", true},
        {"a relative link", {{"link.scp", "real/motor.scp"}}, "link.scp", "real/motor.scp", true},
        {"an absolute link", {{"abs.scp", "@/real/motor.scp"}}, "abs.scp", "real/motor.scp", true},
        {"a link to a link",
         {{"first.scp", "second.scp"}, {"second.scp", "real/motor.scp"}},
         "first.scp",
         "real/motor.scp",
         true},
        {"a link whose file is not there yet",
         {{"new.scp", "real/fresh.scp"}},
         "new.scp",
         "real/fresh.scp",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Folder dir;
        fs::create_directory(dir / "real");
        if (c.exists)
            WriteFile(dir / c.target, "old contents\n", 0640);
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to[0] == '@' ? dir.Path() + to.substr(1) : to, dir / name);
        const std::set<std::string> before = NamesIn(dir.Path());
        const std::set<std::string> beforeReal = NamesIn(dir / "real");

        int error = 0;
        WithMask(0022, [&] { ASSERT_TRUE(ReplaceFileContents(dir / c.saved, "new\n", &error)); });
        EXPECT_EQ(error, 0);
        EXPECT_EQ(ReadAll(dir / c.target), "new\n");
        // The old file's mode; a new one the mode of any new file.
        EXPECT_EQ(ModeOf(dir / c.target), c.exists ? 0640u : 0644u);
        for (const auto& [name, to] : c.links)
        {
            ASSERT_TRUE(fs::is_symlink(dir / name)) << name << " is still a link";
            EXPECT_EQ(fs::read_symlink(dir / name).string(),
                      to[0] == '@' ? dir.Path() + to.substr(1) : to);
            EXPECT_EQ(ReadAll(dir / name), "new\n") << "every name sees the new contents";
        }
        // Nothing else is left behind, in either folder.
        std::set<std::string> expected = before, expectedReal = beforeReal;
        const std::string target = c.target;
        if (target.rfind("real/", 0) == 0)
            expectedReal.insert(target.substr(5));
        else
            expected.insert(target);
        EXPECT_EQ(NamesIn(dir.Path()), expected);
        EXPECT_EQ(NamesIn(dir / "real"), expectedReal);
    }
}

TEST(ReplacingFile, ANewFileTakesTheMaskAndAReplacedOneKeepsItsGroup)
{
    Folder dir;
    for (const mode_t mask : {mode_t(0002), mode_t(0077)})
    {
        const std::string path = dir / ("new" + std::to_string(mask) + ".txt");
        WithMask(mask, [&] { ASSERT_TRUE(ReplaceFileContents(path, "x", nullptr)); });
        EXPECT_EQ(ModeOf(path), 0666u & ~mask);
    }
    // A read-only file stays read-only (and is still replaced: the save writes a new file).
    const std::string ro = dir / "readonly.txt";
    WriteFile(ro, "old", 0444);
    ASSERT_TRUE(ReplaceFileContents(ro, "new", nullptr));
    EXPECT_EQ(ReadAll(ro), "new");
    EXPECT_EQ(ModeOf(ro), 0444u);

    if (::geteuid() == 0)
    {
        // Root may give the file any group: the old file's stays.
        const std::string shared = dir / "shared.txt";
        WriteFile(shared, "old", 0640);
        ASSERT_EQ(::chown(shared.c_str(), 0, 4242), 0);
        ASSERT_TRUE(ReplaceFileContents(shared, "new", nullptr));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(shared.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, 4242u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

TEST(ReplacingFile, EveryFailureLeavesTheOldFileWhole)
{
    Folder dir;
    const std::string path = dir / "keep.txt";
    WriteFile(path, "old contents\n", 0640);
    int error = 0;

    // A folder in the file's place, a folder that is not there, a circle of links.
    fs::create_directory(dir / "folder.txt");
    EXPECT_FALSE(ReplaceFileContents(dir / "folder.txt", "new", &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(fs::is_directory(dir / "folder.txt"));
    EXPECT_FALSE(ReplaceFileContents(dir / "none/keep.txt", "new", &error));
    EXPECT_EQ(error, ENOENT);
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_FALSE(ReplaceFileContents(dir / "loop1", "new", &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "loop1"));

    // A write that the disk refuses half-way.
    WithFileSizeLimit(8, [&]
                      { EXPECT_FALSE(ReplaceFileContents(path, std::string(100, 'n'), &error)); });
    EXPECT_EQ(error, EFBIG);

    // A replacement given up, and one forgotten (its object ends without Commit).
    {
        ReplacingFile given;
        ASSERT_TRUE(given.Begin(path));
        ASSERT_EQ(::write(given.Descriptor(), "half", 4), 4);
        given.Discard();
        EXPECT_FALSE(given.Commit()) << "nothing left to commit";
        ReplacingFile forgotten;
        ASSERT_TRUE(forgotten.Begin(path));
        ASSERT_EQ(::write(forgotten.Descriptor(), "half", 4), 4);
    }
    EXPECT_EQ(ReadAll(path), "old contents\n");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(NamesIn(dir.Path()),
              (std::set<std::string>{"keep.txt", "folder.txt", "loop1", "loop2"}))
        << "no temporary file is left";
}

TEST(ReplacingFile, ANameNearTheSystemsLimitIsSavedToo)
{
    // The temporary file's name is longer than the file's own; a name of 250 bytes (the system
    // allows 255) is still saved, new and replaced alike.
    Folder dir;
    const std::string name = std::string(246, 'm') + ".scp";
    for (const char* contents : {"first\n", "second\n"})
    {
        int error = 0;
        ASSERT_TRUE(ReplaceFileContents(dir / name, contents, &error)) << std::strerror(error);
        EXPECT_EQ(ReadAll(dir / name), contents);
        EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{name});
    }

    // A name of two-byte characters lends its temporary file whole characters only.
    std::string umlauts = "x";
    for (int i = 0; i < 123; ++i)
        umlauts += "\xC3\xA4";
    umlauts += ".scp";
    ReplacingFile file;
    ASSERT_TRUE(file.Begin(dir / umlauts)) << std::strerror(file.Error());
    const std::string temporary = fs::path(file.Temporary()).filename().string();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.find("\xC3."), std::string::npos) << "no character cut in two";
    ASSERT_TRUE(file.Commit(false));
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{name, umlauts}));
}

TEST(ReplacingFile, AStreamOverTheDescriptorAndACommitLater)
{
    // As the export writes its parts: a stream over the descriptor, closed by its owner, the
    // names taken only at the end; a moved object carries the replacement with it.
    Folder dir;
    const std::string path = dir / "part.csv";
    WriteFile(path, "old\n", 0600);
    fs::create_symlink("part.csv", dir / "chosen.csv");
    std::vector<ReplacingFile> parts(1);
    ASSERT_TRUE(parts[0].Begin(dir / "chosen.csv"));
    EXPECT_EQ(parts[0].Target(), dir / "part.csv");
    FILE* stream = ::fdopen(parts[0].TakeDescriptor(), "wb");
    ASSERT_NE(stream, nullptr);
    std::fputs("a;b\n", stream);
    ASSERT_EQ(std::fclose(stream), 0);
    parts.emplace_back(); // the vector moves the first object
    EXPECT_EQ(ReadAll(path), "old\n") << "nothing is replaced before the commit";
    ASSERT_TRUE(parts[0].Commit(false));
    EXPECT_EQ(ReadAll(path), "a;b\n");
    EXPECT_TRUE(fs::is_symlink(dir / "chosen.csv"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"part.csv", "chosen.csv"}));
}

// A save killed between the making of its temporary file and its rename leaves that file; the
// next save of the same file removes it, and only it: a temporary file of a save still running
// (its process alive), a killed save's of another file and a file merely named alike stay.
TEST(ReplacingFile, ASaveRemovesWhatKilledSavesOfTheSameFileLeft)
{
    Folder dir;
    const std::string path = dir / "p.jvp";
    WriteFile(path, "old\n", 0644);
    // A save killed halfway, as a crash leaves it: its temporary file half written.
    const auto killedSave = [&](const std::string& target)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ReplacingFile file;
            if (file.Begin(target) && file.Write("half"))
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return child;
    };
    // The names in the folder that begin so.
    const auto begun = [&](const std::string& start)
    {
        size_t n = 0;
        for (const std::string& name : NamesIn(dir.Path()))
            n += name.rfind(start, 0) == 0;
        return n;
    };
    // A save still running in a process that lives on (begun first: a later save's start
    // removes only what dead processes left).
    const pid_t running = ::fork();
    if (running == 0)
    {
        ReplacingFile file;
        if (file.Begin(path))
            ::pause();
        ::_exit(1);
    }
    ASSERT_GT(running, 0);
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{running};
    const std::string live = ".p.jvp." + std::to_string(running) + ".";
    for (int i = 0; i < 500 && begun(live) == 0; ++i)
        ::usleep(10000);
    ASSERT_EQ(begun(live), 1u) << "the running save has begun";
    const std::string killed = ".p.jvp." + std::to_string(killedSave(path)) + ".";
    const std::string other = ".other.jvp." + std::to_string(killedSave(dir / "other.jvp")) + ".";
    ASSERT_EQ(begun(live), 1u);
    ASSERT_EQ(begun(killed), 1u);
    ASSERT_EQ(begun(other), 1u);
    WriteFile(dir / ".p.jvp.notes.part", "mine\n", 0644);

    int error = 0;
    ASSERT_TRUE(ReplaceFileContents(path, "new\n", &error)) << std::strerror(error);
    EXPECT_EQ(ReadAll(path), "new\n");
    EXPECT_EQ(begun(killed), 0u) << "the killed save's file is gone";
    EXPECT_EQ(begun(live), 1u) << "a running save keeps its file";
    EXPECT_EQ(begun(other), 1u) << "another file's leftover waits for that file's save";
    EXPECT_EQ(begun(".p.jvp.notes.part"), 1u);
}
