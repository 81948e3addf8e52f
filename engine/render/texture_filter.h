#pragma once

// How a texture is sampled when drawn bigger or smaller than its pixels. INHERIT takes the
// parent item's filter (the root's is LINEAR).
enum class TextureFilter { INHERIT, NEAREST, LINEAR };
