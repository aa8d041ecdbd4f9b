// The plug-in's fetch threads: between START and STOP one of them moves the controller's rows into
// the data source. They notify nobody; the windows poll the source.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "src/plugin/sources/jvplugsrc.h"
#include "src/threads/jvthread.h"

namespace yrk
{

class JVPlugApp;
class JVPlugSrc;
class JVPlugFifoSrc;
class JVPlugRecSrc;
class wxSHM;

class JVPlugThread : public JVThread
{
public:
    JVPlugThread(JVPlugApp* app, JVPlugSrc* source) : m_app(app), m_source(source) {}
    // Stops and waits for the body (the derived stop wakes a blocked body first).
    virtual void StopFetch() = 0;

protected:
    wxSHM& GetShm();
    bool IsFetchStopped() const { return m_stop.load(); }

    std::atomic<bool> m_stop{false};
    JVPlugApp* m_app;
    JVPlugSrc* m_source;
};

// Shared mode: every row handed over through the shared memory goes into the fifo source.
class JVPlugFifoThread : public JVPlugThread
{
public:
    JVPlugFifoThread(JVPlugApp* app, JVPlugFifoSrc* source);
    ~JVPlugFifoThread() override;
    void StopFetch() override;

    // One hand-over: the announced slices of the current shared row, packed in announcement
    // order. Slices beyond the controller's row or the mapping read as NaN.
    static void CopySlices(const wxSHM& shm, const std::vector<JVPlugValue>& slices,
                           std::vector<double>& buffer);

protected:
    int Entry() override;
};

// How often the recording thread looks at the controller's row counter: slower while nothing
// arrives, faster while rows come in bursts.
class JVPollInterval
{
public:
    JVPollInterval(int step = 25, int minimum = 30, int maximum = 200)
        : m_current(minimum), m_minimum(minimum), m_maximum(maximum), m_step(step)
    {
    }
    void Adapt(uint32_t newRows);
    void Sleep() const;
    int GetCurrent() const { return m_current; }

private:
    int m_current;
    int m_minimum;
    int m_maximum;
    int m_step;
};

// Record mode: raises the recording source's row count as the controller appends rows.
class JVPlugRecThread : public JVPlugThread
{
public:
    JVPlugRecThread(JVPlugApp* app, JVPlugRecSrc* source);
    ~JVPlugRecThread() override;
    void StopFetch() override;

protected:
    int Entry() override;

private:
    JVPollInterval m_interval;
};

} // namespace yrk
