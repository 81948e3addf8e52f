/*
 * Turns code points of one opened font into cached advances and, on request, trimmed white bitmaps
 * with the offset to draw them at. When the font could not be opened, look-ups answer with zeros
 * or blank glyphs and do not reach SDL_ttf. A glyph entry is filled in two stages, the advance on
 * the first request and the bitmap on the first request that asks for one.
 */
#include "engine/render/glyph_atlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

GlyphAtlas::GlyphAtlas(const std::vector<unsigned char>& face, int px_size, int outline)
    : _px(px_size), _outline(outline) {
    if (face.empty()) return;
    if (!TTF_WasInit() && TTF_Init() != 0) return;
    SDL_RWops* rw = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
    if (!rw) return;
    // The 1 hands the stream to SDL_ttf, which closes it with the font or when opening fails.
    _font = TTF_OpenFontRW(rw, 1, px_size);
    if (!_font) return;
    if (outline > 0) TTF_SetFontOutline(_font, outline);
    _ascent = static_cast<float>(TTF_FontAscent(_font));
    _height = static_cast<float>(TTF_FontHeight(_font));
}

GlyphAtlas::~GlyphAtlas() {
    if (_font) TTF_CloseFont(_font);
}

bool GlyphAtlas::has_glyph(char32_t c) {
    return _font && TTF_GlyphIsProvided32(_font, c) != 0;
}

float GlyphAtlas::kerning(char32_t a, char32_t b) {
    if (!_font || a == 0) return 0.0f;
    // The pair is ordered, with the left code point in the high 32 bits: 'A' then 'V' is
    // 0x0000004100000056, and 'V' then 'A' is a separate entry.
    uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
    auto it = _kerning.find(key);
    if (it != _kerning.end()) return it->second;
    // Bounded: a hostile text of many distinct pairs cannot grow the table without end.
    if (_kerning.size() > 65536) _kerning.clear();
    float k = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, a, b));
    _kerning.emplace(key, k);
    return k;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t c, bool bitmap) {
    // Entries are not erased and unordered_map keeps its elements in place when it grows, so
    // references returned earlier stay valid through later calls.
    auto [it, fresh] = _glyphs.try_emplace(c);
    Glyph& g = it->second;
    if (!_font) return g;
    char32_t shown = c;
    if (c != '\n' && c != '\t' && !has_glyph(c)) shown = has_glyph(0xfffd) ? 0xfffd : U'?';
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (fresh) {
        if (TTF_GlyphMetrics32(_font, shown, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            g.advance = static_cast<float>(advance);
        }
        if (c == '\t') g.advance = g.advance * 4;
    }
    if (!bitmap || g.rasterised) return g;
    // Set before the work is done, so a blank glyph or a failed rendering is not tried again on
    // each draw.
    g.rasterised = true;
    if (c == '\n' || c == '\t' || c == ' ') return g;
    // Measured again because the advance may have been cached by an earlier call, which leaves
    // minx at 0 here.
    TTF_GlyphMetrics32(_font, shown, &minx, &maxx, &miny, &maxy, &advance);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(_font, shown, SDL_Color{255, 255, 255, 255});
    if (!s) return g;
    SDL_Surface* argb = s;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!argb) return g;
    }
    SDL_LockSurface(argb);
    // The box starts inside out, so a surface with no covered pixel keeps x1 < x0 and yields no
    // texture.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 >= x0) {
        Image img(x1 - x0 + 1, y1 - y0 + 1);
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = x0; x <= x1; ++x) {
                uint32_t a = row[x] >> 24;
                img.set_rgba8(x - x0, y - y0, 0x00ffffffu | (a << 24));
            }
        }
        g.texture = Texture::create(img);
        g.coverage = std::move(img);
        // The glyph's surface puts the pen at x = max(0, -minx) and the line top at y = 0; an
        // outlined surface is grown by the outline on every side.
        float pen_x = static_cast<float>(std::max(0, -minx) + _outline);
        // With minx = -2 and an outline of 1 the pen is at x = 3, so a first covered column of 1
        // gives an offset of -2.
        g.offset = {x0 - pen_x, static_cast<float>(y0 - _outline)};
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return g;
}
