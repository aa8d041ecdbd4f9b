#include "src/plugin/jvpluginconfig.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>

namespace yrk
{

namespace
{

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// Window coordinates and sizes in the X protocol are 16-bit.
constexpr int kLargestScreen = 32767;

bool Overlap(const JVPluginGeometry& a, const JVPluginGeometry& b)
{
    // In 64 bits: a file's numbers may be near the ends of the int range.
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return ax < bx + b.w && bx < ax + a.w && ay < by + b.h && by < ay + a.h;
}

} // namespace

JVPluginGeometry JVDefaultPluginGeometry(const JVPluginGeometry& screen)
{
    return {screen.x + screen.w / 2 - kDefaultWidth / 2,
            screen.y + screen.h / 2 - kDefaultHeight / 2, kDefaultWidth, kDefaultHeight};
}

JVPluginGeometry JVPlacePluginGeometry(const JVPluginGeometry& given,
                                       const std::vector<JVPluginGeometry>& screens)
{
    const std::vector<JVPluginGeometry> known =
        screens.empty() ? std::vector<JVPluginGeometry>{{0, 0, kLargestScreen, kLargestScreen}}
                        : screens;
    int64_t left = known[0].x, top = known[0].y;
    int64_t right = left + known[0].w, bottom = top + known[0].h;
    bool onScreen = false;
    for (const JVPluginGeometry& screen : known)
    {
        left = std::min<int64_t>(left, screen.x);
        top = std::min<int64_t>(top, screen.y);
        right = std::max<int64_t>(right, int64_t(screen.x) + screen.w);
        bottom = std::max<int64_t>(bottom, int64_t(screen.y) + screen.h);
        onScreen = onScreen || Overlap(given, screen);
    }
    const bool fits =
        given.w > 0 && given.h > 0 && given.w <= right - left && given.h <= bottom - top;
    return fits && onScreen ? given : JVDefaultPluginGeometry(known[0]);
}

tinyxml2::XMLElement* JVWritePluginConfig(tinyxml2::XMLDocument& doc,
                                          const JVPluginGeometry& geometry,
                                          const std::vector<JVRq>& requests)
{
    // An empty standalone is one left out: written as standalone="" it makes the declaration
    // one that conforming XML readers refuse. Documents of older versions that have it still load
    // (the declaration is not read here).
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso8859-1\""));
    tinyxml2::XMLElement* config = doc.NewElement("config");
    tinyxml2::XMLElement* place = doc.NewElement("geometry");
    place->SetAttribute("x", geometry.x);
    place->SetAttribute("y", geometry.y);
    place->SetAttribute("w", geometry.w);
    place->SetAttribute("h", geometry.h);
    config->InsertEndChild(place);
    for (const JVRq& request : requests)
    {
        tinyxml2::XMLElement* element = doc.NewElement("request");
        request.SaveXML(element);
        config->InsertEndChild(element);
    }
    doc.InsertEndChild(config);
    return config;
}

std::string JVPluginConfigText(const tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

} // namespace yrk
