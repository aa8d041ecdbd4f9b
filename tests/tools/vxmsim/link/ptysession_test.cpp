// The simulator as the controller meets it: a real pseudo-terminal, raw mode,
// command lines in, answers out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

using yrk::test::SimOptions;
using yrk::test::SimProcess;
using yrk::test::TtyClient;

namespace
{

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

} // namespace

TEST(PtySession, IdentityOfEachModelWithSerialAndFirmware)
{
    for (const std::string model : {"VXM12", "VXM240", "VXM360"})
    {
        SimOptions opts;
        opts.model = model;
        opts.args = {"--serial", "98765", "--firmware", "3.091"};
        SimProcess sim(opts);
        EXPECT_NE(sim.Link().find("tty"), std::string::npos);
        TtyClient tty(sim.Link());
        EXPECT_EQ(tty.Query("*IDN?\n"), "YRK," + model + ",98765,3.091\n");
    }
}

TEST(PtySession, DefaultIdentityHasNumericSerialAndFirmware)
{
    SimProcess sim;
    TtyClient tty(sim.Link());
    // The device search sends three identity queries and keeps the text before ";".
    const std::string answer = tty.Query("*idn?;*idn?;*idn?\n");
    EXPECT_TRUE(
        std::regex_match(answer, std::regex(R"((YRK,VXM240,[0-9]+,[0-9]\.[0-9]{3});\1;\1\n)")))
        << answer;
}

TEST(PtySession, BinaryFormatSendsDefiniteLengthBlocks)
{
    SimProcess sim;
    TtyClient tty(sim.Link());
    tty.Write("FRMT 1\n*OPC?;*IDN?;FRMT?\n");
    const std::string idn = "YRK,VXM240,123456,2.120";
    const std::string expected =
        std::string("#11\x01", 4) + "#2" + std::to_string(idn.size()) + idn + "#14";
    const std::string got = tty.ReadBytes(expected.size() + 5);
    ASSERT_EQ(got.substr(0, expected.size()), expected);
    EXPECT_EQ(Word(got, expected.size()), 1u);
    EXPECT_EQ(got.back(), '\n');
    EXPECT_EQ(tty.Query("FRMT 0;*OPC?\n"), "1\n");
}

TEST(PtySession, ErrorQueueLanguagesAndClock)
{
    SimProcess sim;
    TtyClient tty(sim.Link());
    // What the controller does on connecting, then a query of an unknown command.
    tty.Write("*CLS;SYST:LANG YRK\n");
    tty.Write("NOSUCH?\n");
    EXPECT_FALSE(tty.Readable(300)) << "an unknown query is not answered";
    EXPECT_EQ(tty.Query("ERRALL?\n"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(tty.Query("ERRALL?\n"), "0,\"No error\"\n");

    tty.Write("DATE 2029,3,4;TIME 5,6,7\n");
    EXPECT_EQ(tty.Query("DATE?\n"), "2029,03,04\n");
    EXPECT_EQ(tty.Query("TIME?\n").substr(0, 7), "05,06,0");

    // Releasing the instrument: text format, SCPI language, local.
    tty.Write("FRMT 0\nLANG SCPI\nGTL\n");
    EXPECT_EQ(tty.Query(":syst:lang?;:syst:date?\n"), "SCPI;2029,03,04\n");
    EXPECT_EQ(tty.Query(":SYST:ERR:ALL?\n"), "0,\"No error\"\n");
}

TEST(PtySession, LogHoldsEveryLineWithControlBytesEscaped)
{
    SimProcess sim;
    {
        TtyClient tty(sim.Link());
        tty.Write("*IDN?\n");
        tty.ReadLine();
        // A "\n" inside quotes does not end the line; a tab and a bell are escaped.
        tty.Write("FORM \"line one\nline two\"\tx\a\r\n*OPC?\n");
        EXPECT_EQ(tty.ReadLine(), "1\n");
    }
    // Each line is on disk as soon as it was answered.
    EXPECT_EQ(sim.LoggedLines(), (std::vector<std::string>{
                                     "*IDN?", "FORM \"line one\\nline two\"\\tx\\x07", "*OPC?"}));
}

TEST(PtySession, BytesAtAnotherSpeedAreIgnored)
{
    SimOptions opts;
    opts.args = {"--baud", "38400"};
    SimProcess sim(opts);
    TtyClient tty(sim.Link(), B115200);
    tty.Write("*IDN?\n");
    EXPECT_FALSE(tty.Readable(500));
    tty.SetSpeed(B38400);
    EXPECT_EQ(tty.Query("*IDN?\n"), "YRK,VXM240,123456,2.120\n");
    EXPECT_EQ(sim.LoggedLines(), std::vector<std::string>{"*IDN?"})
        << "misread bytes are not logged either";
}

TEST(PtySession, Faults)
{
    {
        SimOptions opts;
        opts.args = {"--fault", "silent"};
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        tty.Write("*IDN?\n*OPC?\n");
        EXPECT_FALSE(tty.Readable(1000));
        EXPECT_EQ(sim.LoggedLines().size(), 2u) << "a silent instrument still listens";
    }
    {
        // Two answers, then it takes and logs lines (carrying none of them out) but answers
        // nothing more; lines without an answer do not count.
        SimOptions opts;
        opts.args = {"--fault", "silent-after=2"};
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        tty.Write("CYCL 0.5\n");
        EXPECT_EQ(tty.Query("*OPC?\n"), "1\n");
        EXPECT_EQ(tty.Query("CYCL?\n"), "0.5\n");
        tty.Write("CYCL 1\n*IDN?\n");
        EXPECT_FALSE(tty.Readable(1000));
        EXPECT_EQ(sim.LoggedLines(),
                  (std::vector<std::string>{"CYCL 0.5", "*OPC?", "CYCL?", "CYCL 1", "*IDN?"}));
    }
    {
        SimOptions opts;
        opts.args = {"--fault", "slow"};
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(tty.Query("*OPC?\n", 20000), "1\n");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    }
    {
        SimOptions opts;
        opts.args = {"--fault", "garbage"};
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        const std::string answer = tty.Query("*IDN?\n");
        ASSERT_FALSE(answer.empty());
        EXPECT_NE(answer.rfind("YRK,", 0), 0u);
    }
}

TEST(PtySession, FreezingForTheProblemReportIsAcceptedInAnyCase)
{
    // With and without the command database.
    for (bool database : {true, false})
    {
        SimOptions opts;
        if (!database)
            opts.args = {"--db", ""};
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        tty.Write("inim\nINIM\nInIm\n");
        EXPECT_EQ(tty.Query("ERRALL?\n"), "0,\"No error\"\n") << database;
    }
}

TEST(PtySession, StopsOnSignalAndRemovesTheLink)
{
    for (int sig : {SIGTERM, SIGINT})
    {
        SimProcess sim;
        const std::string link = sim.Link();
        ASSERT_EQ(::access(link.c_str(), F_OK), 0);
        sim.Kill(sig);
        int status = 0;
        ASSERT_EQ(::waitpid(sim.Pid(), &status, 0), sim.Pid());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat st
        {
        };
        EXPECT_NE(::lstat(link.c_str(), &st), 0);
        EXPECT_NE(::lstat((link + ".lock").c_str(), &st), 0);
    }
}

// A second simulator on a link that a live one serves is refused with exit 2 and leaves the link
// to it; it took the link over and, when it ended, removed it, and the first served on
// unreachable. A lock left by a killed simulator does not stand in the way.
TEST(PtySession, ALinkInUseIsRefusedAndOneOfAKilledSimulatorIsTaken)
{
    SimProcess sim;
    const std::vector<std::string> second = {JUVANO_APP_DIR "/vxmsim", "--model", "VXM12", "--link",
                                             sim.Link()};
    const yrk::test::ProgramRun run = yrk::test::RunProgram(second, "", 5000);
    EXPECT_FALSE(run.timedOut) << "the second simulator serves: " << run.out;
    EXPECT_EQ(run.exitCode, 2) << run.All();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vxmsim: the link " + sim.Link() +
                           " is in use by another simulator (process " + std::to_string(sim.Pid()) +
                           ")\n");
    {
        TtyClient tty(sim.Link());
        EXPECT_EQ(tty.Query("*IDN?\n").rfind("YRK,VXM240,", 0), 0u) << "the first one answers";
    }

    sim.Kill(SIGKILL);
    sim.End();
    ASSERT_TRUE(std::filesystem::exists(sim.Link() + ".lock")) << "a killed one leaves its lock";
    EXPECT_NO_THROW(sim.StartAgain());
    TtyClient tty(sim.Link());
    EXPECT_EQ(tty.Query("*IDN?\n").rfind("YRK,VXM240,", 0), 0u);
}

TEST(PtySession, BadCommandLinesAreRefused)
{
    const struct
    {
        std::string model;
        std::vector<std::string> args;
    } bad[] = {{"VXM999", {}},
               {"VXM240", {"--baud", "12345"}},
               {"VXM240", {"--fault", "sometimes"}},
               {"VXM240", {"--fault", "drop-after=x"}},
               {"VXM240", {"--fault", "silent-after=-1"}},
               {"VXM240", {"--address", "7"}}, // without --gpib-socket
               {"VXM240", {"--serial", "abc"}},
               {"VXM240", {"--unknown"}},
               // A mistyped preset would pass unseen and leave the instrument as it was.
               {"VXM240", {"--set", "memroy=90000"}},
               {"VXM240", {"--set", "=5"}},
               {"VXM240", {"--db", "/nonexistent/vxmcommands.db"}}};
    for (const auto& c : bad)
    {
        SimOptions opts;
        opts.model = c.model;
        opts.args = c.args;
        EXPECT_THROW(SimProcess{opts}, std::runtime_error) << c.model << " " << c.args.size();
    }
}

// Without --db the simulator reads the command database beside the program, whatever folder it
// was started in: its command list is the one an explicit --db gives.
TEST(PtySession, WithoutDbTheDatabaseBesideTheProgramIsRead)
{
    // "shead? 1": a header line "#<n><count>", then the list of that many bytes.
    auto commands = [](TtyClient& tty)
    {
        const std::string header = tty.Query("shead? 1\n");
        if (header.size() < 3 || header[0] != '#')
            return header;
        return tty.ReadBytes(std::stoul(header.substr(2)));
    };
    std::string withDb;
    {
        SimProcess sim;
        TtyClient tty(sim.Link());
        withDb = commands(tty);
    }
    ASSERT_NE(("\n" + withDb).find("\nUTRMS\n"), std::string::npos) << withDb;
    const std::string empty = yrk::test::MakeTempDir("simcwd");
    for (const std::string& cwd : {std::string("/"), empty, std::string(JUVANO_SOURCE_DIR)})
    {
        SimOptions opts;
        opts.database = false;
        opts.cwd = cwd;
        SimProcess sim(opts);
        TtyClient tty(sim.Link());
        EXPECT_EQ(commands(tty), withDb) << cwd;
    }
    ::rmdir(empty.c_str());
}

// Every preset the tests and scripts use is listed by the usage text and taken; none other is.
TEST(PtySession, TheUsageListsEveryPresetItTakes)
{
    const auto usage = yrk::test::RunProgram({JUVANO_APP_DIR "/vxmsim"});
    EXPECT_NE(usage.exitCode, 0);
    const size_t set = usage.err.find("[--set ");
    ASSERT_NE(set, std::string::npos) << usage.err;
    const std::string text = usage.err.substr(set);
    const struct
    {
        const char* name;
        const char* value;
    } presets[] = {
        {"channels", "1,3"},       {"options", "0"},        {"memory", "90000"},
        {"wiring", "3,-1"},        {"mode", "3"},           {"menus", "0"},
        {"memclear", "1"},         {"lostwave", "1"},       {"transients", "1"},
        {"overrange", "I2:105.3"}, {"failquery", "FILT:1"}, {"nofrequency", "2"},
    };
    for (const auto& p : presets)
    {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(--set |\\|)") + p.name + "=")))
            << text;
        SimOptions opts;
        opts.model = "VXM360";
        opts.args = {"--set", std::string(p.name) + "=" + p.value};
        EXPECT_NO_THROW(SimProcess{opts});
    }
    const std::regex listed(R"((--set |\|)([a-z]+)=)");
    size_t names = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), listed);
         it != std::sregex_iterator(); ++it)
        ++names;
    EXPECT_EQ(names, std::size(presets)) << "a preset listed but not tried here";
}
