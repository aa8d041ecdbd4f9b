/*
 * Supplies the program's wxWidgets entry point, which creates and runs yrk::JVHarmApp.
 */
#include "plugins/addon_bars/jvharmapp.h"

wxIMPLEMENT_APP(yrk::JVHarmApp);
