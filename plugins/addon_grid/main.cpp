// addon_grid: the table plug-in program.
#include "plugins/addon_grid/jvgridapp.h"

wxIMPLEMENT_APP(yrk::JVGridApp);
