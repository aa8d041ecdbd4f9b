#pragma once
// The instrument's script form: the formula program a user (the script editor) or the motor
// plug-in writes with "FORM". The checker here is pure: it takes the form's text and what the
// model offers a script, and finds the first error and the variables the script assigns.
//
// The language: statements end in ";"; "name=expr;" assigns a script variable (the instrument
// keeps and reports it, "name.unit=expr;" gives it a unit), "$name=expr;" a local of one run;
// an expression reads numbers, locals, script variables, instrument values "Name:channel"
// (a list value also "[index]") and calls functions "f(a,b)"; + - * / ^, comparisons
// < > = <= >= <>, "and", "or" and parentheses; "if cond ... [else ...] fi"; "#" starts a
// comment that runs to the line end. Names are case-sensitive.
#include <string>
#include <vector>

#include "tools/vxmsim/model/commanddb.h"

namespace yrk::sim
{

struct ScriptName
{
    enum Kind
    {
        Value,
        Function
    };
    std::string name;
    Kind kind = Value;
    int channels = 0;   // a value: highest channel after ":", 0 takes none
    int listFirst = -1; // a list value: the range of "[index]"
    int listLast = -1;
    int arguments = 0; // a function: how many it takes
};

// What a script of one model may name.
struct ScriptVocabulary
{
    std::vector<ScriptName> names;
    // The variables the instrument keeps ("VAR? (0:n-1)").
    int maxVariables = 12;
    // Without a command database the value names are unknown: then any name with a channel
    // up to this one counts as an instrument value.
    bool knowsValues = false;
    int anyChannels = 1;

    const ScriptName* Find(const std::string& name) const;
};

// The database rows of one model with a script name become its values and functions, beside
// the language's own functions (abs, sqrt, sin, cos, exp, ln, min, max). A value written with
// "<CC>" (a calculated channel) reaches up to `calculatedChannels`, others their row's channels.
ScriptVocabulary MakeScriptVocabulary(const std::vector<DbCommand>& rows, int calculatedChannels);

struct ScriptCheck
{
    // The first error's position in characters from the start of the form; -1 none.
    int errorPosition = -1;
    // The instrument's text for it ("No error" when there is none); never holds a '"'.
    std::string message = "No error";
    // The script variables in the order of their first assignment, "name" or "name.unit".
    std::vector<std::string> variables;

    bool Ok() const { return errorPosition < 0; }
};

ScriptCheck CheckScript(const std::string& form, const ScriptVocabulary& vocabulary);

// What the instrument refuses when a form is written (the error queue's code, 0 for none):
// the call of a function the model does not have (-200), and a variable register "v<n>"
// beyond the model's (-222), whichever comes first. Nothing else is judged at that moment: the
// script editor asks for the checker's verdict itself ("*TST? 4/5").
int JudgeScript(const std::string& form, const ScriptVocabulary& vocabulary);

} // namespace yrk::sim
