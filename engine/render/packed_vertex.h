#pragma once
#include <cstdint>

// A vertex as the GL renderer's buffers hold it, 36 bytes against the builder's 56: a software
// driver reads every byte of every vertex. Positions and page coordinates stay full floats
// (pixel-exact sampling needs them); colours become half floats (they may exceed 1), the
// texture region 16-bit fractions of the page and the two marks 16-bit whole numbers.
struct PackedVertex {
    float x, y;
    float u, v;
    uint16_t color[4];
    uint16_t region[4];
    uint16_t marks[2];
};
static_assert(sizeof(PackedVertex) == 36);
