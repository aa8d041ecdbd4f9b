/*
 * Moves the controller's rows into a data source from a background thread, in one of two ways. The
 * fifo thread goes row by row: it waits on a semaphore, copies the announced slices of the shared
 * row, appends them under the source's lock and posts back. The recording thread copies no values;
 * it polls a row counter and hands the increase to its source. Both bodies run until m_stop, which
 * StopFetch sets before it calls Stop.
 */
#include "src/plugin/jvplugthreads.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/shm/jvshm.h"

namespace yrk
{

wxSHM& JVPlugThread::GetShm()
{
    return m_app->GetShm();
}

JVPlugFifoThread::JVPlugFifoThread(JVPlugApp* app, JVPlugFifoSrc* source)
    : JVPlugThread(app, source)
{
}

JVPlugFifoThread::~JVPlugFifoThread()
{
    if (IsRunning() && !HasFinished())
        StopFetch();
}

void JVPlugFifoThread::StopFetch()
{
    // The flag is set before the post, so that a body woken by it finds the stop and does not take
    // the wake-up for a new row.
    m_stop = true;
    GetShm().PostForPlugin();
    Stop();
}

void JVPlugFifoThread::CopySlices(const wxSHM& shm, const std::vector<JVPlugValue>& slices,
                                  std::vector<double>& buffer)
{
    // The controller's row holds as many values as fit between its two slots.
    const uint32_t w0 = shm.GetReadOffset();
    const uint32_t w1 = shm.GetWriteOffset();
    const uint32_t gap = w0 > w1 ? w0 - w1 : w1 - w0;
    // Of the gap, 8 bytes are not values: slots at 1000 and 1808 leave (808 - 8) / 8 = 100 values.
    // A gap below 8 gives none instead of wrapping under zero.
    const uint64_t rowValues = gap >= 8 ? (gap - 8) / 8 : 0;
    size_t k = 0;
    for (const JVPlugValue& slice : slices)
    {
        const size_t n = std::min<size_t>(slice.m_size, buffer.size() - k);
        // Tests the whole slice, in 64 bits so that a large position cannot wrap. With 100 row
        // values, position 98 and size 4 reach 102, and all four values become NaN.
        const bool inRow = uint64_t(slice.m_position) + slice.m_size <= rowValues;
        if (!inRow || !shm.ReadValues(slice.m_position, static_cast<uint32_t>(n), &buffer[k]))
            std::fill_n(buffer.begin() + static_cast<long>(k), n,
                        std::numeric_limits<double>::quiet_NaN());
        // Advances past a NaN slice too, so later slices keep their columns.
        k += n;
    }
}

int JVPlugFifoThread::Entry()
{
    auto* source = static_cast<JVPlugFifoSrc*>(m_source);
    std::vector<double> buffer;
    uint32_t count = 0;
    bool sized = false;
    wxSHM& shm = GetShm();
    while (!m_stop)
    {
        if (!shm.WaitForController())
        {
            // No semaphores (or a broken wait): nothing can come; wait for the stop.
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
        if (m_stop)
            break;
        uint64_t timeStamp = 0;
        shm.ReadTimeStamp(timeStamp);
        const uint32_t announced = m_app->GetValueCount();
        if (!sized || announced != count)
        {
            count = announced;
            buffer.assign(count, 0.0);
            sized = true;
        }
        CopySlices(shm, m_app->GetValuePositions(), buffer);
        source->Lock();
        const uint32_t row = source->AddRows(1);
        source->SetTimeStamp(row, timeStamp);
        source->SetRowValues(row, buffer.data(), buffer.size());
        source->Unlock();
        // Posted only after the copy, when this pass no longer reads the shared row.
        shm.PostForController();
    }
    return 0;
}

void JVPollInterval::Adapt(uint32_t newRows)
{
    if (newRows == 0)
    {
        if (m_current < m_maximum)
            m_current += m_step;
    }
    else if (newRows >= 2 && m_current > m_minimum)
    {
        // With step 25 and minimum 30, three rows take 130 to 55, and five rows would give 5,
        // raised to 30. A single new row changes nothing.
        const int64_t next = int64_t(m_current) - int64_t(m_step) * newRows;
        m_current = static_cast<int>(std::max<int64_t>(next, m_minimum));
    }
}

void JVPollInterval::Sleep() const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(m_current));
}

JVPlugRecThread::JVPlugRecThread(JVPlugApp* app, JVPlugRecSrc* source) : JVPlugThread(app, source)
{
}

JVPlugRecThread::~JVPlugRecThread()
{
    if (IsRunning() && !HasFinished())
        StopFetch();
}

void JVPlugRecThread::StopFetch()
{
    m_stop = true;
    Stop();
}

int JVPlugRecThread::Entry()
{
    auto* source = static_cast<JVPlugRecSrc*>(m_source);
    wxSHM& shm = GetShm();
    auto delta = [&shm]() -> uint32_t
    {
        const int n = shm.ReadCounterDelta();
        // A negative count is taken as no rows; cast to unsigned it would become billions.
        return n > 0 ? static_cast<uint32_t>(n) : 0;
    };
    while (!m_stop)
    {
        const uint32_t n = delta();
        m_interval.Adapt(n);
        source->AddRows(n);
        // Sleeps in short steps, so that a stop is seen at once.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_interval.GetCurrent());
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Rows written before the stop still count.
    source->AddRows(delta());
    return 0;
}

} // namespace yrk
