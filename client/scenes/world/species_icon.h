#pragma once
#include <memory>

#include "engine/ui/control.h"

class Texture;

// The first frame of a creature's walking strip: the square at the strip's left edge, as high
// as the picture, drawn into the control kept to its aspect and without smoothing. A species
// the player has not sighted is drawn as a black shape (SILHOUETTE). Draws nothing without a
// picture.
class SpeciesIcon : public Control {
  public:
    static constexpr float SIZE = 32.0f;
    static constexpr Color SILHOUETTE = Color(0, 0, 0, 0.8f);

    SpeciesIcon(std::shared_ptr<Texture> strip, bool sighted);

    const std::shared_ptr<Texture>& strip() const { return _strip; }
    bool sighted() const { return _sighted; }
    // The part of the strip that is drawn (texture pixels), empty without a picture.
    Rect2 frame() const;

  protected:
    Vec2 _minimum_size() const override { return {SIZE, SIZE}; }
    void draw() override;

  private:
    std::shared_ptr<Texture> _strip;
    bool _sighted = true;
};
