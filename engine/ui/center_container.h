#pragma once
#include "engine/ui/container.h"

// Its children at their minimum sizes, centred in it (or centred on its top-left corner).
class CenterContainer : public Container {
  public:
    CenterContainer() = default;

    void set_use_top_left(bool on);

    ThemeKinds theme_kinds() const override { return {{"CenterContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;

  private:
    bool _top_left = false;
};
