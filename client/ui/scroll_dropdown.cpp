#include "client/ui/scroll_dropdown.h"

#include <algorithm>

#include "client/ui/ui_kit.h"

void ScrollDropdown::add_item(std::string label, int64_t id) {
    _ids.push_back(id >= 0 ? id : int64_t(_labels.size()));
    _labels.push_back(std::move(label));
    if (selected < 0) select(0);
}

void ScrollDropdown::clear() {
    _labels.clear();
    _ids.clear();
    selected = -1;
    _text.clear();
}

void ScrollDropdown::select(int64_t index) {
    if (index < 0 || index >= item_count()) return;
    selected = index;
    _text = _labels[size_t(index)] + "  v";
}

std::string ScrollDropdown::get_item_text(int64_t index) const {
    if (index < 0 || index >= item_count()) return "";
    return _labels[size_t(index)];
}

int64_t ScrollDropdown::get_item_id(int64_t index) const {
    if (index < 0 || index >= item_count()) return -1;
    return _ids[size_t(index)];
}

void ScrollDropdown::pick(int64_t index) {
    if (index < 0 || index >= item_count()) return;
    select(index);
    item_selected.emit(index);
}

Rect2 ScrollDropdown::list_rect(Rect2 button, Vec2 screen, int64_t rows) {
    const float width = std::max(button.size.x, MIN_LIST_WIDTH);
    const float wanted = float(std::max<int64_t>(rows, 0)) * (UiKit::TOUCH_HEIGHT + 2) + 16;
    const float height = std::min(wanted, screen.y * MAX_HEIGHT_FRACTION);
    float top = button.end().y + 2;
    if (top + height > screen.y - EDGE_GAP) {
        top = std::max(EDGE_GAP, button.position.y - height - 2);
    }
    // A list wider than the screen keeps its left edge on the screen.
    const float left = std::max(EDGE_GAP, std::min(button.position.x, screen.x - width - EDGE_GAP));
    return {left, top, width, height};
}
