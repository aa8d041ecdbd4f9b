// The record and view-record source: rows read from a recording file, one row at a time, while
// the controller may still be appending to it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "src/plugin/sources/jvplugsrc.h"

namespace yrk
{

class JVRec;
class JVRecordHeaderBase;

class JVPlugRecSrc : public JVPlugSrc
{
public:
    explicit JVPlugRecSrc(JVPlugApp* app);
    ~JVPlugRecSrc() override;

    void CopyRow(uint32_t row, double* values) override;
    double GetValue(uint32_t row, uint32_t column) override;
    void GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out) override;
    uint32_t GetNumRows() override;
    uint32_t GetNumValues(uint32_t row) override { return GetNumColumns(); }
    uint64_t GetTimeStamp(uint32_t row) override;
    int GetRecordedValueText(uint32_t row, uint32_t column, wxString& text) override;
    int GetRecordedNumberText(uint32_t row, uint32_t column, wxString& text) override;
    wxString GetSourceName() const override;
    float GetRecordRate() const override;

    bool Connect(const wxString& path);
    void BuildColumnMap();
    // The recording thread's report of rows the controller wrote (see m_counted).
    void AddRows(uint32_t n);
    bool IsConnected() const { return m_rec != nullptr; }
    int GetRecType() const;
    JVRecordHeaderBase* GetHeader() const;
    // The recording column of an application column; -1 when the recording lacks it.
    int GetMappedColumn(uint32_t column) const;

private:
    void Publish();

    std::unique_ptr<JVRec> m_rec;
    std::vector<int32_t> m_map;
    std::vector<double> m_buffer;
    // The rows the header counted when the file was opened. The controller's counter is the
    // file's whole row count, and a reset counter hands it over whole at the first read, so the
    // rows a joining plug-in found are part of what it reports, not something to add to it.
    uint32_t m_headerRows = 0;
    std::atomic<uint64_t> m_counted{0};
    // What the windows may read: never more rows than are whole in the file.
    std::atomic<uint32_t> m_numRows{0};
};

} // namespace yrk
