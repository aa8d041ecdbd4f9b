#include "plugins/shared/rows/jvrefreshinterval.h"

#include <algorithm>

namespace yrk
{

int JVNextRefreshInterval(int current, int64_t newRows, const JVRefreshRule& rule)
{
    // A count that fell (a new source the counter was not reset for) is no new data.
    if (newRows <= 0)
        return current < rule.m_maximum ? current + rule.m_step : current;
    if (newRows == 1 || current <= rule.m_minimum)
        return current;
    const int64_t shrunk = int64_t(current) - int64_t(rule.m_step) * newRows;
    return int(std::max<int64_t>(shrunk, rule.m_minimum));
}

} // namespace yrk
