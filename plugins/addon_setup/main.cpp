/*
 * Supplies the program's entry point, which creates and runs JVConfigApp.
 */
#include "plugins/addon_setup/jvconfigapp.h"

wxIMPLEMENT_APP(yrk::JVConfigApp);
