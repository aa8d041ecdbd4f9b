// A recording file: a 30000-byte header area holding the XML header, then
// fixed-size rows of a 64-bit time stamp and one 4-byte cell per column.
// Continuous recordings ("jvr"), sampling values ("jvs") and spectra ("jvh").
#pragma once

#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"
#include "src/common/vxmdataformatter.h"
#include "src/recheader/jvrecordheader.h"
#include "src/recheader/jvsamplingrq.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace yrk
{

enum JVRecType
{
    JVREC_NONE = -1,
    JVREC_NORMAL = 0,
    JVREC_SAMPLING = 1,
    JVREC_SPECTRUM = 2
};

// One cell: a float32 when the column's data type is 2, else a signed 32-bit
// integer. Stored little endian.
union jv_vxm32_t
{
    float f;
    int32_t i;
};
static_assert(sizeof(jv_vxm32_t) == 4, "a cell is 4 bytes");

struct JVRecRow
{
    uint64_t timeStamp = 0;
    std::vector<jv_vxm32_t> cells;
};

JVRecordHeaderBase* NewRecordHeader(const std::vector<JVRq>& requests);
JVRecordHeaderBase* NewWaveRecordHeader(const std::vector<JVSamplingRq>& requests);
JVRecordHeaderBase* NewSpectrumRecordHeader(const std::vector<JVSpectrumRq>& requests);

class JVRec
{
public:
    static constexpr uint32_t HeaderSize = 30000;
    static constexpr uint32_t BufferSize = 30000;

    JVRec() = default;
    // Takes ownership of the header.
    JVRec(JVRecType type, JVRecordHeaderBase* header) : m_type(type), m_header(header) {}
    ~JVRec();
    JVRec(const JVRec&) = delete;
    JVRec& operator=(const JVRec&) = delete;

    // Why the last Create failed.
    enum class CreateFailure
    {
        None,
        NoHeader,       // none, or one that gives no text
        AlreadyOpen,    // this object writes or reads a file already
        HeaderTooLarge, // its text does not fit the header area
        CannotOpen,     // the system's reason in GetOpenError
        NotAFile,       // a FIFO, a device, a folder: refused, left as it was
        CannotWrite     // the header area refused; the system's reason in GetWriteError
    };

    // Writing. A header whose text does not fit the header area (with room
    // for the largest row count) is refused. The header area is written whole under a
    // temporary name beside the file and takes the file's name only then: after a Create that
    // failed, a file that was there is as it was, and nothing is left beside it. With
    // nameWhenWhole the name is taken only by TakeName, once every row is written (a file made
    // whole at once, as a spectrum is); closed before that, the file goes and a file that was
    // there stays.
    bool Create(const wxString& path, bool nameWhenWhole = false);
    // The file made with nameWhenWhole takes its name; false, the system's reason in
    // GetWriteError, when it cannot (the old file then stays). True for a file that has it.
    bool TakeName();
    CreateFailure GetCreateFailure() const { return m_createFailure; }
    bool AppendRow(uint64_t timeStamp, const double* values);
    bool AppendRow(uint64_t timeStamp, const std::vector<double>& values);
    bool AppendRawRow(uint64_t timeStamp, const jv_vxm32_t* cells);
    // Rows given column by column: one byte sequence of 4-byte cells per
    // column, every column with as many cells as column 0; time stamps
    // t0, t0 + 1, ...
    bool AppendColumns(uint64_t firstTimeStamp, const std::vector<std::vector<uint8_t>>& columns);
    // The header area with the rows that are on the disk, synced.
    bool WriteHeader();
    // The buffered rows, synced.
    bool WriteBuffer();
    // Rows first, then the header: the header never counts rows that are not
    // in the file.
    bool Flush();
    // A writer whose rows can be made again (a transfer from the instrument's
    // frozen sampling memory) leaves the syncing to Flush: a full buffer is
    // then written without waiting for the disk. On by default.
    void SetSyncEveryWrite(bool on) { m_syncEveryWrite = on; }
    // Buffered rows are not written: a writer calls Flush first.
    void Close();
    // The system's error number of the first write or sync of this file that failed since
    // Create (ENOSPC on a full disk, EFBIG beyond a file-size limit); 0 while every one worked.
    int GetWriteError() const { return m_writeError; }
    // Refused (false, comment unchanged) when the header would not fit.
    bool SetComment(const wxString& comment);

    // Opening and checking.
    bool LoadFile(const wxString& path);
    // After a failed LoadFile: the value whose columns the header cannot have right (a
    // damaged file, not an unreadable one); empty otherwise.
    const wxString& GetDamage() const { return m_header ? m_header->GetDamage() : m_empty; }
    // After a failed LoadFile: whether the file could be opened at all (NotAFile for a FIFO or
    // a device, which is refused at once, never waited on), with the errno value of a failed
    // open; Ok when it was opened and its header is what failed.
    ReadFileResult GetOpenResult() const { return m_openResult; }
    int GetOpenError() const { return m_openError; }
    // After a failed LoadFile of a file that was opened: whether it ended before its header area
    // did (an empty file, one cut short), with its size; false when its header is what failed.
    bool IsShorterThanHeader() const { return m_shortFile; }
    uint64_t GetLoadedSize() const { return m_loadedSize; }
    uint32_t ComputeNumRows() const;
    bool CheckNumRows() const;
    bool RepairNumRows();
    bool UpdateTimeColumns();

    // Reading. Rows or columns beyond the end read as 0.
    double GetValue(uint32_t row, uint32_t column) const;
    bool GetRow(uint32_t row, double* values) const;
    // count cells of one column from firstRow on, as GetValue reads them, in reads of many
    // rows at a time.
    void GetColumn(uint32_t firstRow, uint32_t count, uint32_t column, double* out) const;
    bool ReadRow(uint32_t row, JVRecRow& out) const;
    // count consecutive rows from first as they stand in the file (the row
    // size each) with one read; false, and zeros for what is missing, when the
    // file ends before them.
    bool ReadRawRows(uint32_t first, uint32_t count, uint8_t* out) const;
    uint64_t GetTimeStamp(uint32_t row) const;
    wxDateTime GetDateTime(uint32_t row) const;
    // The date and time of a row from its first cell (UTC seconds; a row without its date reads
    // as 1970) and the milliseconds of its time stamp: the one rule of GetDateTime and of
    // whoever reads the rows by other means.
    static wxDateTime RowDateTime(double firstCell, uint64_t timeStamp);
    // Whether a row's first cell holds a date (VXMDataFormatter::IsDate): -1 where the update
    // of an old recording found none.
    static bool RowHasDate(double firstCell) { return VXMDataFormatter::IsDate(firstCell); }
    const wxString& GetValueText(uint32_t row, uint32_t column);
    const wxString& GetValueNumberText(uint32_t row, uint32_t column);
    // The formatter of GetValueText for that column; none beyond the last.
    VXMDataFormatter* GetFormatter(uint32_t column)
    {
        return column < m_formatters.size() ? &m_formatters[column] : nullptr;
    }
    uint32_t GetRowSize() const { return RowSize(); }

    uint32_t GetNumRows() const { return m_header ? m_header->GetNumRows() : 0; }
    uint32_t GetNumValues() const { return m_header ? m_header->GetNumValues() : 0; }
    uint32_t GetNumCols() const { return m_header ? m_header->GetNumCols() : 0; }
    const std::vector<JVRq>& GetRequests() const;
    JVRecordHeaderBase* GetHeader() const { return m_header.get(); }
    int GetType() const { return m_type; }
    int GetKind() const { return m_type; }
    const wxString& GetPath() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    void BuildFormatters();
    void SetFormat(char separator, int digits, bool showUnit);
    void SetValueFormat(char separator, int digits, bool showUnit)
    {
        SetFormat(separator, digits, showUnit);
    }

    // Cell conversion of AppendRow: a float for type 2, else the value
    // truncated toward zero and clamped to the int32 range, NaN as 0.
    static jv_vxm32_t ToCell(double value, int32_t type);
    static double FromCell(jv_vxm32_t cell, int32_t type)
    {
        return type == 2 ? static_cast<double>(cell.f) : static_cast<double>(cell.i);
    }

private:
    uint32_t RowSize() const { return m_header ? m_header->GetRowSize() : 0; }
    uint64_t RowOffset(uint32_t row) const
    {
        return HeaderSize + static_cast<uint64_t>(row) * RowSize();
    }
    bool HeaderFits() const;
    // Makes room for one row in the buffer, writing it out when needed.
    bool RoomForRow();
    void PutRowStart(uint64_t timeStamp);
    bool RowAdded();
    bool WriteHeaderArea(int fd, uint32_t rows);
    bool CreateFailed(CreateFailure why)
    {
        m_createFailure = why;
        return false;
    }
    // Keeps errno as the reason when no write failed before.
    void NoteWriteError();
    bool ReadAt(uint64_t offset, void* data, size_t size) const;
    bool ReopenReadOnly();

    int m_type = JVREC_NONE;
    std::unique_ptr<JVRecordHeaderBase> m_header;
    std::vector<uint8_t> m_buffer; // the row buffer; empty unless writing
    size_t m_used = 0;             // bytes of buffered rows
    int m_fd = -1;
    wxString m_path;
    // A file made with nameWhenWhole until TakeName: its temporary name and the target.
    std::unique_ptr<ReplacingFile> m_unnamed;
    std::vector<VXMDataFormatter> m_formatters;
    uint32_t m_rowsOnDisk = 0;     // rows written whole, writers only
    size_t m_headerTextOnDisk = 0; // length of the header text in the file
    bool m_syncEveryWrite = true;
    int m_writeError = 0;
    CreateFailure m_createFailure = CreateFailure::None;
    ReadFileResult m_openResult = ReadFileResult::Ok;
    int m_openError = 0;
    bool m_shortFile = false;
    uint64_t m_loadedSize = 0;
    wxString m_empty;
};

// What a user is told of a Create that failed: the system's reason, or the recording's own where
// no system call failed. Empty after one that worked.
wxString JVRecCreateProblem(const JVRec& recording);

} // namespace yrk
