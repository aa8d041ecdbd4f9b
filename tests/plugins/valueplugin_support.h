// The value plug-ins' tests in the test process: an application without a controller whose
// data source the test fills (live rows or a recording it wrote), and the framework's events.
#pragma once

#include <string>
#include <vector>

#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "src/threads/jvevent.h"
#include "tests/src/recfile/rec_test_support.h"

namespace valuetest
{

using namespace yrk;

// Live values: the shared-memory source with the requests' columns.
inline JVPlugFifoSrc* MakeLive(JVPlugApp& app, const std::vector<JVRq>& requests)
{
    app.SwitchToSharedMode();
    app.SetRequests(requests);
    return dynamic_cast<JVPlugFifoSrc*>(app.GetSource());
}

// Appends rows as the fetch thread does; values(row, column) gives each value.
template <typename Values> void AppendRows(JVPlugFifoSrc& fifo, uint32_t count, Values values)
{
    fifo.Lock();
    const uint32_t first = fifo.AddRows(count);
    const uint32_t columns = fifo.GetNumColumns();
    for (uint32_t r = first; r < first + count; ++r)
    {
        std::vector<double> row(columns);
        for (uint32_t c = 0; c < columns; ++c)
            row[c] = values(r, c);
        fifo.SetTimeStamp(r, 1000ull * r);
        fifo.SetRowValues(r, row.data(), row.size());
    }
    fifo.Unlock();
}

// A continuous recording of the requests with rows values(row, column).
template <typename Values>
bool WriteRecording(const std::string& path, const std::vector<JVRq>& requests, uint32_t rows,
                    Values values)
{
    JVRec rec(JVREC_NORMAL, NewRecordHeader(requests));
    if (!rec.Create(path))
        return false;
    std::vector<double> row(rec.GetNumCols());
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = values(r, uint32_t(c));
        if (!rec.AppendRow(1000ull * r, row))
            return false;
    }
    return rec.Flush();
}

// A spectrum recording as the spectrum step writes one: one row per spectral line.
inline bool WriteSpectrum(const std::string& path, int interharmonics, uint32_t rows)
{
    JVRecordHeaderBase* header =
        NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), JVSpectrumRq('U', 'A', 1)});
    static_cast<JVSpectrumRecordHeader*>(header)->GetWaveformParams().m_numberOfInterharmonics =
        interharmonics;
    JVRec rec(JVREC_SPECTRUM, header);
    if (!rec.Create(path))
        return false;
    for (uint32_t r = 0; r < rows; ++r)
    {
        const double values[2] = {50.0 * r / (interharmonics + 1), 230.0 / (r + 1)};
        if (!rec.AppendRow(r, values))
            return false;
    }
    return rec.Flush();
}

// Viewing a recording: the application asks for what it holds, as a viewing plug-in does.
inline bool ViewRecording(JVPlugApp& app, const std::string& path)
{
    JVRec rec;
    if (!rec.LoadFile(path))
        return false;
    app.SetRequests(rec.GetRequests());
    return app.SwitchToViewRecordMode(path);
}

inline void SendEvent(JVPlugApp& app, wxEventType type)
{
    JVEvent event(type);
    app.GetEventTarget()->ProcessEvent(event);
}

// The framework's values-added notification with the requests it names.
inline void SendAdded(JVPlugApp& app, const std::vector<JVRq>& added, bool flag = false)
{
    JVRqListChangeEvent event(JVEVT_REQUESTS_ADDED);
    event.SetRqList(app.GetRequests());
    event.SetChangeList(added);
    event.SetFlag(flag);
    app.GetEventTarget()->ProcessEvent(event);
}

inline void SendRemoved(JVPlugApp& app, const std::vector<JVRq>& pairs)
{
    JVRqListChangeEvent event(JVEVT_REQUESTS_REMOVED);
    event.SetRqList(app.GetRequests());
    event.SetChangeList(pairs);
    app.GetEventTarget()->ProcessEvent(event);
}

} // namespace valuetest
