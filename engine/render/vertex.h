#pragma once

// One vertex as the GPU receives it: logical screen position, page coordinates, colour (may
// exceed 1) and the texture region the vertex belongs to.
struct Vertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float region[4];
};
