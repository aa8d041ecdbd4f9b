#include "controller/recording/export/settings/jvexportchoices.h"

#include "controller/recording/export/settings/jvexportsettings.h"
#include "controller/recording/export/writers/jvtablewriter.h"
#include "src/config/jvlanguage.h"
#include "src/recfile/jvrec.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <tinyxml2.h>

namespace yrk
{

namespace
{

// The time fields show whole seconds, and a time typed there is the one shown: it stands for its
// whole second, "Export from" from its first millisecond on, "Export to" up to its last (the rows'
// times carry the milliseconds of their time stamps, and a typed "Export to" compared with them
// as HH:MM:SS.000 ended the range at the first row of its second). Typed in the second of the end
// the field offered, it is that end, the recording's own (an invalid time), with the rows there
// that carry no date: typing what the field shows exports what leaving it does.
wxDateTime RangeEnd(const wxDateTime& typed, const wxDateTime& offered, bool last)
{
    if (!typed.IsValid())
    {
        return wxDateTime();
    }
    const auto secondOf = [](const wxDateTime& when)
    {
        const wxLongLong ms = when.GetValue();
        wxLongLong start = ms - ms % 1000;
        return start > ms ? start - 1000 : start;
    };
    const wxLongLong second = secondOf(typed);
    if (offered.IsValid() && secondOf(offered) == second)
    {
        return wxDateTime();
    }
    return wxDateTime(last ? second + 999 : second);
}

// The date and time of the first (or the last) row that carries one; invalid when none does.
// Read from that end in blocks: the undated rows an old recording's update left at one end cost
// only their own reading.
wxDateTime DatedEnd(const JVRec& rec, bool last)
{
    constexpr uint32_t kBlock = 4096;
    const uint32_t n = rec.GetNumRows();
    std::vector<double> cells(std::min(kBlock, n));
    for (uint32_t done = 0; done < n;)
    {
        const uint32_t count = std::min(kBlock, n - done);
        const uint32_t first = last ? n - done - count : done;
        rec.GetColumn(first, count, 0, cells.data());
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t i = last ? count - 1 - k : k;
            if (JVRec::RowHasDate(cells[i]))
            {
                return JVRec::RowDateTime(cells[i], rec.GetTimeStamp(first + i));
            }
        }
        done += count;
    }
    return wxDateTime();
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
    if (rec.GetNumRows() == 0 || m_kind != 0)
    {
        return;
    }
    // The dated rows give the range; rows without a date read as 1970, which is no time of the
    // recording's (an undated last row made the range end before it began).
    m_firstTime = DatedEnd(rec, false);
    if (!m_firstTime.IsValid())
    {
        // Nothing to choose by time: the fields hold the first row's reading, and the whole
        // recording is exported.
        m_firstTime = m_lastTime = rec.GetDateTime(0);
        return;
    }
    m_lastTime = DatedEnd(rec, true);
    // A clock set back during the recording: the range still runs from the earlier time.
    if (m_lastTime.IsEarlierThan(m_firstTime))
    {
        std::swap(m_firstTime, m_lastTime);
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
    // A workbook has cells and no separator of its own: only a CSV file's fields would run into
    // the decimal commas.
    const uint32_t csv = 1;
    return JVExportBase::ExportTypeOfFileName(std::string(options.fileName.utf8_str())) == csv &&
           GetCsvSeparator(options.csvChoice) == GetDecimalSeparator(options.decimalChoice);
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

wxArrayString JVExportChoices::FileExtensions()
{
    wxArrayString extensions;
    for (const std::string& ext : JVExportBase::WriterExtensions())
    {
        extensions.Add(wxString::FromAscii(ext.c_str()));
    }
    return extensions;
}

std::vector<wxString> JVExportChoices::ExistingParts(const Options& options)
{
    std::vector<wxString> parts;
    const std::string name = std::string(options.fileName.utf8_str());
    // A workbook keeps its parts as sheets of the one file.
    if (!(options.splitRows || options.splitSize) || JVExportBase::ExportTypeOfFileName(name) != 1)
    {
        return parts;
    }
    const wxFileName chosen(options.fileName);
    wxDir dir(chosen.GetPath().empty() ? wxString(".") : chosen.GetPath());
    if (!dir.IsOpened())
    {
        return parts;
    }
    // A part's name is the chosen one with "_" and its number (five digits at least) before the
    // extension; a candidate is one exactly when PartName gives it back from its number.
    const std::string stem = std::string(chosen.GetName().utf8_str()) + "_";
    std::vector<std::pair<unsigned long, wxString>> found;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
    {
        const std::string file = std::string(entry.utf8_str());
        if (file.compare(0, stem.size(), stem) != 0)
        {
            continue;
        }
        const size_t digits = file.find_first_not_of("0123456789", stem.size());
        const size_t count = (digits == std::string::npos ? file.size() : digits) - stem.size();
        if (count < 5 || count > 10)
        {
            continue;
        }
        const unsigned long number = std::stoul(file.substr(stem.size(), count));
        if (number == 0 || number > 0xffffffffUL)
        {
            continue;
        }
        const wxString path = wxFileName(chosen.GetPath(), entry).GetFullPath();
        if (JVTableWriterBase::PartName(name, static_cast<uint32_t>(number)) ==
            std::string(path.utf8_str()))
        {
            found.emplace_back(number, path);
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& part : found)
    {
        parts.push_back(part.second);
    }
    return parts;
}

wxString JVExportChoices::ReplacePartsText(const std::vector<wxString>& parts)
{
    // A folder of a thousand earlier parts is named by its first ones.
    constexpr size_t kNamed = 10;
    wxString names;
    for (size_t i = 0; i < parts.size() && i < kNamed; ++i)
    {
        names += "\n" + wxFileName(parts[i]).GetFullName();
    }
    if (parts.size() > kNamed)
    {
        names += "\n" + wxString::Format(_("and %zu more"), parts.size() - kNamed);
    }
    return wxString::Format(_("The export is split into parts, and files of their names are in "
                              "the folder already:%s\nThe export may replace them. Do you want "
                              "to replace them?"),
                            names);
}

wxString JVExportChoices::ReplacePartsCaption()
{
    return _("Replace files?");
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
    if (continuous)
    {
        // An end left as offered is the recording's own, the undated rows there with it; a time
        // typed is found among the dated rows, both ends by one rule.
        continuous->SetTimeRange(RangeEnd(options.fromTime, m_firstTime, false),
                                 RangeEnd(options.toTime, m_lastTime, true));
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

uint32_t JVExportChoices::UndatedLeftOut(const JVExportBase& exporter)
{
    const auto* continuous = dynamic_cast<const JVExportContOn*>(&exporter);
    return continuous ? continuous->GetUndatedLeftOut() : 0;
}

wxString JVExportChoices::OutcomeText(int result, const wxString& errorText,
                                      uint32_t undatedLeftOut)
{
    if (result == JVExportBase::Done)
    {
        if (undatedLeftOut == 0)
        {
            return _("Export complete");
        }
        return _("Export complete") + "\n" +
               wxString::Format(wxPLURAL("%u row without a date was left out: no date places it "
                                         "inside or outside the time range.",
                                         "%u rows without a date were left out: no date places "
                                         "them inside or outside the time range.",
                                         undatedLeftOut),
                                static_cast<unsigned>(undatedLeftOut));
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
