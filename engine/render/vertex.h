#pragma once

// One vertex as the GPU receives it: logical screen position, page coordinates, colour (may
// exceed 1), the texture region the vertex belongs to, and two marks the renderer sets on
// pictures of its plain program (the tessellator leaves them 0): the palette row of a recoloured
// picture (0 = none) and 1 where the picture is sampled at texel centres.
struct Vertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float region[4];
    float palette;
    float nearest;
};
