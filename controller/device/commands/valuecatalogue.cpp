/*
 * Keeps the values on offer: m_offered for the current mode, and m_all, whose database part is
 * chosen by a fixed mode set. Both begin with the pseudo values and script variables, to which
 * Build adds the ungrouped database values for an instrument and mode. UpdateScriptVariables
 * exchanges the variables and calls Refresh, which joins the lists again from the parts kept since
 * Build. SetFromRequests instead fills both lists from the given requests alone.
 */
#include "controller/device/commands/valuecatalogue.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>

namespace yrk
{

namespace
{

MeasuringModeList OnlyMode(const MeasuringMode& mode)
{
    MeasuringModeList set;
    set.Add(mode);
    return set;
}

// The database writes the degree sign as "deg"; it is shown as the single
// ISO-8859-1 character 0xB0.
void CorrectDegreeUnits(VXMMeasuringValueArray& values)
{
    for (auto& value : values)
    {
        if (value->GetUnit().Lower() == "deg")
            value->SetUnit(wxString(wxUniChar(0xB0)));
    }
}

// Values with groups are settings addressed by group, never offered.
void AppendUngrouped(const VXMMeasuringValueArray& values, CatalogueValueList& out)
{
    for (const auto& value : values)
    {
        if (value->GetGroups() <= 0)
            out.emplace_back(*value);
    }
}

// The pointer leads into the list and is good only while that list is unchanged; of equal names
// the first is found.
const CatalogueValue* FindByName(const CatalogueValueList& list, const wxString& name)
{
    for (const CatalogueValue& v : list)
    {
        if (v.GetShortName() == name)
            return &v;
    }
    return nullptr;
}

} // namespace

ValueCatalogue::ValueCatalogue() : m_database(DatabasePath)
{
    MakePseudoValues();
}

void ValueCatalogue::MakePseudoValues()
{
    static const struct
    {
        const char* name;
        const char* request;
        int dataType;
        const char* description;
    } pseudo[] = {{"DATE_MS", "*TST? 20", 6, wxTRANSLATE("current date")},
                  {"TIME_MS", "*TST? 21", 7, wxTRANSLATE("current time with milliseconds")}};
    m_pseudo.clear();
    for (const auto& p : pseudo)
    {
        CatalogueValue value;
        value.SetModes(MeasuringModeList(31));
        value.SetSuffix(0);
        value.SetList(-1, -1);
        value.SetShortName(p.name);
        value.SetRequestText(p.request);
        value.SetDataType(p.dataType);
        // wxTRANSLATE only marks the text for the message catalogue; the translation is looked up
        // here, in the language set at the time of the call.
        value.SetDescription(wxGetTranslation(p.description));
        m_pseudo.push_back(value);
    }
}

// Starts both lists over, so database values must be appended after this call, not before it.
void ValueCatalogue::ResetOfferedAndAll()
{
    m_offered = m_pseudo;
    m_offered.insert(m_offered.end(), m_scriptVariables.begin(), m_scriptVariables.end());
    m_all = m_offered;
}

VXMMeasuringValueArray ValueCatalogue::SupportedValues()
{
    // A damaged database is treated like a missing one: no database values.
    try
    {
        wxArrayString missing;
        VXMMeasuringValueArray values = m_database.GetSupportedMeasuringValues(missing);
        // Stored only once the query has succeeded; after a database error m_missing keeps its
        // former content and m_lastError tells the reason.
        m_missing = missing;
        CorrectDegreeUnits(values);
        return values;
    }
    catch (const VXMDatabaseError& e)
    {
        m_lastError = wxString::FromUTF8(e.what());
        return VXMMeasuringValueArray();
    }
}

// Queries the database again under the context Build set last, and appends to m_all without
// clearing it.
void ValueCatalogue::AppendAllDatabaseValues()
{
    VXMMeasuringValueArray values = SupportedValues();
    VXMMeasuringValueArray excluded;
    m_database.SplitByModes(values, excluded, MeasuringModeList(31));
    AppendUngrouped(values, m_all);
}

wxString ValueCatalogue::DatabaseFile() const
{
    if (m_appDir.empty())
        return DatabasePath;
    wxFileName file(m_appDir + wxFileName::GetPathSeparator() + DatabasePath);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return file.GetFullPath();
}

// For the same model and firmware only the mode can differ, so the kept m_modelValues are split
// again without a new context. Another instrument sets the path and context first, as the query in
// SupportedValues depends on them. The split works on `current`, so that m_modelValues still has
// every value at the next mode change.
void ValueCatalogue::Build(const DeviceData& device, const MeasuringMode& mode)
{
    ResetOfferedAndAll();
    m_lastError.clear();

    VXMMeasuringValueArray current;
    VXMMeasuringValueArray excluded;
    if (device.GetModel() == m_device.GetModel() && device.GetFirmware() == m_device.GetFirmware())
    {
        m_mode = mode;
        current = m_modelValues;
        m_database.SplitByModes(current, excluded, OnlyMode(mode));
    }
    else
    {
        // Returning before m_device is set means that the next Build for this instrument comes
        // here again and can still load its values.
        if (m_supported.empty())
            return;
        m_mode = mode;
        m_database.SetPath(DatabaseFile());
        m_database.SetContext(device, m_supported, m_language, OnlyMode(mode));
        m_modelValues = SupportedValues();
        current = m_modelValues;
        m_database.SplitByModes(current, excluded, OnlyMode(mode));
    }
    m_device = device;

    AppendAllDatabaseValues();

    m_modeValues.clear();
    AppendUngrouped(current, m_modeValues);
    m_offered.insert(m_offered.end(), m_modeValues.begin(), m_modeValues.end());
}

void ValueCatalogue::Refresh()
{
    ResetOfferedAndAll();
    m_offered.insert(m_offered.end(), m_modeValues.begin(), m_modeValues.end());
    AppendAllDatabaseValues();
}

// The answer "speed.km/h,count" gives speed with the unit km/h and the request "VAR? (0:0)", and
// count without a unit and with "VAR? (1:1)". Quotation marks are removed first.
CatalogueValueList ValueCatalogue::ParseScriptVariables(const wxString& answer) const
{
    wxString text = answer;
    text.Replace("\"", "");
    const wxArrayString items = SplitString(text, ",");
    size_t n = items.size();
    if (m_device.GetModel() == "VXM12")
        n = std::min(n, MaxVariablesVXM12);

    CatalogueValueList variables;
    for (size_t i = 0; i < n; ++i)
    {
        const wxString& item = items[i];
        // A skipped item still counts in i, so the variables after it keep their own list element.
        if (item.empty())
            continue;
        const wxArrayString pieces = SplitString(item, ".");
        CatalogueValue value;
        value.SetShortName(pieces.size() == 1 ? item : pieces[0]);
        value.SetUnit(pieces.size() == 1 ? wxString() : pieces[1]);
        value.SetList(static_cast<int>(i), static_cast<int>(i));
        value.SetRequestText(
            wxString::Format("VAR? (%i:%i)", static_cast<int>(i), static_cast<int>(i)));
        value.SetDataType(2);
        value.SetModes(MeasuringModeList(31));
        value.SetSuffix(0);
        value.SetDescription(_("variable defined by user script"));
        variables.push_back(value);
    }
    return variables;
}

// Both output lists receive the old entries and are not cleared here, so they must come in empty
// for the result to be right. If a and b were held and the answer is now "b", a is removed and b
// is changed, its request going from (1:1) to (0:0). A variable that is merely new is not
// reported.
bool ValueCatalogue::UpdateScriptVariables(const wxString& answer, CatalogueValueList& removed,
                                           CatalogueValueList& changed)
{
    CatalogueValueList fresh = ParseScriptVariables(answer);
    for (const CatalogueValue& old : m_scriptVariables)
    {
        const CatalogueValue* now = FindByName(fresh, old.GetShortName());
        if (!now)
            removed.push_back(old);
        else if (now->GetRequestText() != old.GetRequestText())
            changed.push_back(old);
    }
    // Moved only after the comparison, because `now` points into `fresh`; Refresh then reads the
    // new variables from the member.
    m_scriptVariables = std::move(fresh);
    Refresh();
    return removed.empty() && changed.empty();
}

// The pseudo values and script variables are left out of the lists but kept in their members, so a
// later Refresh brings them back.
void ValueCatalogue::SetFromRequests(const std::vector<JVRq>& requests)
{
    m_offered.clear();
    for (const JVRq& rq : requests)
    {
        CatalogueValue value;
        value.SetShortName(rq.GetName());
        value.SetRequestText(rq.GetRequestString());
        value.SetDataType(rq.GetDataType());
        value.SetUnit(rq.GetUnit());
        value.SetSuffix(rq.GetChannel());
        value.SetList(rq.GetMinList(), rq.GetMaxList());
        value.SetModes(MeasuringModeList(31));
        m_offered.push_back(value);
    }
    m_all = m_offered;
}

// The pseudo values and model values stay. With m_supported empty, Build loads nothing for another
// instrument.
void ValueCatalogue::Clear()
{
    m_offered.clear();
    m_all.clear();
    m_scriptVariables.clear();
    m_modeValues.clear();
    m_supported.clear();
}

void ValueCatalogue::Destroy()
{
    Clear();
    m_pseudo.clear();
    m_modelValues.Clear();
    m_missing.clear();
}

} // namespace yrk
