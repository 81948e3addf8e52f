#pragma once
#include "engine/ui/container.h"

// A container drawn with the "panel" style; its children fill the style's content area.
class PanelContainer : public Container {
  public:
    // A panel takes the pointer that lands on it.
    PanelContainer() { set_mouse_filter(MouseFilter::STOP); }

    ThemeKinds theme_kinds() const override { return {{"PanelContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;
    void draw() override;
};
