#include "src/jvthread.h"

#include <exception>

namespace yrk
{

// The library thread: detached, so the library deletes it once its entry
// function has returned. It touches its owner for the last time in Finish.
class JVThread::JVThreadImpl : public wxThread
{
public:
    explicit JVThreadImpl(JVThread* owner) : wxThread(wxTHREAD_DETACHED), m_owner(owner) {}

protected:
    ExitCode Entry() override
    {
        int rc = -1;
        try
        {
            rc = m_owner->Entry();
        }
        catch (...)
        {
            // An exception must not leave the thread; it becomes the result.
            rc = -1;
        }
        m_owner->Finish(rc);
        return reinterpret_cast<ExitCode>(static_cast<wxIntPtr>(rc));
    }

private:
    JVThread* m_owner;
};

JVThread::JVThread() : m_impl(new JVThreadImpl(this))
{
}

JVThread::~JVThread()
{
    Stop();
    if (!m_running)
    {
        // A library thread that never ran is not deleted by the library: one
        // without an operating-system thread is ours to delete, a created one
        // is told to end without running its body (it then deletes itself).
        if (m_created)
            m_impl->Delete();
        else
            delete m_impl;
    }
    m_impl = nullptr;
}

wxThreadError JVThread::Create()
{
    if (m_created || m_running)
        return wxTHREAD_RUNNING;
    wxThreadError rc = m_impl->Create();
    if (rc == wxTHREAD_NO_ERROR)
        m_created = true;
    return rc;
}

wxThreadError JVThread::Run()
{
    if (!m_created)
        return wxTHREAD_MISC_ERROR;
    if (m_running)
        return wxTHREAD_RUNNING;
    wxThreadError rc = m_impl->Run();
    if (rc == wxTHREAD_NO_ERROR)
        m_running = true;
    return rc;
}

bool JVThread::IsStopRequested() const
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    return m_stop;
}

void JVThread::RequestStop()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stop = true;
}

int JVThread::Wait()
{
    if (!m_running)
        return -1;
    std::unique_lock<std::mutex> lock(m_doneMutex);
    m_doneCond.wait(lock, [this] { return m_finished; });
    return m_exitCode;
}

void JVThread::Stop()
{
    if (!m_running)
        return;
    RequestStop();
    Wait();
}

bool JVThread::HasFinished() const
{
    std::lock_guard<std::mutex> lock(m_doneMutex);
    return m_finished;
}

void JVThread::Finish(int exitCode)
{
    std::lock_guard<std::mutex> lock(m_doneMutex);
    m_exitCode = exitCode;
    m_finished = true;
    m_doneCond.notify_all();
}

} // namespace yrk
