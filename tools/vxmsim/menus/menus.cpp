// The menu queries, the "menu changed" flag and the checks of the settings the menus send.
// Everything is added on top of the command table built so far: the test query "*TST" keeps
// its other numbers, and a setting keeps what it did after its check passed.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/menus/menus.h"
#include "tools/vxmsim/model/modelstate.h"

namespace yrk::sim
{

namespace
{

// The server numbers its GPIB connections from 100; the pseudo-terminal is 1.
constexpr int kFirstGpibSession = 100;
// The display text's limit: its description value (with quotes doubled) stays well below the
// 255 characters a description value may have.
constexpr size_t kMaxDisplayText = 200;

// One instance is made per RegisterMenuCommands call and held jointly by the wrapped setting
// handlers and the "*TST" query handler, so it lives as long as any of them does.
struct MenuState
{
    // Starts false, so the first "*TST? 12" answers "0" unless a setting has altered the shape by
    // then.
    bool changed = false;
};
using MenuHolder = std::shared_ptr<MenuState>;

bool MenusOff(const Instrument& inst)
{
    // Only the exact text "0" turns the menus off; without the preset, or with any other value,
    // they stay on.
    const auto it = inst.Config().presets.find("menus");
    return it != inst.Config().presets.end() && it->second == "0";
}

std::string ItemText(const AnswerItem& item)
{
    // Kinds other than text and float are read as the integer value.
    switch (item.kind)
    {
    case AnswerItem::Text:
        return item.text;
    case AnswerItem::Float:
        return FormatFloat(item.floatValue);
    default:
        return std::to_string(item.intValue);
    }
}

// What "Measure" and "Ranges" look like depends on these settings only.
std::string Shape(Instrument& inst)
{
    // The parts are joined into one string that is only compared, not parsed. With mode 0, one
    // wiring group at 0 and two channels fully on auto it reads "0|0|11|11". A query that fails
    // adds an empty part, which is harmless as long as it fails the same way before and after.
    std::string shape = AskSetting(inst, "MODE?");
    for (int g = 0; g < ProfileOf(inst.Model()).wiringGroups; ++g)
        shape += "|" + AskSetting(inst, "WIRE? " + std::to_string(g));
    for (int c = 1; c <= inst.Model().powerChannels; ++c)
        shape += "|" + AskSetting(inst, "UAM" + std::to_string(c) + "?") +
                 AskSetting(inst, "IAM" + std::to_string(c) + "?");
    return shape;
}

// A setting that shapes the menus raises the flag when it changed the shape.
void RaisesMenuChange(CommandTable& table, const std::string& name, const MenuHolder& state)
{
    // Wraps whatever set handler is in the table at this moment, so it has to run after Checked
    // has added its check. A command that is absent or has no set handler is left alone.
    CommandDef* def = table.FindByName(name);
    if (!def || !def->set)
        return;
    SetHandler inner = def->set;
    def->set = [inner, state](Instrument& inst, const Invocation& call)
    {
        // The shape has to be taken before the inner handler stores the new value. If that handler
        // throws, the comparison is skipped and the flag keeps its state; sending the present
        // value again does not raise it either.
        const std::string before = Shape(inst);
        inner(inst, call);
        if (Shape(inst) != before)
            state->changed = true;
    };
}

// The whole argument has to be one finite number: "12x" is refused by the end pointer, "1e999" by
// ERANGE, and "inf" or "nan", which strtod does parse, by isfinite.
double Number(const Invocation& call)
{
    const std::string& text = call.command.argText;
    if (text.empty())
        throw CommandError{kMissingParameter};
    char* end = nullptr;
    // strtod reports a range error only through errno and does not reset it, so an old value would
    // be taken for a failure here.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        throw CommandError{kDataTypeError};
    return value;
}

// A header without a suffix means channel 1, so "URNG 300" and "URNG1 300" address the same
// channel. Suffix 0 and numbers above the model's channel count are refused.
int Channel(const Instrument& inst, const Invocation& call)
{
    const int channel = call.suffix < 0 ? 1 : call.suffix;
    if (channel < 1 || channel > inst.Model().powerChannels)
        throw CommandError{kHeaderSuffixOutOfRange};
    return channel;
}

bool InList(const std::vector<double>& list, double value)
{
    for (double entry : list)
        if (std::fabs(entry - value) <= entry * 1e-6)
            return true;
    return false;
}

using Check = std::function<void(Instrument&, const Invocation&)>;

// Puts the check in front of the setting's own handler. Without the command database the
// setting is not there: it is then stored as it is (per channel when perChannel).
void Checked(CommandTable& table, const std::string& name, bool perChannel,
             const std::string& fallback, Check check)
{
    CommandDef* def = table.FindByName(name);
    if (!def)
    {
        CommandDef own;
        own.name = name;
        own.takesSuffix = perChannel;
        own.set = [name, perChannel](Instrument& inst, const Invocation& call)
        {
            // The resolved channel number goes into the key, so a command without a suffix and one
            // with suffix 1 share the same stored value.
            const std::string key = perChannel ? name + std::to_string(Channel(inst, call)) : name;
            inst.SetSetting(key, call.command.argText);
        };
        own.query =
            [name, perChannel, fallback](Instrument& inst, const Invocation& call, Answer& answer)
        {
            const std::string key = perChannel ? name + std::to_string(Channel(inst, call)) : name;
            answer.Text(inst.Setting(key, fallback));
        };
        own.listed = false;
        table.Add(own);
        // Looked up again so that the wrapping below changes the entry in the table and not the
        // local definition.
        def = table.FindByName(name);
    }
    // Copied before def->set is overwritten, since the new handler calls the old one. A command
    // that can only be queried has nothing to check and stays as it is.
    SetHandler inner = def->set;
    if (!inner)
        return;
    def->set = [inner, check](Instrument& inst, const Invocation& call)
    {
        // A failing check throws, so the inner handler does not run and the previous value stays.
        check(inst, call);
        inner(inst, call);
    };
}

// Both bounds are allowed. The whole-number test comes first, so with 1 to 1000 the value 0.5 is a
// data type error while 1001 is out of range.
Check Between(double min, double max, bool whole = false)
{
    return [min, max, whole](Instrument&, const Invocation& call)
    {
        const double value = Number(call);
        if (whole && value != std::floor(value))
            throw CommandError{kDataTypeError};
        if (value < min || value > max)
            throw CommandError{kDataOutOfRange};
    };
}

Check OneOf(const std::vector<double>& (*ranges)(const std::string&))
{
    // The model's list is fetched when the command arrives, as the instrument is not known at
    // registration.
    return [ranges](Instrument& inst, const Invocation& call)
    {
        // Called only for its exception: a bad channel suffix is reported before the value is
        // looked at.
        Channel(inst, call);
        if (!InList(ranges(inst.Model().name), Number(call)))
            throw CommandError{kDataOutOfRange};
    };
}

// A setting the menus have but the command database does not: stored as given after the check.
void Own(CommandTable& table, const std::string& name, Check check,
         std::function<std::string(const Instrument&)> fallback, bool quoted = false)
{
    // Unlike Checked, an existing command is not wrapped: it keeps its own handlers, and the check
    // and fallback given here are not used.
    if (table.FindByName(name))
        return;
    CommandDef def;
    def.name = name;
    def.listed = false;
    def.set = [name, check, quoted](Instrument& inst, const Invocation& call)
    {
        check(inst, call);
        std::string value = call.command.argText;
        // Only the outer pair of quotes is removed before storing; the query below puts it back,
        // so "abc" is kept as abc and answered as "abc". The size test keeps a single quote
        // character from counting as both ends.
        if (quoted && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        inst.SetSetting(name, value);
    };
    def.query = [name, fallback, quoted](Instrument& inst, const Invocation&, Answer& answer)
    {
        // The fallback is evaluated at each query, so until the setting is sent the answer follows
        // the instrument's configuration.
        const std::string value = inst.Setting(name, fallback(inst));
        answer.Text(quoted ? "\"" + value + "\"" : value);
    };
    table.Add(def);
}

// Counts the length the text will have in the menu description, where Quote doubles each
// apostrophe: "it's" has 4 characters and counts 5. An empty pair of quotes passes. Double quotes
// inside are refused because they cannot travel in the answer string.
void CheckDisplayText(Instrument&, const Invocation& call)
{
    const std::string& text = call.command.argText;
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        throw CommandError{kDataTypeError};
    const std::string inner = text.substr(1, text.size() - 2);
    size_t written = 0;
    for (char c : inner)
    {
        if (c == '"')
            throw CommandError{kDataTypeError};
        written += c == '\'' ? 2 : 1;
    }
    if (written > kMaxDisplayText)
        throw CommandError{kDataOutOfRange};
}

} // namespace

// Calls the query handler directly and returns only its first answer item. An unknown command, a
// command without a query and a CommandError all give "", so callers cannot tell these from an
// empty answer and must cope with it. Other exceptions pass through.
std::string AskSetting(Instrument& inst, const std::string& query)
{
    const ParsedCommand command = ParseCommand(query);
    const CommandTable::Match match = inst.Commands().Find(command.header);
    if (!match.def || !match.def->query)
        return {};
    try
    {
        Answer answer;
        match.def->query(inst, Invocation{command, match.suffix}, answer);
        return answer.Items().empty() ? std::string() : ItemText(answer.Items().front());
    }
    catch (const CommandError&)
    {
        return {};
    }
}

bool OnGpibLink(const Instrument& inst)
{
    return inst.CurrentSource() >= kFirstGpibSession;
}

// A model name other than the first two gets the last list. The order matters as well as the
// values: the "Ranges" page writes its options in this order and selects one by its index.
const std::vector<double>& VoltageRanges(const std::string& model)
{
    static const std::vector<double> k12{15, 30, 60, 150, 300, 600};
    static const std::vector<double> k240{6, 12.5, 30, 60, 150, 300, 600, 1000};
    static const std::vector<double> k360{3, 10, 30, 100, 300, 1000, 1500};
    return model == "VXM12" ? k12 : model == "VXM240" ? k240 : k360;
}

const std::vector<double>& CurrentRanges(const std::string& model)
{
    static const std::vector<double> k12{0.5, 1, 2, 5, 10, 20};
    static const std::vector<double> k240{0.1, 0.3, 1, 3, 10, 30};
    static const std::vector<double> k360{0.2, 1, 5, 10, 20, 50};
    return model == "VXM12" ? k12 : model == "VXM240" ? k240 : k360;
}

const std::vector<long>& BaudRates()
{
    // Used both to check BAUD and to write the options of the "IO Settings" page, so a rate added
    // here is offered and accepted at once.
    static const std::vector<long> kRates{9600, 19200, 38400, 57600, 115200, 230400};
    return kRates;
}

// The order inside matters: Checked first makes sure the commands exist and carry their checks,
// then RaisesMenuChange wraps the result, so a refused value does not raise the flag.
void RegisterMenuCommands(CommandTable& table)
{
    const MenuHolder state = std::make_shared<MenuState>();

    Checked(table, "AVER", false, "1", Between(1, 1000, true));
    Checked(table, "URNG", true, "300", OneOf(VoltageRanges));
    Checked(table, "IRNG", true, "10", OneOf(CurrentRanges));
    // The auto ranges keep any whole number as they did before the menus (a problem report
    // shows an unknown one as it stands); the menus send only 0 and 1.
    Checked(table, "UAM", true, "1",
            [](Instrument& inst, const Invocation& call) { Channel(inst, call); });
    Checked(table, "IAM", true, "1",
            [](Instrument& inst, const Invocation& call) { Channel(inst, call); });
    Checked(table, "USCL", true, "1", Between(0.001, 10000));
    Checked(table, "ISCL", true, "1", Between(0.001, 10000));
    Checked(table, "TPRE", false, "10", Between(0, 100));
    Checked(table, "TREC", false, "1", Between(0.001, 60));
    Checked(table, "TFUN", false, "0", Between(0, 3, true));

    Own(
        table, "BAUD",
        [](Instrument&, const Invocation& call)
        {
            // Compared as a number while the text is stored as sent: "9600.0" is accepted and kept
            // in that form, and 9600.5 is refused.
            const double rate = Number(call);
            bool known = false;
            for (long r : BaudRates())
                known = known || double(r) == rate;
            if (!known)
                throw CommandError{kDataOutOfRange};
        },
        [](const Instrument& inst) { return std::to_string(inst.Config().baud); });
    // A negative configured address is answered as 5; the limits are those of the page's SPIN
    // entry.
    Own(table, "GADR", Between(0, 30, true),
        [](const Instrument& inst)
        { return std::to_string(inst.Config().address >= 0 ? inst.Config().address : 5); });
    Own(table, "BEEP", Between(0, 1, true), [](const Instrument&) { return std::string("1"); });
    Own(
        table, "UTXT", CheckDisplayText,
        [](const Instrument&) { return std::string("Juvano test bench"); }, true);

    // A reset counts too, but the flag rises only if it really alters the mode, a wiring or an
    // auto range.
    for (const char* name : {"MODE", "WIRE", "UAM", "IAM", "*RST"})
        RaisesMenuChange(table, name, state);

    CommandDef* tst = table.FindByName("*TST");
    if (!tst)
        return;
    // Kept so that numbers outside 12 to 16 still reach the handler registered earlier.
    QueryHandler others = tst->query;
    tst->query = [others, state](Instrument& inst, const Invocation& call, Answer& answer)
    {
        const std::string& arg = call.command.args.empty() ? std::string() : call.command.args[0];
        char* end = nullptr;
        const long which = std::strtol(arg.c_str(), &end, 10);
        // The whole argument must be a number: "12x" goes to the earlier handler, whereas "012"
        // reads as 12.
        const bool menu = !arg.empty() && *end == '\0' && which >= 12 && which <= 16;
        if (!menu)
        {
            if (!others)
                throw CommandError{kIllegalParameterValue};
            others(inst, call, answer);
            return;
        }
        // Tested before the flag is touched, so a refused query does not clear it.
        if (MenusOff(inst))
            throw CommandError{kIllegalParameterValue};
        if (which == 12)
        {
            // Reading clears the flag: after one change of mode the first "*TST? 12" answers "1"
            // and the next one "0".
            answer.Text(state->changed ? "\"1\"" : "\"0\"");
            state->changed = false;
            return;
        }
        // Fresh descriptions of the pages that change: nothing is pending any more.
        if (which == 13 || which == 14)
            state->changed = false;
        answer.Text("\"" + MenuDescription(inst, int(which)) + "\"");
    };
}

} // namespace yrk::sim
