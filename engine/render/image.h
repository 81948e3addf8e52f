#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2i.h"

// A picture in memory: 8-bit RGBA, rows top to bottom, no padding. Decoding and every
// operation here need no GL and are safe on background workers (each image on one thread).
class Image {
  public:
    // Largest side accepted from a file or a request; bigger ones are refused as hostile.
    static constexpr int MAX_SIDE = 16384;

    Image() = default;
    // A transparent black picture of that size (empty when a side is not positive or too big).
    Image(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    Vec2i size() const { return {_width, _height}; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    // RGBA bytes, width * height * 4.
    const std::vector<uint8_t>& data() const { return _data; }
    std::vector<uint8_t>& data() { return _data; }

    // Sets every pixel to the colour.
    void fill(Color color);
    // The pixel's colour; transparent black outside the picture.
    Color get_pixel(int x, int y) const;
    // Packed RGBA (red in the lowest byte); 0 outside.
    uint32_t get_rgba8(int x, int y) const;
    // Writes a pixel; ignored outside the picture.
    void set_pixel(int x, int y, Color color);
    void set_rgba8(int x, int y, uint32_t rgba);
    // Copies the source area to dst (replacing pixels), clipped to both pictures.
    void blit(const Image& src, Rect2i src_rect, Vec2i dst);
    // Draws the source area over this picture at dst with alpha blending, clipped.
    void blend(const Image& src, Rect2i src_rect, Vec2i dst);
    // A copy of an area (clipped; empty when nothing is left).
    Image region(Rect2i rect) const;
    // A copy scaled to the new size with bilinear filtering.
    Image resized(int width, int height) const;
    void flip_x();
    void flip_y();

    // Reads a PNG or JPEG file; an empty image when it is missing or unreadable.
    static Image load(const std::string& path);
    // Decodes PNG or JPEG bytes; empty when they do not decode.
    static Image decode(const uint8_t* bytes, size_t size);
    // Writes a PNG through a temporary file; false on failure.
    bool save_png(const std::string& path) const;

    // A w x h picture from colours blended over transparent in floats (RGBA, 0..1, colour
    // weighted by coverage): each pixel's colour is divided by its alpha again.
    static Image from_blended(int w, int h, const std::vector<float>& rgba);
    // A square radial gradient: inner colour at the centre fading to outer at the edge.
    static Image radial_gradient(int size, Color inner, Color outer);
    // A noise picture that tiles without seams (value noise on a period-wrapped grid).
    static Image seamless_noise(int size, int cells, uint32_t seed);

  private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
};
