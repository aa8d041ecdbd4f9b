// The four menu descriptions, written from templates with the present settings: a tab per
// measuring group on "Measure", a tab per power channel on "Ranges", the clock and the display
// text on "Misc.", the serial speed and the GPIB address on "IO Settings". Between them they use
// every element word and parameter of the description language.
#include <cstdio>
#include <map>

#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/menus/menus.h"
#include "tools/vxmsim/model/modelstate.h"

namespace yrk::sim
{

namespace
{

using Vars = std::map<std::string, std::string>;

// "${NAME}" becomes the variable's text; a name without a variable stays as it is.
std::string Fill(const std::string& text, const Vars& vars)
{
    // One pass from left to right; inserted text is not searched again. That lets finished pages
    // be put into an outer template, and a display text holding "${date}" stays as typed. For "A
    // ${x} B" with x = 7, "${" is at 2 and "}" at 5, so the name is the 1 character from 4,
    // copying resumes at 6 and the result is "A 7 B".
    std::string out;
    size_t start = 0;
    for (size_t at = text.find("${"); at != std::string::npos; at = text.find("${", start))
    {
        const size_t end = text.find('}', at);
        // Without a closing brace the rest, including the "${", is copied unchanged after the
        // loop.
        if (end == std::string::npos)
            break;
        out.append(text, start, at - start);
        const auto it = vars.find(text.substr(at + 2, end - at - 2));
        out += it == vars.end() ? text.substr(at, end + 1 - at) : it->second;
        start = end + 1;
    }
    out.append(text, start, std::string::npos);
    return out;
}

// A text value: in single quotes, a quote inside doubled. Double quotes cannot travel inside
// the answer string and are left out.
std::string Quote(const std::string& text)
{
    // For example, it's becomes 'it''s'. The result brings its own quotes, so a template must not
    // put quotes around such a variable.
    std::string out = "'";
    for (char c : text)
    {
        if (c == '\'')
            out += "''";
        else if (c != '"')
            out.push_back(c);
    }
    return out + "'";
}

std::string Num(double value)
{
    char buffer[32];
    // %g gives up to six significant digits without trailing zeros, so 12.5 stays "12.5" and 1000
    // is "1000". A range list entry that needs more digits would be sent rounded.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

int IntOf(const std::string& text, int fallback)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text that does not start with a number, such as the "" of a failed query, gives the
    // fallback; anything after the number is ignored.
    return end == text.c_str() ? fallback : int(v);
}

// The index of the value in the list; -1 when it is not there (the menu then selects nothing).
template <typename T> int IndexOf(const std::vector<T>& list, double value)
{
    // An entry matches within 0.01 percent: 300 is found for values between about 299.97 and
    // 300.03. For 0 both conditions cannot hold, so a failed query, which atof turns into 0, also
    // ends in -1.
    for (size_t i = 0; i < list.size(); ++i)
        if (double(list[i]) > value * 0.9999 && double(list[i]) < value * 1.0001)
            return int(i);
    return -1;
}

// Wirings a measuring group offers; those past the first use the group's second channel pair.
struct Wiring
{
    int value;
    const char* label;
};
// The position in this table becomes the option's index on the page, so wiring 10 is selected as
// ACTIVE=3. The value itself goes into the WIRE command.
const Wiring kWirings[] = {
    {0, "1 phase, 1st pair"},
    {1, "3 phase, 3 wire"},
    {2, "3 phase, 4 wire"},
    {10, "4 single phases"},
};

// Covers more wirings than the menu offers, because others can be set by command. With wiring 3,
// for instance, no option is selected but the second pair's filter is still enabled.
bool UsesSecondPair(int wiring)
{
    return (wiring >= 1 && wiring <= 5) || wiring == 10 || wiring == 15;
}

// Each CHILDREN count has to agree with the elements that follow, so whoever adds a fixed entry
// must also raise the count of its parent; for the grid that is the starting value of cells in
// Measure. ${transients} and ${groupPages} stand at the start of a line because their text brings
// its own indent and line end, and an empty ${transients} leaves no blank line.
const char* const kMeasure =
    R"(# Measure: how the instrument measures, beside the wiring and filters of each measuring
# group. The measuring mode changes which entries this menu offers, so its options carry
# the rebuild mark !.
BOXSIZER ORIENT=0 CHILDREN=2
  BOXSIZER ORIENT=1 CHILDREN=2
    GRIDSIZER COLS=2 ROWS=${rows} GROWCOLS=1 CHILDREN=${cells} BORDER=4
      TEXT LABEL='Measuring mode'
      CHOICE ID=1 ACTIVE=${mode} CHILDREN=5 W=1
        OPTION LABEL='Normal' IFACE='!MODE 0'
        OPTION LABEL='CE harmonics' IFACE='!MODE 1'
        OPTION LABEL='Flicker' IFACE='!MODE 2'
        OPTION LABEL='Harmonics' IFACE='!MODE 3'
        OPTION LABEL='Transients' IFACE='!MODE 4'
      TEXT LABEL='Cycle time (s)'
      INPUT ID=2 VALUE=${cycl} IFACE='CYCL @' W=1   # a decimal comma goes out as a point
      TEXT LABEL='Averaged cycles'
      SPIN ID=3 VALUE=${aver} MIN=1 MAX=1000 IFACE='AVER @' W=1
${transients}    BUTTON ID=5 LABEL='Restart averaging' IFACE=RESET
  NOTEBOOK ID=4 ACTIVE=0 CHILDREN=${groups} W=1 H=1
${groupPages})";

// Four grid cells, added to the count in Measure. ID 6 is also used by the other variant below,
// which works because only one of the two is inserted.
const char* const kTransientsByDuration = R"(      TEXT LABEL='Pretrigger (%)'
      INPUT ID=6 VALUE=${tpre} IFACE='TPRE @' W=1
      TEXT LABEL='Recording time (s)'
      INPUT ID=7 VALUE=${trec} IFACE='TREC @' W=1
)";

// Two grid cells; the limits 0 to 3 are the ones the TFUN check accepts.
const char* const kTransientsByFunction = R"(      TEXT LABEL='Event function'
      SPIN ID=6 VALUE=${tfun} MIN=0 MAX=3 IFACE='TFUN @' W=1
)";

// The options, wiring and filter rows are filled first and inserted here as finished text.
const char* const kGroupPage = R"(    NBPAGE ID=${page} LABEL='Group ${number}' CHILDREN=1
      GRIDSIZER COLS=2 GROWCOLS=1 CHILDREN=${cells} W=1
${wiring}${filters})";

// AFFECTS names the filter choices of the same group, several of them joined by semicolons and
// therefore in quotes, as in '120;121'.
const char* const kWiringRow = R"(        TEXT LABEL='Wiring'
        CHOICE ID=${id} ACTIVE=${active} CHILDREN=${count} AFFECTS='${affects}' W=1
${options})";

// The line end after W=1 and the one closing each option keep consecutive rows apart.
const char* const kFilterRow = R"(        TEXT LABEL='${label}'
        CHOICE ID=${id} ACTIVE=${active} ENABLED=${enabled} CHILDREN=${count} W=1
${options})";

const char* const kRanges =
    R"(# Ranges: per channel the voltage and current range and the input scaling. Under auto
# range the instrument picks the range itself, and it cannot be chosen here.
BOXSIZER ORIENT=1 CHILDREN=2 W=1 H=1
  NOTEBOOK ID=1 ACTIVE=0 CHILDREN=${channels} W=1 H=1
${channelPages}  TEXT LABEL='Scaling multiplies what an input measures (a clamp, a divider).' BORDER=6
)";

// Twelve children fill three columns by four rows. The scaling rows have no "Auto" box, so an
// empty TEXT takes their third cell; without it the next label would move up into that place. Each
// "Auto" box names the range choice it affects by ID.
const char* const kChannelPage = R"(    NBPAGE ID=${page} LABEL='Channel ${c}' CHILDREN=1
      GRIDSIZER COLS=3 ROWS=4 GROWCOLS=1 GROWROWS=3 CHILDREN=12 W=1 H=1
        TEXT LABEL='Voltage range'
        CHOICE ID=${urngId} ACTIVE=${urng} ENABLED=${uchoose} CHILDREN=${ucount} W=1
${uoptions}        CHECK ID=${uamId} LABEL='Auto' VALUE=${uam} IFACE='UAM${c}@' AFFECTS=${urngId}
        TEXT LABEL='Current range'
        CHOICE ID=${irngId} ACTIVE=${irng} ENABLED=${ichoose} CHILDREN=${icount} W=1
${ioptions}        CHECK ID=${iamId} LABEL='Auto' VALUE=${iam} IFACE='IAM${c}@' AFFECTS=${irngId}
        TEXT LABEL='Voltage scaling'
        INPUT ID=${usclId} VALUE=${uscl} IFACE='USCL${c} @' W=1
        TEXT LABEL=''
        TEXT LABEL='Current scaling'
        INPUT ID=${isclId} VALUE=${iscl} IFACE='ISCL${c} @' W=1
        TEXT LABEL=''
)";

// Stands in for the normal page so that the number of tabs still equals the model's channel count
// given in CHILDREN.
const char* const kMissingChannelPage =
    R"(    NBPAGE ID=${page} LABEL='Channel ${c}' ENABLED=0 CHILDREN=1
      BOXSIZER CHILDREN=1
        TEXT LABEL='This channel is not installed.'
)";

// The doubled apostrophe in the display label is the description's own escape, as Quote would
// write it. ${utxt} has no quotes around it since Quote supplies them.
const char* const kMisc =
    R"(# Misc.: the instrument's clock, the text on its display and its beeper.
BOXSIZER ORIENT=1 CHILDREN=5 W=1 H=1
  GRIDSIZER COLS=2 ROWS=2 GROWCOLS=1 GROWROWS=1 CHILDREN=4 W=1 BORDER=4
    TEXT LABEL='Date (year.month.day)'
    DATE ID=1 VALUE=${date} IFACE='DATE @'   # goes out as DATE year,month,day
    TEXT LABEL='Time (hours:minutes:seconds)'
    TIME ID=2 VALUE=${time} IFACE='TIME @'
  TEXT LABEL='Text on the instrument''s display'
  INPUT ID=3 MULTILINE=1 VALUE=${utxt} IFACE='UTXT @@' W=1 H=1   # @@: in double quotes
  CHECK ID=4 LABEL='Beep when a command is refused' VALUE=${beep} IFACE='BEEP@'
  BOXSIZER ORIENT=0 CHILDREN=2 W=1
    BUTTON ID=5 LABEL='Clear the error queue' IFACE='*CLS'
    BUTTON ID=6 LABEL='Default settings' IFACE='!*RST'   # every menu may change
)";

// ${serial} and ${gpib} are opposites, so exactly one of the speed and address entries can be
// changed. ${number} and ${note} arrive already quoted.
const char* const kIo =
    R"(# IO Settings: how the instrument is reached. The link this connection uses cannot be
# changed from here: the connection would be lost. The serial number stands in an entry
# without an ID, to be copied from: it sends nothing.
BOXSIZER ORIENT=1 CHILDREN=2 W=1
  GRIDSIZER COLS=2 GROWCOLS=1 CHILDREN=6 W=1
    TEXT LABEL='Serial port speed (baud)'
    CHOICE ID=1 ACTIVE=${baud} ENABLED=${serial} CHILDREN=${count} W=1
${options}    TEXT LABEL='GPIB address'
    SPIN ID=2 VALUE=${address} MIN=0 MAX=30 IFACE='GADR @' ENABLED=${gpib}
    TEXT LABEL='Serial number'
    INPUT VALUE=${number} W=1
  TEXT LABEL=${note}
)";

// Each entry becomes one complete line, such as OPTION LABEL='15 V' IFACE='URNG1 15' after the
// indent. Because the last one also ends its line, the templates continue right behind the
// placeholder.
std::string Options(const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::string& indent)
{
    std::string out;
    for (const auto& [label, iface] : entries)
        out += indent + "OPTION LABEL=" + Quote(label) + " IFACE=" + Quote(iface) + "\n";
    return out;
}

// Writes maxFilter + 1 options, the number Measure gives as the choice's count. Option n sets
// filter n, which is why the answer of "FILT?" can serve directly as the selected index. The group
// here is a channel pair: filter 2 for pair 1 is sent as "FILT 2,1".
std::string FilterOptions(int maxFilter, int group)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int f = 0; f <= maxFilter; ++f)
        entries.push_back({f == 0 ? "Off" : "Filter " + std::to_string(f),
                           "FILT " + std::to_string(f) + "," + std::to_string(group)});
    return Options(entries, "          ");
}

// Keeps the order of the list, so an index found by IndexOf in the same list selects the right
// option. The 12.5 V range of channel 2 becomes "URNG2 12.5".
std::string RangeOptions(const std::vector<double>& ranges, const std::string& command, int c,
                         const char* unit)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (double r : ranges)
        entries.push_back({Num(r) + " " + unit, command + std::to_string(c) + " " + Num(r)});
    return Options(entries, "          ");
}

// Builds the page from the inside out: options, then wiring and filter rows, then a tab per group,
// then the outer frame. The counts are worked out along the way, because the description states
// how many children follow.
std::string Measure(Instrument& inst)
{
    const ModelInfo& model = inst.Model();
    const SamplingProfile& profile = ProfileOf(model);
    const int mode = IntOf(AskSetting(inst, "MODE?"), 0);
    // A mode outside the five options selects nothing. The cycle time and average go in as
    // answered, so a failed query would leave their VALUE empty.
    Vars vars{{"mode", std::to_string(mode >= 0 && mode <= 4 ? mode : -1)},
              {"cycl", AskSetting(inst, "CYCL?")},
              {"aver", AskSetting(inst, "AVER?")}};
    // Three fixed entries of a label and a field each. In mode 4 this grows to 8 cells in 4 rows
    // with a time base, or to 10 cells in 5 rows without one.
    int cells = 6;
    std::string transients;
    if (mode == 4)
    {
        if (profile.timeBase)
        {
            transients = Fill(kTransientsByFunction, {{"tfun", AskSetting(inst, "TFUN?")}});
            cells += 2;
        }
        else
        {
            transients = Fill(kTransientsByDuration, {{"tpre", AskSetting(inst, "TPRE?")},
                                                      {"trec", AskSetting(inst, "TREC?")}});
            cells += 4;
        }
    }
    vars["cells"] = std::to_string(cells);
    vars["rows"] = std::to_string(cells / 2);
    vars["transients"] = transients;

    // A measuring group is a wiring group: two channel pairs with a filter each. The VXM12 has
    // one group of one channel and no wiring.
    const int groups = profile.wiringGroups > 0 ? profile.wiringGroups : 1;
    // The group count is at least 1 here, so the division is defined. Four channel pairs in two
    // wiring groups, for example, give 2 per group.
    const int pairsPerGroup = model.queryGroups / groups;
    std::string pages;
    for (int g = 0; g < groups; ++g)
    {
        std::string wiring;
        // Stays true on a model without wiring, so no filter is disabled there.
        bool second = true;
        int rows = 0;
        std::vector<int> filterIds;
        // IDs on this page are kept apart by blocks: tabs from 100, wirings from 110, filters from
        // 120. With two pairs per group, group 1 gets 122 and 123. More than ten groups would make
        // the blocks overlap.
        for (int p = 0; p < pairsPerGroup; ++p)
            filterIds.push_back(120 + g * pairsPerGroup + p);
        if (profile.wiringGroups > 0)
        {
            // An unreadable answer counts as wiring 0, which uses only the first pair.
            const int w = IntOf(AskSetting(inst, "WIRE? " + std::to_string(g)), 0);
            second = UsesSecondPair(w);
            std::vector<std::pair<std::string, std::string>> entries;
            int active = -1;
            for (const Wiring& option : kWirings)
            {
                // The size before the push is the index this option is about to get; active stays
                // -1 when the present wiring is not on offer.
                if (option.value == w)
                    active = int(entries.size());
                entries.push_back({option.label, "!WIRE " + std::to_string(option.value) + " " +
                                                     std::to_string(g)});
            }
            std::string affects;
            for (int id : filterIds)
                affects += (affects.empty() ? "" : ";") + std::to_string(id);
            // The "!" put before each WIRE command above marks these options for a rebuild, as the
            // wiring is part of what raises the change flag.
            wiring = Fill(kWiringRow, {{"id", std::to_string(110 + g)},
                                       {"active", std::to_string(active)},
                                       {"count", std::to_string(entries.size())},
                                       {"affects", affects},
                                       {"options", Options(entries, "          ")}});
            ++rows;
        }
        std::string filters;
        for (int p = 0; p < pairsPerGroup; ++p)
        {
            // q counts the pairs across all groups and is what "FILT?" expects. Channels count
            // from 1, so pair 1 covers channels 3 and 4.
            const int q = g * pairsPerGroup + p;
            const int first = 2 * q + 1;
            const std::string label =
                model.powerChannels == 1
                    ? "Filter"
                    : "Filter ch. " + std::to_string(first) + ", " + std::to_string(first + 1);
            filters += Fill(kFilterRow, {{"label", label},
                                         {"id", std::to_string(filterIds[size_t(p)])},
                                         {"active", AskSetting(inst, "FILT? " + std::to_string(q))},
                                         {"enabled", p == 0 || second ? "1" : "0"},
                                         {"count", std::to_string(profile.maxFilter + 1)},
                                         {"options", FilterOptions(profile.maxFilter, q)}});
            ++rows;
        }
        pages += Fill(kGroupPage, {{"page", std::to_string(100 + g)},
                                   {"number", std::to_string(g + 1)},
                                   {"cells", std::to_string(2 * rows)},
                                   {"wiring", wiring},
                                   {"filters", filters}});
    }
    vars["groups"] = std::to_string(groups);
    vars["groupPages"] = pages;
    return Fill(kMeasure, vars);
}

std::string Ranges(Instrument& inst)
{
    const ModelInfo& model = inst.Model();
    const auto& volts = VoltageRanges(model.name);
    const auto& amps = CurrentRanges(model.name);
    std::string pages;
    for (int c = 1; c <= model.powerChannels; ++c)
    {
        const std::string cs = std::to_string(c);
        // Ten IDs are set aside per channel and six are used: channel 2 has 1021 to 1026. They
        // stay clear of the tab IDs, which start at 201.
        const int base = 1000 + 10 * c;
        Vars vars{{"c", cs}, {"page", std::to_string(200 + c)}};
        // Recognised by this exact answer text, so it has to match what the IDNI query writes. The
        // tab is still written, and the channel's settings are not asked for.
        if (AskSetting(inst, "IDNI" + cs + "?") == "Channel not available")
        {
            pages += Fill(kMissingChannelPage, vars);
            continue;
        }
        // Only "1" counts as auto. Other stored numbers and a failed query show the box unticked
        // and leave the range choice enabled.
        const bool uam = AskSetting(inst, "UAM" + cs + "?") == "1";
        const bool iam = AskSetting(inst, "IAM" + cs + "?") == "1";
        // insert does not replace keys already in the map, so "c" and "page" from above keep their
        // values. A range that cannot be read or is not in the model's list gives index -1.
        vars.insert({{"urngId", std::to_string(base + 1)},
                     {"uamId", std::to_string(base + 2)},
                     {"irngId", std::to_string(base + 3)},
                     {"iamId", std::to_string(base + 4)},
                     {"usclId", std::to_string(base + 5)},
                     {"isclId", std::to_string(base + 6)},
                     {"urng", std::to_string(IndexOf(
                                  volts, std::atof(AskSetting(inst, "URNG" + cs + "?").c_str())))},
                     {"irng", std::to_string(IndexOf(
                                  amps, std::atof(AskSetting(inst, "IRNG" + cs + "?").c_str())))},
                     {"uchoose", uam ? "0" : "1"},
                     {"ichoose", iam ? "0" : "1"},
                     {"uam", uam ? "1" : "0"},
                     {"iam", iam ? "1" : "0"},
                     {"ucount", std::to_string(volts.size())},
                     {"icount", std::to_string(amps.size())},
                     {"uoptions", RangeOptions(volts, "URNG", c, "V")},
                     {"ioptions", RangeOptions(amps, "IRNG", c, "A")},
                     {"uscl", AskSetting(inst, "USCL" + cs + "?")},
                     {"iscl", AskSetting(inst, "ISCL" + cs + "?")}});
        pages += Fill(kChannelPage, vars);
    }
    return Fill(kRanges,
                {{"channels", std::to_string(model.powerChannels)}, {"channelPages", pages}});
}

std::string Misc(Instrument& inst)
{
    // The clock is read once for both fields, so the date and the time belong together even around
    // midnight.
    const CivilTime now = inst.Clock().Now();
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", now.year, now.month, now.day);
    // Fixed widths with leading zeros: 9 hours, 5 minutes and 3 seconds are written as 09:05:03.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    std::string text = AskSetting(inst, "UTXT?");
    // UTXT? answers in double quotes; the outer pair is taken off here and Quote then writes the
    // single quotes the description uses.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return Fill(kMisc, {{"date", date},
                        {"time", time},
                        {"utxt", Quote(text)},
                        {"beep", AskSetting(inst, "BEEP?")}});
}

std::string Io(Instrument& inst)
{
    // Decided by the link of the current line, so the same instrument describes this page
    // differently to a GPIB and a serial caller.
    const bool gpib = OnGpibLink(inst);
    std::vector<std::pair<std::string, std::string>> entries;
    for (long rate : BaudRates())
        entries.push_back({std::to_string(rate), "BAUD " + std::to_string(rate)});
    // Compared as a number, so a stored "9600.0" still selects the first option. A configured
    // speed that is not in the list selects none.
    const double baud = std::atof(AskSetting(inst, "BAUD?").c_str());
    return Fill(kIo, {{"baud", std::to_string(IndexOf(BaudRates(), baud))},
                      {"count", std::to_string(entries.size())},
                      {"options", Options(entries, "      ")},
                      {"serial", gpib ? "1" : "0"},
                      {"gpib", gpib ? "0" : "1"},
                      {"address", AskSetting(inst, "GADR?")},
                      {"number", Quote(inst.Config().serial)},
                      {"note", Quote(gpib ? "Connected over GPIB: the address stays as it is."
                                          : "Connected over the serial port: its speed stays "
                                            "as it is.")}});
}

} // namespace

// A number outside 13 to 16 gives an empty text and no error; the "*TST" handler sorts such
// numbers out before it calls this. The page is written afresh on each call, with nothing cached.
std::string MenuDescription(Instrument& inst, int page)
{
    switch (page)
    {
    case 13:
        return Measure(inst);
    case 14:
        return Ranges(inst);
    case 15:
        return Misc(inst);
    case 16:
        return Io(inst);
    default:
        return {};
    }
}

} // namespace yrk::sim
