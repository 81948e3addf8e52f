#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

class Texture;

// A nine-slice style cut from a picture: the corners keep their size, the edges stretch or
// repeat along their length and the middle both ways. Image margins larger than the picture
// allows are capped so that the middle keeps at least one pixel; on a rectangle smaller than
// the corners the corners shrink in proportion. The content margins default to the image
// margins in use.
class StyleBoxTexture : public StyleBox {
  public:
    enum class AxisMode {
        // One piece, scaled to fit.
        STRETCH,
        // Repeated at its own size; the last repeat is cut.
        TILE,
        // Repeated a whole number of times, each repeat stretched slightly to fit.
        TILE_FIT,
    };

    // One piece of the picture drawn into one part of the target.
    struct Slice {
        Rect2 src;
        Rect2 dst;
    };

    StyleBoxTexture() = default;
    explicit StyleBoxTexture(std::shared_ptr<Texture> texture);

    void set_texture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Part of the picture used, in picture pixels (empty = the whole picture).
    void set_region(Rect2 region) { _region = region; }
    // Sets an image margin as asked; margin() gives the capped value in use.
    void set_margin(Side side, float value) { _margin[side_index(side)] = value < 0 ? 0 : value; }
    void set_margin_all(float value) { _margin.fill(value < 0 ? 0 : value); }
    float requested_margin(Side side) const { return _margin[side_index(side)]; }
    // The image margin in use: the asked one, capped so that the middle keeps a pixel.
    float margin(Side side) const;
    void set_axis_mode(AxisMode horizontal, AxisMode vertical) {
        _h_mode = horizontal;
        _v_mode = vertical;
    }
    AxisMode horizontal_mode() const { return _h_mode; }
    AxisMode vertical_mode() const { return _v_mode; }
    void set_draw_center(bool on) { _draw_center = on; }
    void set_modulate(Color c) { _modulate = c; }

    // Size of the picture part in use.
    Vec2 source_size() const;
    // The pieces that drawing rect takes, tiles already split (at most MAX_TILES per axis).
    std::vector<Slice> slices(Rect2 rect) const;
    void draw(CanvasItem& item, Rect2 rect) const override;

    // Repeats per axis beyond which a tiled part is stretched instead.
    static constexpr int MAX_TILES = 64;

  protected:
    float _default_margin(Side side) const override { return margin(side); }

  private:
    std::shared_ptr<Texture> _texture;
    Rect2 _region;
    std::array<float, 4> _margin{0, 0, 0, 0};
    AxisMode _h_mode = AxisMode::STRETCH;
    AxisMode _v_mode = AxisMode::STRETCH;
    bool _draw_center = true;
    Color _modulate{1, 1, 1, 1};
};
