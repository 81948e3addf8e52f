#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/render/texture_page.h"
#include "engine/core/vec2.h"

// Prepared triangles on one texture page, kept between frames (tile chunks): positions in the
// owner's coordinates, page coordinates already normalised.
struct Mesh {
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        // Texture region of the quad, normalised (for shaders that work per tile).
        float region[4] = {0, 0, 1, 1};
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::shared_ptr<TexturePage> page;
    // Bounding box of the positions.
    Rect2 bounds;
    // Number of quads (for records).
    int quads = 0;
};
