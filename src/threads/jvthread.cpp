#include "src/threads/jvthread.h"

#include <system_error>
#include <thread>

namespace yrk
{

// The operating-system thread. It is made by Create and waits there until
// Run lets it enter the body, or until the owner gives up on it. The owner
// joins it in its destructor, so no thread outlives its object.
struct JVThread::JVThreadImpl
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cond;
    bool go = false;
    bool cancel = false;
};

JVThread::JVThread() : m_impl(new JVThreadImpl)
{
}

JVThread::~JVThread()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->cancel = true;
    }
    m_impl->cond.notify_all();
    if (m_impl->thread.joinable())
    {
        // A body that deletes its own object cannot join itself.
        if (m_impl->thread.get_id() == std::this_thread::get_id())
            m_impl->thread.detach();
        else
            m_impl->thread.join();
    }
    delete m_impl;
}

void JVThread::Main()
{
    {
        std::unique_lock<std::mutex> lock(m_impl->mutex);
        m_impl->cond.wait(lock, [this] { return m_impl->go || m_impl->cancel; });
        if (!m_impl->go)
            return; // never run: the body is not entered
    }
    int rc = -1;
    try
    {
        rc = Entry();
    }
    catch (...)
    {
        // An exception must not leave the thread; it becomes the result.
        rc = -1;
    }
    Finish(rc);
}

wxThreadError JVThread::Create()
{
    if (m_created)
        return wxTHREAD_RUNNING;
    try
    {
        m_impl->thread = std::thread([this] { Main(); });
    }
    catch (const std::system_error&)
    {
        return wxTHREAD_NO_RESOURCE;
    }
    m_created = true;
    return wxTHREAD_NO_ERROR;
}

wxThreadError JVThread::Run()
{
    if (!m_created)
        return wxTHREAD_MISC_ERROR;
    if (m_running)
        return wxTHREAD_RUNNING;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->go = true;
    }
    m_impl->cond.notify_all();
    m_running = true;
    return wxTHREAD_NO_ERROR;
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
