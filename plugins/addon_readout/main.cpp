// addon_readout: the numeric display plug-in program.
#include "plugins/addon_readout/jvdisplayapp.h"

wxIMPLEMENT_APP(yrk::JVDisplayApp);
