/*
 * Shows a child through a clipped page and moves it by an offset. _sort is the layout step: it
 * chooses the bars, works out the page and content sizes, holds the offset within them and places
 * the children. Between layouts set_scroll uses those stored sizes to move the content; the bars,
 * the wheel and ensure_control_visible all go through it. _sync_bars then copies the state back to
 * the bars, with _syncing stopping their signals from coming round again.
 */
#include "engine/ui/scroll_area.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/scroll_bar.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"

ScrollArea::ScrollArea() {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::PASS);
    _vbar = add<ScrollBar>(true);
    _hbar = add<ScrollBar>(false);
    _vbar->set_name("_v_scroll");
    _hbar->set_name("_h_scroll");
    _vbar->hide();
    _hbar->hide();
    _vbar->value_changed.connect(this, [this](double v) {
        if (!_syncing) set_scroll({_scroll.x, static_cast<float>(v)});
    });
    _hbar->value_changed.connect(this, [this](double v) {
        if (!_syncing) set_scroll({static_cast<float>(v), _scroll.y});
    });
}

// The bars are children too and are told apart by pointer, so they must never be taken for the
// content.
Control* ScrollArea::content() const {
    for (const auto& c : children()) {
        auto* ctl = dynamic_cast<Control*>(c.get());
        if (ctl && ctl != _vbar && ctl != _hbar) return ctl;
    }
    return nullptr;
}

void ScrollArea::set_horizontal_mode(Mode m) {
    _h_mode = m;
    update_minimum_size();
    queue_layout();
}

void ScrollArea::set_vertical_mode(Mode m) {
    _v_mode = m;
    update_minimum_size();
    queue_layout();
}

Vec2 ScrollArea::_minimum_size() const {
    Vec2 m;
    Control* c = content();
    // A hidden content counts as none, here and in _sort.
    const Vec2 cm = c && c->is_visible() ? c->combined_minimum_size() : Vec2{};
    if (_h_mode == Mode::DISABLED) m.x = cm.x;
    if (_v_mode == Mode::DISABLED) m.y = cm.y;
    // A bar that always shows takes room beside a content that does not scroll that way.
    if (_v_mode == Mode::ALWAYS) m.x += _vbar->combined_minimum_size().x;
    if (_h_mode == Mode::ALWAYS) m.y += _hbar->combined_minimum_size().y;
    return m + theme_stylebox("panel").minimum_size();
}

Vec2 ScrollArea::max_scroll() const {
    return {std::max(0.0f, _content_size.x - _page.size.x),
            std::max(0.0f, _content_size.y - _page.size.y)};
}

void ScrollArea::_sort() {
    // Bars last: drawn over the content and hit first.
    const size_t n = child_count();
    if (n >= 2 && (child(n - 1) != _hbar || child(n - 2) != _vbar)) {
        move_child(_vbar, -1);
        move_child(_hbar, -1);
    }
    const Rect2 area = theme_stylebox("panel").content_rect(Rect2(Vec2{}, size()));
    Control* c = content();
    const Vec2 need = c && c->is_visible() ? c->combined_minimum_size() : Vec2{};
    const float vw = _vbar->combined_minimum_size().x;
    const float hh = _hbar->combined_minimum_size().y;
    bool show_v = _v_mode == Mode::ALWAYS;
    bool show_h = _h_mode == Mode::ALWAYS;
    // Showing one bar narrows the page and may call for the other.
    for (int pass = 0; pass < 2; ++pass) {
        // Take an area of 100x100, bars 10 thick and a content of 95x120. The first pass shows the
        // vertical bar; in the second the page is only 90 wide, so the horizontal bar shows too.
        // Showing a bar only shrinks the page, so a second pass is enough.
        const float page_w = area.size.x - (show_v ? vw : 0);
        const float page_h = area.size.y - (show_h ? hh : 0);
        // Half a pixel of slack keeps small rounding differences from bringing up a bar.
        if (_v_mode == Mode::AUTO) show_v = need.y > page_h + 0.5f;
        if (_h_mode == Mode::AUTO) show_h = need.x > page_w + 0.5f;
    }
    _page = Rect2(area.position, {std::max(0.0f, area.size.x - (show_v ? vw : 0)),
                                  std::max(0.0f, area.size.y - (show_h ? hh : 0))});
    if (c && c->is_visible()) {
        // The content fills the page along an axis that does not scroll, and along one that
        // does when it asks to expand; otherwise it keeps its minimum size.
        _content_size = need;
        if (_h_mode == Mode::DISABLED || (c->h_size_flags() & SIZE_EXPAND))
            _content_size.x = std::max(need.x, _page.size.x);
        if (_v_mode == Mode::DISABLED || (c->v_size_flags() & SIZE_EXPAND))
            _content_size.y = std::max(need.y, _page.size.y);
    } else {
        _content_size = {};
    }
    // The limits come from _content_size and _page, so both must be set before the offset is held
    // and the content placed by it.
    const Vec2 top = max_scroll();
    _scroll = {std::clamp(_scroll.x, 0.0f, top.x), std::clamp(_scroll.y, 0.0f, top.y)};
    if (c && c->is_visible()) _place(c, Rect2(_page.position - _scroll, _content_size));
    _vbar->set_visible(show_v);
    _hbar->set_visible(show_h);
    // Each bar is as long as the page, which leaves the corner free when both show.
    if (show_v)
        _place(_vbar, Rect2(area.position.x + area.size.x - vw, area.position.y, vw, _page.size.y));
    if (show_h)
        _place(_hbar, Rect2(area.position.x, area.position.y + area.size.y - hh, _page.size.x, hh));
    _sync_bars();
}

// The flag is needed although the value is set without a signal: set_range and set_page hold the
// bar's old value again and may emit value_changed, which would scroll to a passing value. The
// value comes last because it is clamped to the range and page.
void ScrollArea::_sync_bars() {
    _syncing = true;
    _vbar->set_range(0, _content_size.y, 0);
    _vbar->set_page(_page.size.y);
    _vbar->set_value_no_signal(_scroll.y);
    _hbar->set_range(0, _content_size.x, 0);
    _hbar->set_page(_page.size.x);
    _hbar->set_value_no_signal(_scroll.x);
    _syncing = false;
}

void ScrollArea::set_scroll(Vec2 offset) {
    const Vec2 top = max_scroll();
    auto hold = [](float v, float hi) {
        // NaN would pass through clamp unchanged. Infinity also becomes 0, not the far end.
        if (!std::isfinite(v)) v = 0;
        return std::round(std::clamp(v, 0.0f, hi));
    };
    Vec2 s{hold(offset.x, top.x), hold(offset.y, top.y)};
    if (_h_mode == Mode::DISABLED) s.x = 0;
    if (_v_mode == Mode::DISABLED) s.y = 0;
    // An unchanged offset ends here, with no placing and no signal.
    if (s == _scroll) return;
    _scroll = s;
    if (Control* c = content()) {
        if (c->is_visible()) _place(c, Rect2(_page.position - _scroll, _content_size));
    }
    _sync_bars();
    scrolled.emit();
}

void ScrollArea::ensure_control_visible(Control* target) {
    Control* c = content();
    if (!target || !c) return;
    // The boxes and the page read below are only right after pending layout is done.
    UiRoot::instance().update_layout();
    bool inside = false;
    for (Node* n = target; n; n = n->parent()) {
        if (n == c) inside = true;
    }
    if (!inside) return;
    // The target's box in the content's coordinates.
    Rect2 r = target->global_rect();
    const Rect2 cr = c->global_rect();
    // Both boxes move with the scrolling, so their difference does not depend on the current
    // offset.
    r.position -= cr.position;
    Vec2 s = _scroll;
    // The near edge is tested last so that it wins when the target is larger than the page: with a
    // page of 100 at offset 0, a target from 150 to 300 first gives 200, then 150.
    if (r.end().y > s.y + _page.size.y) s.y = r.end().y - _page.size.y;
    if (r.position.y < s.y) s.y = r.position.y;
    if (r.end().x > s.x + _page.size.x) s.x = r.end().x - _page.size.x;
    if (r.position.x < s.x) s.x = r.position.x;
    set_scroll(s);
}

void ScrollArea::draw() {
    theme_stylebox("panel").draw(*this, Rect2(Vec2{}, size()));
}

void ScrollArea::_gui_input(InputEvent& e) {
    if (e.kind != InputEvent::Kind::MOUSE_WHEEL) return;
    const Vec2 before = _scroll;
    const Vec2 top = max_scroll();
    const bool shift = (e.mods & InputEvent::MOD_SHIFT) != 0;
    if (e.wheel.y != 0) {
        // A positive wheel.y lowers the offset: one notch at step 20 goes from 50 to 30. With
        // shift held, or with nothing to scroll vertically, it moves the horizontal offset
        // instead.
        if (scrolls_vertically() && top.y > 0 && !shift) {
            set_scroll({_scroll.x, _scroll.y - e.wheel.y * _wheel_step});
        } else if (scrolls_horizontally() && top.x > 0) {
            set_scroll({_scroll.x - e.wheel.y * _wheel_step, _scroll.y});
        }
    }
    if (e.wheel.x != 0 && scrolls_horizontally() && top.x > 0)
        set_scroll({_scroll.x + e.wheel.x * _wheel_step, _scroll.y});
    // Nothing moved: an outer area may scroll instead.
    if (_scroll != before) accept_event();
}
