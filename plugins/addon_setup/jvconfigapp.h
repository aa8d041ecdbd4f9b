// The configuration plug-in's application: the plug-in start-up, the request for exclusive
// instrument access, and its frame. A refused request is told to the user and ends the program.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class JVConfigApp : public JVPlugGuiApp
{
public:
    bool OnInit() override;
    int OnExit() override { return JVPlugGuiApp::OnExit(); }
};

} // namespace yrk
