/*
 * Keeps a text field and two step buttons in line with one number. Buttons and wheel change the
 * value directly, while typed text goes through _apply_text() on Enter or on leaving the field.
 * Changes come back through _value_changed() to _show_value(), which rewrites the whole field,
 * prefix and suffix included.
 */
#include "engine/ui/spin_box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"

SpinBox::SpinBox() {
    set_mouse_filter(MouseFilter::PASS);
    _edit = add<LineEdit>();
    _edit->set_virtual_keyboard(VirtualKeyboard::NUMBER);
    _up = add<Button>("\u25B2");
    _down = add<Button>("\u25BC");
    for (Button* b : {_up, _down}) {
        b->set_auto_translate(false);
        b->set_focus_mode(FocusMode::NONE);
        b->add_theme_font_size_override("font_size", 6);
    }
    _up->pressed.connect(this, [this] { set_value(value() + (step() > 0 ? step() : 1)); });
    _down->pressed.connect(this, [this] { set_value(value() - (step() > 0 ? step() : 1)); });
    _edit->text_submitted.connect(this, [this](const std::string&) { _apply_text(); });
    _edit->focus_exited.connect(this, [this] { _apply_text(); });
    _show_value();
}

void SpinBox::set_prefix(std::string p) {
    _prefix = std::move(p);
    _show_value();
}

void SpinBox::set_suffix(std::string s) {
    _suffix = std::move(s);
    _show_value();
}

std::string SpinBox::value_text() const {
    // As many decimals as the step has.
    int decimals = 0;
    // Counts how often the step must be multiplied by ten to become whole: 0.25, 2.5, 25 gives two
    // decimals. The tolerance absorbs binary rounding, six is the limit, and a step of 0 gives
    // none.
    for (double s = step(); s > 0 && decimals < 6 && std::fabs(s - std::round(s)) > 1e-9; s *= 10)
        ++decimals;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value());
    return buf;
}

void SpinBox::_show_value() {
    _edit->set_text(_prefix + value_text() + _suffix);
}

void SpinBox::_value_changed() {
    _show_value();
}

void SpinBox::_apply_text() {
    std::string t = _edit->text();
    if (!_prefix.empty() && t.rfind(_prefix, 0) == 0) t.erase(0, _prefix.size());
    if (!_suffix.empty() && t.size() >= _suffix.size() &&
        t.compare(t.size() - _suffix.size(), _suffix.size(), _suffix) == 0)
        t.erase(t.size() - _suffix.size());
    // Done after the prefix and suffix are cut, so that a comma inside either still matches.
    // "12,5" is read as 12.5.
    std::replace(t.begin(), t.end(), ',', '.');
    // std::from_chars does not skip leading spaces itself.
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // std::from_chars also accepts "inf" and "nan", hence the finite check.
    if (r.ec == std::errc() && std::isfinite(v)) set_value(v);
    // Runs on failure too, which puts the old number back over unreadable text.
    _show_value();
}

Vec2 SpinBox::_minimum_size() const {
    const Vec2 e = _edit->combined_minimum_size();
    const Vec2 b = _up->combined_minimum_size();
    return {e.x + b.x, std::max(e.y, b.y * 2)};
}

void SpinBox::_layout_children() {
    const float bw = std::ceil(_up->combined_minimum_size().x);
    const float h = size().y;
    _place_child(_edit, Rect2(0, 0, std::max(0.0f, size().x - bw), h));
    // The lower button takes what rounding leaves: a height of 25 splits into 12 and 13, with no
    // gap.
    _place_child(_up, Rect2(size().x - bw, 0, bw, std::floor(h / 2)));
    _place_child(_down, Rect2(size().x - bw, std::floor(h / 2), bw, h - std::floor(h / 2)));
}

void SpinBox::_gui_input(InputEvent& e) {
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL && e.wheel.y != 0) {
        set_value(value() + (e.wheel.y > 0 ? 1 : -1) * (step() > 0 ? step() : 1));
        accept_event();
    }
}
