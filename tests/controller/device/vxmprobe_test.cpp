// The vxmprobe program of the demo against the simulator.
#include "controller/device/link/session/vxmwaits.h"
#include "tests/controller/device/config/hostileconfig.h"
#include "tests/support/babbler.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Runs the program with these arguments (no shell); its exit code and output.
int RunProgram(const std::vector<std::string>& args, std::string& output)
{
    // Built before the fork: the child only calls what is safe after it.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        output.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kProbe = JUVANO_APP_DIR "/vxmprobe";

TEST(VxmProbe, PrintsIdentityDateTimeAndErrorsOverSerialAndGpib)
{
    yrk::test::SimOptions opts;
    opts.model = "VXM360";
    opts.gpib = true;
    yrk::test::SimProcess sim(opts);
    yrk::test::UseGpibDouble({sim.GpibSocket()});
    for (const auto& args : {std::vector<std::string>{kProbe, sim.Link()},
                             std::vector<std::string>{kProbe, "--gpib", "5", "--buffered"}})
    {
        std::string out;
        EXPECT_EQ(RunProgram(args, out), 0) << out;
        EXPECT_NE(out.find("Identity   YRK,VXM360,"), std::string::npos) << out;
        EXPECT_NE(out.find("Date       "), std::string::npos) << out;
        EXPECT_NE(out.find("Time       "), std::string::npos) << out;
        EXPECT_NE(out.find("Errors     0,\"No error\""), std::string::npos) << out;
    }
}

TEST(VxmProbe, FailsClearly)
{
    ::setenv("JUVANO_GPIB_LIBRARY", "/nonexistent/libgpib.so", 1);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{kProbe, "/nonexistent/ttyZ"}, "the port did not open"},
        {{kProbe, "--gpib", "5"}, "GPIB not available"},
        {{kProbe}, "usage"},
        {{kProbe, "--baud", "fast", "/dev/null"}, "usage"},
        {{kProbe, "/dev/null", "--form", "form.txt"}, "usage"},
    };
    for (const auto& [args, text] : cases)
    {
        std::string out;
        EXPECT_NE(RunProgram(args, out), 0) << text;
        EXPECT_NE(out.find(text), std::string::npos) << out;
    }
}

} // namespace

TEST(VxmProbe, AMistakeOnTheCommandLineIsNamedAndEndsWithTwo)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "a TTY or --gpib ADDRESS is needed"},
        // An unknown option is named wherever it stands, the last word too.
        {{"/dev/null", "--bogus"}, "unknown option --bogus"},
        {{"--bogus", "/dev/null"}, "unknown option --bogus"},
        // A value never begins with "--": the word after is the next option.
        {{"/dev/null", "--db"}, "--db needs a value"},
        {{"/dev/null", "--save-config", "--db", "x.db"}, "--save-config needs a value"},
        {{"--baud", "fast", "/dev/null"}, "--baud needs a number"},
        {{"/dev/null", "/dev/zero"}, "unknown argument /dev/zero"},
        {{"/dev/null", "--form", "form.txt"}, "--form goes with --report"},
        {{"/dev/null", "--save-config", "a.vxm", "--load-config", "b.vxm"},
         "--save-config and --load-config exclude each other"},
        {{"/dev/null", "--search"}, "--search takes no other option"},
    };
    for (const auto& [line, error] : cases)
    {
        SCOPED_TRACE(error);
        std::vector<std::string> args{kProbe};
        args.insert(args.end(), line.begin(), line.end());
        std::string out;
        EXPECT_EQ(RunProgram(args, out), 2) << out;
        EXPECT_EQ(out.rfind("vxmprobe: " + error + "\nusage: vxmprobe ", 0), 0u) << out;
    }
}

TEST(VxmProbe, SavesAndLoadsAConfigurationAndFailsOnlyWithAReason)
{
    const std::string dir = yrk::test::MakeTempDir("probecfg");
    const std::string file = dir + "/probe.vxm";
    {
        yrk::test::SimOptions opts;
        opts.model = "VXM12";
        yrk::test::SimProcess sim(opts);
        std::string out;
        EXPECT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", file}, out), 0) << out;
        EXPECT_NE(out.find("Done Configuration saved. (100)"), std::string::npos) << out;
        EXPECT_EQ(::access(file.c_str(), R_OK), 0);
    }
    {
        yrk::test::SimOptions opts;
        opts.model = "VXM12";
        yrk::test::SimProcess sim(opts);
        std::string out;
        EXPECT_EQ(RunProgram({kProbe, sim.Link(), "--load-config", file}, out), 0) << out;
        EXPECT_NE(out.find("Done Upload finished. (100)"), std::string::npos) << out;
        EXPECT_TRUE(sim.WaitForLastLogged("GTL"));
    }
    {
        // The file belongs to another model: the message is printed and the exit code says so.
        yrk::test::SimOptions opts;
        opts.model = "VXM240";
        yrk::test::SimProcess sim(opts);
        std::string out;
        EXPECT_EQ(RunProgram({kProbe, sim.Link(), "--load-config", file}, out), 1) << out;
        EXPECT_NE(out.find("error: The selected configuration file can only be used with a VXM12"),
                  std::string::npos)
            << out;
        out.clear();
        EXPECT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", dir + "/no/such/x.vxm"}, out), 1)
            << out;
        EXPECT_NE(out.find("error: Error writing configuration to file."), std::string::npos)
            << out;
        out.clear();
        EXPECT_EQ(
            RunProgram({kProbe, sim.Link(), "--save-config", file, "--load-config", file}, out), 2)
            << "one transfer at a time";
        // A FIFO named as the configuration file or as the report's form is refused at once as
        // no regular file, never waited on.
        yrk::test::GuardedFifo fifo(dir + "/fifo.vxm");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{kProbe, sim.Link(), "--load-config", fifo.Path()},
              std::vector<std::string>{kProbe, sim.Link(), "--report", dir + "/r.pdf", "--form",
                                       fifo.Path()}})
        {
            out.clear();
            EXPECT_EQ(RunProgram(args, out), 1) << out;
            EXPECT_NE(out.find("it is not a regular file"), std::string::npos) << out;
        }
        EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on";
    }
    std::filesystem::remove_all(dir);
}

// An instrument silent from the start, or falling silent after some answers: the program ends
// within the one time-out of the question left unanswered (the error query after it included; a
// setting's upload waits for its completion) with the reason, not one time-out per question.
TEST(VxmProbe, ASilentInstrumentEndsTheProgramWithinOneTimeOut)
{
    const std::string dir = yrk::test::MakeTempDir("probesilent");
    const std::string file = dir + "/probe.vxm";
    {
        yrk::test::SimProcess sim;
        std::string out;
        ASSERT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", file}, out), 0) << out;
    }
    const struct
    {
        const char* name;
        const char* fault;
        std::vector<std::string> args;
        const char* told;
        yrk::VXMWait wait;
    } cases[] = {
        {"identity", "silent", {}, "the instrument gave no valid identity", yrk::VXMWait::Answer},
        {"save",
         "silent-after=6",
         {"--save-config", dir + "/saved.vxm"},
         "does not answer",
         yrk::VXMWait::Answer},
        {"load",
         "silent-after=6",
         {"--load-config", file},
         "does not answer",
         yrk::VXMWait::Completion},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        yrk::test::SimOptions opts;
        opts.args = {"--fault", c.fault};
        yrk::test::SimProcess sim(opts);
        std::vector<std::string> args = {kProbe, sim.Link()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto start = std::chrono::steady_clock::now();
        const yrk::test::ProgramRun run = yrk::test::RunProgram(args, "", 60000);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %.1f s\n", c.name, took);
        EXPECT_EQ(run.exitCode, 1) << run.All();
        EXPECT_NE(run.All().find(c.told), std::string::npos) << run.All();
        EXPECT_LT(took, yrk::VXMWaitMs(c.wait) / 1000.0 * yrk::test::WaitScale() + 2.0)
            << run.All();
    }
    std::filesystem::remove_all(dir);
}

// An instrument whose answer never ends ("1.234E+00," for ever): the answer is cut at the
// longest one the instrument gives, the program ends with the reason, and its memory stays small.
TEST(VxmProbe, AnAnswerWithoutEndCostsLittleMemory)
{
    yrk::test::Babbler babbler;
    ASSERT_FALSE(babbler.Link().empty());
    const auto start = std::chrono::steady_clock::now();
    const yrk::test::ProgramRun run = yrk::test::RunProgram({kProbe, babbler.Link()}, "", 30000);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("babbled %zu bytes, peak %ld kB, %.1f s\n", babbler.Sent(), run.peakKb, took);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.All();
    EXPECT_NE(run.All().find("the instrument gave no valid identity"), std::string::npos)
        << run.All();
    EXPECT_GT(babbler.Sent(), 1u << 16) << "the answer went on past the longest one";
    EXPECT_LT(run.peakKb, 100 * 1024) << run.All();
    EXPECT_LT(took, 10.0 * yrk::test::WaitScale()) << run.All();
}

// Started from any working folder (the checkout's root, an empty folder), the program finds the
// files of its application folder beside itself: the command database and the report's template
// archive. The user's own files stay relative to the working folder.
TEST(VxmProbe, EveryActionRunsFromAnotherWorkingFolder)
{
    const std::string dir = yrk::test::MakeTempDir("probecwd");
    yrk::test::SimOptions opts;
    opts.model = "VXM12";
    yrk::test::SimProcess sim(opts);
    const std::string root = JUVANO_SOURCE_DIR;
    struct Case
    {
        const char* what;
        std::string cwd;
        std::vector<std::string> args;
        const char* printed;
        std::string made;
    } cases[] = {
        {"identity", root, {}, "Identity   YRK,VXM12,", ""},
        {"saved configuration",
         dir,
         {"--save-config", "saved.vxm"},
         "Done Configuration saved.",
         dir + "/saved.vxm"},
        {"loaded configuration", dir, {"--load-config", "saved.vxm"}, "Done Upload finished.", ""},
        {"report from the checkout",
         root,
         {"--report", dir + "/r.pdf"},
         "Report saved.",
         dir + "/r.pdf"},
        {"report into the working folder",
         dir,
         {"--report", "here.pdf"},
         "Report saved.",
         dir + "/here.pdf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {kProbe, sim.Link()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const yrk::test::ProgramRun run = yrk::test::RunProgram(args, c.cwd);
        EXPECT_EQ(run.exitCode, 0) << run.All();
        EXPECT_NE(run.All().find(c.printed), std::string::npos) << run.All();
        EXPECT_EQ(run.All().find("Action aborted."), std::string::npos) << run.All();
        if (!c.made.empty())
        {
            EXPECT_TRUE(std::filesystem::exists(c.made)) << c.made;
        }
    }
    std::filesystem::remove_all(dir);
}

// A configuration file is mailed between benches: rows that name commands of the instrument
// rather than settings of its model are never sent, and a load that did not write every value
// (rows refused, a value the instrument refused) ends with exit code 1 and names them.
TEST(VxmProbe, ALoadSendsOnlyTheModelsSettingsAndFailsUnlessEveryValueWasWritten)
{
    const std::string dir = yrk::test::MakeTempDir("probecommands");
    const std::string saved = dir + "/saved.vxm";
    yrk::test::SimOptions opts;
    opts.model = "VXM240";
    yrk::test::SimProcess sim(opts);
    {
        std::string out;
        ASSERT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", saved}, out), 0) << out;
    }
    const struct Case
    {
        const char* what;
        const char* sql;
        int exitCode;
        std::vector<std::string> printed;
    } cases[] = {
        {"the file as saved", "", 0, {"Done Upload finished. (100)"}},
        {"commands among the rows",
         "INSERT INTO config VALUES ('*RST', 0, 0, '0', 0, 0, '');"
         "INSERT INTO config VALUES ('*TST', 0, 0, '0', 0, 0, '12');"
         "INSERT INTO config VALUES ('RESET', 0, 0, '0', 0, 0, '');",
         1,
         {"error: The following entry is no setting of the VXM240 that can be written and is "
          "therefore not sent: *RST",
          "not sent: *TST", "not sent: RESET", "error: Values not written: 3 of 28.",
          "Done Upload finished. Values not written: 3 of 28. (100)"}},
        {"a value the instrument refuses",
         "UPDATE config SET value = '9' WHERE name = 'MODE';",
         1,
         {"The command MODE has caused the following error:",
          "error: Values not written: 1 of 25. MODE"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = dir + "/edited.vxm";
        std::filesystem::copy_file(saved, file, std::filesystem::copy_options::overwrite_existing);
        if (*c.sql)
        {
            const auto edit = yrk::test::RunProgram({"/usr/bin/sqlite3", file, c.sql});
            ASSERT_EQ(edit.exitCode, 0) << edit.All();
        }
        const size_t mark = sim.LoggedLines().size();
        std::string out;
        EXPECT_EQ(RunProgram({kProbe, sim.Link(), "--load-config", file}, out), c.exitCode) << out;
        for (const std::string& text : c.printed)
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
        const std::vector<std::string> lines = sim.LoggedLines();
        for (size_t i = mark; i < lines.size(); ++i)
        {
            for (const char* command : {"*RST ", "*TST ", "RESET "})
                EXPECT_NE(lines[i].rfind(command, 0), 0u) << lines[i];
        }
    }
    std::filesystem::remove_all(dir);
}

// The report freezes the instrument's measuring values ("inim") and reads its settings; the
// script in the instrument's memory (its factory script here) stays as it was.
TEST(VxmProbe, AProblemReportLeavesTheInstrumentsScript)
{
    const std::string dir = yrk::test::MakeTempDir("probescript");
    yrk::test::SimOptions opts;
    opts.model = "VXM240";
    yrk::test::SimProcess sim(opts);
    std::string before;
    {
        yrk::test::TtyClient tty(sim.Link());
        before = tty.Query("FRMT 0;FORM?;*TST? 10\n");
    }
    ASSERT_NE(before.find("EFF.%=P:1/S:1*100;"), std::string::npos) << before;
    std::string out;
    ASSERT_EQ(RunProgram({kProbe, sim.Link(), "--report", dir + "/r.pdf"}, out), 0) << out;
    const std::vector<std::string> lines = sim.LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "inim"), lines.end());
    yrk::test::TtyClient tty(sim.Link());
    EXPECT_EQ(tty.Query("FRMT 0;FORM?;*TST? 10\n"), before);
    std::filesystem::remove_all(dir);
}

// Configuration files made to cost or to slip something past the checks: a table "config" that
// computes its values (a generated column, also one besides the seven), one of a module with
// hidden columns, a view in its place, more rows than any configuration holds, a value longer
// than any setting takes (and one of a megabyte), settings the file marks read-only or leaves
// unmarked, changes that only a WAL file beside it holds, values their settings do not take (a
// command behind a blank, nothing, numbers beyond the setting's kind, a word), a setting given
// twice. Each load stays within a small bound of memory, writes nothing beside the file, and
// sends what it sends only as the command database's settings; whatever is refused or left out
// is named. A table of the program's columns in another order, or with one more stored column
// (of another program's version), is read by the columns' names.
TEST(VxmProbe, HostileConfigurationFilesCostLittleAndNothingPassesUnnamed)
{
    const std::string dir = yrk::test::MakeTempDir("probehostile");
    const std::string saved = dir + "/saved.vxm";
    yrk::test::SimOptions opts;
    opts.model = "VXM240";
    yrk::test::SimProcess sim(opts);
    {
        std::string out;
        ASSERT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", saved}, out), 0) << out;
    }
    const auto sqlite = [](const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/sqlite3"};
        argv.insert(argv.end(), args.begin(), args.end());
        const yrk::test::ProgramRun made = yrk::test::RunProgram(argv);
        EXPECT_EQ(made.exitCode, 0) << made.All();
    };
    // A copy of the saved file, edited.
    const auto edited = [&](const std::string& name, const std::vector<std::string>& sql)
    {
        const std::string file = dir + "/" + name;
        std::filesystem::copy_file(saved, file, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args = {file};
        args.insert(args.end(), sql.begin(), sql.end());
        sqlite(args);
        return file;
    };
    const char* const kDamaged = "error: Error reading configuration from file.";
    const char* const kTooLong = "The command CYCL has caused the following error:\nThe value is "
                                 "longer than any setting takes. It was not sent.";
    const struct Case
    {
        const char* what;
        std::function<std::string()> make; // the file to load
        int exitCode;
        std::vector<std::string> printed;
        std::vector<std::string> sent;        // set lines the instrument must have received
        std::vector<std::string> neverPrefix; // no line received begins so
        bool nothingSent = false;             // no set line at all
    } cases[] = {
        {"a generated column",
         [&]
         {
             const std::string file = dir + "/generated.vxm";
             sqlite({file, yrk::test::GeneratedColumnConfigSql()});
             return file;
         },
         1,
         {kDamaged},
         {},
         {},
         true},
        {"a table of a module with hidden columns",
         [&]
         {
             return edited("hidden.vxm",
                           {"ALTER TABLE config RENAME TO stored;"
                            "CREATE VIRTUAL TABLE config USING fts4(name, readonly, priority, "
                            "modes, suffix, groups, value);"
                            "INSERT INTO config SELECT * FROM stored; DROP TABLE stored;"});
         },
         1,
         {kDamaged},
         {},
         {},
         true},
        {"a view in place of the table",
         [&]
         {
             return edited("view.vxm",
                           {"ALTER TABLE config RENAME TO stored;"
                            "CREATE VIEW config AS SELECT name, readonly, priority, modes, "
                            "suffix, groups, value || printf('%.*c', 4000000, '0') AS value "
                            "FROM stored;"});
         },
         1,
         {kDamaged},
         {},
         {},
         true},
        {"three hundred thousand rows",
         [&]
         {
             return edited("rows.vxm", {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < 300000) INSERT INTO config SELECT "
                                        "'XX' || i, 0, 9, '0', 0, 0, '1' FROM n;"});
         },
         1,
         {kDamaged},
         {},
         {},
         true},
        {"a value longer than any setting takes",
         [&]
         {
             return edited("long.vxm", {"UPDATE config SET value = printf('%.300c', '1') "
                                        "WHERE name = 'CYCL';"});
         },
         1,
         {kTooLong, "error: Values not written: 1 of 25. CYCL"},
         {"MODE 0;*opc?"},
         {"CYCL 1"}},
        {"a value of a megabyte",
         [&]
         {
             return edited("mega.vxm", {"UPDATE config SET value = printf('%.1000000c', '1') "
                                        "WHERE name = 'CYCL';"});
         },
         1,
         {kTooLong, "error: Values not written: 1 of 25. CYCL"},
         {"MODE 0;*opc?"},
         {"CYCL 1"}},
        {"settings marked read-only or left unmarked",
         [&]
         {
             return edited("readonly.vxm",
                           {"UPDATE config SET readonly = NULL, value = '0.5' WHERE name = 'CYCL';"
                            "UPDATE config SET readonly = 1, value = '2' WHERE name = 'AVER';"});
         },
         0,
         {"Done Upload finished. (100)"},
         {"CYCL 0.5;*opc?", "AVER 2;*opc?"},
         {}},
        {"a change only the WAL beside it holds",
         [&]
         {
             const std::string source = edited("walsource.vxm", {});
             const std::string file = dir + "/wal.vxm";
             // Copied while the change is in the WAL only (it goes into the file when the last
             // connection closes).
             sqlite({source, "PRAGMA journal_mode=WAL;", "PRAGMA wal_autocheckpoint=0;",
                     "UPDATE config SET value = '0.7' WHERE name = 'CYCL';",
                     ".shell cp " + source + " " + file + " && cp " + source + "-wal " + file +
                         "-wal"});
             return file;
         },
         0,
         {"Done Upload finished. (100)"},
         {"CYCL 0.2;*opc?"},
         {"CYCL 0.7"}},
        {"the columns in another order",
         [&]
         {
             return edited("reordered.vxm",
                           {"CREATE TABLE moved (value VARCHAR(255), groups INTEGER, suffix "
                            "INTEGER, modes VARCHAR(20), priority INTEGER, readonly INTEGER, name "
                            "VARCHAR(8) NOT NULL);"
                            "INSERT INTO moved (value, groups, suffix, modes, priority, readonly, "
                            "name) SELECT value, groups, suffix, modes, priority, readonly, name "
                            "FROM config;"
                            "DROP TABLE config; ALTER TABLE moved RENAME TO config;"
                            "UPDATE config SET value = '0.7' WHERE name = 'CYCL';"});
         },
         0,
         {"Done Upload finished. (100)"},
         {"CYCL 0.7;*opc?", "MODE 0;*opc?"},
         {}},
        {"a stored column more",
         [&]
         {
             return edited("column.vxm", {"ALTER TABLE config ADD COLUMN note TEXT;"
                                          "UPDATE config SET note = 'bench 2', value = '0.6' "
                                          "WHERE name = 'CYCL';"});
         },
         0,
         {"Done Upload finished. (100)"},
         {"CYCL 0.6;*opc?", "MODE 0;*opc?"},
         {}},
        {"a generated column besides the seven",
         [&]
         {
             return edited("computed.vxm", {"ALTER TABLE config ADD COLUMN note AS "
                                            "(printf('%.*c', 4000000, '0')) VIRTUAL;"});
         },
         1,
         {kDamaged},
         {},
         {},
         true},
        // The values of settings that the settings do not take: each named and counted, none
        // sent, the good ones sent.
        {"a command behind a blank",
         [&] {
             return edited("blank.vxm",
                           {"UPDATE config SET value = '0 *RST' WHERE name = 'MODE';"});
         },
         1,
         {"The command MODE has caused the following error:\nThe value is more than one word. It "
          "was not sent.",
          "error: Values not written: 1 of 25. MODE"},
         {"CYCL 0.2;*opc?"},
         {"MODE "}},
        {"an empty value",
         [&] { return edited("empty.vxm", {"UPDATE config SET value = '' WHERE name = 'WIRE';"}); },
         1,
         {"The command WIRE has caused the following error:\nThe value is empty. It was not sent.",
          "error: Values not written: 1 of 25. WIRE"},
         {"CYCL 0.2;*opc?", "MODE 0;*opc?"},
         {"WIRE "}},
        {"numbers beyond what the settings hold",
         [&]
         {
             return edited("range.vxm",
                           {"UPDATE config SET value = '3.5e+300' WHERE name = 'CYCL';"
                            "UPDATE config SET value = '4294967296' WHERE name = 'AVER';"});
         },
         1,
         {"The command CYCL has caused the following error:\nThe value is outside what the "
          "setting takes. It was not sent.",
          "The command AVER has caused the following error:\nThe value is outside what the "
          "setting takes. It was not sent.",
          "error: Values not written: 2 of 25. "},
         {"MODE 0;*opc?"},
         {"CYCL ", "AVER "}},
        {"a word where the setting takes a number",
         [&]
         { return edited("word.vxm", {"UPDATE config SET value = 'fast' WHERE name = 'CYCL';"}); },
         1,
         {"The command CYCL has caused the following error:\nThe setting takes a number and the "
          "value is none. It was not sent.",
          "error: Values not written: 1 of 25. CYCL"},
         {"MODE 0;*opc?"},
         {"CYCL "}},
        {"a setting given twice",
         [&]
         {
             return edited("twice.vxm", {"INSERT INTO config VALUES ('CYCL', 0, 99, '0;1;2;3;4', "
                                         "0, 0, '0.7');"});
         },
         0,
         {"error: The following setting is given more than once; only its first value is sent: "
          "CYCL",
          "Done Upload finished. (100)"},
         {"CYCL 0.2;*opc?"},
         {"CYCL 0.7"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = c.make();
        std::error_code ignored;
        const auto sizeBefore = std::filesystem::file_size(file, ignored);
        const size_t mark = sim.LoggedLines().size();
        const yrk::test::ProgramRun run = yrk::test::RunProgram(
            {kProbe, sim.Link(), "--load-config", file}, "", yrk::test::ScaledMs(60000));
        EXPECT_FALSE(run.timedOut) << run.All().substr(0, 4000);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.All().substr(0, 4000);
        EXPECT_LT(run.peakKb, 100 * 1024) << "kB at the peak";
        for (const std::string& text : c.printed)
        {
            EXPECT_NE(run.All().find(text), std::string::npos) << text << "\n"
                                                               << run.All().substr(0, 4000);
        }
        // Nothing written beside the user's file, and the file as it was.
        EXPECT_FALSE(std::filesystem::exists(file + "-shm"));
        EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
        EXPECT_EQ(std::filesystem::file_size(file, ignored), sizeBefore);
        if (!c.nothingSent)
        {
            EXPECT_TRUE(sim.WaitForLastLogged("GTL"));
        }
        const std::vector<std::string> lines = sim.LoggedLines(mark);
        for (const std::string& set : c.sent)
            EXPECT_NE(std::find(lines.begin(), lines.end(), set), lines.end())
                << set << "\n"
                << yrk::test::JoinedLines(lines).substr(0, 4000);
        for (const std::string& line : lines)
        {
            for (const std::string& prefix : c.neverPrefix)
                EXPECT_NE(line.rfind(prefix, 0), 0u) << line.substr(0, 200);
            if (c.nothingSent)
            {
                EXPECT_EQ(line.find(";*opc?"), std::string::npos) << line.substr(0, 200);
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// Where a configuration (or a problem report) is saved: what is no file on the disk (a FIFO, a
// folder) is refused before the instrument is asked for anything, in the words of every
// program's file rule; a file that holds no configuration (a text file, a file cut short by a
// transfer that failed) is replaced, since the user chose it.
TEST(VxmProbe, ASaveChecksItsTargetFirstAndReplacesAFileThatHoldsNoConfiguration)
{
    const std::string dir = yrk::test::MakeTempDir("probesavetarget");
    yrk::test::SimOptions opts;
    opts.model = "VXM12";
    yrk::test::SimProcess sim(opts);
    const std::string saved = dir + "/saved.vxm";
    {
        std::string out;
        ASSERT_EQ(RunProgram({kProbe, sim.Link(), "--save-config", saved}, out), 0) << out;
    }
    yrk::test::GuardedFifo fifo(dir + "/fifo.vxm");
    const std::string folder = dir + "/folder.vxm";
    std::filesystem::create_directory(folder);
    const std::string text = dir + "/notes.vxm";
    std::ofstream(text) << "not a configuration\n";
    const std::string cut = dir + "/cut.vxm";
    {
        std::ifstream in(saved, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    // The first line that the instrument gets of each action's work.
    const std::string download = "shead? 1", report = "inim";
    const struct Case
    {
        const char* what;
        std::string option;
        std::string path;
        int exitCode;
        std::string printed;
        const std::string& began;
    } cases[] = {
        {"a FIFO", "--save-config", fifo.Path(), 1,
         "error: Cannot open '" + fifo.Path() + "': it is not a regular file.", download},
        {"a folder", "--save-config", folder, 1,
         "error: Cannot open '" + folder + "': it is not a regular file.", download},
        {"a FIFO for the problem report", "--report", fifo.Path(), 1,
         "vxmprobe: Cannot open '" + fifo.Path() + "': it is not a regular file.", report},
        {"a text file", "--save-config", text, 0, "Done Configuration saved. (100)", download},
        {"a file cut short", "--save-config", cut, 0, "Done Configuration saved. (100)", download},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t mark = sim.LoggedLines().size();
        const yrk::test::ProgramRun run = yrk::test::RunProgram(
            {kProbe, sim.Link(), c.option, c.path}, "", yrk::test::ScaledMs(60000));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.All();
        EXPECT_NE(run.All().find(c.printed), std::string::npos) << run.All();
        const std::vector<std::string> lines = sim.LoggedLines(mark);
        if (c.exitCode != 0)
        {
            EXPECT_EQ(std::find(lines.begin(), lines.end(), c.began), lines.end())
                << "the work began\n"
                << yrk::test::JoinedLines(lines);
            continue;
        }
        // The new file holds the configuration, as a load reads it.
        const auto rows = yrk::test::RunProgram(
            {"/usr/bin/sqlite3", c.path, "SELECT value FROM config WHERE name = 'MODE';"});
        EXPECT_EQ(rows.exitCode, 0) << rows.All();
        EXPECT_EQ(rows.out, "0\n") << rows.All();
    }
    EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(dir);
}

// An instrument that stops answering in the middle of a download, and whose line then goes: the
// values it did not give are counted and named, the end says how many, and the exit code is 1.
// The file chosen keeps what it held (a configuration cut short replaces none). The end said
// only "Error reading configuration." and counted nothing.
TEST(VxmProbe, ADownloadCutShortCountsWhatWasNotRead)
{
    const std::string dir = yrk::test::MakeTempDir("probecutshort");
    const std::string file = dir + "/kept.vxm";
    {
        yrk::test::SimProcess full;
        std::string out;
        ASSERT_EQ(RunProgram({kProbe, full.Link(), "--save-config", file}, out), 0) << out;
    }
    std::string before;
    {
        std::ifstream in(file, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The identity and the setting list, then ten of the 28 values (the identity, date and time
    // among them) are answered.
    yrk::test::SimOptions opts;
    opts.args = {"--fault", "silent-after=12"};
    yrk::test::SimProcess sim(opts);
    yrk::test::ProgramRun run;
    std::thread probe(
        [&]
        {
            run = yrk::test::RunProgram({kProbe, sim.Link(), "--save-config", file}, "",
                                        yrk::test::ScaledMs(60000));
        });
    // The first question left unanswered; then the instrument is switched off.
    const bool asked = sim.WaitForLogged("ISCL1?;ISCL2?;ISCL3?;ISCL4?", 30000);
    sim.Kill(SIGKILL);
    probe.join();
    ASSERT_TRUE(asked) << yrk::test::JoinedLines(sim.LoggedLines());
    EXPECT_EQ(run.exitCode, 1) << run.All();
    EXPECT_NE(run.out.find("error: Values not read: 18 of 28. ISCL, CYCL, AVER, "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Failed Error reading configuration. Values not read: 18 of 28. (-1)"),
              std::string::npos)
        << run.out;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    std::filesystem::remove_all(dir);
}
