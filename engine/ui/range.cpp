/*
 * Keeps a number between the minimum and the maximum less the page, snapped to a step. Both value
 * setters go through _hold; changing the limits or the page emits changed first and then holds the
 * old value again, which may emit value_changed too.
 */
#include "engine/ui/range.h"

#include <algorithm>
#include <cmath>

double Range::_hold(double v) const {
    if (!std::isfinite(v)) v = _min;
    if (_step > 0) v = _min + std::round((v - _min) / _step) * _step;
    const double top = std::max(_min, _max - _page);
    // Clamping comes after snapping, since rounding can pass the top: in 0..10 with step 4, 10
    // snaps to 12 and is held to 10.
    return std::clamp(v, _min, top);
}

void Range::set_range(double min, double max, double step) {
    if (!std::isfinite(min)) min = 0;
    if (!std::isfinite(max)) max = min;
    if (max < min) max = min;
    if (!std::isfinite(step) || step < 0) step = 0;
    _min = min;
    _max = max;
    _step = step;
    changed.emit();
    set_value(_value);
    queue_redraw();
}

void Range::set_page(double page) {
    _page = std::isfinite(page) && page > 0 ? page : 0;
    changed.emit();
    set_value(_value);
    queue_redraw();
}

void Range::set_value(double value) {
    const double v = _hold(value);
    if (v == _value) return;
    _value = v;
    _value_changed();
    value_changed.emit(_value);
}

void Range::set_value_no_signal(double value) {
    const double v = _hold(value);
    if (v == _value) return;
    _value = v;
    _value_changed();
}

double Range::ratio() const {
    const double span = std::max(_min, _max - _page) - _min;
    return span > 0 ? (_value - _min) / span : 0.0;
}

void Range::set_ratio(double ratio) {
    const double span = std::max(_min, _max - _page) - _min;
    set_value(_min + span * std::clamp(ratio, 0.0, 1.0));
}
