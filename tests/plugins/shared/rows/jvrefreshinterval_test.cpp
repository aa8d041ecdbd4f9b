// The refresh timer's interval rule.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "plugins/shared/rows/jvrefreshinterval.h"

using namespace yrk;

// Without new rows the interval grows by 50 until it is at least 200, and it is not cut back to
// that limit: 180 becomes 230, while 200 stays. One row keeps it, more rows shorten it, and 30 is
// the floor.
TEST(RefreshInterval, Table)
{
    struct Case
    {
        const char* name;
        int current;
        // Wider than int, since one case passes 5000000000 rows.
        long long rows;
        int next;
    } cases[] = {
        {"no rows grows by the step", 30, 0, 80},
        {"growth stops once at or above the maximum", 180, 0, 230},
        {"230 stays", 230, 0, 230},
        {"200 stays", 200, 0, 200},
        {"one row keeps it", 130, 1, 130},
        {"two rows shrink by 100", 230, 2, 130},
        {"ten rows at 230 give the minimum", 230, 10, 30},
        {"at the minimum rows change nothing", 30, 5, 30},
        {"a million rows do not overflow", 230, 1000000, 30},
        {"billions of rows do not overflow", 180, 5000000000LL, 30},
        {"the largest count", 230, LLONG_MAX / 100, 30},
        {"a count that fell is no new data", 80, -3, 130},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JVNextRefreshInterval(c.current, c.rows), c.next);
    }
}

TEST(RefreshInterval, FiveIdleTicksRunFrom30To230)
{
    std::vector<int> used;
    int interval = 30;
    for (int tick = 0; tick < 6; ++tick)
    {
        // The interval is stored before the next one is computed, so the list starts with 30 and
        // its sixth entry shows 230 holding.
        used.push_back(interval);
        interval = JVNextRefreshInterval(interval, 0);
    }
    EXPECT_EQ(used, (std::vector<int>{30, 80, 130, 180, 230, 230}));
}
