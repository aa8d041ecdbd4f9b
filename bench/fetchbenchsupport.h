// Requests for the decoder and fetch benchmarks.
#pragma once

#include "src/common/jvcommon.h"

namespace yrk::bench
{

// A request in every mode with the given data type; a list when first >= 0.
inline JVRq Rq(const wxString& name, int32_t type, int first = -1, int last = -1)
{
    JVRq request;
    request.SetName(name);
    request.SetRequestString(name);
    request.SetModes(MeasuringModeList(31));
    request.SetDataType(type);
    request.SetList(first, last);
    return request;
}

} // namespace yrk::bench
