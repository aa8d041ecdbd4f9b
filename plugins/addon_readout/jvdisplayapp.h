// The numeric display's application: the framework's start-up, then the display's window.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class JVDisplayApp : public JVPlugGuiApp
{
public:
    bool OnInit() override;
};

} // namespace yrk
