// The time plot's application: the plug-in start-up, one value at a time, and its frame.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class wxPlotApp : public JVPlugGuiApp
{
public:
    bool OnInit() override;
};

} // namespace yrk
