#pragma once
#include "engine/ui/control.h"

// A plain rectangle drawn with the "panel" style; its children are placed by their anchors.
class Panel : public Control {
  public:
    Panel() = default;

    ThemeKinds theme_kinds() const override { return {{"Panel"}, 1}; }

  protected:
    void draw() override;
};
