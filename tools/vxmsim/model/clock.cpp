/*
 * Converts between milliseconds since 1970 and UTC calendar fields, and keeps a settable clock on
 * top of the system clock. NowMs adds m_offsetMs to the machine time and holds the result at
 * m_lastMs if it would fall; Now splits that reading with ToCivil. SetDate and SetTime replace
 * some fields of the current reading, turn it back with FromCivil and add the difference to the
 * offset. The steady clock functions share none of this state.
 */
#include "tools/vxmsim/model/clock.h"

#include <chrono>
#include <cstdio>

namespace yrk::sim
{

namespace
{

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil calendar algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so that the leap day comes last. For 1970-01-01 this gives y
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before the division: doe 1460, the leap day that ends
    // the fourth year, gives 1459 / 365 = 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year;
    // month must be set before this line.
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr int64_t kMsPerDay = 86400000;

} // namespace

int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t SteadyNowMs()
{
    return SteadyNowNs() / 1000000;
}

bool InstrumentClock::IsValidDate(int year, int month, int day)
{
    // The month has to be in range before it indexes kDays.
    if (year < 1970 || year > 2099 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

CivilTime InstrumentClock::ToCivil(int64_t ms)
{
    CivilTime t;
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    // Division truncates toward zero, so times before 1970 borrow a day: -1 ms becomes day -1 with
    // rest 86399999, the last millisecond of 1969.
    if (rest < 0)
    {
        rest += kMsPerDay;
        --days;
    }
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

int64_t InstrumentClock::FromCivil(const CivilTime& t)
{
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) *
               kMsPerDay +
           ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

int64_t InstrumentClock::NowMs()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t machine =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    const int64_t now = machine + m_offsetMs;
    // Setting the clock may move it back; a machine clock that steps back must not.
    if (now < m_lastMs)
        return m_lastMs;
    m_lastMs = now;
    return now;
}

CivilTime InstrumentClock::Now()
{
    return ToCivil(NowMs());
}

bool InstrumentClock::SetDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return false;
    const int64_t now = NowMs();
    CivilTime t = ToCivil(now);
    t.year = year;
    t.month = month;
    t.day = day;
    m_offsetMs += FromCivil(t) - now;
    m_lastMs = 0; // an explicit setting may go back
    return true;
}

bool InstrumentClock::SetTime(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const int64_t now = NowMs();
    CivilTime t = ToCivil(now);
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    m_offsetMs += FromCivil(t) - now;
    // Without this, setting 13:05 back to 12:00 would leave NowMs stuck at 13:05 for over an hour.
    m_lastMs = 0;
    return true;
}

std::string FormatDate(const CivilTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d,%02d,%02d", t.year, t.month, t.day);
    return buffer;
}

std::string FormatTime(const CivilTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d,%02d,%02d", t.hour, t.minute, t.second);
    return buffer;
}

} // namespace yrk::sim
