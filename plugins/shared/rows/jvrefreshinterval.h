// The refresh timer's interval rule: slower while no rows arrive, faster while several do.
#pragma once

#include <cstdint>

namespace yrk
{

struct JVRefreshRule
{
    int m_step = 50;
    int m_minimum = 30;
    // The growth limit: an interval below it grows by a whole step, so from 30 ms the
    // intervals run 80, 130, 180, 230 and stay at 230.
    int m_maximum = 200;
};

// The interval after a tick that found newRows new rows: none grows it by the step while below
// the maximum; one keeps it; more shrink it by step x newRows, not below the minimum. The
// product is taken in 64 bits: millions of new rows must not overflow into a longer interval.
int JVNextRefreshInterval(int current, int64_t newRows, const JVRefreshRule& rule = {});

} // namespace yrk
