/*
 * Loads the system's GPIB library with dlopen and fills a GpibLibrary with its entry points, so
 * the program starts without that library installed. Get picks the path, returns the object
 * already loaded for it or has Load build one, and callers then go through the object's function
 * pointers and read the outcome with Status, Error and Count. The chosen path, the last error text
 * and the table of loaded libraries are shared under one mutex. Two free functions at the end
 * translate time-out codes and board names.
 */
#include "platform/io/gpiblib.h"

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace yrk
{

namespace
{

std::mutex g_mutex;
std::string g_path; // set by SetPath; empty: environment or default
std::string g_error;
// One entry per path loaded; libraries are never unloaded, so pointers handed out
// stay good however often the path changes.
std::map<std::string, std::unique_ptr<GpibLibrary>>& Loaded()
{
    static std::map<std::string, std::unique_ptr<GpibLibrary>> loaded;
    return loaded;
}

// Takes no lock itself: callers must already hold g_mutex, which is not recursive. The path is
// worked out afresh on each call, so a changed setting counts from the next Get.
std::string CurrentPath()
{
    if (!g_path.empty())
        return g_path;
    const char* env = std::getenv("JUVANO_GPIB_LIBRARY");
    if (env != nullptr && *env != '\0')
        return env;
    return "libgpib.so.0";
}

template <class F> bool Resolve(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

} // namespace

bool GpibLibrary::Load(const std::string& path, std::string& error)
{
    // RTLD_NOW makes unresolved functions fail here instead of at the first call into the library.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr)
    {
        // dlerror clears its message when called, so the result is kept and tested, not fetched
        // twice.
        const char* e = ::dlerror();
        error = e ? e : ("cannot load " + path);
        return false;
    }
    const bool ok =
        Resolve(h, "ibdev", ibdev) && Resolve(h, "ibonl", ibonl) && Resolve(h, "ibclr", ibclr) &&
        Resolve(h, "ibwrt", ibwrt) && Resolve(h, "ibrd", ibrd) && Resolve(h, "ibtmo", ibtmo) &&
        Resolve(h, "ibeos", ibeos) && Resolve(h, "ibeot", ibeot) && Resolve(h, "ibloc", ibloc) &&
        Resolve(h, "ibrsc", ibrsc) && Resolve(h, "ibsic", ibsic) &&
        Resolve(h, "SendIFC", SendIFC) && Resolve(h, "FindLstn", FindLstn);
    if (!ok)
    {
        error = path + " lacks a GPIB entry point";
        ::dlclose(h);
        return false;
    }
    // The per-thread status functions are preferred; older libraries only have
    // the global variables.
    Resolve(h, "ThreadIbsta", m_threadIbsta);
    // Results are ignored here because either source will do; the test below requires at least one
    // for each of the three values.
    Resolve(h, "ThreadIberr", m_threadIberr);
    Resolve(h, "ThreadIbcntl", m_threadIbcntl);
    Resolve(h, "ibsta", m_ibsta);
    Resolve(h, "iberr", m_iberr);
    Resolve(h, "ibcntl", m_ibcntl);
    if ((!m_threadIbsta && !m_ibsta) || (!m_threadIberr && !m_iberr) ||
        (!m_threadIbcntl && !m_ibcntl))
    {
        error = path + " lacks the GPIB status word";
        ::dlclose(h);
        return false;
    }
    return true;
}

GpibLibrary* GpibLibrary::Get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = CurrentPath();
    auto& loaded = Loaded();
    auto it = loaded.find(path);
    if (it != loaded.end())
        return it->second.get();
    // A failure is not remembered: the library may be installed later.
    std::unique_ptr<GpibLibrary> lib(new GpibLibrary);
    std::string error;
    if (!lib->Load(path, error))
    {
        g_error = "GPIB not available: " + error;
        return nullptr;
    }
    // The map owns the object through a unique_ptr, so later insertions never move it.
    return loaded.emplace(path, std::move(lib)).first->second.get();
}

void GpibLibrary::SetPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = path;
}

std::string GpibLibrary::Path()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return CurrentPath();
}

std::string GpibLibrary::LoadError()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_error;
}

int GpibLibrary::Status() const
{
    // Load refused any library with neither source, so the variable's pointer is set whenever the
    // function is missing.
    return m_threadIbsta ? m_threadIbsta() : *m_ibsta;
}

int GpibLibrary::Error() const
{
    return m_threadIberr ? m_threadIberr() : *m_iberr;
}

long GpibLibrary::Count() const
{
    return m_threadIbcntl ? m_threadIbcntl() : *m_ibcntl;
}

long GpibTimeoutMs(int code)
{
    // The codes 1 to 17 count up from 10 us in steps of 1, 3, 10.
    static const long kMs[] = {-1,  1,   1,    1,    1,     1,     3,      10,     30,
                               100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};
    // An unknown code, such as 18 or -1, counts as one second, not as no limit.
    if (code < 0 || code >= static_cast<int>(sizeof kMs / sizeof kMs[0]))
        return 1000;
    return kMs[code];
}

int GpibBoardNumber(const std::string& name)
{
    std::string digits = name;
    for (const char* prefix : {"/dev/gpib", "gpib"})
    {
        const std::string p(prefix);
        if (digits.compare(0, p.size(), p) == 0)
        {
            digits.erase(0, p.size());
            break;
        }
    }
    // Three digits at most keep the number within 999, so the sum below cannot overflow; a bare
    // "gpib" leaves nothing and is refused.
    if (digits.empty() || digits.size() > 3)
        return -1;
    int n = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace yrk
