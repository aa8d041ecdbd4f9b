// A plot source over one value column of the plug-in's current data source: points are rows,
// labelled with their row number, read many rows at a time through the source's column read.
#pragma once

#include <cstdint>

#include "plugins/plotter/core/data/wxplottersource.h"

namespace yrk
{

class JVPlugApp;
class JVPlugSrc;

class JVPlotColumnSource : public wxPlotterSource
{
public:
    explicit JVPlotColumnSource(JVPlugApp& app, uint32_t column = 0);

    double GetValue(unsigned index) override;
    const char* GetLabel(unsigned index) override;
    void GetValues(unsigned first, unsigned count, double* out) override;

    // The point count becomes the data source's row count (0 without one). A data source
    // other than at the last call counts as changed values; so does a new mode or request
    // list, which the frame reports with Changed().
    void Update();
    uint32_t GetColumn() const { return m_column; }
    void SetColumn(uint32_t column);

private:
    JVPlugApp& m_app;
    uint32_t m_column;
    const JVPlugSrc* m_last = nullptr;
    char m_label[16] = {};
};

} // namespace yrk
