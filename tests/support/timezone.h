// Runs a block under a time zone (the TZ variable) and puts the old one back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace yrk::test
{

class TimeZone
{
public:
    explicit TimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
        {
            m_old = old;
            m_had = true;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace yrk::test
