/*
 * Takes padding and background from one "panel" style: the largest child minimum plus the style's
 * own sets the minimum size, and the children share its content rectangle, overlapping if there
 * are several.
 */
#include "engine/ui/panel_container.h"

#include <algorithm>

#include "engine/ui/style_box.h"

Vec2 PanelContainer::_minimum_size() const {
    Vec2 m;
    for (Control* c : _sortable_children()) {
        const Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m + theme_stylebox("panel").minimum_size();
}

void PanelContainer::_sort() {
    const Rect2 area = theme_stylebox("panel").content_rect(Rect2(Vec2{}, size()));
    for (Control* c : _sortable_children())
        fit_child_in_rect(c, area);
}

void PanelContainer::draw() {
    theme_stylebox("panel").draw(*this, Rect2(Vec2{}, size()));
}
