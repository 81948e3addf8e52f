#pragma once
// The shared math types live in engine/core.
#include "engine/core/rect2.h"
