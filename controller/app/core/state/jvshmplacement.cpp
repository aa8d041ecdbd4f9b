#include "controller/app/core/state/jvshmplacement.h"

#include <algorithm>

namespace yrk
{

std::vector<std::pair<uint32_t, uint32_t>>
ClipPlacements(const std::vector<JVRqPlacement>& placements, uint32_t rowValues)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    pairs.reserve(placements.size());
    for (const JVRqPlacement& p : placements)
    {
        const uint32_t position = std::min(p.position, rowValues);
        // Computed without overflow: a size near 2^32 must not wrap the sum.
        const uint32_t size = std::min(p.size, rowValues - position);
        pairs.emplace_back(position, size);
    }
    return pairs;
}

} // namespace yrk
