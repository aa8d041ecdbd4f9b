// The controller's operating modes live with the fetch thread's owner interface, the lowest layer
// that needs them.
#pragma once

#include "controller/device/fetch/jvfetchowner.h"
