#pragma once
#include "engine/ui/container.h"

class ScrollBar;

// A window onto a larger child: the first child control (its content) gets at least the
// visible size and at most what it needs, and is moved by whole-pixel scroll offsets that stay
// within [0, content - page]. Each axis scrolls or not on its own; an axis that does not scroll
// passes the content's minimum size on to the containers above, one that scrolls does not
// (give the area a minimum size of its own). Scroll bars show when needed (or always, or
// never); the wheel scrolls vertically, then horizontally, and passes to outer areas when there
// is nothing to scroll. Clips its content.
class ScrollArea : public Container {
  public:
    enum class Mode {
        // This axis does not scroll; the content's minimum size counts for the area.
        DISABLED,
        // Scrolls; the bar shows when the content is larger than the page.
        AUTO,
        // Scrolls; the bar always shows.
        ALWAYS,
        // Scrolls; no bar.
        NEVER,
    };

    ScrollArea();

    void set_horizontal_mode(Mode m);
    void set_vertical_mode(Mode m);
    Mode horizontal_mode() const { return _h_mode; }
    Mode vertical_mode() const { return _v_mode; }
    bool scrolls_horizontally() const { return _h_mode != Mode::DISABLED; }
    bool scrolls_vertically() const { return _v_mode != Mode::DISABLED; }

    // Scroll offsets in whole pixels, held to [0, max_scroll()].
    void set_scroll(Vec2 offset);
    void set_scroll_vertical(float y) { set_scroll({_scroll.x, y}); }
    void set_scroll_horizontal(float x) { set_scroll({x, _scroll.y}); }
    Vec2 scroll() const { return _scroll; }
    // The largest offsets the content allows at the last layout.
    Vec2 max_scroll() const;
    // The visible part of the content, in the area's coordinates.
    Rect2 page_rect() const { return _page; }
    // Scrolls as little as needed to show a control inside the content.
    void ensure_control_visible(Control* c);
    // Pixels one wheel notch scrolls.
    void set_wheel_step(float pixels) { _wheel_step = pixels; }

    // The content (the first child control other than the bars), or nullptr.
    Control* content() const;
    ScrollBar* v_scroll_bar() const { return _vbar; }
    ScrollBar* h_scroll_bar() const { return _hbar; }

    // Emitted when an offset changed.
    Signal<> scrolled;

    ThemeKinds theme_kinds() const override { return {{"ScrollArea"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;
    void draw() override;
    void _gui_input(InputEvent& event) override;

  private:
    void _sync_bars();

    ScrollBar* _vbar = nullptr;
    ScrollBar* _hbar = nullptr;
    Mode _h_mode = Mode::AUTO;
    Mode _v_mode = Mode::AUTO;
    Vec2 _scroll;
    Vec2 _content_size;
    Rect2 _page;
    float _wheel_step = 20.0f;
    bool _syncing = false;
};
