// The time plot's points: column 0 of the plug-in's current data source, one point per row,
// labelled with the row number and read many rows at a time.
#pragma once

#include "plugins/shared/rows/jvplotcolumnsource.h"

namespace yrk
{

class wxPlotSource : public JVPlotColumnSource
{
public:
    explicit wxPlotSource(JVPlugApp& app) : JVPlotColumnSource(app, 0) {}
};

} // namespace yrk
