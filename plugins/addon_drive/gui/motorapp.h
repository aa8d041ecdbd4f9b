// The motor plug-in's application: the framework's start-up, the request for exclusive
// access to the instrument and the one frame.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class MotorApp : public JVPlugGuiApp
{
public:
    ~MotorApp() override;
    bool OnInit() override;
};

} // namespace yrk
