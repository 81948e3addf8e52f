/*
 * Moves the panel's single child into a scroll area once, on first showing, and from then on only
 * resizes that area. _wrap() connects the content's minimum size and the screen's resize to
 * _fit(), which measures both and lets fit_size() choose the height.
 */
#include "client/ui/fit_panel.h"

#include <algorithm>
#include <memory>

#include "client/ui/ui_kit.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"

FitPanel::FitPanel() {
    // First shown at the end of a frame's layout, once the owner has added the content.
    first_shown.connect(this, [this] { _wrap(); });
}

Vec2 FitPanel::fit_size(Vec2 need, float frame_h, float visible_h) {
    // With visible_h 360 and frame_h 16 the room is 360 - 24 - 16 = 320: content 400 high gets 320
    // and the bar's width, content 300 high keeps 300 without a bar.
    const float room = visible_h - 2 * MARGIN - frame_h;
    const float h = std::min(need.y, std::max(MIN_HEIGHT, room));
    const float bar = need.y > h ? UiKit::SCROLL_W : 0.0f;
    return {need.x + bar, h};
}

void FitPanel::_wrap() {
    if (_wrapped || child_count() != 1) return;
    auto* child = dynamic_cast<Control*>(this->child(0));
    if (!child || dynamic_cast<ScrollArea*>(child)) return;
    _wrapped = true;
    // This pointer owns the child until the scroll area takes it, so child stays valid below.
    std::unique_ptr<Node> moved = remove_child(child);
    auto* scroll = add<ScrollArea>();
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    scroll->add_child(std::move(moved));
    child->set_h_size_flags(SIZE_EXPAND_FILL);
    _scroll = scroll;
    _content = child;
    child->minimum_size_changed.connect(this, [this] { _fit(); });
    UiRoot::instance().screen_resized.connect(this, [this] { _fit(); });
    _fit();
}

void FitPanel::_fit() {
    if (!_content || !_scroll || !is_visible_in_tree()) return;
    const Vec2 need = _content->combined_minimum_size();
    const float frame_h = theme_stylebox("panel").minimum_size().y;
    const Vec2 size = fit_size(need, frame_h, UiRoot::instance().screen_size().y);
    _scroll->set_custom_minimum_size(size);
}
