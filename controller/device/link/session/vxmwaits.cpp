#include "controller/device/link/session/vxmwaits.h"

#include <algorithm>
#include <cmath>

namespace yrk
{

namespace
{
// The instrument sends one record per measuring cycle: an acquisition that gets nothing for
// this many cycles has lost its instrument or had its query refused. The least wait leaves room
// for the first record on a loaded machine.
constexpr long kCyclesWithoutOutput = 5;
constexpr long kLeastOutputWaitMs = 3000;
constexpr long kUnknownCycleOutputWaitMs = 10000;
// An answer beyond this is no cycle the instrument runs.
constexpr float kLongestCycleSeconds = 3600.0f;
} // namespace

long VXMWaitMs(VXMWait wait)
{
    switch (wait)
    {
    case VXMWait::Write:
        return 3000;
    case VXMWait::Answer:
        return 10000;
    case VXMWait::Completion:
        return 25000;
    case VXMWait::Block:
        return 5000;
    case VXMWait::Recheck:
        return 500;
    case VXMWait::Flush:
        // Stale bytes are there at once; only a peer that never stops sends for longer.
        return 1000;
    case VXMWait::Drain:
        // As long as a block's body may take: a record is one block.
        return 5000;
    case VXMWait::StreamQuiet:
        // Even at 9600 baud a byte takes ~1 ms.
        return 100;
    case VXMWait::Settle:
        return 500;
    case VXMWait::ProbeWrite:
    case VXMWait::ProbeAnswer:
        return 2000;
    case VXMWait::ProbeReset:
    case VXMWait::ProbeGoodbye:
        return 1000;
    case VXMWait::MenuSupport:
        return 3000;
    case VXMWait::MenuPoll:
        return 500;
    }
    return 0;
}

long VXMOutputWaitMs(float cycleSeconds)
{
    if (!std::isfinite(cycleSeconds) || cycleSeconds <= 0.0f ||
        cycleSeconds >= kLongestCycleSeconds)
        return kUnknownCycleOutputWaitMs;
    return std::max(kLeastOutputWaitMs,
                    std::lround(double(cycleSeconds) * 1000.0 * kCyclesWithoutOutput));
}

} // namespace yrk
