#pragma once
#include <memory>

#include "engine/ui/control.h"

class Texture;

// A picture in a control: scaled to fill it, tiled, kept at its own size (at the top-left or
// centred), scaled to fit in proportion (at the top-left or centred), or scaled in proportion
// to cover the control (cut to it). The picture's size is its minimum size unless it is set to
// ignore it. Lets the pointer through by default.
class TextureRect : public Control {
  public:
    enum class Stretch {
        SCALE,
        TILE,
        KEEP,
        KEEP_CENTERED,
        KEEP_ASPECT,
        KEEP_ASPECT_CENTERED,
        KEEP_ASPECT_COVERED
    };

    TextureRect();
    explicit TextureRect(std::shared_ptr<Texture> texture);

    void set_texture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_stretch(Stretch s);
    Stretch stretch() const { return _stretch; }
    // The picture's size does not count as a minimum size.
    void set_ignore_texture_size(bool on);
    void set_flip(bool h, bool v);

    // Where the picture lands (in the control's coordinates) and which part of it, for the
    // current size; src is empty for the whole picture.
    void placement(Rect2& dst, Rect2& src) const;

    ThemeKinds theme_kinds() const override { return {{"TextureRect"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;

  private:
    std::shared_ptr<Texture> _texture;
    Stretch _stretch = Stretch::SCALE;
    bool _ignore_size = false;
    bool _flip_h = false;
    bool _flip_v = false;
};
