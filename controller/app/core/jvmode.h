// The controller's operating modes. The fetch thread's owner interface in controller/device
// declares the same modes under the same names; once it is part of this tree this header only
// includes it.
#pragma once

namespace yrk
{

enum JVMode
{
    JVMODE_NONE = 0,
    JVMODE_INTERACTIVE = 1, // rows go to the plug-ins through shared memory
    JVMODE_EXCLUSIVE = 2,   // one plug-in owns the instrument
    JVMODE_RECORDING = 3,
    JVMODE_CAPTURED = 4, // sampling values captured, view pending
    JVMODE_VIEW_RECORD = 5,
    JVMODE_CONFIGURATION = 6
};

} // namespace yrk
