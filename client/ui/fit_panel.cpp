#include "client/ui/fit_panel.h"

#include <algorithm>

#include "client/ui/ui_kit.h"

Vec2 FitPanel::fit_size(Vec2 need, float frame_h, float visible_h) {
    const float room = visible_h - 2 * MARGIN - frame_h;
    const float h = std::min(need.y, std::max(MIN_HEIGHT, room));
    const float bar = need.y > h ? UiKit::SCROLL_W : 0.0f;
    return {need.x + bar, h};
}
