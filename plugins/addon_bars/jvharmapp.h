// The harmonics chart's application: the plug-in start-up, one value at a time, and its frame.
#pragma once

#include "src/gui/jvplugguiapp.h"

namespace yrk
{

class JVHarmFrame;

class JVHarmApp : public JVPlugGuiApp
{
public:
    bool OnInit() override;

private:
    JVHarmFrame* m_frame = nullptr;
};

} // namespace yrk
