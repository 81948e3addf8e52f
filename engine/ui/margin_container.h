#pragma once
#include "engine/ui/container.h"

// Its children fill it less a margin on each side (constants "margin_left", "margin_top",
// "margin_right", "margin_bottom").
class MarginContainer : public Container {
  public:
    MarginContainer() = default;

    // Sets the four margins on this container.
    void set_margins(float left, float top, float right, float bottom);
    void set_margin_all(float m) { set_margins(m, m, m, m); }

    ThemeKinds theme_kinds() const override { return {{"MarginContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;
};
