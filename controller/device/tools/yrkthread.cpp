/*
 * Runs Entry on a std::thread and reports its start and end as events through the sender. Run
 * starts Main and returns once the thread id is known; Main calls Entry, and either Main or Exit
 * posts the exit event. A stop is only a flag that the body has to poll, so Wait and Delete block
 * for as long as the body takes.
 */
#include "controller/device/tools/yrkthread.h"

#include <wx/intl.h>

#include <exception>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace yrk
{

namespace
{

// What Exit throws: not a std::exception, so a body's own handlers let it pass.
struct ThreadExitUnwind
{
    int code;
};

int CurrentThreadId()
{
    return static_cast<int>(::syscall(SYS_gettid));
}

} // namespace

// Without a sender it makes its own; m_ownSender is declared before m_sender, so it exists when
// m_sender takes its pointer.
Thread::Thread(void* subject, YRKEventSender* sender)
    : m_ownSender(sender ? nullptr : std::make_unique<YRKEventSender>()),
      m_sender(sender ? sender : m_ownSender.get()), m_subject(subject)
{
}

Thread::Thread(void* subject, wxEvtHandler* target)
    : m_ownSender(std::make_unique<YRKEventSender>(target)), m_sender(m_ownSender.get()),
      m_subject(subject)
{
}

Thread::~Thread()
{
    // Delete returns at once when a stop was already requested; the join below then does the
    // waiting.
    if (IsRunning())
        Delete();
    if (m_handle.joinable())
    {
        // A body that deletes its own object cannot join itself.
        if (m_handle.get_id() == std::this_thread::get_id())
            m_handle.detach();
        else
            m_handle.join();
    }
}

int Thread::SetHandler(wxEvtHandler* target)
{
    if (m_sender)
        m_sender->SetHandler(target);
    else
    {
        m_ownSender = std::make_unique<YRKEventSender>(target);
        m_sender = m_ownSender.get();
    }
    return 0;
}

int Thread::Run()
{
    if (IsRunning())
        return -1;
    // A finished body leaves its handle joinable, and assigning over a joinable std::thread
    // terminates the program.
    if (m_handle.joinable())
        m_handle.join();
    m_stop = false;
    m_exited = false;
    m_ended = false;
    {
        std::lock_guard<std::mutex> hold(m_startLock);
        m_idKnown = false;
    }
    try
    {
        m_handle = std::thread([this] { Main(); });
    }
    catch (const std::system_error&)
    {
        return -1;
    }
    std::unique_lock<std::mutex> hold(m_startLock);
    m_started.wait(hold, [this] { return m_idKnown; });
    return 0;
}

void Thread::Main()
{
    const int id = CurrentThreadId();
    m_threadId = id;
    {
        std::lock_guard<std::mutex> hold(m_startLock);
        m_idKnown = true;
    }
    m_started.notify_all();
    m_sender->Post(0, wxString(), YRKEVT_THREAD_START, id, m_userValue);

    int code = -1;
    try
    {
        code = Entry();
        // Bodies end through Exit; one that returns still tells its owner that it ended.
        PostExit(code, wxString());
    }
    catch (const ThreadExitUnwind& exit)
    {
        // Exit(5, text) has already posted 5, so only the code is taken here; another post would
        // report the end twice.
        code = exit.code;
    }
    catch (...)
    {
        // No exception leaves a worker: it becomes a failure the owner hears of.
        code = -1;
        PostExit(code, _("Internal error."));
    }
    // Stored before m_ended, so whoever sees IsRunning turn false because of it reads this run's
    // code.
    m_exitCode = code;
    m_ended = true;
}

void Thread::PostExit(int exitCode, const wxString& text)
{
    m_sender->Post(exitCode, text, YRKEVT_THREAD_EXIT, m_threadId.load(), m_userValue);
    m_exited = true;
}

void Thread::Exit(int exitCode, const wxString& text)
{
    PostExit(exitCode, text);
    throw ThreadExitUnwind{exitCode};
}

int Thread::Wait()
{
    if (!m_handle.joinable() || m_handle.get_id() == std::this_thread::get_id())
        return -1;
    m_handle.join();
    return m_stop ? -2 : 0;
}

int Thread::Delete()
{
    if (m_stop)
        return -1;
    m_stop = true;
    // Called from the body itself, this leaves the stop requested but does not join, as a thread
    // cannot wait for its own end.
    if (!m_handle.joinable() || m_handle.get_id() == std::this_thread::get_id())
        return -1;
    m_handle.join();
    return -2;
}

bool Thread::IsRunning() const
{
    return m_handle.joinable() && !m_ended.load();
}

} // namespace yrk
