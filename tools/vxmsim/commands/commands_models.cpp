// What the models differ in: wiring, filters, installed power channels and options, and
// sampling into the memory ("GMEM?", "SSAM", "FRZ", "CYCL", "GMUL", "GBAS", "GFRQ?", "MODE",
// "START"/"STOP", "TCTL", "TSTA?"). A command a model does not have is an undefined header
// there. Settings are kept in the instrument's settings store under the keys the
// database's settings use ("FILT 1", "CYCL"); the rest (installed channels, memory, the
// freeze and search state) in one ModelState per command table, made at first use.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/model/modelstate.h"

namespace yrk::sim
{

namespace
{

using StateHolder = std::shared_ptr<std::unique_ptr<ModelState>>;

// Builds the state from the model and presets of the instrument that first asks, then returns that
// same object on later calls. The handlers can therefore keep calling it without caring which
// command comes first.
ModelState& StateOf(const StateHolder& holder, Instrument& inst)
{
    if (!*holder)
        *holder = std::make_unique<ModelState>(inst.Model(), inst.Config().presets);
    return **holder;
}

// The arguments, separated by "," or blanks ("FILT 5,1" and "FILT 5 1" alike).
std::vector<std::string> Words(const Invocation& call)
{
    // Empty words are dropped, so "5, 1" gives the two words "5" and "1" although comma and blank
    // stand side by side. An argument's index thus counts the words present, not the commas.
    std::vector<std::string> words;
    std::string word;
    for (char c : call.command.argText)
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word.push_back(c);
    }
    // The last word has no separator after it, so the loop leaves it here to be added.
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Reads one decimal whole number with both limits included. The checks run in order: missing word,
// malformed word, then range, so the error tells which one failed first. "1.5" and "12x" are type
// errors because the parse must reach the end of the word.
long Whole(const std::vector<std::string>& words, size_t index, long min, long max)
{
    if (index >= words.size())
        throw CommandError{kMissingParameter};
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(words[index].c_str(), &end, 10);
    if (end == words[index].c_str() || *end != '\0' || errno == ERANGE)
        throw CommandError{kDataTypeError};
    if (v < min || v > max)
        throw CommandError{kDataOutOfRange};
    return v;
}

// The limits are compared in double and the value is narrowed to float only on return, so a caller
// that needs a strict bound must test the float again, as GBAS does.
float Real(const std::vector<std::string>& words, size_t index, double min, double max)
{
    if (index >= words.size())
        throw CommandError{kMissingParameter};
    char* end = nullptr;
    const double v = std::strtod(words[index].c_str(), &end);
    // isfinite refuses "nan", "inf" and overflowing numbers such as "1e999". NaN has to be stopped
    // here because both range comparisons below are false for it.
    if (end == words[index].c_str() || *end != '\0' || !std::isfinite(v))
        throw CommandError{kDataTypeError};
    if (v < min || v > max)
        throw CommandError{kDataOutOfRange};
    return float(v);
}

// Only the first word counts, in any letter case. Other text, "2" included, is an illegal value
// and not a type error.
bool OnOff(const std::vector<std::string>& words)
{
    if (words.empty())
        throw CommandError{kMissingParameter};
    const std::string w = ToUpper(words[0]);
    if (w == "ON" || w == "1")
        return true;
    if (w == "OFF" || w == "0")
        return false;
    throw CommandError{kIllegalParameterValue};
}

// The group a query names ("FILT? 2"), 0 without one.
int QueriedGroup(const Invocation& call, int groups)
{
    const auto words = Words(call);
    // Without a word the result is 0 whatever the group count, so a caller whose model may have no
    // groups has to check that first, as "WIRE?" does.
    return words.empty() ? 0 : int(Whole(words, 0, 0, groups - 1));
}

// The settings key of a group: the name alone on a model with one group.
std::string GroupKey(const std::string& name, int group, int groups)
{
    // Group 1 of two gives "FILT 1", the single group of a smaller model just "FILT". Writer and
    // reader must pass the same group count, or the reader looks under another key and gets the
    // default.
    return groups <= 1 ? name : name + " " + std::to_string(group);
}

// Nine significant digits are enough for a float to come back unchanged from its text: 0.2f is
// written as "0.200000003" and reads as 0.2f again. With fewer digits a stored setting could drift
// from the value sent.
std::string FloatText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// The fallback travels as text through the same parse as a stored value. Stored text that does not
// begin with a number reads as 0, not as the fallback.
int32_t IntSetting(const Instrument& inst, const std::string& key, int32_t fallback)
{
    return int32_t(std::strtol(inst.Setting(key, std::to_string(fallback)).c_str(), nullptr, 10));
}

float FloatSetting(const Instrument& inst, const std::string& key, double fallback)
{
    return float(std::strtod(inst.Setting(key, FloatText(fallback)).c_str(), nullptr));
}

// Setter, query and Current all take the filter group count from here, which keeps their settings
// keys alike.
int FilterGroups(const Instrument& inst)
{
    return inst.Model().queryGroups;
}

// Until a wiring has been set for the group, the answer is the state's initial wiring, so this
// needs the ModelState and not just the settings.
int32_t WiringOf(const Instrument& inst, const ModelState& s, int group)
{
    return IntSetting(inst, GroupKey("WIRE", group, s.Profile().wiringGroups),
                      s.InitialWiring(group));
}

int32_t FilterOf(const Instrument& inst, int group)
{
    return IntSetting(inst, GroupKey("FILT", group, FilterGroups(inst)), 0);
}

// The time base used until "GBAS" sets one. A maximum rate of 100000 gives 200 / 100000 = 0.002.
float DefaultTimeBase(const Instrument& inst)
{
    return float(200.0 / inst.Model().maxSamplingRate);
}

// Gathers the settings the sampling rate depends on, with index g of each list standing for group
// g. The defaults repeat those in the CYCL, GMUL, GBAS, MODE and SSAM queries; change them
// together, or the rate will no longer fit what the queries answer.
SamplingSettings Current(const Instrument& inst, const ModelState& s)
{
    SamplingSettings now;
    for (int g = 0; g < s.Profile().wiringGroups; ++g)
        now.wiring.push_back(WiringOf(inst, s, g));
    for (int g = 0; g < FilterGroups(inst); ++g)
        now.filters.push_back(FilterOf(inst, g));
    now.cycle = FloatSetting(inst, "CYCL", 0.2);
    now.multiplier = IntSetting(inst, "GMUL", 1);
    now.timeBase = FloatSetting(inst, "GBAS", DefaultTimeBase(inst));
    now.mode = IntSetting(inst, "MODE", 0);
    now.signals = IntSetting(inst, "SSAM", 1 << 4);
    return now;
}

// Handlers call this before reading arguments, so a model without the command reports an undefined
// header even when the arguments are wrong too.
void Require(bool available)
{
    if (!available)
        throw CommandError{kUndefinedHeader};
}

// Makes one table entry with the SCPI spelling as its alias, so both spellings run the same
// handlers. A null handler marks a form, setting or query, that the command does not have.
void Both(CommandTable& table, const std::string& shortName, const std::string& scpi,
          SetHandler set, QueryHandler query, bool suffix = false)
{
    table.Add({shortName, suffix, std::move(set), std::move(query), {scpi}});
}

} // namespace

// IDNI must already be in the table when this runs, because its query is wrapped here; if it is
// not found, the wrapping is skipped without an error.
void RegisterModelCommands(CommandTable& table)
{
    // The handlers are stored as copyable function objects, so they share the state through a
    // shared_ptr. Every copy reaches the same ModelState, and it lives as long as one of them
    // does.
    const StateHolder holder = std::make_shared<std::unique_ptr<ModelState>>();
    auto state = [holder](Instrument& inst) -> ModelState& { return StateOf(holder, inst); };
    auto now = [] { return ModelState::Clock::now(); };

    // "WIRE w" / "WIRE w g": the wiring of a group; "WIRE?" asks group 0.
    Both(
        table, "WIRE", "SENSe:WIRing",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            const int groups = s.Profile().wiringGroups;
            // Also guards the group range below, which would be 0 to -1 on a model without wiring
            // groups.
            Require(groups > 0);
            const auto words = Words(call);
            const long w = Whole(words, 0, -1, 15);
            // Both words are checked before anything is stored, so a bad group leaves the old
            // wiring in place.
            const int g = words.size() > 1 ? int(Whole(words, 1, 0, groups - 1)) : 0;
            inst.SetSetting(GroupKey("WIRE", g, groups), std::to_string(w));
        },
        [state](Instrument& inst, const Invocation& call, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(s.Profile().wiringGroups > 0);
            answer.Int(WiringOf(inst, s, QueriedGroup(call, s.Profile().wiringGroups)));
        });

    // "FILT f" sets group 0, "FILT f,g" group g.
    Both(
        table, "FILT", "SENSe:FILTer",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            const auto words = Words(call);
            const long f = Whole(words, 0, 0, s.Profile().maxFilter);
            // With two groups "FILT 5,1" stores "5" under "FILT 1"; with one group the same
            // command is out of range, since only group 0 exists.
            const int g = words.size() > 1 ? int(Whole(words, 1, 0, FilterGroups(inst) - 1)) : 0;
            inst.SetSetting(GroupKey("FILT", g, FilterGroups(inst)), std::to_string(f));
        },
        [](Instrument& inst, const Invocation& call, Answer& answer)
        { answer.Int(FilterOf(inst, QueriedGroup(call, FilterGroups(inst)))); });

    // A power channel that is not installed has no measuring board to answer for it.
    if (CommandDef* idni = table.FindByName("IDNI"))
    {
        // The old query is copied before it is replaced; calling through idni->query inside the
        // wrapper would make it call itself.
        QueryHandler board = idni->query;
        idni->query = [state, board](Instrument& inst, const Invocation& call, Answer& answer)
        {
            const int channel = call.suffix < 0 ? 1 : call.suffix;
            // Only a channel number the model has, but which is not installed, is answered here.
            // Numbers outside the model's range go on to the original query, which judges them
            // itself.
            if (channel >= 1 && channel <= inst.Model().powerChannels &&
                !state(inst).ChannelInstalled(channel))
                answer.Text("Channel not available");
            else if (board)
                board(inst, call, answer);
        };
    }

    // The mask comes from the ModelState, which is built with the configured presets, and not
    // straight from the model's own options field.
    Both(table, "OPTN", "*OPT", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         { answer.UInt(state(inst).OptionMask()); });

    Both(table, "GMEM", "SAMPle:MEMory", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         { answer.Int(state(inst).MemoryWords()); });

    Both(
        table, "SSAM", "SAMPle:SIGNals",
        [state](Instrument& inst, const Invocation& call)
        {
            Require(!state(inst).Profile().timeBase);
            // Bits 3, 4 and 5 are the signals; a mask with any other bit is refused.
            const long mask = Whole(Words(call), 0, 0, 0x38);
            // The range check alone lets 9 through, as it is below 56, but 9 has bit 0 set and is
            // refused here. 24, bits 3 and 4, passes, and so does 0.
            if ((mask & ~0x38L) != 0)
                throw CommandError{kDataOutOfRange};
            inst.SetSetting("SSAM", std::to_string(mask));
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            Require(!state(inst).Profile().timeBase);
            answer.Int(IntSetting(inst, "SSAM", 1 << 4));
        });

    // Both forms hand over the present time, because the event of an armed search can freeze the
    // memory between two commands.
    Both(
        table, "FRZ", "SAMPle:FREeze",
        [state, now](Instrument& inst, const Invocation& call)
        { state(inst).Freeze(OnOff(Words(call)), now()); },
        [state, now](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Int(state(inst).Frozen(now()) ? 1 : 0); });

    // The measuring cycle, in steps of 0.05 s; it also paces the continuous output.
    Both(
        table, "CYCL", "SENSe:CYCLe",
        [](Instrument& inst, const Invocation& call)
        { inst.SetSetting("CYCL", FloatText(Real(Words(call), 0, 0.05 - 1e-6, 60.0 + 1e-6))); },
        [](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Float(FloatSetting(inst, "CYCL", 0.2)); });

    // The multiplier is asked back as a number with a fraction, like the time base.
    Both(
        table, "GMUL", "SAMPle:GMUL",
        [state](Instrument& inst, const Invocation& call)
        {
            // Models with a time base use GBAS in place of the multiplier, so each model has just
            // one of the two commands.
            Require(!state(inst).Profile().timeBase);
            inst.SetSetting("GMUL", std::to_string(Whole(Words(call), 0, 1, 1000)));
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            Require(!state(inst).Profile().timeBase);
            answer.Float(float(IntSetting(inst, "GMUL", 1)));
        });

    Both(
        table, "GBAS", "SAMPle:GBAS",
        [state](Instrument& inst, const Invocation& call)
        {
            Require(state(inst).Profile().timeBase);
            const float base = Real(Words(call), 0, 0.0, 1.0e6);
            // Real includes its lower limit, so zero is refused here. The test on the float also
            // catches a tiny positive number such as 1e-60, which becomes 0 when narrowed.
            if (base <= 0.0f)
                throw CommandError{kDataOutOfRange};
            inst.SetSetting("GBAS", FloatText(base));
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            Require(state(inst).Profile().timeBase);
            answer.Float(FloatSetting(inst, "GBAS", DefaultTimeBase(inst)));
        });

    // The rate is worked out from the settings at each query and not stored, so a changed setting
    // shows in the next answer.
    Both(table, "GFRQ", "SAMPle:FREQuency", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         {
             ModelState& s = state(inst);
             answer.Float(s.SamplingRate(Current(inst, s)));
         });

    Both(
        table, "MODE", "INSTrument:MODE",
        [](Instrument& inst, const Invocation& call)
        { inst.SetSetting("MODE", std::to_string(Whole(Words(call), 0, 0, 4))); },
        [](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Int(IntSetting(inst, "MODE", 0)); });

    // The transient search of the models that sample by cycle: START arms it, the event
    // freezes the memory ("FRZ?" 1). On the VXM360 they only start and stop measuring.
    Both(
        table, "START", "INITiate",
        [state, now](Instrument& inst, const Invocation&)
        {
            ModelState& s = state(inst);
            // A plain test instead of Require: a model with a time base accepts the command
            // without an error, and its search is left to TCTL.
            if (!s.Profile().timeBase)
                s.StartSearch(now());
        },
        nullptr);
    Both(
        table, "STOP", "ABORt",
        [state](Instrument& inst, const Invocation&)
        {
            ModelState& s = state(inst);
            if (!s.Profile().timeBase)
                s.StopSearch();
        },
        nullptr);

    Both(
        table, "TCTL", "TRIGger:CONTinuous",
        [state, now](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            Require(s.Profile().timeBase);
            // Takes the digits 0 and 1 only; "ON" is a type error here, unlike in FRZ.
            if (Whole(Words(call), 0, 0, 1) == 1)
                s.StartSearch(now());
            else
                s.StopSearch();
        },
        nullptr);
    Both(table, "TSTA", "TRIGger:STATe", nullptr,
         [state, now](Instrument& inst, const Invocation&, Answer& answer)
         {
             ModelState& s = state(inst);
             Require(s.Profile().timeBase);
             answer.Int(s.SearchState(now()));
         });

    // The sampling commands get the same state access as those above, so that FRZ, START and TCTL
    // act on the memory they read. The rate is passed as a function because the settings may
    // change between calls.
    RegisterSamplingMemoryCommands(table, state,
                                   [state](Instrument& inst)
                                   {
                                       ModelState& s = state(inst);
                                       return double(s.SamplingRate(Current(inst, s)));
                                   });
}

} // namespace yrk::sim
