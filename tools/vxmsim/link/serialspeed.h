#pragma once
// Baud rates as numbers and as termios speeds.
#include <termios.h>

namespace yrk::sim
{

bool IsSupportedBaudRate(long baud);
speed_t ToSpeed(long baud);    // B0 for an unsupported rate
long FromSpeed(speed_t speed); // -1 for an unknown speed

} // namespace yrk::sim
