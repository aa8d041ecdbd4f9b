// The controller's pages and bubbles escape what they show with the framework's HTML helpers.
#pragma once

#include "src/common/jvhtmltext.h"
