// The instrument's script form. "FORM" takes the script as one quoted argument (line ends
// inside the quotes belong to it) and keeps the text between the quotes byte for byte, even
// when it is wrong, so that "FORM?" gives the user's text back; only a script without errors
// defines variables. When the form is written the instrument refuses only a call of a function
// it lacks and a variable register beyond its own (the error queue); the checker's first error
// waits for "*TST? 4/5". The form lives in the instrument's memory: "*RST" leaves it, an empty
// form clears it. "INIM" is no script command: it freezes the measuring values.
#include <memory>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/instrument/scriptform.h"

namespace yrk::sim
{

namespace
{

// The script an instrument leaves the factory with, and what its check gives.
const char* const kFactoryForm = "# efficiency and losses of channel 1\n"
                                 "EFF.%=P:1/S:1*100;\n"
                                 "PLOSS.W=S:1-P:1;\n";
const char* const kFactoryVariables = "EFF.%,PLOSS.W";
const double kFactoryValues[] = {95.5, 48.25};

const char* const kFormKey = "FORM";
const char* const kPositionKey = "FORM/POSITION";
const char* const kMessageKey = "FORM/MESSAGE";
const char* const kVariablesKey = "FORM/VARIABLES";

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start < text.size())
    {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

bool IsFactoryForm(const Instrument& inst)
{
    return inst.Kept(kFormKey, "\x01") == "\x01";
}

std::vector<std::string> Variables(const Instrument& inst)
{
    return SplitList(inst.Kept(kVariablesKey, kFactoryVariables));
}

void StoreForm(Instrument& inst, const std::string& form, const ScriptCheck& check)
{
    std::string variables;
    for (size_t i = 0; i < check.variables.size(); ++i)
        variables += (i ? "," : "") + check.variables[i];
    inst.SetKept(kFormKey, form);
    inst.SetKept(kPositionKey, std::to_string(check.errorPosition));
    inst.SetKept(kMessageKey, check.message);
    inst.SetKept(kVariablesKey, variables);
}

void SetForm(const std::shared_ptr<const std::vector<DbCommand>>& rows, Instrument& inst,
             const Invocation& call)
{
    const std::string& arg = call.command.argText;
    if (arg.empty())
        throw CommandError{kMissingParameter};
    // Exactly one quoted text: the script itself can hold no double quote.
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"' ||
        arg.find('"', 1) != arg.size() - 1)
        throw CommandError{kSyntaxError};
    const std::string form = arg.substr(1, arg.size() - 2);
    const ScriptVocabulary vocabulary = MakeScriptVocabulary(*rows, inst.Model().scriptChannels);
    StoreForm(inst, form, CheckScript(form, vocabulary));
    // What the motor plug-in's error query after its "FORM" reads.
    if (const int refused = JudgeScript(form, vocabulary))
        throw CommandError{refused};
}

void QueryForm(Instrument& inst, const Invocation&, Answer& answer)
{
    answer.Text("\"" + inst.Kept(kFormKey, kFactoryForm) + "\"");
}

void QueryVariables(Instrument& inst, const Invocation& call, Answer& answer)
{
    const int count = int(Variables(inst).size());
    int first = 0, last = count - 1;
    if (!call.command.args.empty())
        ParseListRange(call.command.args[0], first, last);
    if (first < 0 || last >= count || first > last)
        throw CommandError{kDataOutOfRange};
    const bool factory = IsFactoryForm(inst);
    for (int i = first; i <= last; ++i)
    {
        double value = factory ? kFactoryValues[i] : 0.0;
        if (inst.Signals().IsDeterministic())
            value = SignalModel::Deterministic("VAR", 0, i, inst.RecordNumber());
        answer.Float(float(value));
    }
}

} // namespace

void AnswerScriptTest(Instrument& inst, long which, Answer& answer)
{
    if (which == 5)
    {
        answer.Int(int32_t(std::stol(inst.Kept(kPositionKey, "-1"))));
        return;
    }
    if (which == 4)
    {
        answer.Text("\"" + inst.Kept(kMessageKey, "No error") + "\"");
        return;
    }
    std::string list;
    for (const std::string& name : Variables(inst))
        list += (list.empty() ? "\"" : ",\"") + name + "\"";
    answer.Text(list.empty() ? "\"\"" : list);
}

void RegisterScriptCommands(CommandTable& table, const std::vector<DbCommand>& rows)
{
    auto shared = std::make_shared<const std::vector<DbCommand>>(rows);
    table.Add({"FORM", false,
               [shared](Instrument& inst, const Invocation& call) { SetForm(shared, inst, call); },
               QueryForm});
    table.Add({"VAR", false, nullptr, QueryVariables});
}

} // namespace yrk::sim
