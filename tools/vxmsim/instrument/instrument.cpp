/*
 * Runs command lines against the command table and keeps the state its handlers work on, such as
 * settings, frozen values and the error queue. A received line and a record of the continuous
 * output take the same path: Execute parses a command, looks it up and calls its handler, and the
 * answers are gathered and rendered. The record number and answer time are set before the commands
 * run, so the values of one line or record belong together. StartOutput sets when the first record
 * is due, and MakeRecord moves that time on.
 */
#include "tools/vxmsim/instrument/instrument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace yrk::sim
{

Instrument::Instrument(InstrumentConfig config, CommandTable commands)
    : m_config(std::move(config)), m_model(FindModel(m_config.model)),
      m_commands(std::move(commands)), m_signals(m_config.deterministic)
{
    if (!m_model)
        throw std::invalid_argument("unknown model " + m_config.model);
    ApplyPresetSettings();
    if (const auto none = m_config.presets.find("nofrequency"); none != m_config.presets.end())
        for (long channel : PresetNumbers(none->second))
            m_withoutFrequency.insert(channel);
    const auto failing = m_config.presets.find("failquery");
    if (failing != m_config.presets.end())
    {
        const std::string& list = failing->second;
        size_t start = 0;
        while (start < list.size())
        {
            // After the last item find gives npos, which min cuts to the list's length; start then
            // lies past the end and the loop stops. "A,B:2" gives the items "A" and "B:2".
            const size_t comma = std::min(list.find(',', start), list.size());
            const std::string item = list.substr(start, comma - start);
            start = comma + 1;
            const size_t colon = item.find(':');
            const std::string name = Trim(item.substr(0, colon));
            // An item without a colon keeps -1, which makes the query fail each time; "B:2" makes
            // it fail twice.
            long times = -1;
            char* end = nullptr;
            if (colon != std::string::npos)
                times = std::strtol(item.c_str() + colon + 1, &end, 10);
            // A malformed preset is reported and left out, as the model's presets are.
            if (name.empty() || (colon != std::string::npos &&
                                 (end == item.c_str() + colon + 1 || *end != '\0' || times < 0)))
            {
                std::fprintf(stderr, "vxmsim: --set failquery: \"%s\" is not CMD or CMD:N\n",
                             item.c_str());
                continue;
            }
            m_failingQueries[ToUpper(name)] = times;
        }
    }
}

// Asking uses up a failure, so call this once per executed query. With a count of 2 the first two
// calls return true, the count reaches 0 and the third returns false. A negative count is not
// lowered and so does not run out.
bool Instrument::QueryFailsNow(const std::string& name)
{
    // Asked of every query: without a failing query preset, no name is made upper case.
    if (m_failingQueries.empty())
        return false;
    const auto it = m_failingQueries.find(ToUpper(name));
    if (it == m_failingQueries.end() || it->second == 0)
        return false;
    if (it->second > 0)
        --it->second;
    return true;
}

// Grants one more failure to each counted query, including those already at 0. Negative counts are
// left alone, since raising -1 to 0 would end a lasting failure.
void Instrument::FailNextQueries()
{
    for (auto& failing : m_failingQueries)
        if (failing.second >= 0)
            ++failing.second;
}

void Instrument::ApplyPresetSettings()
{
    // "--set mode=N": the measuring mode the instrument is in at power-on and after a reset.
    const auto mode = m_config.presets.find("mode");
    if (mode != m_config.presets.end())
    {
        const long value = std::strtol(mode->second.c_str(), nullptr, 10);
        if (value >= 0 && value <= 4)
            SetSetting("MODE", std::to_string(value));
    }
}

// Values stored with SetKept survive, as do queued errors and the remote state. The presets have
// to be applied after the settings are cleared, or they would be wiped again.
void Instrument::Reset()
{
    m_format = OutputFormat::Text;
    m_settings.clear();
    m_outputRunning = false;
    m_frozen = false;
    m_frozenValues.clear();
    ApplyPresetSettings();
}

// Also ends a freeze, so the next values asked for are live ones.
void Instrument::GoToLocal()
{
    m_remote = false;
    m_frozen = false;
    m_frozenValues.clear();
}

// No value is read here; MeasuredValue stores each one when it is first asked for. Clearing the
// store lets a repeated freeze take new values.
void Instrument::FreezeValues()
{
    m_frozen = true;
    m_frozenValues.clear();
}

double Instrument::MeasuredValue(Quantity quantity, const std::string& name, int channel, int index)
{
    if (!m_frozen)
        return m_signals.Report(quantity, name, channel, index, m_record);
    // While frozen, the first request for a name, channel and index computes the value, and later
    // ones get that same number even in another record. The quantity is not part of the key, so a
    // name has to go with one quantity.
    const auto key = std::make_tuple(ToUpper(name), channel, index);
    const auto it = m_frozenValues.find(key);
    if (it != m_frozenValues.end())
        return it->second;
    const double value = m_signals.Report(quantity, name, channel, index, m_record);
    m_frozenValues.emplace(key, value);
    return value;
}

std::string Instrument::Setting(const std::string& key, const std::string& fallback) const
{
    const auto it = m_settings.find(ToUpper(key));
    return it == m_settings.end() ? fallback : it->second;
}

void Instrument::SetSetting(const std::string& key, const std::string& value)
{
    // Keys are made upper case here and in Setting, so "cycl" and "CYCL" are the same setting.
    m_settings[ToUpper(key)] = value;
}

std::string Instrument::Kept(const std::string& key, const std::string& fallback) const
{
    const auto it = m_kept.find(ToUpper(key));
    return it == m_kept.end() ? fallback : it->second;
}

void Instrument::SetKept(const std::string& key, const std::string& value)
{
    m_kept[ToUpper(key)] = value;
}

// Takes one clock reading for a whole line or record, turned from milliseconds into microseconds.
void Instrument::LatchAnswerTime()
{
    m_answerTimeUs = m_clock.NowMs() * 1000;
}

std::string Instrument::ExecuteLine(const std::string& line, int source)
{
    // Has to be set before the commands run, because StartOutput copies it as the source the
    // output belongs to.
    m_source = source;
    m_record = 0;
    LatchAnswerTime();
    std::vector<Answer> answers;
    const std::vector<std::string> commands = SplitCommands(line);
    // Execute returns how many of the following commands it took. For "ACTN;U1?;P2?" it returns 2
    // at index 0, so the loop ends without running the two queries itself.
    for (size_t i = 0; i < commands.size(); ++i)
        i += Execute(commands, i, answers);
    return RenderAnswers(answers, m_format);
}

size_t Instrument::Execute(const std::vector<std::string>& commands, size_t index,
                           std::vector<Answer>& answers)
{
    m_remote = true;
    const ParsedCommand command = ParseCommand(commands[index]);
    if (command.header.empty())
    {
        m_errors.Push(kSyntaxError);
        return 0;
    }
    const CommandTable::Match match = m_commands.Find(command.header);
    const CommandDef* def = match.def;
    // The instrument understands both languages' forms whichever is selected
    // (the language only says which forms the controller uses); a form that
    // cannot be set or asked is as unknown as a wrong header.
    if (!def || (command.query ? !def->query : !def->set))
    {
        m_errors.Push(kUndefinedHeader);
        return 0;
    }
    Invocation call{command, match.suffix};
    size_t taken = 0;
    if (def->takesRestOfLine)
    {
        call.rest.assign(commands.begin() + long(index) + 1, commands.end());
        taken = call.rest.size();
    }
    // Tested after the rest of the line is taken, so a simulated failure still skips those
    // commands. The registered name is used, so a query sent under an alias counts as well.
    if (command.query && QueryFailsNow(def->name))
    {
        m_errors.Push(kExecutionError);
        return taken;
    }
    try
    {
        if (command.query)
        {
            Answer answer;
            def->query(*this, call, answer);
            answers.push_back(std::move(answer));
        }
        else
        {
            def->set(*this, call);
        }
    }
    catch (const CommandError& error)
    {
        m_errors.Push(error.code);
    }
    return taken;
}

// Tries each query by running its handler and dropping the answer, and stops at the first failure
// with its code queued. It bypasses Execute, so no simulated failure is used up. The handlers do
// run, so values asked for during a freeze are stored.
bool Instrument::CheckQueries(const std::vector<std::string>& queries)
{
    for (const auto& text : queries)
    {
        const ParsedCommand command = ParseCommand(text);
        const CommandTable::Match match = m_commands.Find(command.header);
        if (!command.query || !match.def || !match.def->query)
        {
            m_errors.Push(kUndefinedHeader);
            return false;
        }
        try
        {
            Answer ignored;
            match.def->query(*this, Invocation{command, match.suffix}, ignored);
        }
        catch (const CommandError& error)
        {
            m_errors.Push(error.code);
            return false;
        }
    }
    return true;
}

// Turns the setting from seconds into milliseconds, rounded to the nearest: "0.2" gives 200.
// Smaller values than 0.05, and text that atof reads as 0, give 50, so the due time of the output
// always moves forward.
int64_t Instrument::CycleMs() const
{
    const double seconds = std::atof(Setting("CYCL", "0.2").c_str());
    // The instrument's cycle runs in steps of 0.05 s.
    return seconds >= 0.05 ? int64_t(seconds * 1000 + 0.5) : 50;
}

void Instrument::StartOutput(int64_t nowMs)
{
    m_outputRunning = true;
    m_outputSource = m_source;
    m_recordsMade = 0;
    // The first record is due a full cycle after the start: started at 1000 with a cycle of 200
    // ms, it comes at 1200.
    m_nextRecordMs = nowMs + CycleMs();
}

std::string Instrument::MakeRecord(int64_t nowMs)
{
    // Records count from 0. The number is set back after the queries, so values read outside a
    // record use 0 again.
    m_record = m_recordsMade++;
    LatchAnswerTime();
    std::vector<Answer> answers;
    for (size_t i = 0; i < m_outputQueries.size(); ++i)
        i += Execute(m_outputQueries, i, answers);
    m_record = 0;
    // Cycles follow a fixed grid, so records do not drift; a late loop skips
    // the cycles it missed instead of bursting.
    m_nextRecordMs += CycleMs();
    // With a cycle of 200 ms and a record due at 1000, a call at 1030 sets the next to 1200. A
    // call at 1500 finds 1200 already past and sets 1700.
    if (m_nextRecordMs <= nowMs)
        m_nextRecordMs = nowMs + CycleMs();
    if (m_format == OutputFormat::Text)
        return RenderAnswers(answers, m_format);
    std::string words;
    // In the binary formats the bodies are joined first and wrapped once, so a record is a single
    // block however many queries it answers.
    for (const auto& answer : answers)
        words += BinaryBody(answer);
    return DefiniteLengthBlock(words) + "\n";
}

const std::string& TextArgument(const Invocation& call, size_t index)
{
    if (index >= call.command.args.size() || call.command.args[index].empty())
        throw CommandError{kMissingParameter};
    return call.command.args[index];
}

long IntArgument(const Invocation& call, size_t index, long min, long max)
{
    const std::string& text = TextArgument(call, index);
    char* end = nullptr;
    // Cleared first because strtol leaves errno untouched on success. An overflowing number is
    // then reported as a data type error, before the range is looked at.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE)
        throw CommandError{kDataTypeError};
    if (value < min || value > max)
        throw CommandError{kDataOutOfRange};
    return value;
}

} // namespace yrk::sim
