/*
 * One process-wide atomic flag carries the program's end: a store from a signal handler or any
 * thread is seen by later loads on every thread.
 */
#include "controller/device/link/session/vxmprogramend.h"

#include <atomic>

namespace yrk
{

namespace
{
std::atomic<bool> g_raised{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch a lock-free flag");
} // namespace

void VXMProgramEnd::Raise() noexcept
{
    g_raised.store(true);
}

bool VXMProgramEnd::IsRaised() noexcept
{
    return g_raised.load();
}

void VXMProgramEnd::Lower() noexcept
{
    g_raised.store(false);
}

} // namespace yrk
