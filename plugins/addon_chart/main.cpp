/*
 * Defines the program's entry point, which creates and runs wxPlotApp.
 */
#include "plugins/addon_chart/wxplotapp.h"

wxIMPLEMENT_APP(yrk::wxPlotApp);
