#include "client/core/screen_fit.h"

#include <algorithm>
#include <cstdint>

ScreenFit& ScreenFit::instance() {
    static ScreenFit fit;
    return fit;
}

Vec2i ScreenFit::logical_for(Vec2i window, bool phone) {
    const int64_t w = window.x, h = window.y;
    if (w <= 0 || h <= 0) return BASE;
    if (phone && w > h) {
        // Factor w / TOUCH_W, or h / MAX.y when that leaves the height above MAX.y; computed
        // on whole numbers so that exact sizes do not lose a pixel to rounding.
        if (h * TOUCH_W > int64_t{MAX.y} * w) return {static_cast<int>(w * MAX.y / h), MAX.y};
        return {TOUCH_W, static_cast<int>(h * TOUCH_W / w)};
    }
    int64_t f = std::max<int64_t>(1, std::min(w / BASE.x, h / BASE.y));
    Vec2i l{static_cast<int>(w / f), static_cast<int>(h / f)};
    while (l.x > MAX.x || l.y > MAX.y) {
        ++f;
        l = {static_cast<int>(w / f), static_cast<int>(h / f)};
    }
    return {std::max(l.x, BASE.x), std::max(l.y, BASE.y)};
}

void ScreenFit::start(Device device, std::function<void(Vec2i)> use_logical) {
    _device = std::move(device);
    _use_logical = std::move(use_logical);
    _force_touch = std::find(_device.user_args.begin(), _device.user_args.end(), "celular") !=
                   _device.user_args.end();
    _window_fitted = false;
}

bool ScreenFit::_has_feature(std::string_view tag) const {
    return std::find(_device.features.begin(), _device.features.end(), tag) !=
           _device.features.end();
}

bool ScreenFit::is_phone() const {
    return _force_touch || _has_feature("mobile") || _has_feature("web_android") ||
           _has_feature("web_ios");
}

bool ScreenFit::is_touch() const {
    return is_phone() || _device.touchscreen;
}

void ScreenFit::fit(Vec2i window) {
    if (window.x <= 0 || window.y <= 0) return;
    _rotate_shown = is_touch() && window.y > window.x;
    const Vec2i l = logical_for(window, is_phone());
    if (l == _logical && _window_fitted) return;
    _logical = l;
    if (_use_logical) _use_logical(l);
    _window_fitted = true;
    layout_changed.emit(l);
}

void ScreenFit::reset() {
    _device = Device{};
    _use_logical = {};
    _force_touch = false;
    _logical = BASE;
    _window_fitted = false;
    _rotate_shown = false;
    layout_changed.disconnect_all();
}
