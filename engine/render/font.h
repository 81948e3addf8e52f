#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/glyph_atlas.h"

// A font face. Sizes are logical pixels; glyphs are rasterised at the physical size (logical size
// times the raster scale) so that text stays sharp, and every measurement is taken from those
// physical metrics divided by the scale, so that what is measured is what is drawn.
// Main thread only.
class Font {
  public:
    static constexpr int MAX_OUTLINE = 5;
    static constexpr int MAX_PX = 256;
    // The face the client uses: it covers Portuguese and the symbols of the texts.
    static constexpr const char* DEFAULT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Reads a TrueType file; nullptr when it cannot be read or opened.
    static std::shared_ptr<Font> load(const std::string& path);
    // The default face (loaded once); nullptr when it is missing (text then draws nothing).
    static std::shared_ptr<Font> default_font();

    // Logical-to-physical factor of the window (set by the renderer each frame; 1 by default).
    static void set_raster_scale(float scale);
    static float raster_scale();

    // Physical pixel size for a logical size at the raster scale (1 to MAX_PX).
    static int physical_size(float size, float scale);
    // Glyphs at a physical size and outline width (0 to MAX_OUTLINE).
    GlyphAtlas& atlas(int px_size, int outline = 0) const;

    // Distance from the line top to the baseline, logical pixels.
    float ascent(float size) const;
    // Height of one line, logical pixels.
    float line_height(float size) const;
    // Advance width of the text, logical pixels (kerning included).
    float string_width(std::string_view utf8, float size) const;
    float string_width(std::u32string_view text, float size) const;
    // Advance of one code point after prev (0 = none), logical pixels.
    float advance(char32_t prev, char32_t c, float size) const;
    // True when the face has a glyph of its own for the code point.
    bool has_glyph(char32_t c) const;

    explicit Font(std::vector<unsigned char> face);
    // Unique number of this face for the run (a face made where a freed one lived gets another).
    uint64_t serial() const { return _serial; }

  private:
    uint64_t _serial = 0;
    std::vector<unsigned char> _face;
    mutable std::map<std::pair<int, int>, std::unique_ptr<GlyphAtlas>> _atlases;
};
