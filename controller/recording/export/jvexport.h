// Exporters: one per recording kind, each turning one recording file into a table that it hands
// row by row to a table writer (CSV or SpreadsheetML). The base holds the settings of the
// export, walks the chosen rows (read from the file in blocks) and writes the information
// lines and the column headings of every part.
#pragma once

#include "controller/recording/export/writers/jvtablewriter.h"
#include "src/recfile/jvrec.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class VXMDataFormatter;

// What an export reports while it runs. The dialog backs it with its progress dialog.
class JVExportProgress
{
public:
    virtual ~JVExportProgress() = default;
    // The share done, 0 to 100; asked only when it changed. False asks the export to stop.
    virtual bool Update(int percent) = 0;
};

class JVExportBase
{
public:
    // Results of Export. Every result but Done leaves no file under the chosen name.
    enum
    {
        Done = 0,
        BadSettings = -1,
        Cancelled = -2,
        NoRows = -3,
        NoRoom = -4,
        FileError = JVTableWriterBase::Failed,
        ReadError = -6,
        NotOpen = -7
    };

    JVExportBase();
    JVExportBase(const JVExportBase&) = delete;
    JVExportBase& operator=(const JVExportBase&) = delete;
    virtual ~JVExportBase();

    // Reads the settings, then writes the chosen rows; see the results above.
    virtual int Export(const tinyxml2::XMLElement* settings, JVExportProgress* progress = nullptr);
    // A new part (file or worksheet) with its information lines and headings; NoRoom when a
    // limit leaves no room for them.
    virtual int BeginPart();
    virtual int WriteHeaderBlock();
    virtual int WriteColumnHeaders();
    virtual uint32_t GetFirstRow() const { return 0; }
    virtual uint32_t GetLastRow() const;
    // By row index, both included: the number of rows, or 0 (range unchanged) when the range
    // does not lie within the recording.
    virtual uint32_t SetRange(uint32_t first, uint32_t last);
    // The cells of the current row.
    virtual void FillRow();
    virtual void SaveSettings(tinyxml2::XMLElement* element) const;
    // Reads the settings and makes the writer they name.
    virtual bool LoadSettings(const tinyxml2::XMLElement* element);

    // The export type a file name gives by its extension, letter case aside: 1 (CSV) for txt
    // and csv, 2 (SpreadsheetML) for xml and xls, 0 (none: the export is refused) otherwise.
    static uint32_t ExportTypeOfFileName(const std::string& fileName);
    // Those extensions, in lower case: a name that ends in one keeps it in the file chooser.
    static std::vector<std::string> WriterExtensions();

    // Opens the exporter's own reading of the file; the whole recording is the range.
    bool OpenRecording(const wxString& path);
    // Column indices into the recording in output order; -1 is the time-stamp column.
    void SetColumns(const std::vector<int32_t>& columns) { m_columns = columns; }

    // Why the last export did not finish (translated); empty after Done and Cancelled.
    const wxString& GetErrorText() const { return m_error; }
    // Where the trace lines of an export go; none (the default) writes none.
    void SetTrace(std::function<void(const std::string&)> trace) { m_trace = std::move(trace); }
    // Threads that make rows ahead of the writing: 0 (the default) as many as the processors
    // allow for large exports, 1 none (every row made where it is written), n up to n - 1.
    // The files are the same either way.
    void SetRowThreads(unsigned threads) { m_rowThreads = threads; }

    const std::vector<int32_t>& GetColumns() const { return m_columns; }
    uint32_t GetStartIdx() const { return m_startIdx; }
    uint32_t GetEndIdx() const { return m_endIdx; }
    int32_t GetNthValue() const { return m_nthValue; }
    bool GetWriteHeader() const { return m_writeHeader; }
    bool GetWriteColumnHeaders() const { return m_writeColumnHeaders; }
    char GetDecimalSeparator() const { return m_decimalSeparator; }
    int32_t GetNumDigits() const { return m_numDigits; }
    JVTableWriterBase* GetWriter() const { return m_writer.get(); }
    JVRec& GetRecording() { return m_rec; }

    // The rows read from the file with one read each time, at most this many bytes.
    static constexpr size_t BlockBytes = 1 << 18;
    // More digits than any value text can use; what the settings ask beyond is taken as this.
    static constexpr int32_t MaxDigits = 64;

protected:
    // The writer for the export type (0: by the file name's extension, txt or csv give CSV,
    // xml or xls SpreadsheetML); false without a file name or for any other type.
    bool CreateWriter(const tinyxml2::XMLElement* settings, uint32_t exportType);
    // The time-stamp cell of a row (its bytes and its index), appended to the cells:
    // milliseconds since row 0 of the recording.
    virtual void AppendTimeText(JVTextRow& cells, const uint8_t* row, uint32_t index) const;
    // What FillRow does for the current row, for any row and with the given formatters, so that
    // helper threads can make rows with formatters of their own. `slow` is room for the texts
    // that take the long way.
    void MakeCells(JVTextRow& cells, const uint8_t* row, uint32_t index,
                   const std::vector<VXMDataFormatter*>& formatters, std::string& slow) const;
    // Makes the row's bytes at hand; false when the file ends before it.
    bool LoadRow(uint64_t row, uint64_t last, uint64_t step);
    static uint64_t RowTimeStamp(const uint8_t* row);
    uint64_t RowTimeStamp() const { return RowTimeStamp(m_row); }
    int Fail(int result, const wxString& text);
    // A part that could not begin, or hold a data row after its information lines.
    int PartFailed(int result);

    std::unique_ptr<JVTableWriterBase> m_writer;
    JVRec m_rec;
    std::vector<int32_t> m_columns;
    uint32_t m_startIdx = 0;
    uint32_t m_endIdx = 0;
    int32_t m_nthValue = 1;
    bool m_writeHeader = true;
    bool m_writeColumnHeaders = true;
    char m_decimalSeparator = '.';
    int32_t m_numDigits = 6;
    JVTextRow m_cells;
    uint32_t m_currentRow = 0;

    // The current row's bytes (time stamp, then the cells) and what reading them needs.
    const uint8_t* m_row = nullptr;
    uint64_t m_firstTimeStamp = 0;
    std::vector<int32_t> m_cellTypes;
    std::vector<VXMDataFormatter*> m_formatters;
    std::string m_slowText;

    // The rows at hand: m_blockCount rows from m_blockFirst; 0 when none.
    std::vector<uint8_t> m_block;
    uint64_t m_blockFirst = 0;
    uint64_t m_blockCount = 0;

private:
    friend class JVRowPipeline;
    // The rows from the first to the last in steps, each written as WriteTypedRow takes it.
    int WriteRows(JVExportProgress* progress, const std::vector<int32_t>& types);

    unsigned m_rowThreads = 0;
    wxString m_error;
    std::function<void(const std::string&)> m_trace;
};

// Continuous values (jvr): rows may also be chosen by date and time.
class JVExportContOn : public JVExportBase
{
public:
    // From the first row not before `from`; to the first row after `to` (or the last row).
    // `to` before `from` gives the one row at `from`. The number of rows.
    // Rows without a date are compared with neither: the range's ends are dated rows, and the
    // undated rows between them go with them. An end not given (an invalid time) is the
    // recording's own, with whatever rows there carry no date; a recording without any dated row
    // is exported whole. At an end that a time gives, the undated rows next to the range that no
    // date places on either side of that time are left out, both ends alike: those after the last
    // dated row before `from`, and those after the last dated row when no dated row is after `to`.
    // GetUndatedLeftOut counts them.
    uint32_t SetTimeRange(const wxDateTime& from, const wxDateTime& to);
    uint32_t GetUndatedLeftOut() const { return m_undatedLeftOut; }

private:
    uint32_t m_undatedLeftOut = 0;
};

// Sampling values (jvs): the time column counts from the first exported row, in the time step
// the recording rate gives.
class JVExportWave : public JVExportBase
{
public:
    int Export(const tinyxml2::XMLElement* settings, JVExportProgress* progress = nullptr) override;

protected:
    // "%.6f" milliseconds with the decimal separator; "----" when the recording rate gives no
    // step (0 or none).
    void AppendTimeText(JVTextRow& cells, const uint8_t* row, uint32_t index) const override;

    double m_timeStep = 0.0;
};

// Spectra (jvh).
class JVExportSpectrum : public JVExportBase
{
};

// 0 continuous values, 1 sampling values, 2 spectrum; none for any other kind.
std::unique_ptr<JVExportBase> CreateExporter(int kind);

} // namespace yrk
