// The command set as it comes from a command database: measuring values,
// settings, the command list, hidden commands and continuous-output records.
// A small fixture database shows each rule; one test checks the shipped file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sqlite3.h>
#include <unistd.h>

#include "tests/support/vxmsimprocess.h"
#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

using namespace yrk::sim;

namespace
{

// name, scpi, type, suffix, groups, list, datatype
const char* const kFixture = R"sql(
CREATE TABLE "VXM240" (shortname TEXT PRIMARY KEY, scpiname TEXT, scriptname TEXT,
  type TEXT NOT NULL, suffix INTEGER, "groups" INTEGER, list TEXT, modes TEXT, unit TEXT,
  datatype TEXT, abstract TEXT, abstract_de TEXT, scriptsyntax TEXT, minfirmware TEXT);
INSERT INTO "VXM240" (shortname, scpiname, type, suffix, "groups", list, modes, datatype) VALUES
 ('UTRMS', ':MEAS:VOLT:TRMS', 'm', 4, 0, '', '0;1;2;3;4', 'float'),
 ('UHARM', ':MEAS:HARM:VOLT', 'm', 4, 0, '(0:99)', '3', 'float'),
 ('MCNT', ':MEAS:COUN', 'm', 0, 0, '', '0', 'long'),
 ('URNG', ':SENS:VOLT:RANG', 'rw', 4, 0, '', '0', 'float'),
 ('FILT', ':SENS:FILT', 'rw', 0, 1, '', '0', 'long'),
 ('CYCL', ':SENS:CYCL', 'rw', 0, 0, '', '0', 'float'),
 ('START', ':INIT', 'w', 0, 0, '', '0', ''),
 ('*IDN', '*IDN', 'rc', 0, 0, '', '0', 'string'),
 ('ACTN', ':MEAS:ACT', 'w', 0, 0, '', '0', 'commaseparated'),
 ('CONT', ':MEAS:CONT', 'w', 0, 0, '', '0', ''),
 ('*TST', '*TST', 'r', 0, 0, '', '0', ''),
 ('SHEAD', ':SYST:HEAD', 'r', 0, 0, '', '0', 'binarystringlist');
)sql";

// Each test gets a folder and database file of its own, so nothing carries over between tests.
// Make then reads that file through the same two steps the shipped-database test uses:
// LoadCommandDatabase, then BuildCommandTable.
class DatabaseCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = yrk::test::MakeTempDir("simdb");
        m_path = m_dir + "/fixture.db";
        sqlite3* db = nullptr;
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // is why m_dir is set first.
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, kFixture, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // With deterministic set, values follow from the command name, channel and list index and can
    // be compared exactly. Without it they come from the signal model with its noise, so tests
    // need tolerances.
    Instrument Make(std::vector<std::string> hidden = {}, bool deterministic = true)
    {
        CommandSetOptions options;
        std::string error;
        // EXPECT rather than ASSERT: the ASSERT macros leave with a plain return, which does not
        // compile in a function that returns an Instrument.
        EXPECT_TRUE(LoadCommandDatabase(m_path, "VXM240", options.database, error)) << error;
        options.hidden = std::move(hidden);
        InstrumentConfig config;
        config.deterministic = deterministic;
        return Instrument(config, BuildCommandTable(options));
    }

    std::string m_dir, m_path;
};

float FloatAt(const std::string& bytes, size_t at)
{
    // Copied rather than cast, because floats in an answer start at odd places such as byte 3,
    // right behind a block header. The caller makes sure that four bytes follow at.
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

} // namespace

TEST_F(DatabaseCommands, MeasuringValuesByChannelAndList)
{
    Instrument inst = Make();
    // UTRMS: byte sum 411 -> 11 -> 110000 + 1000 per channel; UHARM: 381 -> 81; MCNT: 306 -> 6.
    EXPECT_EQ(inst.ExecuteLine("UTRMS1?;UTRMS4?;utrms?;:MEAS:VOLT:TRMS2?"),
              "111000;114000;111000;112000\n");
    // The list index is added on top of the channel: 810000 + 2 * 1000 + 3 = 812003 for the first
    // value.
    EXPECT_EQ(inst.ExecuteLine("UHARM2? (03:05)"), "812003,812004,812005\n");
    // Without a range the whole list (0:99) is answered: 99 values of six digits with a comma,
    // then the last with the line end, 700 bytes in all.
    EXPECT_EQ(inst.ExecuteLine("UHARM1?").size(), std::string("811000,").size() * 99 + 7);
    EXPECT_EQ(inst.ExecuteLine("MCNT?"), "60000\n");

    inst.ExecuteLine("FRMT 1");
    const std::string binary = inst.ExecuteLine("UTRMS3?;UHARM3? (00:01)");
    // Each answer is a block of its own with no separator: "#", the number of length digits, the
    // length, then the raw floats. Here "#14" with 4 bytes, "#18" with 8, and one line end for the
    // whole line.
    ASSERT_EQ(binary.size(), 3 + 4 + 3 + 8 + 1u);
    EXPECT_EQ(binary.substr(0, 3), "#14");
    EXPECT_EQ(FloatAt(binary, 3), 113000.0f);
    EXPECT_EQ(binary.substr(7, 3), "#18");
    EXPECT_EQ(FloatAt(binary, 10), 813000.0f);
    EXPECT_EQ(FloatAt(binary, 14), 813001.0f);

    inst.ExecuteLine("FRMT 0");
    // One error per command, queued in this order: channel 5 of 4, index 100 of a list that ends
    // at 99, a range that runs backwards, and a measuring value used as a setting.
    inst.ExecuteLine("UTRMS5?;UHARM1? (98:100);UHARM1? (5:4);UTRMS1 3");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-114,\"Header suffix out of range\",-222,\"Data out of range\",-222,\"Data out "
              "of range\",-113,\"Undefined header\"\n");
}

TEST_F(DatabaseCommands, MeasuringValuesFollowTheSignalModel)
{
    Instrument inst = Make({}, false);
    const double u = std::atof(inst.ExecuteLine("UTRMS2?").c_str());
    EXPECT_NEAR(u, SignalModel::Value(Quantity::VoltageRms, 2), 0.01 * u);
    const std::string harmonics = inst.ExecuteLine("UHARM1? (01:03)");
    double h1, h2, h3;
    ASSERT_EQ(std::sscanf(harmonics.c_str(), "%lf,%lf,%lf", &h1, &h2, &h3), 3);
    // The range starts at index 1, so h1 is the fundamental. The ratio is compared, not the
    // amplitudes.
    EXPECT_NEAR(h3 / h1, SignalModel::kVoltageH3, 1e-3);
    EXPECT_EQ(h2, 0.0);
}

// "INIM" freezes the measuring values while a problem report reads the settings: each answers
// what it first answered after the freeze, until the instrument is given back to local
// operation or reset. The settings stay as they were.
TEST_F(DatabaseCommands, InimFreezesTheMeasuringValuesUntilLocalOperationOrAReset)
{
    // The signal model is needed here: deterministic answers repeat anyway and would hide whether
    // the freeze works.
    Instrument inst = Make({}, false);
    // Asks the same line eight times and counts the different answers: 1 means frozen, more means
    // the noise gets through.
    const auto distinctAnswers = [&inst]
    {
        std::set<std::string> answers;
        for (int i = 0; i < 8; ++i)
            answers.insert(inst.ExecuteLine("UTRMS2?;UHARM1? (01:03);UTRMS3?"));
        return answers.size();
    };
    ASSERT_GT(distinctAnswers(), 1u) << "the signal model's noise shows";
    for (const char* release : {"GTL", "*RST"})
    {
        SCOPED_TRACE(release);
        inst.ExecuteLine("CYCL 0.5");
        inst.ExecuteLine("INIM");
        EXPECT_EQ(distinctAnswers(), 1u);
        // Read before the release, since *RST would put CYCL back to its default.
        EXPECT_EQ(inst.ExecuteLine("CYCL?"), "0.5\n");
        inst.ExecuteLine(release);
        EXPECT_GT(distinctAnswers(), 1u);
    }
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
}

TEST_F(DatabaseCommands, SettingsByChannelAndGroup)
{
    Instrument inst = Make();
    EXPECT_EQ(inst.ExecuteLine("CYCL?;URNG2?;FILT? 1"), "0.2;300;0\n") << "defaults";
    // The forms configuration upload writes: value per channel, value then group.
    inst.ExecuteLine("URNG1 150;URNG2 600;FILT 3 0;FILT 5 1;CYCL 0.5;START");
    // URNG3 was never set and keeps its default of 300, and "FILT?" without a group reads group 0,
    // hence 3 again.
    EXPECT_EQ(inst.ExecuteLine("URNG1?;URNG2?;URNG3?;FILT? 0;FILT? 1;FILT?;CYCL?"),
              "150;600;300;3;5;3;0.5\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");

    // "FILT f" without a group sets group 0 (the sampling set-up sends it so).
    inst.ExecuteLine("FILT;FILT 3 2;FILT x 1;URNG2 high;URNG9 1;CYCL");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-109,\"Missing parameter\",-222,\"Data out of range\",-104,\"Data type "
              "error\",-104,\"Data type error\",-114,\"Header suffix out of range\",-109,"
              "\"Missing parameter\"\n");
    // "FILT x 1" was aimed at this group, which still holds the 5 set earlier.
    EXPECT_EQ(inst.ExecuteLine("FILT? 1"), "5\n") << "refused settings change nothing";

    inst.ExecuteLine("*RST");
    EXPECT_EQ(inst.ExecuteLine("URNG1?;FILT? 0;CYCL?"), "300;0;0.2\n");
}

TEST_F(DatabaseCommands, CommandListIsTheDatabaseMinusHidden)
{
    // "mcnt" in lower case checks that hiding ignores case.
    Instrument inst = Make({"URNG", "mcnt"});
    const std::string answer = inst.ExecuteLine("shead? 1");
    const size_t headerEnd = answer.find('\n');
    // Must hold before the split: with npos, headerEnd + 1 would wrap to 0 and the body would be
    // the whole answer.
    ASSERT_NE(headerEnd, std::string::npos);
    const std::string header = answer.substr(0, headerEnd);
    const std::string body = answer.substr(headerEnd + 1);
    ASSERT_EQ(header[0], '#');
    // The digit after "#" counts the length digits. The body here is 54 bytes, line ends included,
    // so the header is "#254": four characters, two of them length.
    EXPECT_EQ(size_t(header[1] - '0'), header.size() - 2);
    EXPECT_EQ(std::stoul(header.substr(2)), body.size());
    EXPECT_EQ(body, "UTRMS\nUHARM\nFILT\nCYCL\nSTART\n*IDN\nACTN\nCONT\n*TST\nSHEAD\n");

    // A hidden command is not understood either, in none of its forms.
    inst.ExecuteLine("URNG1?;:SENS:VOLT:RANG1?;MCNT?");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-113,\"Undefined header\",-113,\"Undefined "
                                           "header\",-113,\"Undefined header\"\n");
    // The list has the same form in the binary format.
    inst.ExecuteLine("FRMT 1");
    EXPECT_EQ(inst.ExecuteLine("SHEAD? 1"), answer);
}

TEST_F(DatabaseCommands, ContinuousOutputRecords)
{
    Instrument inst = Make();
    inst.ExecuteLine("CONT ON");
    EXPECT_FALSE(inst.IsOutputRunning()) << "no query list yet";
    inst.ExecuteLine("ACTN;*TST? 20;*TST? 21;NOPE?");
    // The list has one bad query, indices beyond 99, and that leaves no list to run: the CONT ON
    // that follows is refused as the first one was.
    inst.ExecuteLine("ACTN;*TST? 20;*TST? 21;UHARM2? (200:201)");
    inst.ExecuteLine("CONT ON");
    EXPECT_FALSE(inst.IsOutputRunning());
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-221,\"Settings conflict\",-113,\"Undefined header\",-222,\"Data out of "
              "range\",-221,\"Settings conflict\"\n");

    inst.ExecuteLine("FRMT 1;CYCL 0.05;ACTN;*TST? 20;*TST? 21;UTRMS2?;UHARM1? (00:01)");
    inst.ExecuteLine("CONT ON");
    ASSERT_TRUE(inst.IsOutputRunning());
    const int64_t first = inst.NextRecordDueMs();
    // The cycle is 50 ms; the bound of 40 leaves 10 ms for the time that passes between CONT ON
    // and this line.
    EXPECT_GE(first, SteadyNowMs() + 40) << "the first record comes one cycle after CONT ON";
    uint64_t previous = 0;
    for (int n = 0; n < 10; ++n)
    {
        ASSERT_EQ(inst.NextRecordDueMs(), first + 50 * n) << "cycles on a fixed grid";
        // Records are made by hand at their due time, so the test never waits. Each call moves the
        // next due time on by one cycle.
        const std::string record = inst.MakeRecord(first + 50 * n);
        // One block of five words and a line end.
        ASSERT_EQ(record.size(), 4 + 20 + 1u);
        EXPECT_EQ(record.substr(0, 4), "#220");
        EXPECT_EQ(record.back(), '\n');
        uint32_t date, time;
        std::memcpy(&date, record.data() + 4, 4);
        std::memcpy(&time, record.data() + 8, 4);
        // The first two words, from *TST? 20 and 21, are the high and low half of one microsecond
        // count.
        const uint64_t us = (uint64_t(date) << 32) + time;
        EXPECT_GE(us, previous) << "time never goes back";
        previous = us;
        // Deterministic records add n eighths and start over after eight: record 3 holds
        // 112000.375, record 8 holds 112000 again. Eighths are exact in a float of this size, so
        // EXPECT_EQ is enough.
        const double fraction = (n % 8) / 8.0;
        EXPECT_EQ(FloatAt(record, 12), float(112000 + fraction));
        EXPECT_EQ(FloatAt(record, 16), float(811000 + fraction));
        EXPECT_EQ(FloatAt(record, 20), float(811001 + fraction));
    }
    const int64_t clockMs = inst.Clock().NowMs();
    // Divided by 1000 to compare milliseconds. The wide tolerance covers records made up to 450 ms
    // ahead of their time.
    EXPECT_NEAR(double(previous / 1000), double(clockMs), 2000.0);
    // A loop that fell behind skips the missed cycles instead of bursting.
    inst.MakeRecord(first + 50 * 20);
    // The next record was due at first + 500; one made at first + 1000 moves it to first + 1050,
    // not first + 550.
    EXPECT_EQ(inst.NextRecordDueMs(), first + 50 * 21);
    inst.ExecuteLine("CONT OFF");
    EXPECT_FALSE(inst.IsOutputRunning());
}

TEST_F(DatabaseCommands, MissingTableOrFileIsAnError)
{
    std::vector<DbCommand> rows;
    std::string error;
    // The fixture holds a VXM240 table and no other, and the error has to name the model that was
    // asked for.
    EXPECT_FALSE(LoadCommandDatabase(m_path, "VXM12", rows, error));
    EXPECT_NE(error.find("VXM12"), std::string::npos);
    EXPECT_FALSE(LoadCommandDatabase(m_dir + "/none.db", "VXM240", rows, error));
    // A model word is a value, never SQL.
    EXPECT_FALSE(LoadCommandDatabase(m_path, "VXM240\" UNION SELECT 1 --", rows, error));
}

TEST(ShippedDatabase, SimulatorListsExactlyTheModelsTable)
{
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    if (::access(db.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no command database built";
    for (const std::string model : {"VXM12", "VXM240", "VXM360"})
    {
        std::vector<DbCommand> rows;
        std::string error;
        ASSERT_TRUE(LoadCommandDatabase(db, model, rows, error)) << error;
        CommandSetOptions options;
        options.database = rows;
        InstrumentConfig config;
        config.model = model;
        Instrument inst(config, BuildCommandTable(options));
        std::string expected;
        // The order counts too: the list must follow the rows as the loader returned them.
        for (const auto& row : rows)
            expected += row.shortName + "\n";
        const std::string answer = inst.ExecuteLine("shead? 1");
        EXPECT_EQ(answer.substr(answer.find('\n') + 1), expected) << model;
        // Every value and setting answers its own query form.
        for (const auto& row : rows)
        {
            // Commands that are just read or just written are left out, such as *TST or START in
            // the fixture.
            if (row.Has('m') || (row.Has('r') && row.Has('w')))
            {
                std::string query = row.shortName;
                // Asks for the highest channel and, below, the highest group, the upper edge of
                // what the row allows: in the fixture "URNG4?" and "FILT? 1".
                if (row.suffix > 0)
                    query += std::to_string(row.suffix);
                query += "?";
                if (row.groups > 0)
                    query += " " + std::to_string(row.groups);
                EXPECT_NE(inst.ExecuteLine(query), "") << model << " " << query;
            }
        }
        // Read once after all the queries, so an error queued by any one of them shows here.
        EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n") << model;
    }
}
