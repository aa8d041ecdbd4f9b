// A breakpoint that kills: preloaded into a program a test starts (LD_PRELOAD), it ends that
// program with SIGKILL, as a kill -9 at a breakpoint would, the moment it enters a system call on
// a file named so. JUVANO_TEST_KILL_AT says where: "<program>:<call>:<text>", the program's name
// (the last part of its executable's path; the programs it starts pass it on and stay alive),
// the call ("write": write or pwrite into the file, "sync": fsync or fdatasync of it, "rename":
// a rename onto it) and a text that the last part of the file's path holds. Inert without the
// variable; every call goes on to the C library's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

enum Call
{
    None,
    Write,
    Sync,
    Rename
};

// Fixed buffers, read once when the library is loaded: nothing allocates inside a write.
Call g_call = None;
char g_text[256];

__attribute__((constructor)) void ReadRule()
{
    const char* rule = ::getenv("JUVANO_TEST_KILL_AT");
    if (!rule)
        return;
    const char* first = ::strchr(rule, ':');
    const char* second = first ? ::strchr(first + 1, ':') : nullptr;
    if (!second)
        return;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return;
    exe[n] = '\0';
    const char* slash = ::strrchr(exe, '/');
    const char* name = slash ? slash + 1 : exe;
    if (::strlen(name) != size_t(first - rule) || ::strncmp(name, rule, size_t(first - rule)) != 0)
        return;
    const size_t callLength = size_t(second - first - 1);
    if (callLength == 5 && ::strncmp(first + 1, "write", 5) == 0)
        g_call = Write;
    else if (callLength == 4 && ::strncmp(first + 1, "sync", 4) == 0)
        g_call = Sync;
    else if (callLength == 6 && ::strncmp(first + 1, "rename", 6) == 0)
        g_call = Rename;
    ::snprintf(g_text, sizeof g_text, "%s", second + 1);
}

bool NameHolds(const char* path)
{
    const char* slash = ::strrchr(path, '/');
    return ::strstr(slash ? slash + 1 : path, g_text) != nullptr;
}

void KillIf(Call call, const char* path)
{
    if (g_call != call || !path || !NameHolds(path))
        return;
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

void KillIfFile(Call call, int fd)
{
    if (g_call != call)
        return;
    char link[64];
    ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    KillIf(call, path);
}

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C"
{

    ssize_t write(int fd, const void* data, size_t size)
    {
        static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
        KillIfFile(Write, fd);
        return next(fd, data, size);
    }

    ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
    {
        static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
        KillIfFile(Write, fd);
        return next(fd, data, size, at);
    }

    ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at)
    {
        static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
        KillIfFile(Write, fd);
        return next(fd, data, size, at);
    }

    int fsync(int fd)
    {
        static const auto next = Next<int (*)(int)>("fsync");
        KillIfFile(Sync, fd);
        return next(fd);
    }

    int fdatasync(int fd)
    {
        static const auto next = Next<int (*)(int)>("fdatasync");
        KillIfFile(Sync, fd);
        return next(fd);
    }

    int rename(const char* from, const char* to)
    {
        static const auto next = Next<int (*)(const char*, const char*)>("rename");
        KillIf(Rename, to);
        return next(from, to);
    }

    int renameat(int fromDir, const char* from, int toDir, const char* to)
    {
        static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
        KillIf(Rename, to);
        return next(fromDir, from, toDir, to);
    }

    int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
    {
        static const auto next =
            Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
        KillIf(Rename, to);
        return next(fromDir, from, toDir, to, flags);
    }

} // extern "C"
