#pragma once
#include "engine/core/rect2.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2.h"

// Camera math: a view of a layer centred on a point, magnified by a zoom (2 = twice as big),
// over a viewport of a logical size. The centre maps to the middle of the viewport.
struct View2D {
    Vec2 centre;
    Vec2 zoom{1.0f, 1.0f};
    Vec2 viewport{640.0f, 360.0f};

    // Layer coordinates to logical screen coordinates.
    Transform2D world_to_screen() const {
        Transform2D t = Transform2D::scaling(zoom);
        t.origin = viewport * 0.5f - centre * zoom;
        return t;
    }
    // Logical screen coordinates to layer coordinates.
    Transform2D screen_to_world() const { return world_to_screen().affine_inverse(); }
    // The part of the layer that the viewport shows.
    Rect2 visible_rect() const {
        Vec2 half{viewport.x / zoom.x * 0.5f, viewport.y / zoom.y * 0.5f};
        return Rect2(centre - half, half * 2.0f);
    }
};
