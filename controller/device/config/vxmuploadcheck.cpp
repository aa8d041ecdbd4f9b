#include "controller/device/config/vxmuploadcheck.h"

#include <wx/intl.h>

#include <exception>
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

wxString JoinedNames(const wxArrayString& names)
{
    wxString joined;
    for (const wxString& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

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
    values = std::move(matched);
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
