// The base of the device tools' short-lived worker threads (search probes, connect,
// configuration load and save, report). A thread reports through a YRKEventSender; it ends by
// returning from Entry or through Exit, which unwinds the body so that its destructors run.
#pragma once

#include "controller/device/tools/yrkevent.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace yrk
{

class Thread
{
public:
    // Reports through the given sender (not owned).
    Thread(void* subject, YRKEventSender* sender);
    // Reports through a sender of its own for the target.
    Thread(void* subject, wxEvtHandler* target);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread still running is asked to stop and waited for (Delete).
    virtual ~Thread();

    // Gives the sender a new target, or makes a sender of its own for it; 0.
    int SetHandler(wxEvtHandler* target);

    // Joins an earlier run, clears the stop request and starts the body in a new thread, which
    // first posts YRKEVT_THREAD_START. 0; -1 when a run is still going on or no thread could be
    // started.
    int Run();
    // -1 without a thread to wait for; else blocks until the body has ended, -2 when a stop had
    // been requested, 0 otherwise.
    int Wait();
    // -1 when a stop was already requested or there is no thread; else requests the stop,
    // blocks until the body has ended and gives -2.
    int Delete();
    bool IsRunning() const;
    // The stop request, polled by the body between its steps.
    bool TestDestroy() const { return m_stop.load(); }
    // The same flag for operations that poll it themselves (configuration transfer).
    const std::atomic<bool>* GetStopFlag() const { return &m_stop; }

    void SetUserValue(int value) { m_userValue = value; }
    int GetUserValue() const { return m_userValue; }
    // The system id of the running (or last) body's thread; 0 before the first run.
    int GetThreadId() const { return m_threadId.load(); }
    bool HasExited() const { return m_exited.load(); }
    // The code the last run ended with (Exit's or Entry's result).
    int GetExitCode() const { return m_exitCode.load(); }

    // Called inside Entry only: posts YRKEVT_THREAD_EXIT with the code and text and ends the
    // body by unwinding it (an exception of a type of its own that only the thread's start
    // catches: bodies catch std::exception, never "...").
    [[noreturn]] void Exit(int exitCode, const wxString& text);

protected:
    // The body; its result is the exit code when it returns without Exit.
    virtual int Entry() = 0;
    YRKEventSender& Sender() { return *m_sender; }
    void* GetSubject() const { return m_subject; }

private:
    void Main();
    void PostExit(int exitCode, const wxString& text);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_exited{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_threadId{0};
    std::atomic<int> m_exitCode{0};
    std::thread m_handle;
    int m_userValue = 0;
    std::unique_ptr<YRKEventSender> m_ownSender;
    YRKEventSender* m_sender;
    void* m_subject;

    // Run waits until the new thread knows its id, so that it can be read right away.
    std::mutex m_startLock;
    std::condition_variable m_started;
    bool m_idKnown = false;
};

} // namespace yrk
