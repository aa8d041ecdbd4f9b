/*
 * Checks that ClipPlacements cuts a pair of start and size down to the part lying within the row.
 */
#include "controller/app/core/state/jvshmplacement.h"

#include <gtest/gtest.h>

using namespace yrk;

TEST(ShmPlacement, PairsStayInsideTheRow)
{
    struct Case
    {
        const char* what;
        JVRqPlacement in;
        uint32_t rowValues;
        std::pair<uint32_t, uint32_t> out;
    };
    // In 32 bits 10 + 0xFFFFFFFF wraps to 9, which looks inside a row of 20; the right size is 20
    // - 10 = 10.
    const Case cases[] = {
        {"inside", {11, 2}, 20, {11, 2}},
        {"ends at the row's end", {18, 2}, 20, {18, 2}},
        {"runs past the end", {18, 5}, 20, {18, 2}},
        {"starts past the end", {25, 1}, 20, {20, 0}},
        {"size that would wrap", {10, 0xFFFFFFFFu}, 20, {10, 10}},
        {"empty row", {0, 3}, 0, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const auto pairs = ClipPlacements({c.in}, c.rowValues);
        ASSERT_EQ(pairs.size(), 1u) << c.what;
        EXPECT_EQ(pairs[0], c.out) << c.what;
    }
}
