/*
 * Works out the logical canvas size from the window's pixels and announces it through
 * layout_changed. start() builds the hidden notice first, because the fit() that ends it may have
 * to show it. Later host resizes and scale_for() go through the same fit(), so _logical, the
 * notice and the listeners move together. reset() drops the notice, the resize connection and the
 * listeners.
 */
#include "client/core/screen_fit.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/scene_tree.h"
#include "engine/host/host.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/vbox_container.h"

ScreenFit& ScreenFit::instance() {
    static ScreenFit fit;
    return fit;
}

Vec2i ScreenFit::logical_for(Vec2i window, bool phone) {
    const int64_t w = window.x, h = window.y;
    if (w <= 0 || h <= 0) return BASE;
    // A 1600x720 phone gives 740x333: the height may fall below BASE.y here. A squarer 1000x900
    // would need 666 rows at full width, so it becomes 688x620 instead.
    if (phone && w > h) {
        // Factor w / TOUCH_W, or h / MAX.y when that leaves the height above MAX.y; computed
        // on whole numbers so that exact sizes do not lose a pixel to rounding.
        if (h * TOUCH_W > int64_t{MAX.y} * w) return {static_cast<int>(w * MAX.y / h), MAX.y};
        return {TOUCH_W, static_cast<int>(h * TOUCH_W / w)};
    }
    // The smaller quotient keeps both sides at or above BASE when the window allows it: 1366x768
    // gives 2 and a 683x384 canvas.
    int64_t f = std::max<int64_t>(1, std::min(w / BASE.x, h / BASE.y));
    Vec2i l{static_cast<int>(w / f), static_cast<int>(h / f)};
    // Long, thin windows can still pass MAX on one side. 3440x1000 starts at 2 with 1720x500 and
    // stops at 4 with 860x250, whose height is then raised to 360.
    while (l.x > MAX.x || l.y > MAX.y) {
        ++f;
        l = {static_cast<int>(w / f), static_cast<int>(h / f)};
    }
    return {std::max(l.x, BASE.x), std::max(l.y, BASE.y)};
}

void ScreenFit::start() {
    Host& host = Host::instance();
    _force_touch = host.has_user_arg("celular");
    _build_notice();
    _window_fitted = false;
    _resized = host.resized.connect([this](int w, int h) { fit({w, h}); });
    fit({host.window_width(), host.window_height()});
}

bool ScreenFit::is_phone() const {
    const Host& host = Host::instance();
    return _force_touch || host.has_feature("mobile") || host.has_feature("web_android") ||
           host.has_feature("web_ios");
}

bool ScreenFit::is_touch() const {
    return is_phone() || Host::instance().has_touchscreen();
}

void ScreenFit::fit(Vec2i window) {
    if (window.x <= 0 || window.y <= 0) return;
    // Set before the early return below, since the notice depends on the window's shape and must
    // follow it even when the logical size stays the same.
    _show_notice(is_touch() && window.y > window.x);
    const Vec2i l = logical_for(window, is_phone());
    // _logical already holds BASE before any fit, so without _window_fitted a first fit that
    // yields 640x360 would never be announced.
    if (l == _logical && _window_fitted) return;
    _logical = l;
    _window_fitted = true;
    layout_changed.emit(l);
}

float ScreenFit::scale_for(Vec2i window) {
    fit(window);
    if (window.x <= 0 || window.y <= 0) return 1.0f;
    // The smaller ratio keeps the whole canvas visible: 3440x1000 over 860x360 gives about 2.78,
    // not 4.
    return std::min(static_cast<float>(window.x) / static_cast<float>(_logical.x),
                    static_cast<float>(window.y) / static_cast<float>(_logical.y));
}

OverlayLayer* ScreenFit::rotate_notice() const {
    // The tree can free the layer on its own, so the raw pointer is used only while the watched
    // lifetime lasts.
    return _notice_life.expired() ? nullptr : _notice;
}

void ScreenFit::_build_notice() {
    if (OverlayLayer* old = rotate_notice()) old->queue_free();
    auto* layer = SceneTree::instance().root()->add<OverlayLayer>(NOTICE_LAYER, "RotateNotice");
    _notice = layer;
    _notice_life = layer->lifetime().watch();
    // The backdrop fills the screen and keeps every pointer event from what lies beneath.
    layer->root()->add<Backdrop>(Color::from_rgba8(0x14, 0x13, 0x18));
    auto* centre = layer->root()->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* column = centre->add<VBoxContainer>();
    column->set_separation(18);
    auto* title = column->add<Label>("Gire o celular\npara a horizontal");
    title->set_font_size(30);
    title->set_color(Color::from_rgba8(0xe8, 0xe4, 0xdc));
    title->set_horizontal_alignment(HAlign::CENTER);
    auto* hint = column->add<Label>(
        "Veldrun é jogado deitado.\nSe a tela não girar, desligue o bloqueio de rotação.");
    hint->set_font_size(16);
    hint->set_color(Color::from_rgba8(0x97, 0x93, 0x8a));
    hint->set_horizontal_alignment(HAlign::CENTER);
    _rotate_shown = true;  // so that hiding applies
    _show_notice(false);
}

void ScreenFit::_show_notice(bool on) {
    if (on == _rotate_shown) return;
    _rotate_shown = on;
    if (OverlayLayer* layer = rotate_notice()) {
        layer->set_visible(on);
        layer->root()->set_visible(on);
    }
}

void ScreenFit::reset() {
    if (OverlayLayer* layer = rotate_notice()) {
        if (layer->parent()) layer->parent()->remove_child(layer).reset();
    }
    _notice = nullptr;
    _notice_life.reset();
    _resized.disconnect();
    _force_touch = false;
    _logical = BASE;
    _window_fitted = false;
    _rotate_shown = false;
    layout_changed.disconnect_all();
}
