#pragma once
#include <memory>

#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"

// A picture: a texture, or a region of it, optionally cut into a grid of frames (hframes x
// vframes) of which one is shown; centred on the node or with its top-left corner there,
// moved by offset, mirrored on either axis.
class Sprite : public Node2D {
  public:
    Sprite() = default;
    explicit Sprite(std::shared_ptr<Texture> texture) : _texture(std::move(texture)) {}

    void set_texture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_centered(bool on);
    bool is_centered() const { return _centered; }
    void set_offset(Vec2 offset);
    Vec2 offset() const { return _offset; }
    void set_flip_h(bool on);
    bool is_flipped_h() const { return _flip_h; }
    void set_flip_v(bool on);
    bool is_flipped_v() const { return _flip_v; }
    // Shows only this rectangle of the texture (texture pixels).
    void set_region(bool enabled, Rect2 rect = {});
    bool region_enabled() const { return _region_enabled; }
    Rect2 region_rect() const { return _region; }
    // Frame grid over the texture (or region); at least 1 x 1.
    void set_frames(int hframes, int vframes = 1);
    int hframes() const { return _hframes; }
    int vframes() const { return _vframes; }
    // Frame shown, counted row by row (clamped to the grid).
    void set_frame(int frame);
    int frame() const { return _frame; }

    // Rectangle drawn, in the node's coordinates.
    Rect2 rect() const;

  protected:
    void draw() override;

  private:
    Rect2 _source_rect() const;

    std::shared_ptr<Texture> _texture;
    bool _centered = true;
    Vec2 _offset;
    bool _flip_h = false;
    bool _flip_v = false;
    bool _region_enabled = false;
    Rect2 _region;
    int _hframes = 1;
    int _vframes = 1;
    int _frame = 0;
};
