/*
 * Runs the sorting of child controls: a change in a child drops the container's cached minimum
 * size and queues a layout, and the layout pass then calls _sort and emits sort_children.
 */
#include "engine/ui/container.h"

#include <cmath>

void Container::fit_child_in_rect(Control* child, Rect2 rect) {
    const Vec2 min = child->combined_minimum_size();
    Rect2 r = rect;
    const int h = child->h_size_flags();
    const int v = child->v_size_flags();
    if (!(h & SIZE_FILL)) {
        // _set_layout_rect raises the size to the minimum again, so a child of minimum 80 in a 50
        // wide rect starts at its left edge and sticks out 30 to the right.
        r.size.x = std::min(min.x, rect.size.x);
        if (h & SIZE_SHRINK_CENTER) {
            r.position.x += std::floor((rect.size.x - r.size.x) * 0.5f);
        } else if (h & SIZE_SHRINK_END) {
            r.position.x += rect.size.x - r.size.x;
        }
    }
    if (!(v & SIZE_FILL)) {
        r.size.y = std::min(min.y, rect.size.y);
        if (v & SIZE_SHRINK_CENTER) {
            r.position.y += std::floor((rect.size.y - r.size.y) * 0.5f);
        } else if (v & SIZE_SHRINK_END) {
            r.position.y += rect.size.y - r.size.y;
        }
    }
    child->_set_layout_rect(r);
}

std::vector<Control*> Container::_sortable_children() const {
    std::vector<Control*> out;
    for (const auto& c : children()) {
        auto* ctl = dynamic_cast<Control*>(c.get());
        if (ctl && ctl->is_visible()) out.push_back(ctl);
    }
    return out;
}

void Container::_layout_children() {
    _sort();
    sort_children.emit();
}

void Container::_child_changed(Control*) {
    // The children decide the container's own minimum size.
    update_minimum_size();
    queue_layout();
}
