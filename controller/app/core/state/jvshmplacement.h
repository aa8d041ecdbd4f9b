// Where a plug-in finds its values in a row of the shared memory: the (position, size) pairs of
// code 3, kept inside the row.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "controller/device/rqlist/jvrqlist.h"

namespace yrk
{

// The request list's placements of the plug-in's ranges, in range order, cut to a row of
// rowValues values: a range that starts past the row's end is sent with size 0 at the row's
// end, one that runs past it is shortened, so a plug-in never reads outside its row.
std::vector<std::pair<uint32_t, uint32_t>>
ClipPlacements(const std::vector<JVRqPlacement>& placements, uint32_t rowValues);

} // namespace yrk
