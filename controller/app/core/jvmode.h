// The controller's operating modes: the fetch thread's owner interface declares them.
#pragma once

#include "controller/device/jvfetchowner.h"
