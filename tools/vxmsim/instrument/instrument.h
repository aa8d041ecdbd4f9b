#pragma once
// The simulated instrument behind every transport: it takes command lines and
// gives the bytes to answer with. It owns the instrument's state (language,
// output format, error queue, clock, settings); the command table says what each
// command does with it.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/vxmsim/commands/commandtable.h"
#include "tools/vxmsim/instrument/errorqueue.h"
#include "tools/vxmsim/instrument/reply.h"
#include "tools/vxmsim/model/clock.h"
#include "tools/vxmsim/model/models.h"
#include "tools/vxmsim/model/modelstate.h"
#include "tools/vxmsim/model/signalmodel.h"

namespace yrk::sim
{

struct InstrumentConfig
{
    std::string model = "VXM240";
    std::string serial = "123456";
    std::string firmware = "1.180";
    bool deterministic = false;
    std::map<std::string, std::string> presets; // --set NAME=VALUE (see modelstate.h)
    long baud = 115200;                         // --baud, shown by the menus
    int address = -1;                           // --address, -1 without GPIB
};

enum class CommandLanguage
{
    Scpi = 0,
    Short = 1 // selected with ":SYST:LANG YRK"
};

class Instrument
{
public:
    Instrument(InstrumentConfig config, CommandTable commands);

    // Executes every command of one received line (without its "\n") and returns
    // the answer bytes, empty when the line asked nothing. `source` names the
    // connection the line came from (continuous output goes back to it).
    std::string ExecuteLine(const std::string& line, int source = 0);

    // *RST: the settings go back to their defaults, continuous output stops.
    void Reset();

    // Settings by key ("CYCL", "URNG2", "FILT 1"); unset keys read as `fallback`.
    std::string Setting(const std::string& key, const std::string& fallback) const;
    void SetSetting(const std::string& key, const std::string& value);
    // What the instrument keeps in its memory through "*RST" (the script form); unset keys
    // read as `fallback`.
    std::string Kept(const std::string& key, const std::string& fallback) const;
    void SetKept(const std::string& key, const std::string& value);
    // The settings that "--set" presets (the measuring mode).
    void ApplyPresetSettings();
    // "--set failquery=FILT:1,TSRC": a query of such a command is refused (-200, no answer),
    // the given number of times or, without a number, every time; *RST keeps the count.
    bool QueryFailsNow(const std::string& name);
    // SIGUSR1: every command the preset names refuses its next query once more, so that
    // "failquery=FILT:0" and the signal refuse the first query after it, however many came
    // before.
    void FailNextQueries();
    // "--set nofrequency=2,3": the channel has no signal to measure a frequency from, and its
    // frequency is reported as not a number.
    bool ReportsNoFrequency(int channel) const { return m_withoutFrequency.count(channel) > 0; }

    // The instant the current line (or output record) is answered for, in
    // microseconds since 1970 on the instrument's clock; all time answers of one
    // line or record use it, so date and time words always belong together.
    int64_t AnswerTimeUs() const { return m_answerTimeUs; }
    // The number of the output record being made (0 outside continuous output).
    int64_t RecordNumber() const { return m_record; }

    // Whether every command is a query that answers without error; answers are
    // dropped, errors go to the queue.
    bool CheckQueries(const std::vector<std::string>& queries);

    // Continuous output: "ACTN;..." stores the queries, "CONT ON" starts one
    // record per cycle for the connection that asked.
    void SetOutputQueries(std::vector<std::string> queries)
    {
        m_outputQueries = std::move(queries);
    }
    const std::vector<std::string>& OutputQueries() const { return m_outputQueries; }
    void StartOutput(int64_t nowMs);
    void StopOutput() { m_outputRunning = false; }
    bool IsOutputRunning() const { return m_outputRunning; }
    int OutputSource() const { return m_outputSource; }
    int CurrentSource() const { return m_source; }
    // When the next record is due (steady clock ms), -1 when output is off.
    int64_t NextRecordDueMs() const { return m_outputRunning ? m_nextRecordMs : -1; }
    // Makes the next record (one definite-length block of every requested word
    // in binary format, the answers joined by ";" in text format) and schedules
    // the one after it.
    std::string MakeRecord(int64_t nowMs);
    // Output cycle in milliseconds, from the "CYCL" setting (default 0.2 s).
    int64_t CycleMs() const;

    const InstrumentConfig& Config() const { return m_config; }
    const ModelInfo& Model() const { return *m_model; }
    const CommandTable& Commands() const { return m_commands; }
    ErrorQueue& Errors() { return m_errors; }
    InstrumentClock& Clock() { return m_clock; }
    SignalModel& Signals() { return m_signals; }

    CommandLanguage Language() const { return m_language; }
    void SetLanguage(CommandLanguage language) { m_language = language; }
    OutputFormat Format() const { return m_format; }
    void SetFormat(OutputFormat format) { m_format = format; }
    bool IsRemote() const { return m_remote; }
    // Local operation ("GTL", the bus's go-to-local) also releases frozen measuring values.
    void GoToLocal();

    // "INIM": the measuring values are frozen for their transfer to the PC until the instrument
    // is given back to local operation or reset. The script form and the settings stay.
    void FreezeValues();
    bool ValuesFrozen() const { return m_frozen; }
    // What a measuring value reports: the signal model's value, or while the values are frozen
    // the one it reported first since the freeze (the model's signals are steady, so that is
    // its value at the freeze).
    double MeasuredValue(Quantity quantity, const std::string& name, int channel, int index);

private:
    // Executes one command; returns how many of the following commands it took.
    size_t Execute(const std::vector<std::string>& commands, size_t index,
                   std::vector<Answer>& answers);
    void LatchAnswerTime();

    InstrumentConfig m_config;
    const ModelInfo* m_model;
    CommandTable m_commands;
    ErrorQueue m_errors;
    InstrumentClock m_clock;
    SignalModel m_signals;
    CommandLanguage m_language = CommandLanguage::Scpi;
    OutputFormat m_format = OutputFormat::Text;
    bool m_remote = false;
    std::map<std::string, std::string> m_settings;
    std::map<std::string, std::string> m_kept;
    int64_t m_answerTimeUs = 0;
    int64_t m_record = 0;
    int m_source = 0;
    std::vector<std::string> m_outputQueries;
    bool m_outputRunning = false;
    int m_outputSource = 0;
    int64_t m_nextRecordMs = 0;
    int64_t m_recordsMade = 0;
    // Queries still to refuse per command (upper case); -1: every one.
    std::map<std::string, long> m_failingQueries;
    std::set<long> m_withoutFrequency;
    bool m_frozen = false;
    // The frozen values by name, channel and list index.
    std::map<std::tuple<std::string, int, int>, double> m_frozenValues;
};

// Argument helpers for handlers; each throws CommandError with the standard code
// (-109 missing, -104 not a number, -222 out of range).
long IntArgument(const Invocation& call, size_t index, long min, long max);
const std::string& TextArgument(const Invocation& call, size_t index);

} // namespace yrk::sim
