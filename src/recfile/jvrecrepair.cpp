// Checking a recording's row count against its size, repairing it, and the
// update of the time columns of recordings made by older versions.
#include "src/recfile/jvrec.h"

#include "src/recfile/jvrecio.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk
{

namespace
{
// Closes the recording's read-only descriptor (left at -1) and opens the file for writing; -1
// when either fails.
int ReopenForWriting(int& readOnly, const wxString& path)
{
    const int closed = ::close(readOnly);
    readOnly = -1;
    if (closed != 0)
    {
        return -1;
    }
    int fd = -1;
    OpenRegularFile(path.utf8_string(), O_RDWR, fd);
    return fd;
}
} // namespace

uint32_t JVRec::ComputeNumRows() const
{
    struct stat st = {};
    const uint32_t s = RowSize();
    if (m_fd < 0 || s == 0 || ::fstat(m_fd, &st) != 0 ||
        st.st_size < static_cast<off_t>(HeaderSize))
    {
        return 0;
    }
    const uint64_t rows = (static_cast<uint64_t>(st.st_size) - HeaderSize) / s;
    return rows > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(rows);
}

bool JVRec::CheckNumRows() const
{
    return m_header && ComputeNumRows() == m_header->GetNumRows();
}

bool JVRec::ReopenReadOnly()
{
    m_openResult = OpenRegularFile(m_path.utf8_string(), O_RDONLY, m_fd, &m_openError);
    return m_fd >= 0;
}

bool JVRec::RepairNumRows()
{
    // For opened recordings only: a writer's rows are its own to count.
    if (m_fd < 0 || !m_header || !m_buffer.empty())
    {
        return false;
    }
    m_header->SetNumRows(ComputeNumRows());
    const int fd = ReopenForWriting(m_fd, m_path);
    if (fd < 0)
    {
        return false;
    }
    const bool written = WriteHeaderArea(fd, m_header->GetNumRows());
    if (::close(fd) != 0 || !written)
    {
        return false;
    }
    return ReopenReadOnly();
}

namespace
{

// Seconds since 1970 read as a local wall-clock time, converted to UTC with
// the zone's offset and summer time as they apply on that date.
bool LocalToUtc(int64_t wallSeconds, time_t* utc)
{
    const time_t wall = static_cast<time_t>(wallSeconds);
    struct tm fields = {};
    if (!gmtime_r(&wall, &fields))
    {
        return false;
    }
    fields.tm_isdst = -1;
    *utc = mktime(&fields);
    return true;
}

// Cell 0: the UTC seconds of a time stamp that holds local wall-clock
// milliseconds (-1 before 1970 or beyond int32); cell 1: the milliseconds
// since local midnight.
void TimeCells(uint64_t t, int32_t* seconds, int32_t* ofDay)
{
    const int32_t ms = static_cast<int32_t>(t % 1000);
    time_t utc = -1;
    if (!LocalToUtc(static_cast<int64_t>(t / 1000), &utc))
    {
        return;
    }
    if (utc >= 0 && utc <= std::numeric_limits<int32_t>::max())
    {
        *seconds = static_cast<int32_t>(utc);
    }
    struct tm local = {};
    if (localtime_r(&utc, &local))
    {
        *ofDay = local.tm_hour * 3600000 + local.tm_min * 60000 + local.tm_sec * 1000 + ms;
    }
}

} // namespace

bool JVRec::UpdateTimeColumns()
{
    if (m_fd < 0 || !m_header || !m_buffer.empty())
    {
        return false;
    }
    const int fd = ReopenForWriting(m_fd, m_path);
    if (fd < 0)
    {
        return false;
    }
    // Rows the header counts beyond the file's end are not written into.
    struct stat st = {};
    uint64_t inFile = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(HeaderSize) && RowSize() > 0)
    {
        inFile = (static_cast<uint64_t>(st.st_size) - HeaderSize) / RowSize();
    }
    const uint64_t rows = std::min<uint64_t>(m_header->GetNumRows(), inFile);
    bool ok = m_header->GetNumCols() >= 2 || rows == 0;
    // Rows are read, changed and written back in chunks of whole rows.
    const uint64_t s = RowSize();
    const uint64_t chunkRows = std::max<uint64_t>(1, (1u << 20) / s);
    std::vector<uint8_t> chunk;
    for (uint64_t first = 0; ok && first < rows; first += chunkRows)
    {
        const uint64_t n = std::min(chunkRows, rows - first);
        const uint64_t offset = HeaderSize + first * s;
        chunk.resize(n * s);
        if (jvrecio::ReadAt(fd, chunk.data(), chunk.size(), offset) != chunk.size())
        {
            ok = false;
            break;
        }
        for (uint64_t k = 0; k < n; ++k)
        {
            uint8_t* row = &chunk[k * s];
            const uint64_t t = static_cast<uint64_t>(GetU32LE(row)) |
                               (static_cast<uint64_t>(GetU32LE(row + 4)) << 32);
            int32_t seconds = -1;
            int32_t ofDay = 0;
            TimeCells(t, &seconds, &ofDay);
            PutI32LE(row + 8, seconds);
            PutI32LE(row + 12, ofDay);
        }
        ok = jvrecio::WriteAt(fd, chunk.data(), chunk.size(), offset) == chunk.size();
    }
    ok = ok && ::fdatasync(fd) == 0;
    // The header is rewritten with the running program's version.
    ok = ok && WriteHeaderArea(fd, m_header->GetNumRows());
    if (::close(fd) != 0 || !ok)
    {
        return false;
    }
    return ReopenReadOnly();
}

} // namespace yrk
