// What the models differ in: wiring, filters, installed power channels and options, and
// sampling into the memory ("GMEM?", "SSAM", "FRZ", "CYCL", "GMUL", "GBAS", "GFRQ?", "MODE",
// "START"/"STOP", "TCTL", "TSTA?"). A command a model does not have is an undefined header
// there. The state behind them is one ModelState per command table, made at first use.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "tools/vxmsim/commandset.h"
#include "tools/vxmsim/instrument.h"
#include "tools/vxmsim/modelstate.h"

namespace yrk::sim
{

namespace
{

using StateHolder = std::shared_ptr<std::unique_ptr<ModelState>>;

// The outer pointer is shared by the handlers, the inner one stays null until the first call
// brings an instrument. That instrument's model and presets shape the state; later calls get the
// same object whichever instrument they pass, so a table and its copies belong to one instrument.
ModelState& StateOf(const StateHolder& holder, Instrument& inst)
{
    if (!*holder)
        *holder = std::make_unique<ModelState>(inst.Model(), inst.Config().presets);
    return **holder;
}

// The arguments, separated by "," or blanks ("FILT 5,1" and "FILT 5 1" alike).
std::vector<std::string> Words(const Invocation& call)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : call.command.argText)
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            // Runs of separators give no empty words: "5, 1" yields 5 and 1, and a blank argument
            // yields no words at all.
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word.push_back(c);
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Reads one word as a decimal number, with both limits included. The whole word has to be used up,
// so "5" passes while "5x" and "5.0" are data type errors. Handlers call this before they change
// the state, so a rejected argument leaves everything as it was.
long Whole(const std::vector<std::string>& words, size_t index, long min, long max)
{
    if (index >= words.size())
        throw CommandError{kMissingParameter};
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // reject a good number.
    errno = 0;
    const long v = std::strtol(words[index].c_str(), &end, 10);
    if (end == words[index].c_str() || *end != '\0' || errno == ERANGE)
        throw CommandError{kDataTypeError};
    if (v < min || v > max)
        throw CommandError{kDataOutOfRange};
    return v;
}

// Like Whole, but for a number with a fraction. The limits are checked in double precision, and
// the value is narrowed to float only afterwards.
float Real(const std::vector<std::string>& words, size_t index, double min, double max)
{
    if (index >= words.size())
        throw CommandError{kMissingParameter};
    char* end = nullptr;
    const double v = std::strtod(words[index].c_str(), &end);
    // strtod also accepts "inf" and "nan"; a NaN would slip through the range check below, since
    // both of its comparisons are false.
    if (end == words[index].c_str() || *end != '\0' || !std::isfinite(v))
        throw CommandError{kDataTypeError};
    if (v < min || v > max)
        throw CommandError{kDataOutOfRange};
    return float(v);
}

// Looks at the first word only and ignores case. Another word than the four known ones is an
// illegal value, not a data type error.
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
    // Group numbers start at 0, so with two groups 0 and 1 are accepted and 2 is out of range.
    const auto words = Words(call);
    return words.empty() ? 0 : int(Whole(words, 0, 0, groups - 1));
}

// Which model is in use is known only when a handler runs, so commands are registered for all
// models and refused here. The code is the one an unknown header gets, so the controller sees no
// difference.
void Require(bool available)
{
    if (!available)
        throw CommandError{kUndefinedHeader};
}

// Makes two separate definitions instead of one with an alias, so each name is listed and removed
// on its own. Both get copies of the same handlers, which still act on one state because they
// capture the shared holder. A null handler leaves that form undefined.
void Both(CommandTable& table, const std::string& shortName, const std::string& scpi,
          SetHandler set, QueryHandler query, bool suffix = false)
{
    table.Add({shortName, suffix, set, query});
    table.Add({scpi, suffix, set, query});
}

} // namespace

void RegisterModelCommands(CommandTable& table)
{
    // Each handler captures this holder by value through the lambda below, which keeps the state
    // alive after this function returns and makes it common to all of these commands.
    const StateHolder holder = std::make_shared<std::unique_ptr<ModelState>>();
    auto state = [holder](Instrument& inst) -> ModelState& { return StateOf(holder, inst); };
    auto now = [] { return ModelState::Clock::now(); };

    // "WIRE w" / "WIRE w g": the wiring of a group; "WIRE?" asks group 0.
    Both(
        table, "WIRE", "SENSe:WIRing",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            Require(s.HasWiring());
            const auto words = Words(call);
            // -1 has to pass here because groups after the first accept it: "WIRE -1 1" is valid
            // on a model with two wiring groups, while "WIRE -1" is refused below. The group is
            // read before anything is stored.
            const long w = Whole(words, 0, -1, 15);
            const int g =
                words.size() > 1 ? int(Whole(words, 1, 0, s.Profile().wiringGroups - 1)) : 0;
            // The first group always measures.
            if (g == 0 && w == -1)
                throw CommandError{kDataOutOfRange};
            s.SetWiring(g, int32_t(w));
        },
        [state](Instrument& inst, const Invocation& call, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(s.HasWiring());
            answer.Int(s.Wiring(QueriedGroup(call, s.Profile().wiringGroups)));
        });

    // "FILT f" sets group 0, "FILT f,g" group g.
    Both(
        table, "FILT", "SENSe:FILTer",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            const auto words = Words(call);
            // Both limits come from the model's profile: "FILT 5,1" needs a maxFilter of at least
            // 5 and at least two filter groups.
            const long f = Whole(words, 0, 0, s.Profile().maxFilter);
            const int g =
                words.size() > 1 ? int(Whole(words, 1, 0, s.Profile().filterGroups - 1)) : 0;
            s.SetFilter(g, int32_t(f));
        },
        [state](Instrument& inst, const Invocation& call, Answer& answer)
        {
            ModelState& s = state(inst);
            answer.Int(s.Filter(QueriedGroup(call, s.Profile().filterGroups)));
        });

    // The channel arrives as the numeric suffix of the header, hence the true at the end of this
    // call. "IDNI?" without a number has suffix -1 and is out of range, as are 0 and numbers above
    // the model's channel count. A channel within the range that is not installed gets a text
    // answer and queues no error.
    Both(
        table, "IDNI", "SYSTem:CHANnel:IDN", nullptr,
        [state](Instrument& inst, const Invocation& call, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(s.Profile().channelIdentities);
            if (call.suffix < 1 || call.suffix > inst.Model().powerChannels)
                throw CommandError{kDataOutOfRange};
            if (!s.ChannelInstalled(call.suffix))
                answer.Text("Channel not available");
            else
                answer.Text("YRK,PCH" + std::to_string(call.suffix) + "," + inst.Config().serial +
                            "," + inst.Config().firmware);
        },
        true);

    Both(table, "OPTN", "*OPT", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         { answer.Int(int32_t(state(inst).OptionMask())); });

    Both(table, "GMEM", "SAMPle:MEMory", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         { answer.Int(state(inst).MemoryWords()); });

    Both(
        table, "SSAM", "SAMPle:SIGNals",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            Require(!s.Profile().timeBase);
            // The range check admits 0 to 56, then the mask keeps bits 3 to 5: 9 is passed on as
            // 8, 56 stays 56, and 57 is out of range.
            s.SetSignalMask(int32_t(Whole(Words(call), 0, 0, 0x38) & 0x38));
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(!s.Profile().timeBase);
            answer.Int(s.SignalMask());
        });

    // The query passes the current time too, because a search can end in a freeze without any
    // command marking that moment.
    Both(
        table, "FRZ", "SAMPle:FREeze",
        [state, now](Instrument& inst, const Invocation& call)
        { state(inst).Freeze(OnOff(Words(call)), now()); },
        [state, now](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Int(state(inst).Frozen(now()) ? 1 : 0); });

    // The limits are 0.05 and 60 with a millionth of slack, so a value just outside through
    // rounding, such as 0.0499995, is still accepted.
    Both(
        table, "CYCL", "SENSe:CYCLe",
        [state](Instrument& inst, const Invocation& call)
        { state(inst).SetCycle(Real(Words(call), 0, 0.05 - 1e-6, 60.0 + 1e-6)); },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Float(state(inst).Cycle()); });

    // The multiplier is asked back as a number with a fraction, like the time base.
    Both(
        table, "GMUL", "SAMPle:GMUL",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            // The multiplier exists only on models without a time base; the others use "GBAS" in
            // its place, whose check is the exact opposite.
            Require(!s.Profile().timeBase);
            s.SetMultiplier(int32_t(Whole(Words(call), 0, 1, 1000)));
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(!s.Profile().timeBase);
            answer.Float(float(s.Multiplier()));
        });

    Both(
        table, "GBAS", "SAMPle:GBAS",
        [state](Instrument& inst, const Invocation& call)
        {
            ModelState& s = state(inst);
            Require(s.Profile().timeBase);
            const float base = Real(Words(call), 0, 0.0, 1.0e6);
            // Real includes its lower limit, so 0 gets this far and is refused here. Testing the
            // float also catches a positive number too small for it, such as 1e-60, which
            // narrowing has turned into 0.
            if (base <= 0.0f)
                throw CommandError{kDataOutOfRange};
            s.SetTimeBase(base);
        },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        {
            ModelState& s = state(inst);
            Require(s.Profile().timeBase);
            answer.Float(s.TimeBase());
        });

    Both(table, "GFRQ", "SAMPle:FREQuency", nullptr,
         [state](Instrument& inst, const Invocation&, Answer& answer)
         { answer.Float(state(inst).SamplingRate()); });

    Both(
        table, "MODE", "INSTrument:MODE",
        [state](Instrument& inst, const Invocation& call)
        { state(inst).SetMode(int32_t(Whole(Words(call), 0, 0, 4))); },
        [state](Instrument& inst, const Invocation&, Answer& answer)
        { answer.Int(state(inst).Mode()); });

    // The transient search of the models that sample by cycle: START arms it, the event
    // freezes the memory ("FRZ?" 1). On the VXM360 they only start and stop measuring.
    Both(
        table, "START", "INITiate",
        [state, now](Instrument& inst, const Invocation&)
        {
            ModelState& s = state(inst);
            // On a model with a time base the command is accepted without effect and queues no
            // error; the search is controlled by "TCTL" there.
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
            // The model is checked before the argument, so a model without a time base reports an
            // undefined header even when the argument is missing or wrong.
            Require(s.Profile().timeBase);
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
}

} // namespace yrk::sim
