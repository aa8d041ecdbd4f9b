/*
 * Writes the nine-field motor form as text and reads such text back without losing the digits the
 * file holds. Reading runs in two passes: first each non-empty line must split into a name and a
 * number, then the lines are placed in field order, by name or by position, and checked against
 * the rule of their field. The first failure ends the reading with a status and no texts. Saving
 * hands the finished bytes to the shared file replacer.
 */
#include "plugins/addon_drive/core/motorparamfile.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/files/replacingfile.h"
#include "plugins/addon_drive/core/motorfields.h"

namespace yrk
{

namespace
{

// Parts at "=": empty parts before the first and between two "=" count, an empty last one
// does not.
std::vector<std::string> SplitAtEquals(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        // For "pn=5=" this finds the "=" at 2 and at 4, giving "pn" and "5"; start is then 5, the
        // line's length, so nothing is added and two parts remain.
        const size_t at = line.find('=', start);
        if (at == std::string::npos)
        {
            if (start < line.size())
                parts.push_back(line.substr(start));
            return parts;
        }
        parts.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

std::string FormatParameterFile(const std::vector<std::string>& names,
                                const std::vector<double>& values)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        text += names[i] + "=" + FormatSixDecimals(values[i]) + "\n";
    return text;
}

ParameterFileContents ParseParameterFile(const std::string& bytes,
                                         const std::vector<std::string>& names)
{
    ParameterFileContents result;
    std::vector<std::pair<std::string, std::string>> lines;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // For a last line without a line end this lies past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> parts = SplitAtEquals(line);
        double ignored = 0.0;
        // Only the form of the number is tested here, since the field it belongs to is not known
        // before all lines are read.
        if (parts.size() != 2 || !ParseDecimal(parts[1], ignored))
        {
            result.status = ParameterFileContents::NoValidValues;
            return result;
        }
        lines.emplace_back(parts[0], parts[1]);
    }
    if (lines.size() != names.size())
    {
        result.status = ParameterFileContents::WrongCount;
        return result;
    }
    // By name when the lines name every field once.
    std::set<std::string> named;
    // A set, so a name given twice counts once: nine lines with a duplicate name at most eight
    // fields, and the whole file goes by position.
    for (const auto& line : lines)
        if (std::find(names.begin(), names.end(), line.first) != names.end())
            named.insert(line.first);
    result.byName = named.size() == names.size();
    result.texts.assign(names.size(), std::string());
    for (size_t k = 0; k < lines.size(); ++k)
    {
        // With as many lines as names and each name found, no two lines share a field and none
        // stays empty.
        const size_t field =
            result.byName
                ? size_t(std::find(names.begin(), names.end(), lines[k].first) - names.begin())
                : k;
        result.texts[field] = lines[k].second;
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        double ignored = 0.0;
        // The field's own rule can refuse what passed as a plain number above; the texts are then
        // dropped, so a caller never gets a half-valid set.
        if (!ParseFieldValue(names[i], result.texts[i], ignored))
        {
            result.texts.clear();
            result.status = ParameterFileContents::NoValidValues;
            return result;
        }
    }
    result.status = ParameterFileContents::Ok;
    return result;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, int& error)
{
    error = 0;
    return ReplaceFileContents(path, bytes, &error);
}

} // namespace yrk
