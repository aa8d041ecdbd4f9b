#include "controller/app/core/plugins/jvlaunchedplugins.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace yrk
{

void JVLaunchedPlugins::Add(pid_t pid)
{
    if (pid <= 0)
    {
        return;
    }
    // Those that have ended go, so that a long session that starts its plug-ins again and
    // again keeps only the running ones.
    m_pids.erase(std::remove_if(m_pids.begin(), m_pids.end(),
                                [](pid_t old) { return !IsRunningChild(old); }),
                 m_pids.end());
    m_pids.push_back(pid);
}

bool JVLaunchedPlugins::IsRunningChild(pid_t pid)
{
    // /proc/<pid>/stat: "pid (comm) state ppid ..."; the name may hold blanks and ")", so the
    // fields are read behind its last ")".
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
    {
        return false;
    }
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    if (!(fields >> state >> parent))
    {
        return false;
    }
    return state != 'Z' && state != 'X' && parent == static_cast<long>(::getpid());
}

std::vector<pid_t> JVLaunchedPlugins::EndLeftOvers(std::chrono::milliseconds grace)
{
    constexpr auto kPoll = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::vector<pid_t> running;
    for (;;)
    {
        running.clear();
        std::copy_if(m_pids.begin(), m_pids.end(), std::back_inserter(running), IsRunningChild);
        if (running.empty() || std::chrono::steady_clock::now() >= deadline)
        {
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    for (pid_t pid : running)
    {
        ::kill(pid, SIGTERM);
    }
    m_pids.clear();
    return running;
}

} // namespace yrk
