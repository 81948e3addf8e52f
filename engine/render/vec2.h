#pragma once
// The shared math types live in engine/core.
#include "engine/core/vec2.h"
