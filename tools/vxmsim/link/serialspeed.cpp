/*
 * Converts between baud numbers and termios speeds by searching one table in either direction.
 */
#include "tools/vxmsim/link/serialspeed.h"

namespace yrk::sim
{

namespace
{
struct SpeedEntry
{
    long baud;
    speed_t speed;
};
// A rate without a row is unsupported: ToSpeed(14400) finds none and gives B0, so
// IsSupportedBaudRate returns false.
const SpeedEntry kSpeeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},
                              {9600, B9600},     {19200, B19200},   {38400, B38400},
                              {57600, B57600},   {115200, B115200}, {230400, B230400},
                              {460800, B460800}, {921600, B921600}};
} // namespace

bool IsSupportedBaudRate(long baud)
{
    // B0 has no row, so it can only mean no match.
    return ToSpeed(baud) != B0;
}

speed_t ToSpeed(long baud)
{
    for (const auto& entry : kSpeeds)
        if (entry.baud == baud)
            return entry.speed;
    return B0;
}

long FromSpeed(speed_t speed)
{
    for (const auto& entry : kSpeeds)
        if (entry.speed == speed)
            return entry.baud;
    return -1;
}

} // namespace yrk::sim
