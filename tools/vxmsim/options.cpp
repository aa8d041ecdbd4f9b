/*
 * Turns the command line into an Options value, and supplies the usage text, a model's default
 * firmware and the reason a path cannot be used. ParseOptions has the line split into name and
 * value items, applies them in order with the checks that concern one option, and last checks what
 * depends on several. The first mistake ends the parsing with one message and leaves Options
 * partly filled. Preset values are stored as text, their form unchecked.
 */
#include "tools/vxmsim/options.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/cmdline/commandline.h"
#include "tools/vxmsim/instrument/lineparser.h"
#include "tools/vxmsim/link/serialspeed.h"
#include "tools/vxmsim/model/models.h"

namespace yrk::sim
{

namespace
{

// Takes the text only when strtol reads all of it: "12" gives 12, "12x" fails. The value is
// written even when the result is false.
bool ToLong(const std::string& text, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // An empty text leaves end on the terminator as well, so it needs its own test.
    return !text.empty() && *end == '\0' && errno != ERANGE;
}

// Checks the form alone: the caller keeps the text, so a version such as 2.120 does not lose its
// last zero.
bool IsNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

// Each compare() asks whether the text starts with the prefix; the rest must be a count of zero or
// more. "drop-after=3" gives DropAfter with records 3, while "drop-after=" and "drop-after=-1" are
// refused. The kind is set before the count is read, so the fault is not to be used after false.
bool ParseFault(const std::string& text, Fault& fault)
{
    const std::string dropPrefix = "drop-after=";
    const std::string silentPrefix = "silent-after=";
    const std::string malformedPrefix = "malformed-after=";
    if (text == "silent")
        fault.kind = FaultKind::Silent;
    else if (text == "slow")
        fault.kind = FaultKind::Slow;
    else if (text == "garbage")
        fault.kind = FaultKind::Garbage;
    else if (text.compare(0, dropPrefix.size(), dropPrefix) == 0)
    {
        fault.kind = FaultKind::DropAfter;
        return ToLong(text.substr(dropPrefix.size()), fault.records) && fault.records >= 0;
    }
    else if (text.compare(0, silentPrefix.size(), silentPrefix) == 0)
    {
        fault.kind = FaultKind::SilentAfter;
        return ToLong(text.substr(silentPrefix.size()), fault.lines) && fault.lines >= 0;
    }
    else if (text.compare(0, malformedPrefix.size(), malformedPrefix) == 0)
    {
        fault.kind = FaultKind::MalformedAfter;
        return ToLong(text.substr(malformedPrefix.size()), fault.records) && fault.records >= 0;
    }
    else
        return false;
    return true;
}

// Every name "--set" takes, with the form of its value (modelstate.h and instrument.h say
// what each does). The parser and the usage text both read this list, so that a preset the
// usage does not show cannot exist and a mistyped one is refused.
const struct
{
    const char* name;
    const char* value;
} kPresets[] = {
    {"channels", "1,3,.."},    {"options", "MASK"},
    {"memory", "WORDS"},       {"wiring", "W0,W1"},
    {"mode", "0..4"},          {"menus", "0"},
    {"memclear", "N"},         {"lostwave", "N"},
    {"transients", "N"},       {"overrange", "I2:105.3,U1:101"},
    {"failquery", "CMD:N,.."}, {"nofrequency", "2,3,.."},
};

bool IsPresetName(const std::string& name)
{
    for (const auto& preset : kPresets)
        if (name == preset.name)
            return true;
    return false;
}

std::string PresetUsage()
{
    const std::string indent = "                    ";
    std::string text = "              [--set ";
    size_t width = text.size();
    bool first = true;
    for (const auto& preset : kPresets)
    {
        const std::string item = (first ? "" : "|") + std::string(preset.name) + "=" + preset.value;
        // The bar counts with the item after it. The first five items fill the line to 85
        // characters; the 8 of "|menus=0" would make 93, so it starts the second line.
        if (!first && width + item.size() > 92)
        {
            text += "\n" + indent;
            width = indent.size();
        }
        text += item;
        width += item.size();
        first = false;
    }
    return text + "]\n";
}

} // namespace

const char* Usage()
{
    // Static, so that the pointer from c_str() stays valid after the return.
    static const std::string text =
        std::string("usage: vxmsim --model VXM12|VXM240|VXM360 --link PATH\n"
                    "              [--serial N] [--firmware X.YYY] [--baud RATE] [--paced]\n"
                    "              [--db dist/vxmcommands.db] [--log FILE] [--deterministic]\n"
                    "              [--gpib-socket PATH --address N]\n"
                    "              [--fault silent|slow|garbage|drop-after=N|silent-after=N|\n"
                    "                       malformed-after=N]\n"
                    "              [--hide CMD,CMD]\n") +
        PresetUsage() + "       vxmsim --help\n";
    return text.c_str();
}

const char* SpecialFileKind(unsigned mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string SpecialFileReason(const std::string& option, const std::string& path)
{
    struct stat st
    {
    };
    // stat() follows symbolic links, so a link to a FIFO counts as a FIFO. Every failure of it
    // gives the empty answer, not just a missing path.
    if (::stat(path.c_str(), &st) != 0)
        return std::string();
    const char* kind = SpecialFileKind(st.st_mode);
    return kind ? option + " " + path + " is " + kind + ", not a regular file" : std::string();
}

// A model added to FindModel's table needs a version here too: the empty string fails IsNumber in
// ParseOptions, so that model would need --firmware each time.
std::string RecommendedFirmware(const std::string& model)
{
    if (model == "VXM12")
        return "3.132";
    if (model == "VXM240")
        return "2.120";
    if (model == "VXM360")
        return "4.076";
    return std::string();
}

// An option given twice keeps its last value, but each --hide adds to the hidden names, and --set
// replaces just the preset of the same name.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    using cmdline::OptionKind;
    // Every name here needs a branch in the loop below: an item that matches none is passed over
    // without an error.
    static const std::vector<cmdline::OptionSpec> kOptions = {
        {"--help", OptionKind::Final},        {"--deterministic", OptionKind::Flag},
        {"--paced", OptionKind::Flag},        {"--model", OptionKind::Value},
        {"--link", OptionKind::Value},        {"--serial", OptionKind::Value},
        {"--firmware", OptionKind::Value},    {"--baud", OptionKind::Value},
        {"--db", OptionKind::Value},          {"--log", OptionKind::Value},
        {"--gpib-socket", OptionKind::Value}, {"--address", OptionKind::Value},
        {"--fault", OptionKind::Value},       {"--set", OptionKind::Value},
        {"--hide", OptionKind::Value},
    };
    std::vector<cmdline::CommandLineItem> items;
    if (!cmdline::SplitCommandLine(argc, argv, kOptions, 0, items, error))
        return false;
    for (const cmdline::CommandLineItem& given : items)
    {
        const std::string& name = given.name;
        const std::string& value = given.value;
        // Asked for the usage, nothing after it was read: the rest of the line may be unfinished.
        if (name == "--help")
        {
            options.help = true;
            return true;
        }
        if (name == "--deterministic")
        {
            options.deterministic = true;
            continue;
        }
        if (name == "--paced")
        {
            options.paced = true;
            continue;
        }
        long number = 0;
        if (name == "--model")
            options.model = value;
        else if (name == "--link")
            options.link = value;
        else if (name == "--serial")
            options.serial = value;
        else if (name == "--firmware")
            options.firmware = value;
        else if (name == "--baud")
        {
            if (!ToLong(value, options.baud) || !IsSupportedBaudRate(options.baud))
            {
                error = "unsupported baud rate " + value;
                return false;
            }
        }
        else if (name == "--db")
            options.db = value;
        else if (name == "--log")
            options.log = value;
        else if (name == "--gpib-socket")
            options.gpibSocket = value;
        else if (name == "--address")
        {
            // The limits also keep a given address apart from the default -1, which the check of
            // the pair below takes as not given.
            if (!ToLong(value, number) || number < 1 || number > 30)
            {
                error = "the GPIB address must be 1 to 30";
                return false;
            }
            options.address = int(number);
        }
        else if (name == "--fault")
        {
            if (!ParseFault(value, options.fault))
            {
                error = "unknown fault " + value;
                return false;
            }
        }
        else if (name == "--set")
        {
            // Split at the first equals sign, so the value may hold more of them or be empty; the
            // name may not.
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0)
            {
                error = "--set needs NAME=VALUE";
                return false;
            }
            if (!IsPresetName(value.substr(0, eq)))
            {
                error = "--set: unknown name " + value.substr(0, eq);
                return false;
            }
            options.presets[value.substr(0, eq)] = value.substr(eq + 1);
        }
        else if (name == "--hide")
        {
            size_t start = 0;
            while (start <= value.size())
            {
                // Without a further comma, comma - start is still huge and substr() stops at the
                // end of the text. "A, B," gives A and B; the empty piece after the last comma is
                // skipped.
                const size_t comma = value.find(',', start);
                const std::string item = Trim(value.substr(start, comma - start));
                if (!item.empty())
                    options.hidden.push_back(item);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
    }
    if (!FindModel(options.model))
    {
        error = "--model must be VXM12, VXM240 or VXM360";
        return false;
    }
    if (options.link.empty())
    {
        error = "--link is required";
        return false;
    }
    // Waits until the model is known to be good, since the options may come in any order.
    if (options.firmware.empty())
        options.firmware = RecommendedFirmware(options.model);
    if (options.serial.empty() || !IsNumber(options.serial) || !IsNumber(options.firmware))
    {
        error = "--serial and --firmware must be numbers";
        return false;
    }
    // Both sides are true when neither option was given and false when both were; a socket without
    // an address gives false against true, which is the mistake.
    if (options.gpibSocket.empty() != (options.address < 0))
    {
        error = "--gpib-socket and --address go together";
        return false;
    }
    return true;
}

} // namespace yrk::sim
