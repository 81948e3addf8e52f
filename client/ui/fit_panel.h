#pragma once

#include "engine/core/connection.h"
#include "engine/core/vec2.h"
#include "engine/ui/panel_container.h"

class ScrollArea;

// The panel of compact dialogs and framed boxes: it wraps its one child in a vertical scroll
// area that is exactly as tall as the content while that fits the visible screen, and never
// taller than the screen less MARGIN above and below. Its owner adds exactly one child right
// after making it; the wrapping happens at the end of the frame in which it is first shown.
class FitPanel : public PanelContainer {
  public:
    // Pixels kept free above and below the panel.
    static constexpr float MARGIN = 12.0f;
    // The scroll area is never lower than this, however low the screen.
    static constexpr float MIN_HEIGHT = 60.0f;

    FitPanel();

    // The scroll area's minimum size for content that needs `need`, inside a panel whose style
    // adds `frame_h` around it, on a visible screen area `visible_h` high: the content's height
    // while it fits, else the room left (at least MIN_HEIGHT); a scrolling content gets the
    // scroll bar's width on top of its own.
    static Vec2 fit_size(Vec2 need, float frame_h, float visible_h);

    // The scroll area made around the content (nullptr until wrapped) and the content.
    ScrollArea* scroll() const { return _scroll; }
    Control* content() const { return _content; }

  private:
    void _wrap();
    void _fit();

    ScrollArea* _scroll = nullptr;
    Control* _content = nullptr;
    bool _wrapped = false;
};
