/*
 * Turns pointer and key input into button signals and draws the label in the look of the current
 * state. _gui_input tracks the hold in _held, and _fire flips the toggle state and emits pressed.
 * draw_state derives the look from the disabled, toggled, held and hovered states, and drawing
 * takes its style and text colour from it. Signal handlers may destroy the button, so code that
 * goes on after an emit checks its lifetime first.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"
#include "engine/ui/style_box.h"

Button::Button() {
    set_focus_mode(FocusMode::ALL);
}

Button::Button(std::string text) : Button() {
    set_text(std::move(text));
}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    // Refreshes _shown, the translated copy that measuring and drawing use in place of _text.
    _translation_changed();
}

void Button::_translation_changed() {
    _shown = tr(_text);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(std::shared_ptr<Texture> icon) {
    _icon = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon_max_width(float pixels) {
    _icon_max = std::max(0.0f, pixels);
    update_minimum_size();
    queue_redraw();
}

void Button::set_expand_icon(bool on) {
    _expand_icon = on;
    update_minimum_size();
    queue_redraw();
}

void Button::set_alignment(HAlign a) {
    _align = a;
    queue_redraw();
}

void Button::set_clip_text(bool on, bool ellipsis) {
    _clip = on;
    _ellipsis = ellipsis;
    set_clip_contents(on);
    update_minimum_size();
    queue_redraw();
}

void Button::set_text_color(Color c) {
    for (const char* n : {"font_color", "font_hover_color", "font_pressed_color",
                          "font_hover_pressed_color", "font_focus_color"})
        add_theme_color_override(n, c);
}

void Button::set_disabled(bool on) {
    if (on == _disabled) return;
    _disabled = on;
    // Forgets a press in progress, so its release cannot fire if the button is enabled again
    // before then.
    if (on) _held = false;
    queue_redraw();
}

void Button::set_pressed(bool on) {
    if (!_toggle_mode || on == _toggled) return;
    _toggled = on;
    queue_redraw();
    // Emitted last, so handlers see the new state and nothing here touches the button afterwards.
    toggled.emit(on);
}

void Button::set_pressed_no_signal(bool on) {
    if (!_toggle_mode) return;
    _toggled = on;
    queue_redraw();
}

const char* Button::draw_state() const {
    if (_disabled) return "disabled";
    // A held button whose pointer has moved off does not look down, just as releasing it there
    // does not fire. A toggled-on button looks down wherever the pointer is.
    const bool down = (_toggle_mode && _toggled) || (_held && is_hovered());
    if (down) return is_hovered() ? "hover_pressed" : "pressed";
    return is_hovered() ? "hover" : "normal";
}

float Button::_icon_width_limit() const {
    if (_icon_max > 0) return _icon_max;
    const float t = theme_constant("icon_max_width");
    return t > 0 ? t : 1e9f;
}

// Shrinks in proportion, first to the width limit, then to room_h; it never enlarges. A 64 x 32
// icon with limit 32 becomes 32 x 16, and with room_h 8 then 16 x 8. A room_h of 0 means no height
// limit, as when measuring the minimum size.
Vec2 Button::_icon_draw_size(float room_h) const {
    if (!_icon) return {};
    Vec2 s = _icon->size();
    const float limit = _icon_width_limit();
    if (s.x > limit && s.x > 0) s = s * (limit / s.x);
    if (room_h > 0 && s.y > room_h && s.y > 0) s = s * (room_h / s.y);
    return {std::round(s.x), std::round(s.y)};
}

Vec2 Button::_label_size() const {
    const auto font = theme_font();
    const float fs = theme_font_size();
    Vec2 text;
    if (font && !_shown.empty()) {
        text = {font->string_width(_shown, fs), font->line_height(fs)};
    }
    const Vec2 icon = _icon_draw_size(0);
    if (_icon && _shown.empty()) return icon;
    if (!_icon) return text;
    return {icon.x + theme_constant("h_separation") + text.x, std::max(icon.y, text.y)};
}

Vec2 Button::_minimum_size() const {
    Vec2 m = _label_size();
    if (_clip) {
        // Only the icon counts; the text gives way.
        const Vec2 icon = _icon_draw_size(0);
        const auto font = theme_font();
        // The line height still counts, so clipped text is cut in width but not in height.
        m = {icon.x, std::max(icon.y, font ? font->line_height(theme_font_size()) : 0.0f)};
    }
    // An expanding icon takes its size from the button, so it asks for no room of its own.
    if (_expand_icon && _shown.empty()) m = {};
    // Rounded up so that fractional text widths still fit. The "normal" style is used in every
    // state, which keeps the minimum from changing on hover or press.
    return Vec2{std::ceil(m.x), std::ceil(m.y)} + theme_stylebox("normal").minimum_size();
}

Rect2 Button::_content_rect() const {
    return theme_stylebox(draw_state()).content_rect(Rect2(Vec2{}, size()));
}

void Button::draw() {
    const Rect2 whole(Vec2{}, size());
    theme_stylebox(draw_state()).draw(*this, whole);
    _draw_label(_content_rect());
    if (has_focus()) theme_stylebox("focus").draw(*this, whole);
}

void Button::_draw_label(Rect2 area) {
    const auto font = theme_font();
    const float fs = theme_font_size();
    if (_icon && _shown.empty()) {
        Vec2 s;
        if (_expand_icon) {
            // As large as the button allows, in proportion, at most the width limit.
            const Vec2 n = _icon->size();
            // The smaller factor keeps the whole icon inside the area; max guards against dividing
            // by a zero-sized texture.
            float k =
                std::min(area.size.x / std::max(1.0f, n.x), area.size.y / std::max(1.0f, n.y));
            s = n * k;
            const float limit = _icon_width_limit();
            if (s.x > limit) s = s * (limit / s.x);
        } else {
            s = _icon_draw_size(area.size.y);
        }
        const Vec2 at = area.position + Vec2{std::floor((area.size.x - s.x) * 0.5f),
                                             std::floor((area.size.y - s.y) * 0.5f)};
        draw_texture_rect(_icon, Rect2(at, s), _disabled ? Color(1, 1, 1, 0.5f) : Color());
        return;
    }
    const Vec2 icon = _icon_draw_size(area.size.y);
    const float sep = _icon ? theme_constant("h_separation") : 0.0f;
    std::string text = _shown;
    float text_w = font && !text.empty() ? font->string_width(text, fs) : 0.0f;
    const float room = area.size.x - icon.x - sep;
    if (font && _clip && _ellipsis && text_w > room) {
        text = TextLayout::ellipsize(*font, fs, text, std::max(0.0f, room));
        text_w = font->string_width(text, fs);
    }
    const float total = icon.x + sep + text_w;
    float x = area.position.x;
    if (_align == HAlign::CENTER) x += std::floor((area.size.x - total) * 0.5f);
    if (_align == HAlign::RIGHT) x += area.size.x - total;
    // A label wider than its area would start left of it: 140 pixels centred in 100 gives -20.
    // Clipped labels start at the left edge instead, so their beginning stays visible.
    if (_clip || _align == HAlign::LEFT) x = std::max(x, area.position.x);
    if (_icon) {
        const float y = area.position.y + std::floor((area.size.y - icon.y) * 0.5f);
        draw_texture_rect(_icon, Rect2(x, y, icon.x, icon.y),
                          _disabled ? Color(1, 1, 1, 0.5f) : Color());
        x += icon.x + sep;
    }
    if (!font || text.empty()) return;
    // A std::string, so that the comparisons below look at the characters and not at pointers.
    const std::string state = draw_state();
    const char* colour = state == "disabled"        ? "font_disabled_color"
                         : state == "hover_pressed" ? "font_hover_pressed_color"
                         : state == "pressed"       ? "font_pressed_color"
                         : state == "hover"         ? "font_hover_color"
                         : has_focus()              ? "font_focus_color"
                                                    : "font_color";
    TextStyle ts;
    ts.size = fs;
    ts.color = theme_color(colour);
    ts.outline = static_cast<int>(theme_constant("outline_size"));
    ts.outline_color = theme_color("font_outline_color");
    const float y = area.position.y + std::floor((area.size.y - font->line_height(fs)) * 0.5f);
    draw_string(font, {x, y}, text, ts);
}

// The toggle state changes before either signal, so handlers of both see the new value. If a
// toggled handler destroys the button, pressed is not emitted.
void Button::_fire() {
    if (_toggle_mode) {
        _toggled = !_toggled;
        queue_redraw();
        auto life = lifetime().watch();
        toggled.emit(_toggled);
        if (life.expired()) return;
    }
    pressed.emit();
}

// Drops the hold without button_up or pressed; a release arriving later is ignored because _held
// is false.
void Button::_press_cancelled() {
    if (!_held) return;
    _held = false;
    queue_redraw();
}

void Button::_gui_input(InputEvent& e) {
    if (_disabled) {
        // A disabled button still takes mouse button events, though it does not react to them.
        if (e.kind == InputEvent::Kind::MOUSE_BUTTON) accept_event();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        accept_event();
        // Watched before the first emit, because members, _on_press included, may be read after an
        // emit only while the button lives.
        auto life = lifetime().watch();
        if (e.pressed) {
            _held = true;
            queue_redraw();
            button_down.emit();
            if (!life.expired() && _on_press) _fire();
            return;
        }
        // The press was cancelled, or the button was disabled during it.
        if (!_held) return;
        _held = false;
        queue_redraw();
        button_up.emit();
        if (life.expired()) return;
        // button_up comes for a release anywhere, but only one inside the button fires.
        if (!_on_press && has_point(e.position)) _fire();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_MOTION && _held) {
        // The look depends on whether the pointer is still over the button.
        queue_redraw();
        return;
    }
    // Keys fire at once on the press, without _held, button_down or button_up; ignoring echoes
    // makes a key kept down fire once.
    if (e.kind == InputEvent::Kind::KEY && e.pressed && !e.echo && has_focus() &&
        (e.key == Key::ENTER || e.key == Key::KP_ENTER || e.key == Key::SPACE)) {
        accept_event();
        _fire();
    }
}
