// jvdemoproject: writes the project the demo opens, as a user keeps such a set-up: the instrument
// that answers on the port, the controller's window, and the time plot, the table and the numeric
// display side by side on the screen, each with its values and its configuration as the program
// itself writes it.
#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/device/commands/valuecatalogue.h"
#include "plugins/addon_chart/core/wxplotsettings.h"
#include "plugins/addon_readout/values/jvdisplaysettings.h"
#include "src/plugin/jvpluginconfig.h"

namespace
{

using yrk::JVPluginGeometry;
using yrk::JVRq;

void Usage()
{
    std::fprintf(stderr, "usage: jvdemoproject PROJECT.jvp TTY [--screen WIDTHxHEIGHT]\n");
}

// A title bar and a frame border the window manager may add around each window.
constexpr int Decoration = 32;
constexpr int Gap = 8;

// Where the four windows go on a screen of that size: the controller and the numeric display in
// the upper row, the time plot and the table in the lower one.
struct Layout
{
    JVPluginGeometry controller, readout, chart, table;
};

Layout MakeLayout(int width, int height)
{
    Layout l;
    const int upper = height * 2 / 5 - Decoration;
    const int left = width * 11 / 20;
    l.controller = {0, 0, left, upper};
    l.readout = {left + Gap, 0, width - left - Gap, upper};
    const int top = upper + Decoration + Gap;
    const int lower = height - top - Decoration;
    l.chart = {0, top, width / 2 - Gap / 2, lower};
    l.table = {width / 2 + Gap / 2, top, width - width / 2 - Gap / 2, lower};
    return l;
}

// The value of the model's database by its short name on that channel, as the controller's
// value selection hands it over.
bool Request(const yrk::VXMMeasuringValueArray& values, const char* name, int channel, JVRq& out)
{
    for (size_t i = 0; i < values.GetCount(); ++i)
    {
        if (values[i].GetShortName() == name)
            return out.Init(yrk::CatalogueValue(values[i]), channel, -1, -1);
    }
    std::fprintf(stderr, "the command database has no value %s\n", name);
    return false;
}

std::string ChartConfig(const JVPluginGeometry& place, const JVRq& voltage)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* config = yrk::JVWritePluginConfig(doc, place, {voltage});
    // The curve follows the newest row with four pixels per row, scaled to its values.
    yrk::wxPlotSettings plot;
    plot.m_autorange = true;
    plot.m_autoscale = true;
    plot.m_follow = true;
    plot.m_xruler = true;
    plot.m_yruler = true;
    plot.m_xzoom = -4;
    plot.m_painter = 0;
    yrk::wxWritePlotSettings(config, plot);
    return yrk::JVPluginConfigText(doc);
}

std::string TableConfig(const JVPluginGeometry& place, const std::vector<JVRq>& requests)
{
    tinyxml2::XMLDocument doc;
    yrk::JVWritePluginConfig(doc, place, requests);
    return yrk::JVPluginConfigText(doc);
}

std::string ReadoutConfig(const JVPluginGeometry& place, const std::vector<JVRq>& requests)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* config = yrk::JVWritePluginConfig(doc, place, requests);
    const wxColour colours[] = {{0, 0, 160}, {170, 0, 0}, {0, 110, 0}};
    std::vector<yrk::JVDisplayLook> looks;
    for (size_t i = 0; i < requests.size(); ++i)
    {
        yrk::JVDisplayLook look;
        look.m_colour = colours[i % 3];
        look.m_font.m_pointSize = 20;
        look.m_font.m_weight = yrk::JVFONT_WEIGHT_BOLD;
        looks.push_back(look);
    }
    yrk::JVWriteDisplaySettings(config, looks, *wxWHITE, false);
    return yrk::JVPluginConfigText(doc);
}

bool ReadScreen(const char* text, int& width, int& height)
{
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width >= 640 && height >= 480;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--screen") == 0))
        return Usage(), 2;
    int width = 1280, height = 1024;
    if (argc == 5 && !ReadScreen(argv[4], width, height))
        return Usage(), 2;
    const wxString path = wxString::FromUTF8(argv[1]);
    const wxString port = wxString::FromUTF8(argv[2]);
    const wxString app = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();

    yrk::DeviceData identity;
    yrk::ProbeDevice(yrk::DeviceData(yrk::INTERFACE_SERIAL, port, 115200), &identity);
    if (!identity.IsValid())
    {
        std::fprintf(stderr, "no instrument answered on %s\n", argv[2]);
        return 1;
    }

    yrk::VXMCommandDatabase database(app + "/" + yrk::ValueCatalogue::DatabasePath);
    database.SetContext(identity, wxArrayString(), "en",
                        yrk::MeasuringModeList(yrk::MeasuringModeList::AllModes));
    yrk::VXMMeasuringValueArray values;
    try
    {
        values = database.GetMeasuringValues();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "the command database cannot be read: %s\n", e.what());
        return 1;
    }
    JVRq voltage, current, power;
    if (!Request(values, "UTRMS", 1, voltage) || !Request(values, "ITRMS", 1, current) ||
        !Request(values, "P", 1, power))
        return 1;

    const Layout layout = MakeLayout(width, height);
    yrk::JVProject project;
    project.SetPath(path);
    project.SetDevice(identity);
    project.SetGeometry(
        wxRect(layout.controller.x, layout.controller.y, layout.controller.w, layout.controller.h));
    const wxString plugins = app + "/plugins/";
    project.AddPlugin(plugins + "addon_chart", ChartConfig(layout.chart, voltage));
    project.AddPlugin(plugins + "addon_grid", TableConfig(layout.table, {voltage, current}));
    project.AddPlugin(plugins + "addon_readout",
                      ReadoutConfig(layout.readout, {voltage, current, power}));
    if (!project.Save())
    {
        std::fprintf(stderr, "the project %s could not be written\n", argv[1]);
        return 1;
    }
    std::printf("%s: %s on %s, the time plot, the table and the numeric display\n", argv[1],
                static_cast<const char*>(identity.GetModel().utf8_str()), argv[2]);
    return 0;
}
