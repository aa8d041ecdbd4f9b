// The commands of the command database that have no behaviour of their own:
// measuring values answered from the signal model, settings stored and read
// back, actions accepted. Each row becomes one registration.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/model/commanddb.h"

namespace yrk::sim
{

namespace
{

bool IsIntegerType(const std::string& dataType)
{
    return dataType == "long" || dataType == "bitfield" || dataType == "time_t" ||
           dataType == "msectime";
}

bool IsWholeNumber(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno != ERANGE;
}

bool IsNumber(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(v);
}

// What the instrument takes for the settings that have no handler of their own: a range, or
// the list of the ranges its inputs have. Anything else is refused with -222 and not stored.
struct SettingRange
{
    const char* name;
    double min, max;
    std::vector<double> steps = {};
    // Only for the form of the command that addresses channels ("TSRC1" .. "TSRC8").
    bool perChannel = false;
};

const SettingRange* RangeOf(const DbCommand& row)
{
    static const SettingRange kRanges[] = {
        // The VXM360 names a trigger source by its signal and channel: 100 + channel index
        // a current, 200 + a voltage, 300 + a power, 400 and above no signal of a channel.
        {"TSRC", 0, 499, {}, true},
        {"AVER", 1, 1000},
        {"URNG", 0, 0, {1.5, 3, 6, 10, 15, 30, 60, 100, 150, 300, 600, 1000}},
        {"IRNG", 0, 0, {0.01, 0.03, 0.1, 0.3, 1, 3, 10, 30}},
        {"UAM", 0, 1},
        {"IAM", 0, 1},
        {"USCL", 0.001, 1e6},
        {"ISCL", 0.001, 1e6},
        {"SYNC", 0, 3},
        {"TACR", 0, 255},
        {"TOCR", 0, 255},
        {"TLIA", -1e9, 1e9},
        {"TLIB", -1e9, 1e9},
        {"TDUR", 0, 3600},
        {"TSRC", 0, 15},
        {"TDT", 0, 3600},
        {"TDU", -1e9, 1e9},
        {"TDX", -1e9, 1e9},
        {"TPRE", 0, 100},
        {"TREC", 0, 60},
        {"TRCH", 0, 15},
        {"TFUN", 0, 7},
    };
    for (const auto& range : kRanges)
        if (row.shortName == range.name && (!range.perChannel || row.suffix > 0))
            return &range;
    return nullptr;
}

void CheckRange(const DbCommand& row, const std::string& value)
{
    const SettingRange* range = RangeOf(row);
    if (!range)
        return;
    const double v = std::strtod(value.c_str(), nullptr);
    if (!range->steps.empty())
    {
        // Ranges are compared as the instrument keeps them: as float32.
        for (double step : range->steps)
            if (float(step) == float(v))
                return;
        throw CommandError{kDataOutOfRange};
    }
    if (v < range->min || v > range->max)
        throw CommandError{kDataOutOfRange};
}

// The channel a command addresses: its header suffix, 1 when it has none.
int Channel(const DbCommand& row, const Invocation& call)
{
    if (row.suffix <= 0)
        return 0;
    const int channel = call.suffix < 0 ? 1 : call.suffix;
    if (channel < 1 || channel > row.suffix)
        throw CommandError{kHeaderSuffixOutOfRange};
    return channel;
}

std::string SettingKey(const DbCommand& row, const Invocation& call, int group)
{
    std::string key = row.shortName;
    if (row.groups > 0)
        return key + " " + std::to_string(group);
    if (row.suffix > 0)
        key += std::to_string(Channel(row, call));
    return key;
}

void AnswerValue(const DbCommand& row, double value, Answer& answer)
{
    if (IsIntegerType(row.dataType))
        answer.Int(int32_t(std::trunc(value)));
    else
        answer.Float(float(value));
}

void QueryMeasured(const DbCommand& row, Instrument& inst, const Invocation& call, Answer& answer)
{
    const int channel = Channel(row, call);
    const Quantity quantity = QuantityOf(row.shortName);
    if (quantity == Quantity::Frequency && !row.IsList() && inst.ReportsNoFrequency(channel))
    {
        AnswerValue(row, std::nan(""), answer);
        return;
    }
    if (!row.IsList())
    {
        AnswerValue(row, inst.MeasuredValue(quantity, row.shortName, channel, -1), answer);
        return;
    }
    int first = row.listFirst, last = row.listLast;
    if (!call.command.args.empty())
    {
        ParseListRange(call.command.args[0], first, last);
        if (first < row.listFirst || last > row.listLast || first > last)
            throw CommandError{kDataOutOfRange};
    }
    for (int k = first; k <= last; ++k)
        AnswerValue(row, inst.MeasuredValue(quantity, row.shortName, channel, k), answer);
}

int QueryGroup(const DbCommand& row, const Invocation& call)
{
    if (row.groups <= 0 || call.command.args.empty())
        return 0;
    return int(IntArgument(call, 0, 0, row.groups));
}

void QuerySetting(const DbCommand& row, Instrument& inst, const Invocation& call, Answer& answer)
{
    const std::string value =
        inst.Setting(SettingKey(row, call, QueryGroup(row, call)), DefaultSetting(row));
    if (IsIntegerType(row.dataType))
        answer.Int(int32_t(std::strtol(value.c_str(), nullptr, 10)));
    else if (row.dataType == "float")
        answer.Float(float(std::strtod(value.c_str(), nullptr)));
    else
        answer.Text(value);
}

void SetSetting(const DbCommand& row, Instrument& inst, const Invocation& call)
{
    std::string value = call.command.argText;
    int group = 0;
    if (row.groups > 0)
    {
        // "NAME value group"
        const size_t blank = value.find_last_of(" \t");
        if (blank == std::string::npos)
            throw CommandError{kMissingParameter};
        const std::string groupText = Trim(value.substr(blank + 1));
        value = Trim(value.substr(0, blank));
        if (!IsWholeNumber(groupText))
            throw CommandError{kDataTypeError};
        group = std::atoi(groupText.c_str());
        if (group < 0 || group > row.groups)
            throw CommandError{kDataOutOfRange};
    }
    if (IsIntegerType(row.dataType) || row.dataType == "float")
    {
        if (value.empty())
            throw CommandError{kMissingParameter};
        if (IsIntegerType(row.dataType) ? !IsWholeNumber(value) : !IsNumber(value))
            throw CommandError{kDataTypeError};
    }
    // The channel is checked before the value's range.
    const std::string key = SettingKey(row, call, group);
    if (IsIntegerType(row.dataType) || row.dataType == "float")
        CheckRange(row, value);
    inst.SetSetting(key, value);
}

CommandDef MakeCommand(const DbCommand& row)
{
    CommandDef def;
    def.name = row.shortName;
    if (!row.scpiName.empty())
        def.aliases.push_back(row.scpiName);
    def.takesSuffix = row.suffix > 0;
    if (row.Has('m'))
        def.query = [row](Instrument& inst, const Invocation& call, Answer& answer)
        { QueryMeasured(row, inst, call, answer); };
    else
        // Settings read back; state and action commands answer their query form too.
        def.query = [row](Instrument& inst, const Invocation& call, Answer& answer)
        { QuerySetting(row, inst, call, answer); };
    if (row.Has('w'))
        def.set = [row](Instrument& inst, const Invocation& call) { SetSetting(row, inst, call); };
    return def;
}

} // namespace

std::string DefaultSetting(const DbCommand& row)
{
    // Settings whose zero would be no sensible instrument state.
    static const struct
    {
        const char* name;
        const char* value;
    } kDefaults[] = {
        {"CYCL", "0.2"}, {"AVER", "1"},       {"URNG", "300"},    {"IRNG", "10"}, {"UAM", "1"},
        {"IAM", "1"},    {"USCL", "1"},       {"ISCL", "1"},      {"GMUL", "1"},  {"TPRE", "10"},
        {"TREC", "1"},   {"GMEM", "4194304"}, {"GFRQ", "100000"},
    };
    for (const auto& entry : kDefaults)
        if (row.shortName == entry.name)
            return entry.value;
    return IsIntegerType(row.dataType) || row.dataType == "float" ? "0" : "";
}

void RegisterDatabaseCommands(CommandTable& table, const std::vector<DbCommand>& rows)
{
    // With a database, exactly its commands are reported; commands of our own
    // that it does not name stay understood but unlisted.
    for (auto& def : table.Definitions())
        def.listed = false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const DbCommand& row = rows[i];
        if (CommandDef* own = table.FindByName(row.shortName))
        {
            own->listed = true;
            own->listOrder = int(i);
            own->takesSuffix = own->takesSuffix || row.suffix > 0;
            if (!row.scpiName.empty())
                table.AddAlias(row.shortName, row.scpiName);
            continue;
        }
        CommandDef def = MakeCommand(row);
        def.listOrder = int(i);
        table.Add(std::move(def));
    }
}

} // namespace yrk::sim
