// Language, output format, error queue, date and time, return to local: the
// SCPI forms and the short command language's forms of each.
#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

namespace yrk::sim
{

namespace
{

// The word is compared in any letter case. An unknown word throws before SetLanguage is reached,
// so the language stays as it was.
void SetLanguageFrom(Instrument& inst, const Invocation& call)
{
    const std::string word = ToUpper(TextArgument(call, 0));
    if (word == "YRK")
        inst.SetLanguage(CommandLanguage::Short);
    else if (word == "SCPI")
        inst.SetLanguage(CommandLanguage::Scpi);
    else
        throw CommandError{kIllegalParameterValue};
}

void QueryLanguage(Instrument& inst, const Invocation&, Answer& answer)
{
    // Answers with the same words the setting accepts, so a controller can send the reply back to
    // restore the language.
    answer.Text(inst.Language() == CommandLanguage::Short ? "YRK" : "SCPI");
}

void SetDate(Instrument& inst, const Invocation& call)
{
    const long year = IntArgument(call, 0, 1970, 2099);
    const long month = IntArgument(call, 1, 1, 12);
    const long day = IntArgument(call, 2, 1, 31);
    // The ranges above test each number alone, so 2023,2,31 passes all three. Whether the day
    // exists in that month is left to the clock, and its refusal becomes an out-of-range error.
    if (!inst.Clock().SetDate(int(year), int(month), int(day)))
        throw CommandError{kDataOutOfRange};
}

// Any hour, minute and second within these ranges make a valid time, so no check of the whole
// follows as it does for the date. A leap second, 60, is refused.
void SetTime(Instrument& inst, const Invocation& call)
{
    const long hour = IntArgument(call, 0, 0, 23);
    const long minute = IntArgument(call, 1, 0, 59);
    const long second = IntArgument(call, 2, 0, 59);
    inst.Clock().SetTime(int(hour), int(minute), int(second));
}

void QueryDate(Instrument& inst, const Invocation&, Answer& answer)
{
    answer.Text(FormatDate(inst.Clock().Now()));
}

void QueryTime(Instrument& inst, const Invocation&, Answer& answer)
{
    answer.Text(FormatTime(inst.Clock().Now()));
}

void QueryAllErrors(Instrument& inst, const Invocation&, Answer& answer)
{
    answer.Text(inst.Errors().PopAll());
}

void QueryNextError(Instrument& inst, const Invocation&, Answer& answer)
{
    answer.Text(inst.Errors().PopNext());
}

} // namespace

// The two languages have separate entries here, not aliases, but share their handler functions, so
// a change to one handler changes both forms.
void RegisterSystemCommands(CommandTable& table)
{
    // SCPI forms
    table.Add({"SYSTem:LANGuage", false, SetLanguageFrom, QueryLanguage});
    // The bare header and the one with NEXT use the same handler and are interchangeable.
    table.Add({"SYSTem:ERRor", false, nullptr, QueryNextError});
    table.Add({"SYSTem:ERRor:NEXT", false, nullptr, QueryNextError});
    table.Add({"SYSTem:ERRor:ALL", false, nullptr, QueryAllErrors});
    table.Add({"SYSTem:DATE", false, SetDate, QueryDate});
    table.Add({"SYSTem:TIME", false, SetTime, QueryTime});

    // The short command language
    table.Add({"LANG", false, SetLanguageFrom, QueryLanguage});
    table.Add({"ERRALL", false, nullptr, QueryAllErrors});
    table.Add({"ERR", false, nullptr, QueryNextError});
    table.Add({"DATE", false, SetDate, QueryDate});
    table.Add({"TIME", false, SetTime, QueryTime});
    table.Add({"FRMT", false,
               [](Instrument& inst, const Invocation& call) {
                   // Only 0 and 1 are accepted. The choice also decides how "WAVE?" sends its
                   // samples: 1 gives one block of float32, 0 single values. The query below must
                   // keep the same mapping.
                   inst.SetFormat(IntArgument(call, 0, 0, 1) == 1 ? OutputFormat::Binary
                                                                  : OutputFormat::Text);
               },
               [](Instrument& inst, const Invocation&, Answer& answer)
               { answer.Int(inst.Format() == OutputFormat::Binary ? 1 : 0); }});
    // Go to local: the front panel works again until the next command arrives.
    table.Add(
        {"GTL", false, [](Instrument& inst, const Invocation&) { inst.GoToLocal(); }, nullptr});
    // Freezes the measuring values while a problem report reads the settings; going to local
    // releases them.
    table.Add(
        {"INIM", false, [](Instrument& inst, const Invocation&) { inst.FreezeValues(); }, nullptr});
}

} // namespace yrk::sim
