// What the controller asks when it learns the instrument and runs an
// acquisition: the command list, the test queries, options and continuous output.
#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

namespace yrk::sim
{

namespace
{

// "#" + digit count + byte count, a line end, then the listed commands one per
// line. The header is a line of its own, so a reader gets the count with one
// line read and then the body.
void QueryCommandList(Instrument& inst, const Invocation&, Answer& answer)
{
    std::string body;
    for (const auto& name : inst.Commands().ListedNames())
        body += name + "\n";
    const std::string count = std::to_string(body.size());
    answer.Raw("#" + std::to_string(count.size()) + count + "\n" + body);
}

void QueryTest(Instrument& inst, const Invocation& call, Answer& answer)
{
    const long which = IntArgument(call, 0, 0, 99);
    // The record time as microseconds since 1970: "*TST? 20" its upper and
    // "*TST? 21" its lower 32 bits.
    const auto us = uint64_t(inst.AnswerTimeUs());
    switch (which)
    {
    case 4:
    case 5:
    case 10:
        AnswerScriptTest(inst, which, answer);
        return;
    case 20:
        answer.UInt(uint32_t(us >> 32));
        return;
    case 21:
        answer.UInt(uint32_t(us & 0xFFFFFFFFu));
        return;
    default:
        throw CommandError{kIllegalParameterValue};
    }
}

void SetQueryList(Instrument& inst, const Invocation& call)
{
    // Every query must answer now, or the list is refused as a whole: a record
    // with a missing word would shift every later value.
    if (call.rest.empty() || !inst.CheckQueries(call.rest))
    {
        if (call.rest.empty())
            inst.Errors().Push(kMissingParameter);
        inst.SetOutputQueries({});
        return;
    }
    inst.SetOutputQueries(call.rest);
}

void SetContinuous(Instrument& inst, const Invocation& call)
{
    const std::string word = ToUpper(TextArgument(call, 0));
    if (word == "OFF" || word == "0")
    {
        inst.StopOutput();
        return;
    }
    if (word != "ON" && word != "1")
        throw CommandError{kIllegalParameterValue};
    if (inst.OutputQueries().empty())
        throw CommandError{kSettingsConflict};
    inst.StartOutput(SteadyNowMs());
}

} // namespace

void RegisterOutputCommands(CommandTable& table)
{
    table.Add({"SHEAD", false, nullptr, QueryCommandList});
    table.Add({"*TST", false, nullptr, QueryTest});
    table.Add({"OPTN", false, nullptr, [](Instrument& inst, const Invocation&, Answer& answer) {
                   answer.UInt(inst.Model().options);
               }});
    CommandDef actn{"ACTN", false, SetQueryList, nullptr};
    actn.takesRestOfLine = true;
    table.Add(actn);
    table.Add({"CONT", false, SetContinuous,
               [](Instrument& inst, const Invocation&, Answer& answer)
               { answer.Int(inst.IsOutputRunning() ? 1 : 0); }});
}

} // namespace yrk::sim
