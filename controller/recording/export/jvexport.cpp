/*
 * Exports a range of rows of one recording through a table writer. OpenRecording comes first and
 * sets the range to the whole file; Export then reads the settings, which also create the writer,
 * checks them against the recording, begins the first part, writes the rows and closes the writer.
 * LoadRow keeps a block of raw rows and points m_row into it, a state that Export and SetTimeRange
 * share. Checks that fail in Export go through Fail, which discards the output and keeps the
 * message. JVExportWave replaces only the time column, and JVExportContOn adds the choice of rows
 * by date.
 */
#include "controller/recording/export/jvexport.h"

#include "controller/device/link/devicedata.h"
#include "controller/recording/export/settings/jvexportsettings.h"
#include "controller/recording/export/writers/jvcsvwriter.h"
#include "controller/recording/export/writers/jvspreadsheetmlwriter.h"
#include "src/common/jvcommon.h"
#include "src/common/vxmdataformatter.h"
#include "src/recheader/jvwaverecordheader.h"

#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace yrk
{

namespace
{

std::string ToUtf8(const wxString& text)
{
    // The buffer is named so that its bytes stay valid while the string is copied from them.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Formats seconds since the epoch in the time zone of the machine that exports, not of the one
// that recorded. A time that localtime_r cannot convert gives an empty text.
std::string LocalTimeText(int64_t seconds, const char* format)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm local = {};
    char text[64] = "";
    if (localtime_r(&t, &local))
    {
        std::strftime(text, sizeof text, format, &local);
    }
    return text;
}

// The extension of the path's last element, in lower case; empty when it has none.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot in a directory name or at the start of the file name does not count: "/tmp/v1.2/data"
    // has its last dot at 7 and its name starting at 10, and ".csv" has both at 0, so both give no
    // extension.
    if (dot == std::string::npos || dot <= start)
    {
        return std::string();
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
    {
        // Only ASCII letters are changed, which keeps the result independent of the locale and
        // leaves UTF-8 bytes alone.
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

// Little endian, whatever the host; compilers make one load of it.
inline uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The bits are copied with memcpy because reading them through a pointer of another type would be
// undefined, and the address in the row need not be aligned.
jv_vxm32_t CellAt(const uint8_t* p)
{
    const uint32_t bits = U32At(p);
    jv_vxm32_t cell;
    std::memcpy(&cell, &bits, sizeof cell);
    return cell;
}

// Tells only the two "full" results apart from the rest. An error code passes as written here, so
// WriteHeaderBlock tests for it first and WriteColumnHeaders hands it on.
bool IsRowWritten(int result)
{
    return result != JVTableWriterBase::PartFull && result != JVTableWriterBase::FileFull;
}

} // namespace

JVExportBase::JVExportBase() = default;

JVExportBase::~JVExportBase()
{
    // Members are destroyed in reverse order of declaration, which would take m_rec before
    // m_writer; the explicit reset lets the writer go first.
    m_writer.reset();
    m_rec.Close();
}

bool JVExportBase::OpenRecording(const wxString& path)
{
    const bool ok = m_rec.LoadFile(path);
    m_startIdx = 0;
    // An empty recording has no last row; its export is refused.
    m_endIdx = ok && m_rec.GetNumRows() > 0 ? m_rec.GetNumRows() - 1 : 0;
    return ok;
}

uint32_t JVExportBase::GetLastRow() const
{
    const uint32_t rows = m_rec.GetNumRows();
    return rows > 0 ? rows - 1 : 0;
}

// Refuses a range instead of clamping it. Rows 10 to 19 return 10; with 15 rows in the recording
// the same call returns 0 and the old range stays.
uint32_t JVExportBase::SetRange(uint32_t first, uint32_t last)
{
    if (m_rec.GetNumRows() == 0 || first < GetFirstRow() || first > GetLastRow() || last < first ||
        last > GetLastRow())
    {
        return 0;
    }
    m_startIdx = first;
    m_endIdx = last;
    return last - first + 1;
}

int JVExportBase::PartFailed(int result)
{
    // NoRoom is found by the exporter, not reported by the writer as an error, so it needs a text
    // of its own.
    if (result == NoRoom)
    {
        return Fail(NoRoom, _("The split limit leaves no room for a data row after the "
                              "information and heading lines of a part."));
    }
    return Fail(result, m_writer->GetErrorText());
}

// Common way out for an export that fails: the writer drops its output, the text is kept for
// GetErrorText, and the result is passed through so callers can return it in one statement. A
// writer may not exist yet when the settings were refused.
int JVExportBase::Fail(int result, const wxString& text)
{
    if (m_writer)
    {
        m_writer->Discard();
    }
    m_error = text;
    return result;
}

// Points m_row at the row, reading from the file only when the row is outside the current block.
// Needs row <= last, as the number of rows left is computed unsigned. The next call may resize
// m_block, so m_row and pointers derived from it hold only until then.
bool JVExportBase::LoadRow(uint64_t row, uint64_t last, uint64_t step)
{
    const uint64_t size = m_rec.GetRowSize();
    if (row >= m_blockFirst && row < m_blockFirst + m_blockCount)
    {
        m_row = m_block.data() + (row - m_blockFirst) * size;
        return true;
    }
    // Rows close together come in one read; rows far apart one read each.
    uint64_t count = 1;
    // With rows of 108 bytes, steps up to 606 stay within 65536 bytes and read blocks of up to
    // 2427 rows; from step 607 on, each read fetches a single row. The block never reaches past
    // `last`.
    if (step * size <= BlockBytes / 4)
    {
        count = std::max<uint64_t>(1, BlockBytes / size);
        count = std::min(count, last - row + 1);
    }
    m_block.resize(count * size);
    m_blockFirst = row;
    m_blockCount = count;
    m_row = m_block.data();
    if (!m_rec.ReadRawRows(static_cast<uint32_t>(row), static_cast<uint32_t>(count),
                           m_block.data()))
    {
        // The buffer may hold partial data after a failed read; a count of zero keeps a later call
        // from taking it for loaded rows.
        m_blockCount = 0;
        return false;
    }
    return true;
}

uint64_t JVExportBase::RowTimeStamp(const uint8_t* row)
{
    return static_cast<uint64_t>(U32At(row)) | (static_cast<uint64_t>(U32At(row + 4)) << 32);
}

// The order matters: the settings come first, as they set the range, columns and writer that the
// checks and later steps use. The recording is checked before its header and rows are used, and
// the first part is begun only after row 0 has been read.
int JVExportBase::Export(const tinyxml2::XMLElement* settings, JVExportProgress* progress)
{
    m_error.clear();
    if (!LoadSettings(settings))
    {
        return Fail(BadSettings, _("The export settings are incomplete, or the file name ends in "
                                   "none of txt, csv, xml and xls."));
    }
    JVRecordHeaderBase* header = m_rec.GetHeader();
    if (!m_rec.IsOpen() || !header)
    {
        if (!m_rec.GetDamage().empty())
        {
            return Fail(NotOpen, wxString::Format(_("The recording is damaged: in its header the "
                                                    "list of %s ends before it begins."),
                                                  m_rec.GetDamage()));
        }
        return Fail(NotOpen, _("The recording cannot be read."));
    }
    const uint32_t rows = m_rec.GetNumRows();
    if (rows == 0)
    {
        return Fail(NoRows, _("The recording holds no rows."));
    }
    // The indices may come straight from the settings, where LoadSettings does not compare them
    // with the recording.
    if (m_startIdx > m_endIdx || m_endIdx >= rows)
    {
        return Fail(BadSettings, _("The rows to export lie outside the recording."));
    }
    const uint32_t numCols = header->GetNumCols();
    for (int32_t column : m_columns)
    {
        // -1 is the time-stamp column. The 64-bit comparison keeps a negative column from being
        // converted to a large unsigned number.
        if (column < -1 || column >= static_cast<int64_t>(numCols))
        {
            return Fail(BadSettings, _("The export names a column the recording does not have."));
        }
    }

    m_rec.SetValueFormat(m_decimalSeparator, m_numDigits, false);
    if (m_trace)
    {
        m_trace(FormatC("m_startIdx = %u\n", m_startIdx));
        m_trace(FormatC("m_endIdx = %u\n", m_endIdx));
    }
    m_cellTypes.assign(numCols, 2);
    // Plain pointers obtained from m_rec; nothing here deletes them. Both tables are indexed by
    // the recording's column, not by the position in the output.
    m_formatters.assign(numCols, nullptr);
    for (uint32_t c = 0; c < numCols; ++c)
    {
        m_cellTypes[c] = header->GetColumnType(c);
        m_formatters[c] = m_rec.GetFormatter(c);
    }
    // Forgets rows left from an earlier use, so that row 0 is read from the file.
    m_blockCount = 0;
    // Row 0 is needed even if the range starts later, because the base class counts its time
    // column from there. Passing 0 as the last row limits the read to one row.
    if (!LoadRow(0, 0, 1))
    {
        return Fail(ReadError, _("The recording file ends before its last row."));
    }
    m_firstTimeStamp = RowTimeStamp();

    int result = BeginPart();
    if (result < 0)
    {
        return PartFailed(result);
    }
    std::vector<int32_t> types;
    types.reserve(m_columns.size());
    for (int32_t column : m_columns)
    {
        // Parallel to m_columns: entry i is the type of output cell i, with 1 for the time-stamp
        // column.
        types.push_back(column < 0 ? 1 : m_cellTypes[static_cast<size_t>(column)]);
    }

    result = WriteRows(progress, types);
    if (result != Done)
    {
        return result;
    }
    // Closing can still fail, so the export counts as done only after it has succeeded.
    result = m_writer->Close();
    if (result < 0)
    {
        return Fail(result, m_writer->GetErrorText());
    }
    return Done;
}

// Starts a file or worksheet and repeats the information lines and headings in it, each if
// switched on. Any negative result ends the work at once and is left to the caller to report, as
// Export does through PartFailed.
int JVExportBase::BeginPart()
{
    int result = m_writer->NextPart();
    if (result < 0)
    {
        return result;
    }
    result = WriteHeaderBlock();
    if (result < 0)
    {
        return result;
    }
    m_cells.clear();
    if (m_writeColumnHeaders)
    {
        result = WriteColumnHeaders();
        if (result < 0)
        {
            return result;
        }
    }
    return 0;
}

int JVExportBase::WriteHeaderBlock()
{
    if (!m_writeHeader)
    {
        return 0;
    }
    const JVRecordHeaderBase* header = m_rec.GetHeader();
    DeviceData device;
    device.ParseIdn(header->GetDeviceIdn());
    // Three rows of different length: device, date with time, and comment. The comment shares one
    // cell with its label, while the other labels have a cell of their own.
    const std::vector<JVTextRow> rows = {
        {ToUtf8(_("Device") + ": "), ToUtf8(device.GetManufacturer()), ToUtf8(device.GetModel()),
         ToUtf8("SN: " + device.GetSerialNumber()), ToUtf8("FW: " + device.GetFirmware())},
        {ToUtf8(_("Date") + ": "), LocalTimeText(header->GetTime(), "%Y/%m/%d"),
         ToUtf8(_("Time") + ": "), LocalTimeText(header->GetTime(), "%H:%M:%S")},
        {ToUtf8(_("Comment") + ": " + header->GetComment())}};
    for (const JVTextRow& row : rows)
    {
        const int result = m_writer->WriteRow(row);
        if (result < 0)
        {
            return result;
        }
        // A part too small for its own information lines can hold no data row after them.
        if (!IsRowWritten(result))
        {
            return NoRoom;
        }
    }
    return 0;
}

// Puts the headings in output order: columns {-1, 2, 0} give the time stamp, then the names of
// columns 2 and 0. The names are gathered first because the cells are passed as views, which need
// strings that outlive the loop.
int JVExportBase::WriteColumnHeaders()
{
    const JVRecordHeaderBase* header = m_rec.GetHeader();
    std::vector<std::string> names;
    names.reserve(header->GetNumCols());
    for (uint32_t c = 0; c < header->GetNumCols(); ++c)
    {
        names.push_back(ToUtf8(header->GetColumnName(c)));
    }
    m_cells.clear();
    for (const int32_t column : m_columns)
    {
        m_cells.push_back(column < 0 ? std::string_view("TIMESTAMP (ms)")
                          : static_cast<size_t>(column) < names.size()
                              ? std::string_view(names[static_cast<size_t>(column)])
                              : std::string_view());
    }
    const int result = m_writer->WriteHeaderRow(m_cells);
    return IsRowWritten(result) ? result : NoRoom;
}

void JVExportBase::AppendTimeText(JVTextRow& cells, const uint8_t* row, uint32_t index) const
{
    // The unsigned difference is read as signed, so a row stamped 5 ms before row 0 gives -5
    // instead of a huge number. The 24 characters hold any 64-bit value, which takes at most 20
    // with its sign.
    const int64_t since = static_cast<int64_t>(RowTimeStamp(row) - m_firstTimeStamp);
    char* p = cells.Reserve(24);
    cells.EndText(std::to_chars(p, p + 24, since).ptr);
}

// Builds the cells of one row in the order of m_columns. It writes only to its arguments `cells`
// and `slow`, apart from what the formatters do, so callers working in parallel need their own of
// each.
void JVExportBase::MakeCells(JVTextRow& cells, const uint8_t* row, uint32_t index,
                             const std::vector<VXMDataFormatter*>& formatters,
                             std::string& slow) const
{
    cells.clear();
    for (const int32_t column : m_columns)
    {
        if (column < 0)
        {
            AppendTimeText(cells, row, index);
            continue;
        }
        const size_t c = static_cast<size_t>(column);
        // The cells follow the 8-byte time stamp at 4 bytes each, so column 3 starts at byte 20.
        const double value = JVRec::FromCell(CellAt(row + 8 + 4 * c), m_cellTypes[c]);
        VXMDataFormatter* formatter = formatters[c];
        char* p = cells.Reserve(VXMDataFormatter::FastRoom);
        // A null result means the fast way does not handle this value; the reserved room is then
        // left unused and the text is made in `slow`.
        if (char* end = formatter->FormatFast(value, p))
        {
            cells.EndText(end);
            continue;
        }
        slow.clear();
        formatter->AppendFormatted(value, slow);
        cells.push_back(slow);
    }
}

void JVExportBase::FillRow()
{
    MakeCells(m_cells, m_row, m_currentRow, m_formatters, m_slowText);
}

// Writes the same keys that LoadSettings reads, so the range and columns set on this object reach
// Export when its settings are made here.
void JVExportBase::SaveSettings(tinyxml2::XMLElement* element) const
{
    SetXmlList(element, exportkey::SelectedColumns, exportkey::Column, m_columns);
    SetXmlAttribute(element, exportkey::StartIdx, m_startIdx);
    SetXmlAttribute(element, exportkey::EndIdx, m_endIdx);
    SetXmlAttribute(element, exportkey::NthValue, m_nthValue);
    SetXmlAttribute(element, exportkey::WriteHeader, m_writeHeader);
    SetXmlAttribute(element, exportkey::WriteColumnHeaders, m_writeColumnHeaders);
    SetXmlAttribute(element, exportkey::DecimalSeparator, m_decimalSeparator);
    SetXmlAttribute(element, exportkey::NumDigits, m_numDigits);
    // Without a writer the type is 0, which CreateWriter takes as a request to go by the file
    // name's extension.
    SetXmlAttribute(element, exportkey::ExportType, m_writer ? m_writer->GetKind() : 0);
    if (m_writer)
    {
        m_writer->SaveSettings(element);
    }
}

// Only the column list and the export type are required here, and CreateWriter needs the file
// name; the rest have defaults. Members are changed as the reading goes on, so a false result can
// leave some of them already replaced.
bool JVExportBase::LoadSettings(const tinyxml2::XMLElement* element)
{
    if (!element || !GetXmlList(element, exportkey::SelectedColumns, &m_columns))
    {
        return false;
    }
    uint32_t value = 0;
    m_startIdx = GetXmlAttribute(element, exportkey::StartIdx, &value) ? value : 0;
    // Unlike the start, which falls back to 0, a missing end keeps the current one, such as the
    // last row set by OpenRecording.
    if (GetXmlAttribute(element, exportkey::EndIdx, &value))
    {
        m_endIdx = value;
    }
    // A step below one reads as one: every row.
    if (!GetXmlAttribute(element, exportkey::NthValue, &value) || value < 1)
    {
        value = 1;
    }
    // Limited before the cast, as a larger unsigned value would turn into a negative step.
    m_nthValue = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
    if (!GetXmlAttribute(element, exportkey::WriteHeader, &m_writeHeader))
    {
        m_writeHeader = true;
    }
    if (!GetXmlAttribute(element, exportkey::WriteColumnHeaders, &m_writeColumnHeaders))
    {
        m_writeColumnHeaders = true;
    }
    if (!GetXmlAttribute(element, exportkey::DecimalSeparator, &m_decimalSeparator))
    {
        m_decimalSeparator = '.';
    }
    m_numDigits = GetXmlAttribute(element, exportkey::NumDigits, &value)
                      ? static_cast<int32_t>(std::min<uint32_t>(value, MaxDigits))
                      : 6;
    uint32_t exportType = 0;
    if (!GetXmlAttribute(element, exportkey::ExportType, &exportType))
    {
        return false;
    }
    // The old writer goes first, so a refused file name or type leaves none behind instead of one
    // with earlier settings.
    m_writer.reset();
    return CreateWriter(element, exportType);
}

namespace
{
// The extensions that name a writer, and its export type.
const std::pair<const char*, uint32_t> kWriterExtensions[] = {
    {"txt", 1}, {"csv", 1}, {"xml", 2}, {"xls", 2}};
} // namespace

// Compares the whole extension: "a.CSV" gives 1, "a.csvx" gives 0.
uint32_t JVExportBase::ExportTypeOfFileName(const std::string& fileName)
{
    const std::string ext = LowerExtension(fileName);
    for (const auto& [writerExt, type] : kWriterExtensions)
    {
        if (ext == writerExt)
        {
            return type;
        }
    }
    return 0;
}

std::vector<std::string> JVExportBase::WriterExtensions()
{
    std::vector<std::string> extensions;
    for (const auto& entry : kWriterExtensions)
    {
        extensions.emplace_back(entry.first);
    }
    return extensions;
}

bool JVExportBase::CreateWriter(const tinyxml2::XMLElement* settings, uint32_t exportType)
{
    std::string fileName;
    if (!GetXmlAttribute(settings, exportkey::FileName, &fileName))
    {
        return false;
    }
    // A type given in the settings wins over the extension: type 1 with "a.xml" writes CSV.
    if (exportType == 0)
    {
        exportType = ExportTypeOfFileName(fileName);
    }
    if (exportType == 1)
    {
        m_writer = std::make_unique<JVCSVWriter>();
    }
    else if (exportType == 2)
    {
        m_writer = std::make_unique<JVSpreadsheetMLWriter>();
    }
    else
    {
        return false;
    }
    return m_writer->LoadSettings(settings);
}

// ---------------------------------------------------------------------------

uint32_t JVExportContOn::SetTimeRange(const wxDateTime& from, const wxDateTime& to)
{
    const uint32_t n = m_rec.GetNumRows();
    const JVRecordHeaderBase* header = m_rec.GetHeader();
    m_undatedLeftOut = 0;
    if (n == 0 || !header)
    {
        return 0;
    }
    // The date and time of a row as the recording gives it (JVRec::GetDateTime), from the rows
    // read here in blocks; false for a row without a date, which no time can be compared with.
    const int32_t type0 = header->GetNumCols() > 0 ? header->GetColumnType(0) : 1;
    const bool hasCell = header->GetNumCols() > 0;
    m_blockCount = 0;
    // The lambda returns false both for an undated row and for a failed read; this flag tells them
    // apart and stops the scans.
    bool readable = true;
    auto dateTime = [&](uint32_t row, wxDateTime* when)
    {
        if (!LoadRow(row, n - 1, 1))
        {
            readable = false;
            return false;
        }
        // The first cell takes part in the date, and it follows the 8-byte time stamp. A recording
        // without columns passes 0.0 instead.
        const double value = hasCell ? JVRec::FromCell(CellAt(m_row + 8), type0) : 0.0;
        if (!JVRec::RowHasDate(value))
        {
            return false;
        }
        *when = JVRec::RowDateTime(value, RowTimeStamp());
        return true;
    };
    // The last dated row, looked for from the end.
    wxDateTime lastTime;
    uint32_t lastDated = n;
    for (uint32_t i = n; i-- > 0 && readable;)
    {
        if (dateTime(i, &lastTime))
        {
            lastDated = i;
            break;
        }
    }
    m_blockCount = 0;
    // Without any dated row there is nothing to compare: the whole recording (a row that cannot
    // be read is the export's to tell).
    if (lastDated == n || !readable)
    {
        m_startIdx = 0;
        m_endIdx = n - 1;
        return n;
    }

    wxDateTime when;
    uint32_t start = 0;
    if (from.IsValid())
    {
        // Among the dated rows before the last one; the last when none is not before `from`.
        start = lastDated;
        // One past the last dated row found before `from`. With rows dated 10:00, undated, 10:05,
        // 10:10 and `from` at 10:03, this becomes 1 and the start 2, so one undated row is counted
        // as left out.
        uint32_t afterEarlier = 0;
        for (uint32_t i = 0; i < lastDated && readable; ++i)
        {
            if (!dateTime(i, &when))
            {
                continue;
            }
            if (!when.IsEarlierThan(from))
            {
                start = i;
                break;
            }
            afterEarlier = i + 1;
        }
        // Undated, between a row before `from` and the first not before it.
        m_undatedLeftOut = start - afterEarlier;
    }
    m_startIdx = start;
    // Reversed times reduce the range to the row found for `from`, and the count of undated rows
    // left out no longer applies.
    if (from.IsValid() && to.IsValid() && to.IsEarlierThan(from))
    {
        m_undatedLeftOut = 0;
        m_endIdx = m_startIdx;
        m_blockCount = 0;
        return 1;
    }
    uint32_t last = n - 1;
    if (to.IsValid())
    {
        // The first dated row after `to` still belongs to the range; the last dated row when
        // none is after it.
        last = lastDated;
        // The scan begins at the start row, so the end cannot fall before it. In the example
        // above, `to` at 10:07 finds no later row before the last dated one and ends at row 3,
        // giving two rows.
        for (uint32_t i = start; i < lastDated && readable; ++i)
        {
            if (dateTime(i, &when) && when.IsLaterThan(to))
            {
                last = i;
                break;
            }
        }
        // Undated, after a last dated row that is not after `to`.
        if (last == lastDated && !lastTime.IsLaterThan(to))
        {
            m_undatedLeftOut += n - 1 - lastDated;
        }
    }
    m_endIdx = last;
    m_blockCount = 0;
    return m_endIdx - m_startIdx + 1;
}

// ---------------------------------------------------------------------------

int JVExportWave::Export(const tinyxml2::XMLElement* settings, JVExportProgress* progress)
{
    const auto* header = dynamic_cast<const JVWaveRecordHeader*>(m_rec.GetHeader());
    const double rate = header ? header->GetWaveformParams().m_recordRate : 0.0;
    // Set before the base class runs, since AppendTimeText uses it for the rows written there. A
    // rate of 20000 gives 0.05 ms; a rate of 0, also used when the header is of another kind,
    // gives infinity, which AppendTimeText shows as "----".
    m_timeStep = 1000.0 / rate;
    return JVExportBase::Export(settings, progress);
}

void JVExportWave::AppendTimeText(JVTextRow& cells, const uint8_t* row, uint32_t index) const
{
    // Counts from the first exported row, not row 0: at 0.05 ms a step, the fourth row reads
    // 0.150000. The index must not lie before m_startIdx, because the subtraction is unsigned.
    const double t = m_timeStep * static_cast<double>(index - m_startIdx);
    // Fixed notation of the largest double takes 309 digits before the point, so 400 characters
    // leave room for the sign, point and six decimals.
    char text[400];
    const auto result =
        std::isfinite(t) ? std::to_chars(text, text + sizeof text, t, std::chars_format::fixed, 6)
                         : std::to_chars_result{text, std::errc::value_too_large};
    if (result.ec != std::errc())
    {
        cells.push_back("----");
        return;
    }
    if (m_decimalSeparator != '.')
    {
        // std::to_chars writes a point whatever the locale, so the chosen separator is put in
        // afterwards.
        std::replace(text, result.ptr, '.', m_decimalSeparator);
    }
    cells.push_back(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

// ---------------------------------------------------------------------------

std::unique_ptr<JVExportBase> CreateExporter(int kind)
{
    switch (kind)
    {
    case 0:
        return std::make_unique<JVExportContOn>();
    case 1:
        return std::make_unique<JVExportWave>();
    case 2:
        return std::make_unique<JVExportSpectrum>();
    default:
        return nullptr;
    }
}

} // namespace yrk
