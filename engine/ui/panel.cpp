/*
 * Draws the "panel" style over the whole control.
 */
#include "engine/ui/panel.h"

#include "engine/ui/style_box.h"

void Panel::draw() {
    theme_stylebox("panel").draw(*this, Rect2(Vec2{}, size()));
}
