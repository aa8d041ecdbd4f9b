// The simulator's command line as scripts and users meet it: --help prints the usage on standard
// output and ends well, wherever it stands on the line; a mistake still ends with 2, the error
// and the usage on standard error, and nothing on standard output (scripts wait for "READY").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runprogram.h"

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
