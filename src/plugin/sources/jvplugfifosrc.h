// The shared-mode source: rows handed over through the shared memory, all kept in memory. The fetch
// thread appends, the GUI thread reads; one lock guards the queue and every row in it.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "src/plugin/sources/jvplugsrc.h"

namespace yrk
{

struct JVPlugRow
{
    uint64_t m_timeStamp = 0;
    std::vector<double> m_values;
};

class JVPlugFifoSrc : public JVPlugSrc
{
public:
    explicit JVPlugFifoSrc(JVPlugApp* app) : JVPlugSrc(app) {}

    void CopyRow(uint32_t row, double* values) override;
    double GetValue(uint32_t row, uint32_t column) override;
    void GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out) override;
    uint32_t GetNumRows() override;
    uint32_t GetNumValues(uint32_t row) override;
    uint64_t GetTimeStamp(uint32_t row) override;
    int GetRecordedValueText(uint32_t row, uint32_t column, wxString& text) override;
    int GetRecordedNumberText(uint32_t row, uint32_t column, wxString& text) override;
    wxString GetSourceName() const override { return "SHARED_MEMORY"; }

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    // The caller holds the lock. Appends n rows of GetNumColumns() zeros; the first new index.
    uint32_t AddRows(uint32_t n);
    void SetTimeStamp(uint32_t row, uint64_t timeStamp);
    // Copies min(count, the row's length) doubles: a row and a fetch buffer of different lengths
    // are copied only as far as both reach.
    void SetRowValues(uint32_t row, const double* values, size_t count);
    void ClearRows();

private:
    std::mutex m_lock;
    std::deque<JVPlugRow> m_rows;
};

} // namespace yrk
