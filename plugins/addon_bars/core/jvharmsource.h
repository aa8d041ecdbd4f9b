// The bars of the harmonics chart as plot points: live, one point per value column of the
// newest row (a harmonics request over a list range gives one column per order); for a
// spectrum recording ("jvh"), one point per row of the first column that is not the frequency
// axis ("HFRQ", which a viewed recording's requests bring first). Points are magnitudes:
// 0 becomes 1e-6 (the logarithmic axis' floor), a negative value its absolute value, NaN no bar.
// The points change with every row, so the plot keeps no envelope of them.
#pragma once

#include <vector>

#include "plugins/plotter/core/data/wxplottersource.h"

namespace yrk
{

class JVPlugApp;
class JVPlugSrc;

class JVHarmSource : public wxPlotterSource
{
public:
    // The floor of the value axis, and the magnitude that stands for 0.
    static constexpr double Floor = 1e-6;

    explicit JVHarmSource(JVPlugApp& app);

    double GetValue(unsigned index) override;
    const char* GetLabel(unsigned index) override;
    void GetValues(unsigned first, unsigned count, double* out) override;

    // Reads the data source again: spectrum or not, the point count, the newest row; the
    // maximum starts again at the floor.
    void Update();

    bool IsSpectrum() const { return m_spectrum; }
    // The largest magnitude met since the last Update.
    double GetMaximum() const { return m_maximum; }
    void SetMaximum(double maximum) { m_maximum = maximum; }
    int GetLastRow() const { return m_lastRow; }
    // The value column of a spectrum recording's bars; -1 live and while there is none.
    int GetBarColumn() const { return m_barColumn; }

protected:
    // The plug-in's current data source; a test puts its own in its place.
    virtual JVPlugSrc* GetDataSource() const;

private:
    double Magnitude(double value);

    JVPlugApp& m_app;
    bool m_spectrum = false;
    double m_maximum = Floor;
    int m_lastRow = 0;
    int m_barColumn = -1;
    // The newest row as Update found it: never read past its own length.
    std::vector<double> m_row;
    char m_label[16] = {};
};

} // namespace yrk
