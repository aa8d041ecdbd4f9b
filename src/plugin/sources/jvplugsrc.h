// The data sources of a plug-in program: the rows its windows show, read through one abstract
// interface whatever the mode (shared memory rows kept in memory, or a recording file).
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "src/common/vxmdataformatter.h"

namespace yrk
{

class JVPlugApp;
class JVRq;

// The most values one output record of the instrument carries, and so the most columns a plug-in
// can be given.
constexpr int JVPLUG_MAX_VALUES = 4095;

// The number of columns of a request: its value count, or 0 for a list range no record could
// carry (a damaged packet must not make the plug-in build millions of columns).
int JVPlugColumnCount(const JVRq& request);

// One (position, size) pair of code 3, counted in doubles from a shared row's first value.
struct JVPlugValue
{
    uint32_t m_position = 0;
    uint32_t m_size = 0;
};

// One value column of the plug-in: one per value of every request, in request order.
struct JVPlugColumn
{
    int m_requestIndex = 0;
    VXMDataFormatter m_formatter;
    wxString m_caption;
};

class JVPlugSrc
{
public:
    explicit JVPlugSrc(JVPlugApp* app) : m_app(app) {}
    virtual ~JVPlugSrc() = default;
    JVPlugSrc(const JVPlugSrc&) = delete;
    JVPlugSrc& operator=(const JVPlugSrc&) = delete;

    // values must have room for GetNumValues(row) doubles.
    virtual void CopyRow(uint32_t row, double* values) = 0;
    virtual double GetValue(uint32_t row, uint32_t column) = 0;
    // count values of one column from firstRow on, each as GetValue gives it: a window that
    // reads thousands of rows takes the lock once, and a recording is read in large pieces.
    virtual void GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out);
    virtual uint32_t GetNumRows() = 0;
    virtual uint32_t GetNumValues(uint32_t row) = 0;
    virtual uint64_t GetTimeStamp(uint32_t row) = 0;
    // column is a recording column here, not an application column.
    virtual int GetRecordedValueText(uint32_t row, uint32_t column, wxString& text) = 0;
    virtual int GetRecordedNumberText(uint32_t row, uint32_t column, wxString& text) = 0;
    // The column formatter's own text: valid until that column formats again. An empty text for
    // a column the application does not have.
    virtual const wxString& GetValueText(uint32_t row, uint32_t column);
    virtual wxString GetSourceName() const = 0;
    // The sampling rate of a sampling-value recording; NaN for everything else.
    virtual float GetRecordRate() const;

    uint32_t GetNumColumns() const;
    const wxString& GetColumnName(uint32_t column) const;

protected:
    JVPlugApp* m_app;
};

} // namespace yrk
