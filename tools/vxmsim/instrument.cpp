/*
 * Runs a received line against the command table: the line is split, each command is parsed,
 * looked up and given to its set or query handler, and the gathered answers are rendered together.
 * A failing command does not stop the line; its code goes to the error queue and the next command
 * runs. The argument helpers throw the same CommandError that Execute catches.
 */
#include "tools/vxmsim/instrument.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace yrk::sim
{

// The model is looked up through m_config, as the parameter has been moved from by then; m_config
// must therefore stay declared before m_model.
Instrument::Instrument(InstrumentConfig config, CommandTable commands)
    : m_config(std::move(config)), m_model(FindModel(m_config.model)),
      m_commands(std::move(commands)), m_signals(m_config.deterministic)
{
    if (!m_model)
        throw std::invalid_argument("unknown model " + m_config.model);
}

void Instrument::Reset()
{
    m_format = OutputFormat::Text;
}

std::string Instrument::ExecuteLine(const std::string& line)
{
    std::vector<Answer> answers;
    for (const auto& command : SplitCommands(line))
        Execute(command, answers);
    // The format is read after all commands have run, so a change of format within the line
    // applies to all of its answers.
    return RenderAnswers(answers, m_format);
}

void Instrument::Execute(const std::string& text, std::vector<Answer>& answers)
{
    m_remote = true;
    const ParsedCommand command = ParseCommand(text);
    if (command.header.empty())
    {
        m_errors.Push(kSyntaxError);
        return;
    }
    const CommandTable::Match match = m_commands.Find(command.header);
    const CommandDef* def = match.def;
    // The instrument understands both languages' forms whichever is selected
    // (the language only says which forms the controller uses); a form that
    // cannot be set or asked is as unknown as a wrong header.
    if (!def || (command.query ? !def->query : !def->set))
    {
        m_errors.Push(kUndefinedHeader);
        return;
    }
    const Invocation call{command, match.suffix};
    try
    {
        if (command.query)
        {
            Answer answer;
            def->query(*this, call, answer);
            // Reached only when the handler returns, so a query that throws halfway leaves no
            // partial answer.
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
}

// An empty argument counts as missing. The reference points into the parsed command and must not
// outlive it.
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
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE)
        throw CommandError{kDataTypeError};
    if (value < min || value > max)
        throw CommandError{kDataOutOfRange};
    return value;
}

} // namespace yrk::sim
