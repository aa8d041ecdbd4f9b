// Every setting of each model's table in the shipped command database, as a configuration
// transfer meets it: its query forms answer, its set form takes back the text it answered,
// and a value of the wrong type or out of range is refused and not stored.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

using namespace yrk::sim;

namespace
{

// A value each writable setting refuses as out of range. Every writable setting of the
// shipped database must have one here, so that a new setting gets a range of its own.
const std::map<std::string, std::string> kOutOfRange = {
    {"MODE", "9"},    {"WIRE", "16"},  {"CYCL", "100"}, {"AVER", "0"},    {"FILT", "99"},
    {"URNG", "7"},    {"IRNG", "0.5"}, {"UAM", "2"},    {"IAM", "-1"},    {"USCL", "0"},
    {"ISCL", "2e6"},  {"GMUL", "0"},   {"GBAS", "-1"},  {"SSAM", "1"},    {"SYNC", "4"},
    {"TACR", "256"},  {"TOCR", "-1"},  {"TLIA", "2e9"}, {"TLIB", "-2e9"}, {"TDUR", "-1"},
    {"TSRC", "16"},   {"TDT", "4000"}, {"TDU", "2e9"},  {"TDX", "-2e9"},  {"TPRE", "101"},
    {"TREC", "3601"}, {"TRCH", "16"},  {"TFUN", "8"},
};
// Where a model's form of a setting takes other values: the VXM360's trigger sources per
// channel (a current 100 to 199, a voltage 200 to 299, ...).
const std::map<std::string, std::string> kOutOfRangeVXM360 = {{"TSRC", "500"}};

// The query text of a setting as the controller builds it, and its item count.
std::string QueryOf(const DbCommand& row, size_t& items)
{
    std::string query;
    if (row.groups >= 1)
    {
        items = size_t(row.groups) + 1;
        for (int g = 0; g <= row.groups; ++g)
            query += (g ? ";" : "") + row.shortName + "? " + std::to_string(g);
    }
    else if (row.suffix >= 1)
    {
        items = size_t(row.suffix);
        for (int i = 1; i <= row.suffix; ++i)
            query += (i > 1 ? ";" : "") + row.shortName + std::to_string(i) + "?";
    }
    else
    {
        items = 1;
        query = row.shortName + "?";
    }
    return query;
}

std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find(at, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// The set text of a setting from one item per instance or group.
std::string SetOf(const DbCommand& row, const std::vector<std::string>& items)
{
    std::string set;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i)
            set += ";";
        if (row.groups >= 1)
            set += row.shortName + " " + items[i] + " " + std::to_string(i);
        else if (row.suffix >= 1)
            set += row.shortName + std::to_string(i + 1) + " " + items[i];
        else
            set += row.shortName + " " + items[i];
    }
    return set;
}

std::string Line(Instrument& inst, const std::string& line)
{
    std::string answer = inst.ExecuteLine(line);
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

} // namespace

TEST(SimSettings, EverySettingOfEachModelReadsBackWhatItWasSentAndRefusesWhatDoesNotFit)
{
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    for (const char* model : {"VXM12", "VXM240", "VXM360"})
    {
        SCOPED_TRACE(model);
        CommandSetOptions options;
        std::string error;
        ASSERT_TRUE(LoadCommandDatabase(db, model, options.database, error)) << error;
        InstrumentConfig config;
        config.model = model;
        Instrument inst(config, BuildCommandTable(options));
        Line(inst, ":SYST:LANG YRK");

        int writable = 0;
        for (const DbCommand& row : options.database)
        {
            // The settings of a configuration: read and written, or read back only.
            const bool setting = (row.Has('r') && row.Has('w')) || row.Has('c');
            if (!setting)
                continue;
            SCOPED_TRACE(row.shortName);
            size_t count = 0;
            const std::string query = QueryOf(row, count);
            const std::string answer = Line(inst, query);
            ASSERT_EQ(Line(inst, "ERRALL?"), "0,\"No error\"") << query;
            const std::vector<std::string> items = Split(answer, ';');
            ASSERT_EQ(items.size(), count) << answer;
            if (row.Has('c'))
                continue;
            ++writable;

            // Set with exactly the text it answered: nothing changes, nothing is refused.
            EXPECT_EQ(Line(inst, SetOf(row, items)), "");
            EXPECT_EQ(Line(inst, "ERRALL?"), "0,\"No error\"") << SetOf(row, items);
            EXPECT_EQ(Line(inst, query), answer);

            // A wrong type and a value out of range in the last item: refused, not stored.
            auto bad = kOutOfRange.find(row.shortName);
            if (std::string(model) == "VXM360" && kOutOfRangeVXM360.count(row.shortName))
                bad = kOutOfRangeVXM360.find(row.shortName);
            ASSERT_NE(bad, kOutOfRange.end()) << "no out-of-range value for " << row.shortName;
            for (const auto& [value, code] :
                 {std::pair<std::string, std::string>{"high", "-104"}, {bad->second, "-222"}})
            {
                std::vector<std::string> changed = items;
                changed.back() = value;
                Line(inst, SetOf(row, changed));
                EXPECT_EQ(Line(inst, "ERRALL?").substr(0, 4), code) << SetOf(row, changed);
                EXPECT_EQ(Line(inst, query), answer) << "a refused value is not stored";
            }
        }
        EXPECT_GE(writable, 15);
    }
}

TEST(SimSettings, ChangedSettingsReadBackInTheFormsATransferUses)
{
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    CommandSetOptions options;
    std::string error;
    ASSERT_TRUE(LoadCommandDatabase(db, "VXM240", options.database, error)) << error;
    InstrumentConfig config;
    Instrument inst(config, BuildCommandTable(options));
    Line(inst, "URNG2 60;TACR 5 1;MODE 3;WIRE 3;FILT 2 1;CYCL 0.45");
    EXPECT_EQ(Line(inst, "ERRALL?"), "0,\"No error\"");
    EXPECT_EQ(Line(inst, "URNG1?;URNG2?;URNG3?;URNG4?"), "300;60;300;300");
    EXPECT_EQ(Line(inst, "TACR? 0;TACR? 1"), "0;5");
    EXPECT_EQ(Line(inst, "MODE?;WIRE?;FILT? 0;FILT? 1;CYCL?"), "3;3;0;2;0.45");
}

TEST(SimSettings, TheTransientRecordingTimeEndsAtAMinuteAndThePretriggerIsAShare)
{
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    for (const char* model : {"VXM12", "VXM240"})
    {
        SCOPED_TRACE(model);
        CommandSetOptions options;
        std::string error;
        ASSERT_TRUE(LoadCommandDatabase(db, model, options.database, error)) << error;
        InstrumentConfig config;
        config.model = model;
        Instrument inst(config, BuildCommandTable(options));
        Line(inst, ":SYST:LANG YRK");
        const struct
        {
            const char* line;
            const char* error;
        } cases[] = {
            {"TREC 60", "0,"},  {"TREC 0.01", "0,"}, {"TREC 60.001", "-222"}, {"TREC 3600", "-222"},
            {"TPRE 0.0", "0,"}, {"TPRE 100", "0,"},  {"TPRE 100.5", "-222"},  {"TPRE -0.5", "-222"},
        };
        for (const auto& c : cases)
        {
            Line(inst, c.line);
            EXPECT_EQ(Line(inst, "ERRALL?").substr(0, std::string(c.error).size()), c.error)
                << c.line;
        }
        EXPECT_EQ(Line(inst, "TREC?;TPRE?"), "0.01;100");
    }
}

// The VXM360 names the source of its trigger per channel by signal and channel (a current
// 100 on, a voltage 200 on, a power 300 on); the other models' sources per group are small
// codes.
TEST(SimSettings, EachModelTakesTheTriggerSourcesItsTriggerKnows)
{
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    const struct
    {
        const char* model;
        const char* line;
        const char* query;
        const char* answer;
        const char* error;
    } cases[] = {
        {"VXM360", "TSRC1 107;TSRC4 209;TSRC8 499", "TSRC1?;TSRC4?;TSRC8?", "107;209;499", "0,"},
        {"VXM360", "TSRC2 500", "TSRC2?", "0", "-222"},
        {"VXM240", "TSRC 7 0;TSRC 3 1", "TSRC? 0;TSRC? 1", "7;3", "0,"},
        {"VXM240", "TSRC 107 1", "TSRC? 1", "0", "-222"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        CommandSetOptions options;
        std::string error;
        ASSERT_TRUE(LoadCommandDatabase(db, c.model, options.database, error)) << error;
        InstrumentConfig config;
        config.model = c.model;
        Instrument inst(config, BuildCommandTable(options));
        Line(inst, ":SYST:LANG YRK");
        Line(inst, c.line);
        EXPECT_EQ(Line(inst, "ERRALL?").substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(Line(inst, c.query), c.answer);
    }
}
