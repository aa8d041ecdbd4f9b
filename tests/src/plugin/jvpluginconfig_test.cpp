// Where a plug-in's frame goes for the geometry of its configuration: as stored while it is on a
// screen and no larger than the screens together, else where the controller opens a plug-in
// without one (640 by 480, centred on the first screen).
#include "src/plugin/jvpluginconfig.h"

#include <gtest/gtest.h>

using yrk::JVPluginGeometry;

namespace
{

bool Same(const JVPluginGeometry& a, const JVPluginGeometry& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(PluginGeometry, AGeometryOutsideEveryScreenIsPlacedAsTheDefault)
{
    const std::vector<JVPluginGeometry> one = {{0, 0, 1280, 1024}};
    // A second screen to the right of the first, taller.
    const std::vector<JVPluginGeometry> two = {{0, 0, 1280, 1024}, {1280, -200, 1920, 1200}};
    const JVPluginGeometry centred{320, 272, 640, 480};
    const struct
    {
        const char* what;
        std::vector<JVPluginGeometry> screens;
        JVPluginGeometry given;
        bool kept;
    } cases[] = {
        {"on the screen", one, {10, 20, 600, 400}, true},
        {"the whole screen", one, {0, 0, 1280, 1024}, true},
        {"partly beyond its edge", one, {1000, 900, 600, 400}, true},
        {"spanning both screens", two, {800, -100, 2000, 900}, true},
        {"on the second screen only", two, {2000, -150, 800, 600}, true},
        {"two billion pixels wide", one, {0, 0, 2147483647, 400}, false},
        {"two billion pixels high", one, {0, 0, 400, 2147483647}, false},
        {"wider than both screens", two, {0, 0, 3201, 400}, false},
        {"beyond every edge", one, {2147483000, -2147483000, 400, 300}, false},
        {"just off the right", one, {1280, 0, 400, 300}, false},
        {"just above the top", one, {0, -300, 400, 300}, false},
        {"where the second screen leaves a gap", two, {100, -250, 400, 240}, false},
        {"no height", one, {100, 100, 300, 0}, false},
        {"a negative width", one, {100, 100, -300, 200}, false},
        {"the most negative numbers", one, {-2147483647 - 1, -2147483647 - 1, 640, 480}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const JVPluginGeometry placed = yrk::JVPlacePluginGeometry(c.given, c.screens);
        EXPECT_TRUE(Same(placed, c.kept ? c.given : centred))
            << placed.x << " " << placed.y << " " << placed.w << " " << placed.h;
    }
    // Without any screen known, the X protocol's largest area stands in.
    EXPECT_TRUE(Same(yrk::JVPlacePluginGeometry({10, 10, 600, 400}, {}), {10, 10, 600, 400}));
    EXPECT_TRUE(
        Same(yrk::JVPlacePluginGeometry({0, 0, 2147483647, 400}, {}), {16063, 16143, 640, 480}));
}

} // namespace
