#pragma once
// The instrument's own clock: the machine's clock plus an offset that "DATE"
// and "TIME" move. It keeps UTC, so answers do not depend on the time zone.
#include <cstdint>
#include <string>

namespace yrk::sim
{

struct CivilTime
{
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class InstrumentClock
{
public:
    // Milliseconds since 1970 on the instrument's clock. Never goes back between
    // two calls, even when the machine's clock does.
    int64_t NowMs();
    CivilTime Now();
    // Moves the clock so that the date (or the time of day) reads as given; the
    // other half stays. Returns false for an impossible date or time.
    bool SetDate(int year, int month, int day);
    bool SetTime(int hour, int minute, int second);
    void Reset() { m_offsetMs = 0; }

    static CivilTime ToCivil(int64_t ms);
    static int64_t FromCivil(const CivilTime& t);
    static bool IsValidDate(int year, int month, int day);

private:
    int64_t m_offsetMs = 0;
    int64_t m_lastMs = 0;
};

// The machine's steady clock in milliseconds: for cycles and delays.
int64_t SteadyNowMs();
// The same clock in nanoseconds: a byte of a paced line at 115200 baud takes 87 microseconds.
int64_t SteadyNowNs();

// "2026,12,15" and "13,05,09": the forms of the date and time answers.
std::string FormatDate(const CivilTime& t);
std::string FormatTime(const CivilTime& t);

} // namespace yrk::sim
