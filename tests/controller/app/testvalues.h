// Values the controller tests share: the voltage request most of them ask for, and the value the
// simulator's --deterministic signal gives a value in record n.
#pragma once

#include <cstdint>
#include <string>

#include "src/common/jvcommon.h"

namespace apptest
{

// U1: a float value on channel 1, without a list, in every measuring mode.
inline yrk::JVRq Voltage()
{
    yrk::JVRq rq;
    rq.SetName("UTRMS");
    rq.SetRequestString("UTRMS?");
    rq.GetModes().SetAll();
    rq.SetDataType(2);
    rq.SetChannel(1);
    rq.SetList(-1, -1);
    return rq;
}

// The name's letter sum, the channel, the list index (for an element of a list) and the record
// number modulo 8 in eighths.
inline double Expected(const std::string& name, int channel, int64_t n, int index = -1)
{
    unsigned sum = 0;
    for (char c : name)
        sum += static_cast<unsigned char>(c);
    return (sum % 100) * 10000.0 + channel * 1000.0 + (index < 0 ? 0 : index) + double(n % 8) / 8.0;
}

} // namespace apptest
