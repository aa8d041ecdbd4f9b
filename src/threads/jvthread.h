#pragma once

#include <condition_variable>
#include <mutex>

#include <wx/thread.h> // wxThreadError: the results of Create and Run

namespace yrk
{

// One worker thread of the framework. A subclass supplies the body (`Entry`);
// the owner creates, runs and later stops the object, and deletes it only
// after `Stop` or `Wait` has returned.
//
// A body must return soon after a stop was requested. A body that blocks on
// something other than the stop flag (a semaphore, a socket) cannot see the
// flag: its class has a stop operation of its own that wakes the body first,
// and its destructor calls that operation. By the time this base destructor
// runs, the derived members are already gone, so the body must be over; the
// base destructor's own `Stop` only serves bodies that poll the flag and
// returns at once for a body that was stopped before.
class JVThread
{
public:
    JVThread();
    virtual ~JVThread();

    JVThread(const JVThread&) = delete;
    JVThread& operator=(const JVThread&) = delete;

    // Creates the operating-system thread (default stack size), which waits
    // for Run; 0 on success.
    wxThreadError Create();
    // Starts the body; 0 on success, which sets the running flag.
    wxThreadError Run();

    virtual bool IsStopRequested() const;
    void RequestStop();

    // -1 at once when the thread never ran; otherwise blocks until the body
    // has returned and gives its result.
    int Wait();
    // RequestStop and Wait when the thread ran; nothing otherwise.
    void Stop();

    bool IsRunning() const { return m_running; }
    bool HasFinished() const;

protected:
    // The body; runs in the new thread, its result becomes the exit code.
    virtual int Entry() = 0;

private:
    struct JVThreadImpl;

    // What the operating-system thread runs: waits for Run, then the body.
    void Main();
    // Stores the body's result and wakes the waiting owner.
    void Finish(int exitCode);

    JVThreadImpl* m_impl;
    bool m_created = false;
    bool m_running = false;

    mutable std::mutex m_doneMutex;
    std::condition_variable m_doneCond;
    int m_exitCode = 0;
    bool m_finished = false;

    mutable std::mutex m_stopMutex;
    bool m_stop = false;
};

} // namespace yrk
