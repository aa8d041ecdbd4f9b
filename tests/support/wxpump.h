// Running what a wx event loop would, for tests that drive real windows without one: queued
// events, then idle processing (delayed deletions), and that again until a condition holds.
#pragma once

#include <wx/app.h>

#include <chrono>
#include <thread>

#include "tests/support/waitscale.h"

namespace yrk::test
{

inline void Pump()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

// True once the condition holds; false when it still does not after the limit.
template <typename F> bool PumpUntilWithin(F condition, std::chrono::milliseconds limit)
{
    const auto end = DeadlineIn(limit);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace yrk::test
