#pragma once
#include "engine/ui/container.h"

// Its children keep a width-to-height ratio inside it: the width decides the height, the
// height decides the width, the largest box that fits, or the smallest box that covers it;
// placed at the start, centre or end of each axis.
class AspectRatioContainer : public Container {
  public:
    enum class Stretch { WIDTH_CONTROLS_HEIGHT, HEIGHT_CONTROLS_WIDTH, FIT, COVER };
    enum class Align { BEGIN, CENTER, END };

    AspectRatioContainer() = default;

    // Width divided by height (positive).
    void set_ratio(float ratio);
    float ratio() const { return _ratio; }
    void set_stretch(Stretch s);
    void set_alignment(Align horizontal, Align vertical);

    ThemeKinds theme_kinds() const override { return {{"AspectRatioContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;

  private:
    float _ratio = 1.0f;
    Stretch _stretch = Stretch::FIT;
    Align _h = Align::CENTER;
    Align _v = Align::CENTER;
};
