#pragma once
// The simulated instrument behind every transport: it takes command lines and
// gives the bytes to answer with. It owns the instrument's state (language,
// output format, error queue, clock, settings); the command table says what each
// command does with it.
#include <map>
#include <string>
#include <vector>

#include "tools/vxmsim/clock.h"
#include "tools/vxmsim/commandtable.h"
#include "tools/vxmsim/errorqueue.h"
#include "tools/vxmsim/models.h"
#include "tools/vxmsim/reply.h"
#include "tools/vxmsim/signalmodel.h"

namespace yrk::sim
{

struct InstrumentConfig
{
    std::string model = "VXM240";
    std::string serial = "123456";
    std::string firmware = "1.180";
    bool deterministic = false;
    std::map<std::string, std::string> presets; // --set NAME=VALUE (see modelstate.h)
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
    // the answer bytes, empty when the line asked nothing.
    std::string ExecuteLine(const std::string& line);

    // *RST: the settings go back to their defaults.
    void Reset();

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
    void GoToLocal() { m_remote = false; }

private:
    void Execute(const std::string& command, std::vector<Answer>& answers);

    InstrumentConfig m_config;
    const ModelInfo* m_model;
    CommandTable m_commands;
    ErrorQueue m_errors;
    InstrumentClock m_clock;
    SignalModel m_signals;
    CommandLanguage m_language = CommandLanguage::Scpi;
    OutputFormat m_format = OutputFormat::Text;
    bool m_remote = false;
};

// Argument helpers for handlers; each throws CommandError with the standard code
// (-109 missing, -104 not a number, -222 out of range).
long IntArgument(const Invocation& call, size_t index, long min, long max);
const std::string& TextArgument(const Invocation& call, size_t index);

} // namespace yrk::sim
