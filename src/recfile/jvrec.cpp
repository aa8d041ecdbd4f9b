// Creating, appending to, opening and reading recording files.
#include "src/recfile/jvrec.h"

#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"
#include "src/recfile/jvrecio.h"
#include "src/recheader/jvwaverecordheader.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk
{

JVRecordHeaderBase* NewRecordHeader(const std::vector<JVRq>& requests)
{
    return new (std::nothrow) JVRecordHeader(requests);
}

JVRecordHeaderBase* NewWaveRecordHeader(const std::vector<JVSamplingRq>& requests)
{
    return new (std::nothrow) JVWaveRecordHeader(requests);
}

JVRecordHeaderBase* NewSpectrumRecordHeader(const std::vector<JVSpectrumRq>& requests)
{
    return new (std::nothrow) JVSpectrumRecordHeader(requests);
}

JVRec::~JVRec()
{
    Close();
}

jv_vxm32_t JVRec::ToCell(double value, int32_t type)
{
    jv_vxm32_t cell;
    if (type == 2)
    {
        const double max = std::numeric_limits<float>::max();
        // Finite values beyond the float range become infinite explicitly.
        cell.f = value > max    ? std::numeric_limits<float>::infinity()
                 : value < -max ? -std::numeric_limits<float>::infinity()
                                : static_cast<float>(value);
        return cell;
    }
    if (std::isnan(value))
    {
        cell.i = 0;
    }
    else if (value >= 2147483647.0)
    {
        cell.i = std::numeric_limits<int32_t>::max();
    }
    else if (value <= -2147483648.0)
    {
        cell.i = std::numeric_limits<int32_t>::min();
    }
    else
    {
        cell.i = static_cast<int32_t>(value); // truncation toward zero
    }
    return cell;
}

bool JVRec::HeaderFits() const
{
    // The "rows" attribute grows while recording: the text must fit with the
    // largest count, and leave at least one zero byte before the rows.
    const uint32_t rows = m_header->GetNumRows();
    m_header->SetNumRows(std::numeric_limits<uint32_t>::max());
    const size_t size = m_header->ToXml().size();
    m_header->SetNumRows(rows);
    return size > 0 && size < HeaderSize;
}

bool JVRec::Create(const wxString& path, bool nameWhenWhole)
{
    m_createFailure = CreateFailure::None;
    m_writeError = 0;
    m_openResult = ReadFileResult::Ok;
    m_openError = 0;
    if (!m_header)
    {
        return CreateFailed(CreateFailure::NoHeader);
    }
    if (m_fd >= 0)
    {
        return CreateFailed(CreateFailure::AlreadyOpen);
    }
    m_header->SetNumRows(0); // a new file holds no rows
    const std::string text = m_header->ToXml();
    if (text.empty())
    {
        return CreateFailed(CreateFailure::NoHeader);
    }
    if (!HeaderFits())
    {
        return CreateFailed(CreateFailure::HeaderTooLarge);
    }
    // The header area is made whole on the disk under a temporary name beside the file, and only
    // then takes the file's name: a start that fails (a full disk) or a program killed meanwhile
    // leaves a file that was there as it was. A FIFO or a device named as the new recording
    // would take the rows without end or hold the writer: it is refused, and stays.
    auto unnamed = std::make_unique<ReplacingFile>();
    ReplacingFile& file = *unnamed;
    if (!file.Begin(path.utf8_string(), true))
    {
        const bool notAFile = file.TargetNotAFile();
        m_openResult = notAFile ? ReadFileResult::NotAFile : ReadFileResult::CannotOpen;
        m_openError = notAFile ? 0 : file.Error();
        return CreateFailed(notAFile ? CreateFailure::NotAFile : CreateFailure::CannotOpen);
    }
    // The descriptor stays open past the rename: the rows go on into the file under its name.
    const int fd = file.TakeDescriptor();
    std::vector<uint8_t> area(HeaderSize, 0);
    std::memcpy(area.data(), text.data(), text.size());
    errno = 0;
    if (jvrecio::WriteAt(fd, area.data(), area.size(), 0) != area.size() || ::fdatasync(fd) != 0)
    {
        NoteWriteError();
        ::close(fd);
        return CreateFailed(CreateFailure::CannotWrite);
    }
    m_fd = fd;
    if (nameWhenWhole)
    {
        m_unnamed = std::move(unnamed);
    }
    else if (!file.Commit(true)) // the new name reaches the disk with its folder
    {
        if (m_writeError == 0)
        {
            m_writeError = file.Error();
        }
        ::close(fd);
        m_fd = -1;
        return CreateFailed(CreateFailure::CannotWrite);
    }
    m_buffer.assign(std::max<size_t>(BufferSize, RowSize()), 0);
    m_used = 0;
    m_rowsOnDisk = 0;
    m_headerTextOnDisk = text.size();
    m_path = path;
    BuildFormatters();
    return true;
}

bool JVRec::TakeName()
{
    if (!m_unnamed)
    {
        return m_fd >= 0;
    }
    const bool named = m_unnamed->Commit(true);
    if (!named && m_writeError == 0)
    {
        m_writeError = m_unnamed->Error();
    }
    m_unnamed.reset();
    return named;
}

bool JVRec::SetComment(const wxString& comment)
{
    if (!m_header)
    {
        return false;
    }
    const wxString previous = m_header->GetComment();
    m_header->SetComment(comment);
    if (!HeaderFits())
    {
        m_header->SetComment(previous);
        return false;
    }
    return true;
}

bool JVRec::RoomForRow()
{
    if (m_header->GetNumRows() == std::numeric_limits<uint32_t>::max())
    {
        return false; // the row count cannot grow any further
    }
    const size_t s = RowSize();
    if (m_buffer.size() - m_used >= s)
    {
        return true;
    }
    WriteBuffer(); // rows kept after a failed write leave no room
    return m_buffer.size() - m_used >= s;
}

void JVRec::PutRowStart(uint64_t timeStamp)
{
    uint8_t* p = m_buffer.data() + m_used;
    PutU32LE(p, static_cast<uint32_t>(timeStamp));
    PutU32LE(p + 4, static_cast<uint32_t>(timeStamp >> 32));
}

bool JVRec::RowAdded()
{
    m_header->AddRows(1);
    m_used += RowSize();
    // Written as soon as the next row would reach the buffer's end: with
    // 48-byte rows, 624 rows (29952 bytes) go out together.
    if (m_buffer.size() - m_used <= RowSize())
    {
        return WriteBuffer();
    }
    return true;
}

bool JVRec::AppendRow(uint64_t timeStamp, const double* values)
{
    if (m_fd < 0 || m_buffer.empty() || !RoomForRow())
    {
        return false;
    }
    PutRowStart(timeStamp);
    uint8_t* p = m_buffer.data() + m_used + 8;
    const uint32_t columns = m_header->GetNumCols();
    for (uint32_t c = 0; c < columns; ++c, p += 4)
    {
        const jv_vxm32_t cell = ToCell(values[c], m_header->GetColumnType(c));
        uint32_t bits = 0;
        std::memcpy(&bits, &cell, 4);
        PutU32LE(p, bits);
    }
    return RowAdded();
}

bool JVRec::AppendRow(uint64_t timeStamp, const std::vector<double>& values)
{
    if (!m_header || values.size() != m_header->GetNumCols())
    {
        return false;
    }
    return AppendRow(timeStamp, values.data());
}

bool JVRec::AppendRawRow(uint64_t timeStamp, const jv_vxm32_t* cells)
{
    if (m_fd < 0 || m_buffer.empty() || !RoomForRow())
    {
        return false;
    }
    PutRowStart(timeStamp);
    uint8_t* p = m_buffer.data() + m_used + 8;
    const uint32_t columns = m_header->GetNumCols();
    for (uint32_t c = 0; c < columns; ++c, p += 4)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &cells[c], 4);
        PutU32LE(p, bits);
    }
    return RowAdded();
}

bool JVRec::AppendColumns(uint64_t firstTimeStamp, const std::vector<std::vector<uint8_t>>& columns)
{
    if (m_fd < 0 || m_buffer.empty() || columns.empty() || columns.size() != m_header->GetNumCols())
    {
        return false;
    }
    // Every column must hold the cells its rows read, before any row is taken.
    const size_t rows = columns[0].size() / 4;
    for (const std::vector<uint8_t>& column : columns)
    {
        if (column.size() / 4 < rows)
        {
            return false;
        }
    }
    for (size_t i = 0; i < rows; ++i)
    {
        if (!RoomForRow())
        {
            return false;
        }
        PutRowStart(firstTimeStamp + i);
        uint8_t* p = m_buffer.data() + m_used + 8;
        for (const std::vector<uint8_t>& column : columns)
        {
            std::memcpy(p, column.data() + 4 * i, 4); // the cell unchanged
            p += 4;
        }
        if (!RowAdded())
        {
            return false;
        }
    }
    return true;
}

bool JVRec::WriteBuffer()
{
    if (m_fd < 0 || m_buffer.empty())
    {
        return false;
    }
    if (m_used == 0)
    {
        return true;
    }
    const size_t s = RowSize();
    const size_t want = m_used;
    errno = 0;
    const size_t written = jvrecio::WriteAt(m_fd, m_buffer.data(), want, RowOffset(m_rowsOnDisk));
    if (written != want)
    {
        NoteWriteError();
    }
    const size_t whole = written / s;
    m_rowsOnDisk += static_cast<uint32_t>(whole);
    // Rows not written whole stay buffered for the next write; a torn row
    // is cut off so that the file ends after its last whole row.
    std::memmove(m_buffer.data(), m_buffer.data() + whole * s, want - whole * s);
    m_used = want - whole * s;
    if (written != want)
    {
        (void)!::ftruncate(m_fd, static_cast<off_t>(RowOffset(m_rowsOnDisk)));
    }
    // Without it, Flush syncs the rows before the header counts them.
    const bool synced = !m_syncEveryWrite || ::fdatasync(m_fd) == 0;
    if (!synced)
    {
        NoteWriteError();
    }
    return written == want && synced;
}

void JVRec::NoteWriteError()
{
    // A write that stopped without an error of its own (none is known) still failed.
    if (m_writeError == 0)
    {
        m_writeError = errno != 0 ? errno : EIO;
    }
}

bool JVRec::WriteHeaderArea(int fd, uint32_t rows)
{
    const uint32_t counted = m_header->GetNumRows();
    m_header->SetNumRows(rows);
    const std::string text = m_header->ToXml();
    m_header->SetNumRows(counted);
    if (text.empty() || text.size() >= HeaderSize)
    {
        return false;
    }
    // Zeros over what is left of a longer text written before.
    std::vector<uint8_t> area(std::max(text.size(), m_headerTextOnDisk), 0);
    std::memcpy(area.data(), text.data(), text.size());
    errno = 0;
    const bool written = jvrecio::WriteAt(fd, area.data(), area.size(), 0) == area.size();
    if (!written)
    {
        NoteWriteError();
    }
    const bool synced = ::fdatasync(fd) == 0;
    if (!synced)
    {
        NoteWriteError();
    }
    if (written)
    {
        m_headerTextOnDisk = text.size();
    }
    return written && synced;
}

bool JVRec::WriteHeader()
{
    if (m_fd < 0 || !m_header)
    {
        return false;
    }
    // A writer's header counts only the rows that are in the file.
    return WriteHeaderArea(m_fd, m_buffer.empty() ? m_header->GetNumRows() : m_rowsOnDisk);
}

bool JVRec::Flush()
{
    if (m_fd < 0)
    {
        return false;
    }
    bool rows = WriteBuffer();
    if (rows && !m_syncEveryWrite && ::fdatasync(m_fd) != 0)
    {
        NoteWriteError();
        rows = false;
    }
    const bool header = WriteHeader();
    return rows && header;
}

void JVRec::Close()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_used = 0;
    m_header.reset();
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    // A file that never took its name goes: the one that has it stays as it was.
    m_unnamed.reset();
}

bool JVRec::LoadFile(const wxString& path)
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    m_used = 0;
    m_shortFile = false;
    m_loadedSize = 0;
    int fd = -1;
    m_openResult = OpenRegularFile(path.utf8_string(), O_RDONLY, fd, &m_openError);
    if (m_openResult != ReadFileResult::Ok)
    {
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) == 0)
    {
        m_loadedSize = static_cast<uint64_t>(st.st_size);
    }
    std::vector<char> area(HeaderSize, 0);
    if (jvrecio::ReadAt(fd, area.data(), area.size(), 0) != area.size())
    {
        // Empty, or cut short inside its header area: no recording, whatever the permissions.
        m_shortFile = true;
        ::close(fd);
        return false;
    }
    std::string text(area.data(), strnlen(area.data(), area.size()));
    const wxString ext = wxFileName(path).GetExt();
    auto newHeader = [this, &ext]()
    {
        if (ext == "jvs")
        {
            m_type = JVREC_SAMPLING;
            m_header.reset(new JVWaveRecordHeader);
        }
        else if (ext == "jvh")
        {
            m_type = JVREC_SPECTRUM;
            m_header.reset(new JVSpectrumRecordHeader);
        }
        else
        {
            m_type = JVREC_NORMAL;
            m_header.reset(new JVRecordHeader);
        }
    };
    newHeader();
    bool ok = m_header->FromXml(text);
    // A writer rewrites the header area in place after every flush; a read
    // that met such a rewrite is tried again while the text keeps changing.
    for (int attempt = 0; !ok && attempt < 3; ++attempt)
    {
        if (jvrecio::ReadAt(fd, area.data(), area.size(), 0) != area.size())
        {
            break;
        }
        const std::string again(area.data(), strnlen(area.data(), area.size()));
        if (again == text)
        {
            break; // the same text: it is damaged, not being written
        }
        text = again;
        newHeader();
        ok = m_header->FromXml(text);
    }
    if (ok)
    {
        m_fd = fd;
    }
    else
    {
        ::close(fd);
    }
    m_headerTextOnDisk = text.size();
    m_path = path;
    BuildFormatters();
    return ok;
}

const std::vector<JVRq>& JVRec::GetRequests() const
{
    static const std::vector<JVRq> none;
    return m_header ? m_header->GetRequests() : none;
}

} // namespace yrk
