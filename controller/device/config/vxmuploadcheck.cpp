#include "controller/device/config/vxmuploadcheck.h"

#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace yrk
{

namespace
{

// The model's settings from the database; false when the database failed.
bool ModelSettings(VXMCommandDatabase& database, const wxString& model,
                   VXMConfigValueArray& settings)
{
    try
    {
        settings = database.GetConfigValues(model);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

// Removes from the values every setting the instrument does not report, naming it in missing.
bool FilterByInstrument(VXMConfigDevice& device, VXMCommandDatabase& database,
                        VXMConfigValueArray& values, wxArrayString& missing)
{
    wxArrayString names;
    // Without the instrument's list every setting would count as unknown and be dropped: an
    // empty file would replace the chosen one, an upload would send nothing and pass.
    if (device.QuerySettingNames(names) < 0)
        return false;
    database.SetContext(device.GetDeviceData(), names, "en",
                        MeasuringModeList(MeasuringModeList::AllModes));
    database.FilterSupported(values, missing);
    return true;
}

// How many ";" a value of the command holds between its items.
size_t ExpectedSeparators(const VXMConfigValue& value)
{
    if (value.GetGroups() >= 1)
        return static_cast<size_t>(value.GetGroups());
    if (value.GetSuffix() >= 1)
        return static_cast<size_t>(value.GetSuffix() - 1);
    return 0;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The whole text as a decimal whole number with an optional sign, its magnitude saturated far
// beyond every 32-bit number; none when it is no whole number.
std::optional<long long> WholeNumber(const std::string& text)
{
    constexpr long long kFar = 1LL << 40;
    size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (at == text.size())
        return std::nullopt;
    long long magnitude = 0;
    for (; at < text.size(); ++at)
    {
        if (!IsAsciiDigit(text[at]))
            return std::nullopt;
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), kFar);
    }
    return text[0] == '-' ? -magnitude : magnitude;
}

// The whole text as a decimal number: an optional sign, digits with an optional point, an
// optional exponent. No "inf", "nan" or hexadecimal form: no instrument answers so.
bool IsDecimalNumber(const std::string& text)
{
    size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    size_t digits = 0;
    for (; at < text.size() && IsAsciiDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && IsAsciiDigit(text[at]); ++at)
            ++digits;
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        size_t exponent = 0;
        for (; at < text.size() && IsAsciiDigit(text[at]); ++at)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    return at == text.size();
}

// A decimal number that a 32-bit float holds: within its largest magnitude (3.4e38).
bool IsFloatNumber(const std::string& text)
{
    if (!IsDecimalNumber(text))
        return false;
    const char* begin = text.c_str() + (text[0] == '+' ? 1 : 0);
    double v = 0;
    const auto [end, error] = std::from_chars(begin, text.c_str() + text.size(), v);
    return error == std::errc() && end == text.c_str() + text.size() &&
           std::fabs(v) <= double(std::numeric_limits<float>::max());
}

// Why one item of a value does not fit the setting's kind; empty when it does.
wxString ItemProblem(const wxString& item, const wxString& dataType)
{
    if (item.empty())
        return _("The value is empty. It was not sent.");
    // A blank, or Latin-1's blank that does not break, which an instrument may take as one.
    if (item.find_first_of(wxString::FromUTF8(" \u00a0")) != wxString::npos)
        return _("The value is more than one word. It was not sent.");
    const std::string text = item.utf8_string();
    if (dataType == "long" || dataType == "bitfield")
    {
        const std::optional<long long> v = WholeNumber(text);
        if (!v)
            return _("The setting takes a whole number and the value is none. It was not sent.");
        // A bit field is a 32-bit word, read either way.
        const long long hi = dataType == "long" ? std::numeric_limits<int32_t>::max()
                                                : std::numeric_limits<uint32_t>::max();
        if (*v < std::numeric_limits<int32_t>::min() || *v > hi)
            return _("The value is outside what the setting takes. It was not sent.");
    }
    else if (dataType == "float")
    {
        if (!IsDecimalNumber(text))
            return _("The setting takes a number and the value is none. It was not sent.");
        if (!IsFloatNumber(text))
            return _("The value is outside what the setting takes. It was not sent.");
    }
    return wxString();
}

wxString JoinedNames(const wxArrayString& names)
{
    wxString joined;
    for (const wxString& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

wxString SettingValueProblem(const VXMConfigValue& value)
{
    const wxString& text = value.GetValue();
    if (text.length() > kMaxSettingValueLength)
        return _("The value is longer than any setting takes. It was not sent.");
    for (wxUniChar c : text)
    {
        if (c == '"' || c.GetValue() < 0x20 || c.GetValue() == 0x7f)
            return _("The value contains a line break, a quote or a control character. It was "
                     "not sent.");
    }
    if (static_cast<size_t>(text.Freq(';')) != ExpectedSeparators(value))
        return _("The value does not fit the command. It was not sent.");
    for (size_t start = 0;;)
    {
        const size_t end = text.find(';', start);
        const wxString problem = ItemProblem(text.substr(start, end - start), value.GetDataType());
        if (!problem.empty())
            return problem;
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    if (value.GetSetString().empty())
        return _("The value does not fit the command. It was not sent.");
    return wxString();
}

VXMConfigValueArray MatchModelSettings(const VXMConfigValueArray& settings,
                                       const VXMConfigValueArray& given, const wxString& model,
                                       VXMUploadCheck& check)
{
    std::vector<std::optional<wxString>> taken(settings.GetCount());
    check.total = given.GetCount();
    for (const auto& entry : given)
    {
        const wxString& name = entry->GetShortName();
        size_t found = settings.GetCount();
        for (size_t i = 0; i < settings.GetCount(); ++i)
        {
            if (settings[i].GetShortName().CmpNoCase(name) == 0)
            {
                found = i;
                break;
            }
        }
        const bool known = found != settings.GetCount();
        if (known && settings[found].IsReadOnly() && entry->IsReadOnly())
        {
            // Read from the instrument with the settings, never written.
            --check.total;
            continue;
        }
        if (!known || settings[found].IsReadOnly())
        {
            check.left.Add(name);
            check.messages.Add(wxString::Format(_("The following entry is no setting of the %s "
                                                  "that can be written and is therefore not "
                                                  "sent: %s"),
                                                model, name));
            continue;
        }
        if (taken[found])
        {
            // Its first value is written: it counts once, and is no value that was not.
            --check.total;
            check.messages.Add(wxString::Format(_("The following setting is given more than "
                                                  "once; only its first value is sent: %s"),
                                                name));
            continue;
        }
        taken[found] = entry->GetValue();
    }
    VXMConfigValueArray matched;
    for (size_t i = 0; i < settings.GetCount(); ++i)
    {
        if (!taken[i])
            continue;
        // The command as the database describes it: its name, its item counts (which decide how
        // the value is split into commands) and its place in the upload order.
        VXMConfigValue value(settings[i]);
        value.SetValue(*taken[i]);
        value.SetFailed(false);
        matched.Add(value);
    }
    return matched;
}

bool SupportedConfigValues(VXMConfigDevice& device, VXMCommandDatabase& database,
                           VXMConfigValueArray& values, wxArrayString& missing)
{
    if (!ModelSettings(database, device.GetModel(), values))
        return false;
    return FilterByInstrument(device, database, values, missing);
}

bool CheckUploadValues(VXMConfigDevice& device, VXMCommandDatabase& database,
                       VXMConfigValueArray& values, VXMUploadCheck& check)
{
    const wxString model = device.GetModel();
    VXMConfigValueArray settings;
    // Without the model's settings nothing is known to be one: nothing is sent.
    if (!ModelSettings(database, model, settings) || settings.IsEmpty())
    {
        values.Clear();
        return false;
    }
    VXMConfigValueArray matched = MatchModelSettings(settings, values, model, check);
    wxArrayString missing;
    if (!FilterByInstrument(device, database, matched, missing))
    {
        values.Clear();
        return false;
    }
    for (const wxString& name : missing)
    {
        check.left.Add(name);
        check.messages.Add(_("The following command is not compatible with your firmware and is "
                             "therefore ignored") +
                           ": " + name);
    }
    // Every value is judged before the first is sent: what its setting does not take never
    // reaches the instrument.
    values.Clear();
    for (const auto& value : matched)
    {
        const wxString problem = SettingValueProblem(*value);
        if (problem.empty())
        {
            values.Add(*value);
            continue;
        }
        check.left.Add(value->GetShortName());
        check.messages.Add(wxString::Format(_("The command %s has caused the following error:"),
                                            value->GetShortName()) +
                           "\n" + problem);
    }
    return true;
}

wxString NotWrittenCount(size_t count, size_t total)
{
    return wxString::Format(_("Values not written: %u of %u."), unsigned(count), unsigned(total));
}

wxString NotReadCount(size_t count, size_t total)
{
    return wxString::Format(_("Values not read: %u of %u."), unsigned(count), unsigned(total));
}

wxString NotWrittenText(const wxArrayString& names, size_t total)
{
    if (names.empty())
        return wxString();
    return NotWrittenCount(names.size(), total) + " " + JoinedNames(names);
}

wxString NotReadText(const wxArrayString& names, size_t total)
{
    if (names.empty())
        return wxString();
    return NotReadCount(names.size(), total) + " " + JoinedNames(names);
}

} // namespace yrk
