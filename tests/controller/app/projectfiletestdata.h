// A project with something in every part (an instrument, triggers, a configuration, plug-ins
// with bytes beyond ASCII, a name beyond Latin-1) for the project file tests.
#pragma once

#include "controller/app/core/project/jvproject.h"
#include "controller/device/commands/vxmcommand.h"
#include "src/common/jvcommon.h"

namespace apptest
{

// The value text is decoded explicitly as UTF-8, so bytes beyond ASCII become the same characters
// whatever the locale; callers must pass valid UTF-8.
inline yrk::VXMConfigValue ConfigValue(const char* name, const char* modes, int suffix, int groups,
                                       bool readOnly, int priority, const char* value)
{
    return yrk::VXMConfigValue(name, modes, suffix, groups, readOnly, priority,
                               wxString::FromUTF8(value));
}

// Two plug-in configurations as plug-ins send them: any bytes, line ends as they are.
inline const std::string& PluginXml(int i)
{
    // Static storage keeps the returned references valid after the call. The first literal is
    // split after \x9F because the following "e" is a hex digit and would be read as part of the
    // escape. In the second text \xE4\xF6 is not valid UTF-8 and \x01 is a control character, so
    // it survives only where the bytes are kept undecoded.
    static const std::string xml[] = {
        "<?xml version=\"1.0\"?>\r\n<config>\r\n<geometry x=\"1\" y=\"2\" w=\"3\" h=\"4\"/>"
        "<note text=\"Gr\xC3\xBC\xC3\x9F"
        "e &amp; &#8364;\"/></config>\r\n",
        std::string("<config>\xE4\xF6 \x01 raw</config>")};
    // The index is not checked: only 0 and 1 are valid.
    return xml[i];
}

inline void FillProject(yrk::JVProject& project)
{
    using namespace yrk;
    project.SetDevice(
        DeviceData("YRK,VXM240,4711,1.180", "/tmp/bench #2/tty\"VXM\"", 115200, INTERFACE_SERIAL));
    project.SetGeometry(wxRect(12, 34, 1000, 700));
    project.SetPluginsExpanded(true);
    // Held by reference, so the triggers added below go into the project's own list.
    RecordingTriggerList& triggers = project.GetTriggers();
    triggers.SetTimeTrigger(wxDateTime(3, wxDateTime::Mar, 2009, 10, 11, 12), TRIGGER_RECORD_START);
    // One hour and thirty minutes, 5400 seconds.
    triggers.SetDurationTrigger(wxTimeSpan(1, 30, 0), TRIGGER_RECORD_STOP);
    JVRq voltage;
    voltage.SetName("UTRMS");
    voltage.SetRequestString("UTRMS?");
    voltage.GetModes().SetAll();
    voltage.SetDataType(2);
    voltage.SetChannel(1);
    voltage.SetList(-1, -1);
    voltage.SetUnit(wxString::FromUTF8("V\xC2\xB5"));
    triggers.AddMeasuringValueTrigger(voltage, TRIGGER_COMPOP_GT, "231.5", TRIGGER_RECORD_START);
    VXMConfigValueArray values;
    values.Add(ConfigValue("*IDN", "0;1;2;3;4", 0, 0, true, 0, "YRK,VXM240,4711,1.180"));
    values.Add(ConfigValue("MODE", "0;3", 0, 0, false, 1, "3"));
    values.Add(ConfigValue("URNG", "0;1;2;3;4", 4, 0, false, 2, "300;60;300;300"));
    // Markup characters, quotes and a two-byte UTF-8 letter: written as XML, this text reads back
    // unchanged only if it is escaped.
    values.Add(ConfigValue("TEXT", "0", 0, 0, false, 3, "a<b>&\"c\" \xC3\xA4"));
    project.GetConfiguration().SetValues(values);
    // The path holds a space and a semicolon, so splitting at either would cut it in two.
    project.AddPlugin("/opt/p q;x/addon_test", PluginXml(0));
    project.AddPlugin("C:\\prog\\addon_chart.exe", PluginXml(1));
}

} // namespace apptest
