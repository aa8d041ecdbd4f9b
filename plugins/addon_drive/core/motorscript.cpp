/*
 * Builds the command texts that fill or clear the instrument's script form, and reads its identity
 * and error answers. The variable block is the inner part of the formula script, which adds the
 * channel and the formulas behind it inside one pair of quotes. The two readers are strict: an
 * answer that does not have the expected shape yields no model number, or counts as an error.
 */
#include "plugins/addon_drive/core/motorscript.h"

#include <cctype>

#include "plugins/addon_drive/core/motorfields.h"

namespace yrk
{

namespace
{

double ValueOf(const std::vector<std::string>& names, const std::vector<double>& values,
               const std::string& name)
{
    // Names and values are paired by index; a name that is missing or has no value gives 0.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == name)
            return values[i];
    return 0.0;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string BuildVariableBlock(const std::vector<std::string>& names,
                               const std::vector<double>& values)
{
    std::string block;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        block += "$" + names[i] + "=" + FormatSixDecimals(values[i]) + ";\n";
    return block;
}

std::string BuildFormulaScript(const std::vector<std::string>& names,
                               const std::vector<double>& values, int sc)
{
    const std::string channel = std::to_string(sc);
    // The form holds the number of poles, the formula needs pairs: pz = 4 gives 2 and the text
    // "Fstator=f*60/2.000000;".
    const double polePairs = ValueOf(names, values, "pz") / 2.0;
    return "FORM \"" + BuildVariableBlock(names, values) + "$sc=" + channel + ";\n" +
           "M.Nm=torque($pn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n" +
           "n=speed($pn,$nn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n" + "Pmech=(M*n*0.10472);\n" +
           "ETA=(Pmech/P:" + channel + ")*100;\n" + "nSensor=DigFrq;\n" + "Fstator=f*60/" +
           FormatSixDecimals(polePairs) + ";\"\n";
}

std::string BuildDeleteText()
{
    std::string registers;
    // Both ends count, so the registers run from v0 to v11.
    for (int i = 0; i <= 11; ++i)
        registers += "v" + std::to_string(i) + "=0.0000;\n";
    return "form \"" + registers + "\"\nINIM\nform \"\"\n*CLS\nerrall?\n";
}

std::optional<int> ScriptConstantOf(const std::string& identity)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = identity.find(',', start);
        // After the last comma the count is huge, and substr cuts it to the rest of the text.
        fields.push_back(Trimmed(identity.substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // An empty model word needs its own test, because the character loop below would let it pass.
    if (fields.size() != 4 || fields[1].empty())
        return std::nullopt;
    for (char c : fields[1])
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
    return fields[1] == "VXM240" ? 13 : 15;
}

bool IsErrorFree(const std::string& answer)
{
    // For "-200,..." the sign is skipped and the "2" clears the flag; for "0,..." one zero digit
    // is read and the comma ends the loop.
    size_t i = 0;
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t'))
        ++i;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-'))
        ++i;
    const size_t digits = i;
    bool zero = true;
    for (; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i)
        zero = zero && answer[i] == '0';
    // Without a digit the flag is still true, so the position must have moved as well.
    return i > digits && zero;
}

} // namespace yrk
