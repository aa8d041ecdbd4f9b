#include "controller/app/core/startup/jvquitsignals.h"

#include "controller/device/link/session/vxmprogramend.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace yrk
{

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written once by Install before any handler can run, read by the handler.
int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    // Only async-signal-safe calls here; a full pipe drops the byte, which is fine: the quit
    // has been asked for already.
    const int saved = errno;
    // Every wait on the instrument ends now, on whichever thread it runs: the GUI thread may be
    // in one and read the pipe only afterwards.
    VXMProgramEnd::Raise();
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}
} // namespace

bool JVQuitSignals::Install()
{
    if (g_pipe[0] >= 0)
    {
        return true;
    }
    // Neither end goes to the programs the controller starts.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        return false;
    }
    g_pipe[0] = ends[0];
    g_pipe[1] = ends[1];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (int signal : kSignals)
    {
        all = ::sigaction(signal, &action, nullptr) == 0 && all;
    }
    return all;
}

int JVQuitSignals::GetReadFd()
{
    return g_pipe[0];
}

std::vector<int> JVQuitSignals::Take()
{
    std::vector<int> signals;
    if (g_pipe[0] < 0)
    {
        return signals;
    }
    unsigned char buffer[64];
    for (;;)
    {
        const ssize_t n = ::read(g_pipe[0], buffer, sizeof buffer);
        if (n > 0)
        {
            signals.insert(signals.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        return signals;
    }
}

} // namespace yrk
