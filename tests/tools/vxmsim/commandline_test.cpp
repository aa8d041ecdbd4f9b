// The simulator's command line as scripts and users meet it: --help prints the usage on standard
// output and ends well, wherever it stands on the line; a mistake still ends with 2, the error
// and the usage on standard error, and nothing on standard output (scripts wait for "READY").
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

namespace
{

const std::string kSim = std::string(JUVANO_APP_DIR) + "/vxmsim";

} // namespace

TEST(VxmsimCommandLine, HelpPrintsTheUsageOnStandardOutputAndEndsWell)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--help"},
        {"--model", "VXM240", "--help"},
        // Nothing after it is read: an unfinished or wrong rest does not turn it into a mistake.
        {"--help", "--model"},
        {"--help", "--no-such-option", "1"},
    };
    for (const auto& line : lines)
    {
        std::vector<std::string> argv{kSim};
        argv.insert(argv.end(), line.begin(), line.end());
        const yrk::test::ProgramRun run = yrk::test::RunProgram(argv, "", 20000);
        SCOPED_TRACE(line.size() > 1 ? line[0] + " " + line[1] : line[0]);
        EXPECT_EQ(run.exitCode, 0) << run.All();
        EXPECT_EQ(run.out.rfind("usage: vxmsim --model VXM12|VXM240|VXM360 --link PATH\n", 0), 0u)
            << run.out;
        // Every option of the contract is named, the presets too.
        std::string missing;
        for (const char* option :
             {"--serial", "--firmware", "--baud", "--db", "--log", "--deterministic",
              "--gpib-socket", "--address", "--fault", "--hide", "--set", "memory=", "--help"})
            if (run.out.find(option) == std::string::npos)
                missing += std::string(" ") + option;
        EXPECT_EQ(missing, "") << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.find("READY"), std::string::npos);
    }
}

TEST(VxmsimCommandLine, AMistakeEndsWithTwoAndTheUsageOnStandardError)
{
    const struct
    {
        std::vector<std::string> line;
        std::string error;
    } cases[] = {
        {{}, "vxmsim: --model must be VXM12, VXM240 or VXM360\n"},
        {{"--model", "VXM240", "--link"}, "vxmsim: --link needs a value\n"},
        {{"--model", "VXM240", "--link", "x/ttyA", "--set", "nosuch=1"},
         "vxmsim: --set: unknown name nosuch\n"},
        {{"--model", "VXM240", "--link", "x/ttyA", "-h", "1"}, "vxmsim: unknown option -h\n"},
        // An unknown option is named wherever it stands, the last word too.
        {{"--model", "VXM240", "--link", "x/ttyA", "--bogus"}, "vxmsim: unknown option --bogus\n"},
        {{"--bogus", "1", "--model", "VXM240"}, "vxmsim: unknown option --bogus\n"},
        // A value never begins with "--": the word after is the next option.
        {{"--model", "--help"}, "vxmsim: --model needs a value\n"},
        {{"--model", "VXM240", "--link", "--log", "x.log"}, "vxmsim: --link needs a value\n"},
        {{"--model", "VXM240", "--link", "x/ttyA", "extra"}, "vxmsim: unknown argument extra\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        std::vector<std::string> argv{kSim};
        argv.insert(argv.end(), c.line.begin(), c.line.end());
        const yrk::test::ProgramRun run = yrk::test::RunProgram(argv, "", 20000);
        EXPECT_EQ(run.exitCode, 2) << run.All();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.error + "usage: vxmsim ", 0), 0u) << run.err;
    }
}

// A FIFO, a device or a folder named as the command database or the log is refused at once with
// exit 2: opening a FIFO waited for its other end for ever (and SQLite's open outlived SIGTERM),
// and /dev/zero took the log without a word. The paths it serves on, the link and the GPIB socket,
// replace only what an earlier run left there: a user's file or a folder is refused with exit 1
// and left as it stands (the GPIB socket removed a regular file named by mistake). Nothing is
// served: no READY, no link.
TEST(VxmsimCommandLine, AFileOfTheWrongKindIsRefusedAtOnceAndLeftAsItIs)
{
    const std::string dir = yrk::test::MakeTempDir("simfiles");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string notes = dir + "/notes.txt";
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    const std::string link = dir + "/ttyVXM240";
    auto notRegular = [](const std::string& option, const std::string& path, const char* kind)
    { return "vxmsim: " + option + " " + path + " is " + kind + ", not a regular file\n"; };
    const struct
    {
        const char* option;
        std::string path;
        std::string error;
        int exitCode;
    } cases[] = {
        {"--db", fifo, notRegular("--db", fifo, "a FIFO"), 2},
        {"--db", "/dev/zero", notRegular("--db", "/dev/zero", "a device"), 2},
        {"--db", dir, notRegular("--db", dir, "a folder"), 2},
        {"--log", fifo, notRegular("--log", fifo, "a FIFO"), 2},
        {"--log", "/dev/zero", notRegular("--log", "/dev/zero", "a device"), 2},
        {"--log", dir, notRegular("--log", dir, "a folder"), 2},
        {"--link", notes, "vxmsim: " + notes + " exists and is not a symbolic link\n", 1},
        {"--gpib-socket", notes, "vxmsim: " + notes + " exists and is not a socket\n", 1},
        {"--gpib-socket", dir, "vxmsim: " + dir + " exists and is not a socket\n", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        {
            std::ofstream file(notes, std::ios::trunc);
            file << "a user's notes\n";
        }
        const bool otherLink = std::string(c.option) == "--link";
        std::vector<std::string> argv = {kSim, "--model", "VXM240", "--link",
                                         otherLink ? c.path : link};
        if (std::string(c.option) != "--db")
            argv.insert(argv.end(), {"--db", db});
        if (!otherLink)
            argv.insert(argv.end(), {c.option, c.path});
        if (std::string(c.option) == "--gpib-socket")
            argv.insert(argv.end(), {"--address", "5"});
        const yrk::test::ProgramRun run = yrk::test::RunProgram(argv, "", 5000);
        EXPECT_FALSE(run.timedOut) << "still waiting after 5 s";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.All();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
        std::ifstream kept(notes);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "a user's notes\n");
        EXPECT_TRUE(std::filesystem::is_directory(dir));
    }
    // A log that is not there yet is made; a socket left by a simulator that was killed is taken.
    {
        const std::string fresh = dir + "/fresh.log";
        const std::string socket = dir + "/gpib.sock";
        {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strcpy(addr.sun_path, socket.c_str());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        }
        yrk::test::SimOptions opts;
        opts.args = {"--log", fresh, "--gpib-socket", socket, "--address", "5"};
        yrk::test::SimProcess sim(opts);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode)) << "the simulator listens on it";
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
