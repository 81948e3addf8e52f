#pragma once
#include <array>

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

// A flat box: a fill, a border of its own width on each side and rounded corners. Its content
// margins default to the border widths.
class StyleBoxFlat : public StyleBox {
  public:
    StyleBoxFlat() = default;
    // A box with one border width all round and one content margin all round.
    StyleBoxFlat(Color fill, Color border, float border_width, float content_margin);

    void set_bg_color(Color c) { _bg = c; }
    Color bg_color() const { return _bg; }
    void set_border_color(Color c) { _border_color = c; }
    Color border_color() const { return _border_color; }
    void set_border_width(Side side, float w) { _border[side_index(side)] = w < 0 ? 0 : w; }
    void set_border_width_all(float w) { _border.fill(w < 0 ? 0 : w); }
    float border_width(Side side) const { return _border[side_index(side)]; }
    // One radius for all four corners.
    void set_corner_radius_all(float r) { _radius = r < 0 ? 0 : r; }
    float corner_radius() const { return _radius; }
    // Points per rounded corner.
    void set_corner_detail(int n) { _detail = n < 1 ? 1 : (n > 32 ? 32 : n); }
    // Whether the inside is filled (false: border only).
    void set_draw_center(bool on) { _draw_center = on; }

    // Fills, then draws the border over the edge of rect.
    void draw(CanvasItem& item, Rect2 rect) const override;

  protected:
    float _default_margin(Side side) const override { return _border[side_index(side)]; }

  private:
    Color _bg{0.6f, 0.6f, 0.6f, 1.0f};
    Color _border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> _border{0, 0, 0, 0};
    float _radius = 0.0f;
    int _detail = 6;
    bool _draw_center = true;
};
