#pragma once
#include "engine/ui/range.h"

// A bar filled up to its value: styles "background" and "fill"; optionally the percentage as
// text ("font_color").
class ProgressBar : public Range {
  public:
    ProgressBar();

    void set_show_percentage(bool on);
    // The filled part in the bar's coordinates.
    Rect2 fill_rect() const;

    ThemeKinds theme_kinds() const override { return {{"ProgressBar"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;

  private:
    bool _percent = false;
};
