#include "src/plugin/jvpluginconfig.h"

#include <tinyxml2.h>

namespace yrk
{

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
