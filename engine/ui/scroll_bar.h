#pragma once
#include "engine/ui/range.h"

// A scroll bar: a track ("scroll" style) with a handle ("grabber", "grabber_highlight" while
// under the pointer, "grabber_pressed" while held) as long as the page is against the range.
// Dragging the handle moves the value; a press on the track moves it a page; the wheel a step.
class ScrollBar : public Range {
  public:
    explicit ScrollBar(bool vertical);

    bool is_vertical() const { return _vertical; }
    // Shortest handle in pixels.
    static constexpr float MIN_GRABBER = 12.0f;
    // Handle rectangle in the bar's coordinates.
    Rect2 grabber_rect() const;
    // Whether the range exceeds the page (there is something to scroll).
    bool can_scroll() const { return max() - min() > page() && page() > 0; }

    ThemeKinds theme_kinds() const override {
        return _vertical ? ThemeKinds{{"VScrollBar", "ScrollBar"}, 2}
                         : ThemeKinds{{"HScrollBar", "ScrollBar"}, 2};
    }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _hover_changed(bool) override { queue_redraw(); }
    void _press_cancelled() override;

  private:
    Rect2 _track() const;

    bool _vertical;
    bool _dragging = false;
    float _drag_from = 0;
    double _drag_ratio = 0;
    bool _over_grabber = false;
};
