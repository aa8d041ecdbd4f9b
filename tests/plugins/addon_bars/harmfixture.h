// Recordings for the harmonics chart's tests, written with the project's own recording class: a
// spectrum recording ("jvh") of bins with their frequency (HFRQ, column 0) and a voltage
// amplitude (HUAM1), and an ordinary recording of a list of harmonic orders.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvsamplingrq.h"
#include "tests/src/recfile/rec_test_support.h"

namespace harmtest
{

// The bin frequency and the amplitude of bin k of the fixture.
inline double BinFrequency(unsigned k)
{
    return 12.5 * k;
}
inline double BinAmplitude(unsigned k)
{
    // Amplitudes over some decades, with a signed one and an exact zero among them.
    if (k == 3)
        return 0.0;
    if (k == 4)
        return -2.5;
    return 230.0 / double((k + 1) * (k + 1));
}

inline yrk::JVSpectrumRq SpectrumAmplitude()
{
    return yrk::JVSpectrumRq('U', 'A', 1);
}

inline bool WriteSpectrum(const std::string& path, unsigned rows)
{
    using namespace yrk;
    JVRec rec(JVREC_SPECTRUM,
              NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), SpectrumAmplitude()}));
    if (!rec.Create(wxString::FromUTF8(path)))
        return false;
    for (unsigned k = 0; k < rows; ++k)
    {
        const std::vector<double> row = {BinFrequency(k), BinAmplitude(k)};
        if (!rec.AppendRow(1000 + k, row))
            return false;
    }
    const bool ok = rec.Flush();
    rec.Close();
    return ok;
}

// UHARM channel 1 over the orders 0 to last: column k holds the order's value in each row.
inline yrk::JVRq HarmonicsRq(int last)
{
    return yrk::test::ColumnRq("UHARM", 1, 2, 0, last);
}

inline bool WriteHarmonics(const std::string& path, int last, const std::vector<double>& newest)
{
    using namespace yrk;
    JVRec rec(JVREC_NORMAL, NewRecordHeader({HarmonicsRq(last)}));
    if (!rec.Create(wxString::FromUTF8(path)))
        return false;
    std::vector<double> first(size_t(last + 1), 1.0);
    if (!rec.AppendRow(1000, first) || !rec.AppendRow(1200, newest))
        return false;
    const bool ok = rec.Flush();
    rec.Close();
    return ok;
}

} // namespace harmtest
