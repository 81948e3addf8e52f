#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2i.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

// Whole lines of text composed once into one picture, for texts that stay the same for long
// (the names over a crowd of figures): a line then costs the driver one quad instead of two per
// glyph. The picture holds every pass (shadow, outline, fill) blended as the renderer would blend
// the glyphs one by one, at the physical size it was made for. Main thread only.
class TextPictures {
  public:
    // Pictures kept at most; past it, those not drawn lately are let go.
    static constexpr size_t MAX_PICTURES = 2048;
    // Frames a picture outlives its last use once the cache is over its bound.
    static constexpr uint64_t IDLE_FRAMES = 300;
    // Texts longer than this, or pictures wider or taller than a packed texture, are drawn
    // glyph by glyph.
    static constexpr size_t MAX_TEXT = 256;

    // What a picture is made of: the line, its face and physical size, and each pass's colour.
    struct Key {
        // Font::serial() of the face.
        uint64_t font = 0;
        int px = 0;
        int outline_px = 0;
        std::string_view text;
        Color color;
        Color outline_color;
        Color shadow_color;
        // Shadow shift in physical pixels.
        Vec2i shadow_px;
    };
    // One glyph of one pass: its coverage, where its top-left lands in physical pixels from the
    // line's pen start, and the pass colour.
    struct Placement {
        const Image* coverage = nullptr;
        Vec2i at;
        Color color;
    };
    struct Picture {
        std::shared_ptr<Texture> texture;
        // Top-left of the picture from the line's pen start, physical pixels.
        Vec2i origin;
    };

    static TextPictures& shared();

    // The picture of the key, or nullptr when none was made yet; a picture without a texture
    // means the line is drawn glyph by glyph (too big for one).
    const Picture* find(const Key& key);
    // Composes the placements (in drawing order) into the key's picture; nullptr when the
    // picture would be too big or empty (the caller then draws glyph by glyph).
    const Picture* make(const Key& key, const std::vector<Placement>& placements);
    // Pixels of a composition, without keeping it (tests).
    static Image compose(const std::vector<Placement>& placements, Vec2i& origin);

    // Counts a frame and lets go of idle pictures when the cache is over its bound.
    void next_frame();
    size_t size() const { return _pictures.size(); }
    // Forgets every picture.
    void clear() { _pictures.clear(); }

  private:
    struct Entry {
        std::string text;
        Key key;  // its text points into `text`
        Picture picture;
        uint64_t used = 0;
    };
    static uint64_t _hash(const Key& key);
    static bool _same(const Key& a, const Key& b);

    std::unordered_map<uint64_t, std::unique_ptr<Entry>> _pictures;
    uint64_t _frame = 0;
};
