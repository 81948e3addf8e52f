/*
 * Measures text and hands out glyph atlases, one per physical size and outline, made on first use
 * and kept as long as the font. Measurements scale the logical size up, read the atlas at that
 * size and divide by the same raster scale.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/utf8.h"

namespace {
float g_raster_scale = 1.0f;
constexpr size_t MAX_FONT_BYTES = 64u << 20;
}  // namespace

Font::Font(std::vector<unsigned char> face) : _face(std::move(face)) {
    static std::atomic<uint64_t> next{1};
    _serial = next++;
}

std::shared_ptr<Font> Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > MAX_FONT_BYTES) return nullptr;
    auto font = std::make_shared<Font>(std::move(bytes));
    // Building a small atlas proves that the face can be used; it stays cached for later.
    if (!font->atlas(10).valid()) return nullptr;
    return font;
}

std::shared_ptr<Font> Font::default_font() {
    // Runs once, and a failed load is kept too: later calls return nullptr without trying again.
    static std::shared_ptr<Font> font = [] {
        auto f = load(DEFAULT_PATH);
        if (!f) Log::error(std::string("Font: default face missing: ") + DEFAULT_PATH);
        return f;
    }();
    return font;
}

void Font::set_raster_scale(float scale) {
    // A rejected value leaves the previous scale, so the divisions by it never meet zero.
    if (std::isfinite(scale) && scale > 0.01f) g_raster_scale = scale;
}

float Font::raster_scale() {
    return g_raster_scale;
}

int Font::physical_size(float size, float scale) {
    float px = size * scale;
    if (!std::isfinite(px)) return 1;
    // Size 10 at scale 1.25 gives 12.5, rounded to 13 pixels.
    return std::clamp(static_cast<int>(std::lround(px)), 1, MAX_PX);
}

GlyphAtlas& Font::atlas(int px_size, int outline) const {
    px_size = std::clamp(px_size, 1, MAX_PX);
    outline = std::clamp(outline, 0, MAX_OUTLINE);
    // Keyed after clamping, so out-of-range requests share the limit's atlas. The reference stays
    // valid as the map grows.
    auto& slot = _atlases[{px_size, outline}];
    if (!slot) slot = std::make_unique<GlyphAtlas>(_face, px_size, outline);
    return *slot;
}

float Font::ascent(float size) const {
    float k = raster_scale();
    return atlas(physical_size(size, k)).ascent() / k;
}

float Font::line_height(float size) const {
    float k = raster_scale();
    return atlas(physical_size(size, k)).height() / k;
}

float Font::advance(char32_t prev, char32_t c, float size) const {
    float k = raster_scale();
    GlyphAtlas& a = atlas(physical_size(size, k));
    return (a.glyph(c, false).advance + a.kerning(prev, c)) / k;
}

float Font::string_width(std::u32string_view text, float size) const {
    float k = raster_scale();
    GlyphAtlas& a = atlas(physical_size(size, k));
    float w = 0.0f;
    char32_t prev = 0;
    for (char32_t c : text) {
        // Kerning belongs to the pair, so prev starts at 0 for the first character.
        w += a.glyph(c, false).advance + a.kerning(prev, c);
        prev = c;
    }
    return w / k;
}

float Font::string_width(std::string_view utf8, float size) const {
    return string_width(Utf8::decode(utf8), size);
}

bool Font::has_glyph(char32_t c) const {
    return atlas(10).has_glyph(c);
}
