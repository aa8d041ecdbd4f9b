#include "controller/recording/export/settings/jvexportchoices.h"

#include "controller/recording/export/settings/jvexportsettings.h"
#include "src/config/jvlanguage.h"
#include "src/recfile/jvrec.h"

#include <wx/intl.h>

#include <tinyxml2.h>

namespace yrk
{

namespace
{

bool SameTime(const wxDateTime& a, const wxDateTime& b)
{
    return a.IsValid() && b.IsValid() ? a.IsEqualTo(b) : a.IsValid() == b.IsValid();
}

} // namespace

JVExportChoices::JVExportChoices(const JVRec& rec)
    : m_header(rec.GetHeader()), m_kind(rec.GetKind())
{
    static const std::vector<JVRq> none;
    const std::vector<JVRq>& values = m_header ? m_header->GetRequests() : none;
    if (m_kind == 0 || m_kind == 1)
    {
        JVRq stamp = values.empty() ? JVRq() : values.front();
        if (values.empty())
        {
            stamp.GetModes().SetAll();
        }
        stamp.SetName("TIMESTAMP (ms)");
        stamp.SetRequestString("TIMESTAMP");
        stamp.SetDataType(1);
        stamp.SetChannel(-1);
        // One column, whatever range the value it was copied from has: it is not indexed.
        stamp.SetList(-1, -1);
        m_recordedValues.push_back(stamp);
    }
    m_recordedValues.insert(m_recordedValues.end(), values.begin(), values.end());
    AddAll();
    if (rec.GetNumRows() > 0)
    {
        m_firstTime = rec.GetDateTime(0);
        m_lastTime = rec.GetDateTime(rec.GetNumRows() - 1);
    }
}

wxArrayString JVExportChoices::GetRecordedNames() const
{
    wxArrayString names;
    for (const JVRq& rq : m_recordedValues)
    {
        names.Add(rq.GetDisplayName());
    }
    return names;
}

wxArrayString JVExportChoices::GetSelectedNames() const
{
    wxArrayString names;
    for (const JVRq& rq : m_selectedValues)
    {
        names.Add(rq.GetDisplayName());
    }
    return names;
}

wxString JVExportChoices::GetRecordedLabel() const
{
    return wxString::Format("%s (%u)", _("Recorded values"),
                            static_cast<unsigned>(m_recordedValues.size()));
}

wxString JVExportChoices::GetSelectedLabel() const
{
    return _("Selected values") + " (" +
           wxString::FromAscii(
               FormatC("%llu", static_cast<unsigned long long>(GetSelectedColumnCount())).c_str()) +
           ")";
}

uint64_t JVExportChoices::GetSelectedColumnCount() const
{
    uint64_t count = 0;
    for (const JVRq& rq : m_selectedValues)
    {
        count += static_cast<uint64_t>(rq.GetValueCount());
    }
    return count;
}

void JVExportChoices::AddAll()
{
    m_selectedValues.insert(m_selectedValues.end(), m_recordedValues.begin(),
                            m_recordedValues.end());
}

JVExportChoices::AddResult JVExportChoices::Add(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_recordedValues.size())
    {
        return NothingToAdd;
    }
    const JVRq& rq = m_recordedValues[static_cast<size_t>(index)];
    if (rq.GetValueCount() < 2)
    {
        m_selectedValues.push_back(rq);
        return Added;
    }
    return NeedsHarmonics;
}

void JVExportChoices::AddValues(const std::vector<JVRq>& values)
{
    m_selectedValues.insert(m_selectedValues.end(), values.begin(), values.end());
}

void JVExportChoices::Remove(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_selectedValues.size())
    {
        m_selectedValues.erase(m_selectedValues.begin() + index);
    }
}

void JVExportChoices::RemoveAll()
{
    m_selectedValues.clear();
}

std::vector<int32_t> JVExportChoices::BuildColumnList() const
{
    std::vector<int32_t> columns;
    for (const JVRq& entry : m_selectedValues)
    {
        if (entry.GetRequestString() == "TIMESTAMP")
        {
            columns.push_back(-1);
            continue;
        }
        if (!m_header)
        {
            continue;
        }
        for (const JVRq& value : m_header->GetRequests())
        {
            if (!value.Contains(entry))
            {
                continue;
            }
            const int first = m_header->GetColumnOfRequest(entry);
            if (first < 0)
            {
                continue;
            }
            for (int k = 0; k < entry.GetValueCount(); ++k)
            {
                columns.push_back(first + k);
            }
        }
    }
    return columns;
}

wxString JVExportChoices::GetCsvSeparator(int choice)
{
    switch (choice)
    {
    case CsvSemicolon:
        return ";";
    case CsvTabulator:
        return "\t";
    case CsvSpace:
        return " ";
    default:
        return ",";
    }
}

wxString JVExportChoices::GetDecimalSeparator(int choice)
{
    return choice == DecimalComma ? "," : ".";
}

int JVExportChoices::DefaultCsvChoice(int language)
{
    return JVLanguage::IsGerman(language) ? CsvSemicolon : CsvComma;
}

int JVExportChoices::DefaultDecimalChoice(int language)
{
    return JVLanguage::IsGerman(language) ? DecimalComma : DecimalPeriod;
}

wxArrayString JVExportChoices::GetCsvChoices()
{
    wxArrayString choices;
    choices.Add(_("comma"));
    choices.Add(_("semicolon"));
    choices.Add(_("tabulator"));
    choices.Add(_("space"));
    return choices;
}

wxArrayString JVExportChoices::GetDecimalChoices()
{
    wxArrayString choices;
    choices.Add(_("period"));
    choices.Add(_("comma"));
    return choices;
}

bool JVExportChoices::SeparatorsClash(const Options& options)
{
    return GetCsvSeparator(options.csvChoice) == GetDecimalSeparator(options.decimalChoice);
}

wxString JVExportChoices::SeparatorClashText()
{
    return _("Export failed\nCSV-Separator and decimal separator must not be identical");
}

wxString JVExportChoices::ColumnWarningText()
{
    return _("You have selected more than 256 columns of measuring values for export.\nThis is "
             "not supported by standard spread sheet programs.\nDo you want to continue "
             "anyway?\n");
}

wxString JVExportChoices::SplitSizeNote()
{
    return _("(CSV files only; a workbook is split by lines)");
}

wxString JVExportChoices::FileNameError(const wxString& path)
{
    if (JVExportBase::ExportTypeOfFileName(std::string(path.utf8_str())) != 0)
    {
        return wxString();
    }
    return _("Export failed") + "\n" +
           wxString::Format(_("The file name %s ends in none of txt, csv, xml and xls."), path);
}

void JVExportChoices::FillSettings(const JVExportBase& exporter, const Options& options,
                                   tinyxml2::XMLElement* element)
{
    exporter.SaveSettings(element);
    SetXmlAttribute(element, exportkey::FileName, options.fileName);
    SetXmlAttribute(element, exportkey::WriteHeader, options.writeHeader);
    SetXmlAttribute(element, exportkey::WriteColumnHeaders, options.writeColumnHeaders);
    SetXmlAttribute(element, exportkey::NthValue, options.everyNth ? options.nthValue : 1);
    SetXmlAttribute(element, exportkey::DecimalSeparator,
                    GetDecimalSeparator(options.decimalChoice));
    SetXmlAttribute(element, exportkey::CsvSeparator, GetCsvSeparator(options.csvChoice));
    SetXmlAttribute(element, exportkey::NumDigits, options.numDigits);
    if (options.splitRows)
    {
        SetXmlAttribute(element, exportkey::MaxNumRows, options.splitRowsValue);
    }
    if (options.splitSize)
    {
        SetXmlAttribute(element, exportkey::MaxFileSize,
                        static_cast<uint64_t>(options.splitKilobytes) * 1024u);
    }
}

int JVExportChoices::Run(JVExportBase& exporter, const Options& options,
                         JVExportProgress* progress) const
{
    exporter.SetColumns(BuildColumnList());
    auto* continuous = dynamic_cast<JVExportContOn*>(&exporter);
    if (continuous &&
        !(SameTime(options.fromTime, m_firstTime) && SameTime(options.toTime, m_lastTime)))
    {
        continuous->SetTimeRange(options.fromTime, options.toTime);
    }
    else if (continuous)
    {
        // Rows without a date all read as the same second of 1970: by date, the range from the
        // first row's time to the last row's could end at any of them.
        exporter.SetRange(exporter.GetFirstRow(), exporter.GetLastRow());
    }
    else
    {
        exporter.SetRange(options.fromRow, options.toRow);
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement(exportkey::Element);
    doc.InsertEndChild(element);
    FillSettings(exporter, options, element);
    return exporter.Export(element, progress);
}

wxString JVExportChoices::OutcomeText(int result, const wxString& errorText)
{
    if (result == JVExportBase::Done)
    {
        return _("Export complete");
    }
    if (result == JVExportBase::Cancelled)
    {
        return _("Export aborted");
    }
    return _("Export failed") + (errorText.empty() ? wxString() : "\n" + errorText);
}

wxString JVExportChoices::DateTimeText(const wxDateTime& when)
{
    return when.IsValid() ? when.Format("%d.%m.%y, %H:%M:%S") : wxString();
}

} // namespace yrk
