// The table plug-in's application: the framework's start-up, then the table's window.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class JVGridApp : public JVPlugGuiApp
{
public:
    bool OnInit() override;
};

} // namespace yrk
