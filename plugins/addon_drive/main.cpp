// The motor plug-in program (addon_drive): started by the controller with "-p <port>".
#include "plugins/addon_drive/gui/motorapp.h"

wxIMPLEMENT_APP(yrk::MotorApp);
