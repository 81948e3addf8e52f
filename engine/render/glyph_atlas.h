#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"
#include "engine/core/vec2.h"

struct _TTF_Font;

// The glyphs of one face at one physical pixel size and outline width. Metrics come without a
// bitmap; bitmaps are rasterised on first draw and packed into the shared atlas pages. Main
// thread only.
class GlyphAtlas {
  public:
    struct Glyph {
        float advance = 0.0f;
        bool rasterised = false;
        // Bitmap (white, coverage in alpha); nullptr for blank glyphs.
        std::shared_ptr<Texture> texture;
        // Top-left of the bitmap from (pen x, line top), in pixels.
        Vec2 offset;
        // The bitmap's own pixels, for composing whole lines (TextPictures).
        Image coverage;
    };

    // Opens the face from bytes that outlive the atlas; check valid().
    GlyphAtlas(const std::vector<unsigned char>& face, int px_size, int outline);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool valid() const { return _font != nullptr; }
    int px_size() const { return _px; }
    int outline() const { return _outline; }
    float ascent() const { return _ascent; }
    float height() const { return _height; }

    // Metrics of a code point (a replacement glyph when the face lacks it); with bitmap = true
    // the bitmap is made too.
    const Glyph& glyph(char32_t c, bool bitmap);
    // Kerning between two code points, in pixels.
    float kerning(char32_t a, char32_t b);
    // True when the face has a glyph of its own for the code point.
    bool has_glyph(char32_t c);

  private:
    _TTF_Font* _font = nullptr;
    int _px = 0;
    int _outline = 0;
    float _ascent = 0.0f;
    float _height = 0.0f;
    std::unordered_map<char32_t, Glyph> _glyphs;
    // Kerning asked of the face once per pair (the face's look-up is slow).
    std::unordered_map<uint64_t, float> _kerning;
};
