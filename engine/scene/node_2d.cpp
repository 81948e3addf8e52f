/*
 * Stores a layer point as a position relative to the parent canvas item, if any.
 */
#include "engine/scene/node_2d.h"

void Node2D::set_global_position(Vec2 p) {
    auto* parent_item = dynamic_cast<CanvasItem*>(parent());
    if (!parent_item) {
        _position = p;
        return;
    }
    _position = parent_item->global_transform().affine_inverse().xform(p);
}
