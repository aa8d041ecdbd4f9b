// The plug-in configuration document as every plug-in program writes it for the controller's
// project: the declaration, "config" with its "geometry" and one "request" per request, to which
// the program adds its own elements; and the document's text as it travels in packet code 1.
#pragma once

#include <string>
#include <vector>

#include "src/common/jvcommon.h"

namespace tinyxml2
{
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace yrk
{

// The frame's position and size in screen pixels.
struct JVPluginGeometry
{
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a plug-in's frame opens without a configuration of its own: 640 by 480 pixels, centred
// on the screen (given as a rectangle).
JVPluginGeometry JVDefaultPluginGeometry(const JVPluginGeometry& screen);

// Where a frame goes for the geometry a configuration gives, with the screens' rectangles (the
// first the main one): as given when it is no larger than the area the screens span together
// and a part of it lies on one of them; otherwise (a window of two billion pixels, one beyond
// every screen's edge, one of no size: a configuration comes from a file) the default on the
// first screen. Without any screen, the largest area the X protocol addresses stands in.
JVPluginGeometry JVPlacePluginGeometry(const JVPluginGeometry& given,
                                       const std::vector<JVPluginGeometry>& screens);

// Fills the empty document; the "config" element, to which the program's own settings go.
tinyxml2::XMLElement* JVWritePluginConfig(tinyxml2::XMLDocument& doc,
                                          const JVPluginGeometry& geometry,
                                          const std::vector<JVRq>& requests);
std::string JVPluginConfigText(const tinyxml2::XMLDocument& doc);

} // namespace yrk
