#include "src/shm/jvshm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/debug.h>

namespace yrk
{

namespace
{
// A POSIX object name is one leading slash and no other.
bool IsObjectName(const char* name)
{
    return name && name[0] == '/' && name[1] != '\0' && std::strchr(name + 1, '/') == nullptr;
}

std::string FromEnvironment(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return IsObjectName(value) ? std::string(value) : std::string(fallback);
}

// The semaphores hold at most 1: release only when the count is 0. Look and
// release are two steps; only a plug-in waking its own fetch thread at a stop
// can meet the controller's release there, and that thread ends anyway.
void PostOnce(sem_t* sem)
{
    if (!sem)
        return;
    int value = 0;
    if (sem_getvalue(sem, &value) == 0 && value > 0)
        return;
    sem_post(sem);
}

// Whether name still refers to the object open as fd; a previous owner may
// have removed it between our open and our lock.
bool NameIsObject(const std::string& name, int fd)
{
    int probe = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0)
        return false;
    struct stat a = {}, b = {};
    bool same =
        fstat(fd, &a) == 0 && fstat(probe, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    close(probe);
    return same;
}
} // namespace

wxSHM::wxSHM(bool owner)
    : wxSHMBase(owner), m_name(FromEnvironment("JUVANO_SHM_NAME", "/JVCTRL_SHM")),
      m_semPrefix(FromEnvironment("JUVANO_SEM_PREFIX", "/SEM_"))
{
    if (!owner)
    {
        m_sems.assign(2, nullptr);
        m_pairs = 1;
    }
}

wxSHM::~wxSHM()
{
    if (m_owner)
        FreeAllSemaphores();
    else
        DisconnectSemaphores();
    Disconnect();
}

std::string wxSHM::DefaultName()
{
    return "/JVCTRL_SHM";
}

std::string wxSHM::DefaultSemaphorePrefix()
{
    return "/SEM_";
}

std::string wxSHM::GetSemaphoreName(unsigned k, char kind) const
{
    return m_semPrefix + std::to_string(k) + '_' + kind;
}

bool wxSHM::Allocate(size_t size)
{
    wxCHECK_MSG(m_owner, false, "m_owner");
    if (m_mapped || size < JVShmLayout::FirstSlotOffset)
        return false;
    // A retry is needed only when a previous owner removed the name while we
    // looked at it; a few rounds settle any such race.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        bool retry = false;
        if (TryAllocate(size, retry))
            return true;
        if (!retry)
            return false;
    }
    return false;
}

// The owner is whoever holds the flock on the object. A controller that dies
// leaves the object behind unlocked; the next one takes it over.
bool wxSHM::TryAllocate(size_t size, bool& retry)
{
    bool created = true;
    int fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        if (errno != EEXIST)
            return false;
        created = false;
        fd = shm_open(m_name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0)
        {
            retry = errno == ENOENT;
            return false;
        }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // A living owner holds it (or took it over right after we created it).
        close(fd);
        return false;
    }
    if (!NameIsObject(m_name, fd))
    {
        close(fd);
        retry = true;
        return false;
    }
    struct stat st = {};
    bool sized =
        fstat(fd, &st) == 0 && (size_t(st.st_size) == size || ftruncate(fd, off_t(size)) == 0);
    void* view =
        sized ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (view == MAP_FAILED)
    {
        shm_unlink(m_name.c_str());
        close(fd);
        return false;
    }
    if (!created)
        std::memset(view, 0, size); // what the dead owner left is no row
    m_fd = fd;
    SetView(view, size);
    // The header words and the counter point into the view from the start.
    InitHeader();
    ResetCounter();
    return true;
}

int wxSHM::AllocAllSemaphores(unsigned n)
{
    wxCHECK_MSG(m_owner, -1, "m_owner");
    FreeAllSemaphores();
    // Only the owner of the memory may create pairs: a controller that runs
    // restricted would otherwise remove the names of the one that runs.
    if (!m_mapped)
        return -1;
    m_sems.assign(2 * size_t(n), nullptr);
    m_pairNumbers.assign(n, 0);
    m_pairs = n;
    m_semsOpen = true;
    for (unsigned i = 0; i < n; ++i)
    {
        unsigned k = m_semNumber++;
        m_pairNumbers[i] = k;
        for (int half = 0; half < 2; ++half)
        {
            std::string name = GetSemaphoreName(k, half == 0 ? 'r' : 'w');
            sem_unlink(name.c_str()); // a stale name of a controller that died
            sem_t* sem = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, half == 0 ? 0u : 1u);
            if (sem == SEM_FAILED)
            {
                m_pairs = i + (half == 1 ? 1 : 0);
                CloseTable(true);
                m_sems.clear();
                m_pairNumbers.clear();
                m_pairs = 0;
                return -1;
            }
            m_sems[2 * i + half] = sem;
        }
    }
    return int(m_semNumber - n);
}

void wxSHM::CloseTable(bool unlink)
{
    for (unsigned i = 0; i < m_pairs && 2 * i + 1 < m_sems.size(); ++i)
    {
        for (int half = 0; half < 2; ++half)
        {
            sem_t*& sem = m_sems[2 * i + half];
            if (sem)
                sem_close(sem);
            sem = nullptr;
            if (unlink)
                sem_unlink(GetSemaphoreName(m_pairNumbers[i], half == 0 ? 'r' : 'w').c_str());
        }
    }
    m_semsOpen = false;
}

void wxSHM::FreeAllSemaphores()
{
    wxCHECK_RET(m_owner, "m_owner");
    if (!m_semsOpen)
        return;
    // The plug-ins opened their pairs already; removing the names leaves
    // nothing behind after the acquisition.
    CloseTable(true);
    m_sems.clear();
    m_pairNumbers.clear();
    m_pairs = 0;
}

bool wxSHM::WaitForPlugin(unsigned i, int timeoutMs)
{
    wxCHECK_MSG(m_owner, false, "m_owner");
    m_lastWaitError = 0;
    if (!m_semsOpen || i >= m_pairs || !m_sems[2 * i + 1])
    {
        m_lastWaitError = EINVAL;
        return false;
    }
    struct timespec deadline = {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    timeoutMs = timeoutMs < 0 ? 0 : timeoutMs;
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;)
    {
        if (sem_clockwait(m_sems[2 * i + 1], CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
        {
            m_lastWaitError = errno;
            return false;
        }
    }
}

void wxSHM::PostForPlugin(unsigned i)
{
    wxCHECK_RET(m_owner, "m_owner");
    if (m_semsOpen && i < m_pairs)
        PostOnce(m_sems[2 * i]);
}

bool wxSHM::Connect()
{
    wxCHECK_MSG(!m_owner, false, "!m_owner");
    if (m_mapped)
        return true;
    int fd = shm_open(m_name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st = {};
    if (fstat(fd, &st) != 0 || st.st_size < off_t(JVShmLayout::FirstSlotOffset))
    {
        close(fd);
        return false;
    }
    size_t size = size_t(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd); // the mapping stays valid without the descriptor
    if (view == MAP_FAILED)
        return false;
    SetView(view, size);
    // Both header words and the counter point into the view from now on, so
    // that the first row is read from the mapping whatever packet came first.
    InitHeader();
    ResetCounter();
    return true;
}

bool wxSHM::ConnectSemaphores(unsigned k)
{
    wxCHECK_MSG(!m_owner, false, "!m_owner");
    DisconnectSemaphores();
    sem_t* r = sem_open(GetSemaphoreName(k, 'r').c_str(), 0);
    if (r == SEM_FAILED)
        return false;
    sem_t* w = sem_open(GetSemaphoreName(k, 'w').c_str(), 0);
    if (w == SEM_FAILED)
    {
        sem_close(r);
        return false;
    }
    m_sems[0] = r;
    m_sems[1] = w;
    m_semsOpen = true;
    return true;
}

void wxSHM::DisconnectSemaphores()
{
    wxCHECK_RET(!m_owner, "!m_owner");
    if (!m_semsOpen)
        return;
    for (sem_t*& sem : m_sems)
    {
        if (sem)
            sem_close(sem);
        sem = nullptr;
    }
    m_semsOpen = false;
}

bool wxSHM::WaitForController()
{
    wxCHECK_MSG(!m_owner, false, "!m_owner");
    m_lastWaitError = 0;
    if (!m_semsOpen)
    {
        m_lastWaitError = EINVAL;
        return false;
    }
    while (sem_wait(m_sems[0]) != 0)
    {
        if (errno != EINTR)
        {
            m_lastWaitError = errno;
            return false;
        }
    }
    return true;
}

void wxSHM::PostForController()
{
    wxCHECK_RET(!m_owner, "!m_owner");
    if (m_semsOpen)
        PostOnce(m_sems[1]);
}

void wxSHM::PostForPlugin()
{
    wxCHECK_RET(!m_owner, "!m_owner");
    if (m_semsOpen)
        PostOnce(m_sems[0]);
}

void wxSHM::Disconnect()
{
    if (m_mapped)
        munmap(m_view, m_size);
    ClearView();
    if (m_fd >= 0)
    {
        // Remove the name while the lock still says it is ours.
        shm_unlink(m_name.c_str());
        close(m_fd);
        m_fd = -1;
    }
}

} // namespace yrk
