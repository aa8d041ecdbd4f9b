// Continuous output as the controller's fetch thread meets it on the serial link:
// one definite-length block per cycle, date and time words first.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

using yrk::test::SimOptions;
using yrk::test::SimProcess;
using yrk::test::TtyClient;

namespace
{

// Reads one "#<d><n><bytes>" block and the "\n" after it; empty on time-out.
std::string ReadBlock(TtyClient& tty)
{
    const std::string head = tty.ReadBytes(2);
    if (head.size() < 2 || head[0] != '#' || head[1] < '1' || head[1] > '9')
        return {};
    const std::string count = tty.ReadBytes(size_t(head[1] - '0'));
    const std::string body = tty.ReadBytes(std::stoul(count));
    EXPECT_EQ(tty.ReadBytes(1), "\n");
    return body;
}

uint32_t Word(const std::string& bytes, size_t index)
{
    uint32_t w;
    std::memcpy(&w, bytes.data() + 4 * index, 4);
    return w;
}

float FloatWord(const std::string& bytes, size_t index)
{
    float f;
    std::memcpy(&f, bytes.data() + 4 * index, 4);
    return f;
}

bool HasDatabase()
{
    return ::access(JUVANO_APP_DIR "/dist/vxmcommands.db", R_OK) == 0;
}

} // namespace

TEST(ContinuousOutput, RecordsEachCycleUntilContOff)
{
    if (!HasDatabase())
        GTEST_SKIP() << "the measuring values come from the command database";
    SimOptions opts;
    opts.args = {"--deterministic"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link());
    // The controller's start: language, binary format, query list, output on.
    tty.Write("*CLS;SYST:LANG YRK\nFRMT 1\nCYCL 0.05\n");
    tty.Write("ACTN;*TST? 20;*TST? 21;UTRMS1?;P2?\nCONT ON\n");
    uint64_t previous = 0;
    for (int n = 0; n < 6; ++n)
    {
        const std::string record = ReadBlock(tty);
        ASSERT_EQ(record.size(), 16u) << "record " << n;
        const uint64_t us = (uint64_t(Word(record, 0)) << 32) + Word(record, 1);
        EXPECT_GE(us, previous) << "time never goes back";
        previous = us;
        // UTRMS: 110000 + 1000 for channel 1; P: 800000 + 2000; plus (n mod 8) / 8.
        EXPECT_EQ(FloatWord(record, 2), 111000.0f + float(n % 8) / 8) << n;
        EXPECT_EQ(FloatWord(record, 3), 802000.0f + float(n % 8) / 8) << n;
    }
    tty.Write("CONT OFF\n*OPC?\n");
    // Records already on their way come first; then the answer, then silence.
    std::string block;
    do
        block = ReadBlock(tty);
    while (block.size() == 16);
    EXPECT_EQ(block, std::string(1, '\x01'));
    EXPECT_FALSE(tty.Readable(400));
}

TEST(ContinuousOutput, DropAfterClosesTheLine)
{
    SimOptions opts;
    opts.args = {"--fault", "drop-after=3"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link());
    tty.Write("FRMT 1;CYCL 0.05;ACTN;*TST? 20;*TST? 21\nCONT ON\n");
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(ReadBlock(tty).size(), 8u) << "record " << n;
    // Then the line is gone: reads end (hang-up), and the link is removed.
    char c;
    pollfd p{tty.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, yrk::test::ScaledMs(10000)), 1);
    EXPECT_LE(::read(tty.Fd(), &c, 1), 0);
    struct stat st
    {
    };
    EXPECT_NE(::lstat(sim.Link().c_str(), &st), 0);
    // The simulator itself still ends cleanly.
    sim.Kill(SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(sim.Pid(), &status, 0), sim.Pid());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ContinuousOutput, MalformedAfterBreaksOneBlockAndGoesOn)
{
    SimOptions opts;
    opts.args = {"--fault", "malformed-after=2"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link());
    tty.Write("FRMT 1;CYCL 0.05;ACTN;*TST? 20;*TST? 21\nCONT ON\n");
    for (int n = 0; n < 2; ++n)
        ASSERT_EQ(ReadBlock(tty).size(), 8u) << "record " << n;
    // The third block ends in "X" where its line feed belongs; the fourth is whole.
    EXPECT_EQ(tty.ReadBytes(3), "#18");
    EXPECT_EQ(tty.ReadBytes(8).size(), 8u);
    EXPECT_EQ(tty.ReadBytes(1), "X");
    EXPECT_EQ(ReadBlock(tty).size(), 8u);
}

TEST(ContinuousOutput, HiddenCommandsAreNeitherListedNorUnderstood)
{
    if (!HasDatabase())
        GTEST_SKIP() << "the command list comes from the command database";
    SimOptions opts;
    opts.args = {"--hide", "UTRMS,P"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link());
    tty.Write("shead? 1\n");
    const std::string header = tty.ReadLine();
    ASSERT_GE(header.size(), 3u);
    ASSERT_EQ(header[0], '#');
    const std::string body = tty.ReadBytes(std::stoul(header.substr(2)));
    EXPECT_EQ(body.back(), '\n');
    const std::string lines = "\n" + body;
    EXPECT_NE(lines.find("\nITRMS\n"), std::string::npos);
    EXPECT_EQ(lines.find("\nUTRMS\n"), std::string::npos);
    EXPECT_EQ(lines.find("\nP\n"), std::string::npos);
    tty.Write("UTRMS1?\n");
    EXPECT_EQ(tty.Query("ERRALL?\n"), "-113,\"Undefined header\"\n");
}

namespace
{

struct DigitalCase
{
    const char* model;
    bool deterministic;
    const char* queries; // the digital-input words of the query list
    int words;
    int records;
};

void PrintTo(const DigitalCase& c, std::ostream* out)
{
    *out << c.model << (c.deterministic ? " deterministic" : " model");
}

class DigitalInputsCount : public ::testing::TestWithParam<DigitalCase>
{
};

} // namespace

// Input k is bit k-1 of the record number, modulo 64 per word; the second word holds the next
// six bits. Noise never reaches the inputs, so both signal modes count alike.
TEST_P(DigitalInputsCount, WordsFollowTheRecordNumber)
{
    if (!HasDatabase())
        GTEST_SKIP() << "the measuring values come from the command database";
    const DigitalCase& c = GetParam();
    SimOptions opts;
    opts.model = c.model;
    if (c.deterministic)
        opts.args = {"--deterministic"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link());
    tty.Write("*CLS;SYST:LANG YRK\nFRMT 1\nCYCL 0.05\n");
    tty.Write(std::string("ACTN;*TST? 20;*TST? 21;") + c.queries + "\nCONT ON\n");
    for (int n = 0; n < c.records; ++n)
    {
        const std::string record = ReadBlock(tty);
        ASSERT_EQ(record.size(), size_t(8 + 4 * c.words)) << "record " << n;
        EXPECT_EQ(Word(record, 2), uint32_t(n % 64)) << c.model << " record " << n;
        if (c.words == 2)
        {
            EXPECT_EQ(Word(record, 3), uint32_t(n / 64 % 64)) << c.model << " record " << n;
            EXPECT_EQ(Word(record, 3) * 64 + Word(record, 2), uint32_t(n));
        }
        // D4=1 AND D6=1 (bits 3 and 5) holds first at record 40.
        const bool d4d6 = (Word(record, 2) & 0x28u) == 0x28u;
        if (n <= 40)
        {
            EXPECT_EQ(d4d6, n == 40) << "record " << n;
        }
    }
    tty.Write("CONT OFF\n");
}

INSTANTIATE_TEST_SUITE_P(Models, DigitalInputsCount,
                         ::testing::Values(DigitalCase{"VXM12", true, "DIST?", 1, 42},
                                           DigitalCase{"VXM12", false, "DIST?", 1, 12},
                                           DigitalCase{"VXM240", true, "DIST1?;DIST2?", 2, 66},
                                           DigitalCase{"VXM360", false, "DIST1?;DIST2?", 2, 12}));
