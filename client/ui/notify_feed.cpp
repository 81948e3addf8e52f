#include "client/ui/notify_feed.h"

#include "engine/core/clock.h"

void NotifyFeed::enter_tree() {
    if (!is_in_group(GROUP)) add_to_group(std::string(GROUP));
}

void NotifyFeed::add(std::string_view text, Color color) {
    const int64_t now = Clock::ticks_ms();
    if (text == _last_text && now - _last_ms < REPEAT_MS) return;
    _last_text = std::string(text);
    _last_ms = now;
    _lines.push_back({std::string(text), color, _docked ? 0 : 3});
    while (_lines.size() > size_t(MAX_LINES))
        _lines.pop_front();
    _apply_visibility();
}

void NotifyFeed::set_docked(bool on) {
    _docked = on;
    _apply_visibility();
}

void NotifyFeed::_apply_visibility() {}

const std::string& NotifyFeed::line_text(size_t i) const {
    static const std::string none;
    return i < _lines.size() ? _lines[i].text : none;
}

Color NotifyFeed::line_color(size_t i) const {
    return i < _lines.size() ? _lines[i].color : Color();
}

int NotifyFeed::line_outline(size_t i) const {
    return i < _lines.size() ? _lines[i].outline : 0;
}

bool NotifyFeed::line_visible(size_t i) const {
    if (i >= _lines.size()) return false;
    return _docked || i + FLOATING_LINES >= _lines.size();
}
