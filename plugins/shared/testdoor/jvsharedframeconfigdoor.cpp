// The test door's configuration lines: a file loaded as the controller's configuration packet
// (code 1) would load it, and the configuration the controller would collect (code 14) written
// to a file, both through the frame's own load and save.
#include <tinyxml2.h>

#include "plugins/shared/frame/jvsharedpluginframe.h"

namespace yrk
{

bool JVSharedPluginFrame::LoadTestConfig(const wxString& path)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.utf8_str()) != tinyxml2::XML_SUCCESS)
        return false;
    JVLoadSaveEvent event(JVEVT_LOAD_CONFIG);
    event.SetXml(&doc);
    LoadConfig(event);
    return true;
}

bool JVSharedPluginFrame::SaveTestConfig(const wxString& path)
{
    tinyxml2::XMLDocument doc;
    JVLoadSaveEvent event(JVEVT_SAVE_CONFIG);
    event.SetXml(&doc);
    SaveConfig(event);
    return doc.SaveFile(path.utf8_str()) == tinyxml2::XML_SUCCESS;
}

} // namespace yrk
