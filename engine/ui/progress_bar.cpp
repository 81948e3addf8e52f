/*
 * Draws a background, a fill as wide as the current ratio and, if wanted, a centred percentage.
 * The minimum size covers the larger of the two styles on each axis and the text height.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/font.h"
#include "engine/ui/style_box.h"

ProgressBar::ProgressBar() {
    set_step(0);
    set_mouse_filter(MouseFilter::IGNORE);
}

void ProgressBar::set_show_percentage(bool on) {
    _percent = on;
    // The text counts towards the minimum height, so switching it can change the layout.
    update_minimum_size();
    queue_redraw();
}

Vec2 ProgressBar::_minimum_size() const {
    Vec2 m = theme_stylebox("background").minimum_size();
    const Vec2 f = theme_stylebox("fill").minimum_size();
    m = {std::max(m.x, f.x), std::max(m.y, f.y)};
    if (_percent) {
        if (auto font = theme_font())
            m.y = std::max(m.y, std::ceil(font->line_height(theme_font_size())));
    }
    return m;
}

Rect2 ProgressBar::fill_rect() const {
    const Rect2 inner = theme_stylebox("background").content_rect(Rect2(Vec2{}, size()));
    // Rounded to whole pixels: a ratio of 0.333 over 150 gives 50. Ratios outside 0 to 1 are
    // clamped, so the fill stays within the content area.
    const float w = std::round(inner.size.x * static_cast<float>(std::clamp(ratio(), 0.0, 1.0)));
    return Rect2(inner.position, {w, inner.size.y});
}

void ProgressBar::draw() {
    theme_stylebox("background").draw(*this, Rect2(Vec2{}, size()));
    const Rect2 f = fill_rect();
    // An empty fill is skipped, so its style draws nothing at zero.
    if (f.size.x > 0) theme_stylebox("fill").draw(*this, f);
    if (!_percent) return;
    auto font = theme_font();
    if (!font) return;
    const float fs = theme_font_size();
    const std::string t = std::to_string(static_cast<int>(std::round(ratio() * 100))) + "%";
    TextStyle ts;
    ts.size = fs;
    ts.color = theme_color("font_color");
    const float w = font->string_width(t, fs);
    draw_string(
        font,
        {std::floor((size().x - w) * 0.5f), std::floor((size().y - font->line_height(fs)) * 0.5f)},
        t, ts);
}
