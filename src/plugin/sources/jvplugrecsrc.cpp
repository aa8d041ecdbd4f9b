/*
 * Serves the rows of a recording file under the application's columns. Connect opens the file;
 * BuildColumnMap then ties each application column to a recording column, and without an open file
 * it leaves the map empty, so that values read as missing. AddRows adds to an atomic counter, and
 * Publish turns header count, counter and file length into the atomic row count that GetNumRows
 * returns.
 */
#include "src/plugin/sources/jvplugrecsrc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/debug.h>

#include "src/plugin/jvplugin.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

namespace yrk
{

JVPlugRecSrc::JVPlugRecSrc(JVPlugApp* app) : JVPlugSrc(app)
{
}

JVPlugRecSrc::~JVPlugRecSrc() = default;

bool JVPlugRecSrc::Connect(const wxString& path)
{
    wxCHECK_MSG(!m_rec, false, "the source is already connected");
    auto rec = std::make_unique<JVRec>();
    // Loaded into a local first: a failed load leaves the source unconnected, and Connect can be
    // called again.
    if (!rec->LoadFile(path))
        return false;
    m_rec = std::move(rec);
    m_headerRows = m_rec->GetNumRows();
    m_counted = 0;
    m_buffer.assign(m_rec->GetNumCols(), 0.0);
    Publish();
    return true;
}

void JVPlugRecSrc::Publish()
{
    if (!m_rec)
        return;
    // Rows beyond the file's end are not handed out, whatever header or counter said.
    const uint64_t wanted = std::max<uint64_t>(m_headerRows, m_counted.load());
    const uint32_t whole = m_rec->ComputeNumRows();
    // Takes the larger of the two counts, not their sum, cut to what the file holds: header 100
    // and counter 120 give 120, or 118 when only 118 rows are whole.
    const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(wanted, whole));
    // A smaller result is not stored, so a row count already shown to a window is not taken back.
    if (rows > m_numRows.load())
        m_numRows = rows;
}

void JVPlugRecSrc::AddRows(uint32_t n)
{
    // A call with 0 is useful too: it publishes rows that were counted earlier but were not yet
    // whole in the file.
    m_counted += n;
    Publish();
}

void JVPlugRecSrc::BuildColumnMap()
{
    m_map.clear();
    if (!m_rec)
        return;
    const std::vector<JVRq>& recorded = m_rec->GetRequests();
    const int64_t recColumns = m_rec->GetNumCols();
    for (const JVRq& r : m_app->GetRequests())
    {
        const int n = JVPlugColumnCount(r);
        const size_t base = m_map.size();
        // A value the recording lacks maps to -1 and shows as missing.
        m_map.resize(base + static_cast<size_t>(n), -1);
        int64_t offset = 0;
        for (const JVRq& q : recorded)
        {
            // A request with a list needs only to overlap the recorded one; without a list it must
            // be equal, and then just its first column is mapped.
            if (r.GetMinList() >= 0 ? q.Overlaps(r) : q == r)
            {
                for (int k = 0; k < (r.GetMinList() >= 0 ? n : std::min(n, 1)); ++k)
                {
                    // Say the recorded list starts at 10, has 5 columns and sits at offset 3. A
                    // request from 12 with 4 values gives columns 5, 6, 7 and 8; the recorded ones
                    // are 3 to 7, so the last becomes -1.
                    const int64_t column =
                        r.GetMinList() >= 0 ? int64_t(r.GetMinList()) - q.GetMinList() + offset + k
                                            : offset;
                    // Values of a list that overlaps the recorded one only in part lie outside
                    // that request's columns: missing, not another request's column.
                    const bool inside = column >= offset &&
                                        column < offset + JVPlugColumnCount(q) &&
                                        column < recColumns;
                    m_map[base + static_cast<size_t>(k)] =
                        inside ? static_cast<int32_t>(column) : -1;
                }
                // The first match decides; values it lacks are not looked up in later recorded
                // requests.
                break;
            }
            // Counts the columns of the recorded requests passed so far, which is where the next
            // one begins.
            offset += JVPlugColumnCount(q);
        }
    }
}

int JVPlugRecSrc::GetMappedColumn(uint32_t column) const
{
    return column < m_map.size() ? m_map[column] : -1;
}

void JVPlugRecSrc::CopyRow(uint32_t row, double* values)
{
    if (!m_rec)
        return;
    // The row is read whole into m_buffer in the recording's order, then picked apart by the map.
    // The buffer is shared between calls and has no lock, so two threads must not call this at
    // once.
    m_rec->GetRow(row, m_buffer.data());
    const uint32_t columns = GetNumColumns();
    for (uint32_t i = 0; i < columns; ++i)
    {
        const int c = GetMappedColumn(i);
        values[i] = c >= 0 && static_cast<size_t>(c) < m_buffer.size()
                        ? m_buffer[static_cast<size_t>(c)]
                        : std::numeric_limits<double>::quiet_NaN();
    }
}

double JVPlugRecSrc::GetValue(uint32_t row, uint32_t column)
{
    const int c = GetMappedColumn(column);
    if (!m_rec || c < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return m_rec->GetValue(row, static_cast<uint32_t>(c));
}

void JVPlugRecSrc::GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out)
{
    const int c = GetMappedColumn(column);
    if (!m_rec || c < 0)
    {
        std::fill(out, out + count, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    m_rec->GetColumn(firstRow, count, static_cast<uint32_t>(c), out);
}

uint32_t JVPlugRecSrc::GetNumRows()
{
    // Without application columns there is nothing to show, so the source reports no rows even if
    // the file has some.
    return GetNumColumns() > 0 ? m_numRows.load() : 0;
}

uint64_t JVPlugRecSrc::GetTimeStamp(uint32_t row)
{
    return m_rec ? m_rec->GetTimeStamp(row) : 0;
}

int JVPlugRecSrc::GetRecordedValueText(uint32_t row, uint32_t column, wxString& text)
{
    if (m_rec)
        text = m_rec->GetValueText(row, column);
    return 0;
}

int JVPlugRecSrc::GetRecordedNumberText(uint32_t row, uint32_t column, wxString& text)
{
    if (m_rec)
        text = m_rec->GetValueNumberText(row, column);
    return 0;
}

wxString JVPlugRecSrc::GetSourceName() const
{
    return m_rec ? m_rec->GetPath() : wxString();
}

float JVPlugRecSrc::GetRecordRate() const
{
    if (m_rec && m_rec->GetType() == JVREC_SAMPLING)
    {
        // The rate is kept in the waveform header; another recording type or header falls through
        // to the base class's NaN.
        if (auto* header = dynamic_cast<const JVWaveRecordHeader*>(m_rec->GetHeader()))
            return header->GetWaveformParams().m_recordRate;
    }
    return JVPlugSrc::GetRecordRate();
}

int JVPlugRecSrc::GetRecType() const
{
    return m_rec ? m_rec->GetType() : -1;
}

JVRecordHeaderBase* JVPlugRecSrc::GetHeader() const
{
    return m_rec ? m_rec->GetHeader() : nullptr;
}

} // namespace yrk
