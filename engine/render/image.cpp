/*
 * Holds pictures as tightly packed RGBA bytes and loads, saves, edits, scales and generates them.
 * Files and memory blocks are decoded by SDL_image and pass through one conversion that checks
 * their size and brings them to the same byte order. Copies and blends share one clipping step, so
 * their row loops need no bounds checks. Failures are reported as an empty picture or false rather
 * than by exceptions of their own.
 */
#include "engine/render/image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/core/log.h"

namespace {
std::once_flag g_img_once;

void init_img() {
    // Pictures may be decoded on several threads at once, so call_once makes the later callers
    // wait until the decoders are set up.
    std::call_once(g_img_once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Takes ownership of the surface and frees it on each path, so callers must not touch it
// afterwards.
Image from_surface(SDL_Surface* surface) {
    if (!surface) return {};
    if (surface->w <= 0 || surface->h <= 0 || surface->w > Image::MAX_SIDE ||
        surface->h > Image::MAX_SIDE) {
        SDL_FreeSurface(surface);
        return {};
    }
    // On a little-endian machine this packed format lies in memory as the bytes R, G, B, A, the
    // order the picture stores.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return {};
    Image image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be wider than its width * 4 bytes, while the
    // picture has no padding.
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + rgba->w * 4,
                  image.data().data() + static_cast<size_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

// Deterministic hash of a lattice point, 0 to 1.
float lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        seed ^ (static_cast<uint32_t>(x) * 374761393u) ^ (static_cast<uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only 24 bits are kept because a float holds such integers exactly, so the result reaches 1
    // but cannot pass it.
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}
}  // namespace

Image::Image(int width, int height) {
    // A refused size leaves width and height at 0 with no data, so callers test empty() instead of
    // catching an error.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return;
    _width = width;
    _height = height;
    _data.assign(static_cast<size_t>(width) * height * 4, 0);
}

void Image::fill(Color color) {
    uint32_t v = color.to_rgba8();
    auto* p = reinterpret_cast<uint32_t*>(_data.data());
    std::fill(p, p + static_cast<size_t>(_width) * _height, v);
}

uint32_t Image::get_rgba8(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    // The top byte is widened to unsigned before the shift, since an alpha of 128 or more would
    // otherwise land in the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

Color Image::get_pixel(int x, int y) const {
    uint32_t v = get_rgba8(x, y);
    return Color::from_rgba8(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
}

void Image::set_rgba8(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    p[0] = rgba & 0xff;
    p[1] = (rgba >> 8) & 0xff;
    p[2] = (rgba >> 16) & 0xff;
    p[3] = rgba >> 24;
}

void Image::set_pixel(int x, int y, Color color) {
    set_rgba8(x, y, color.to_rgba8());
}

namespace {
// Clips a copy of src_rect from a picture of src_size to dst in a picture of dst_size.
bool clip_copy(Vec2i src_size, Vec2i dst_size, Rect2i& r, Vec2i& d) {
    if (r.x < 0) {
        r.w += r.x;
        d.x -= r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.h += r.y;
        d.y -= r.y;
        r.y = 0;
    }
    if (d.x < 0) {
        r.w += d.x;
        r.x -= d.x;
        d.x = 0;
    }
    if (d.y < 0) {
        r.h += d.y;
        r.y -= d.y;
        d.y = 0;
    }
    // Runs after the negative starts are gone. An area wholly past the right or bottom edge gets a
    // size of zero or less here and is rejected.
    r.w = std::min({r.w, src_size.x - r.x, dst_size.x - d.x});
    r.h = std::min({r.h, src_size.y - r.y, dst_size.y - d.y});
    return r.w > 0 && r.h > 0;
}
}  // namespace

void Image::blit(const Image& src, Rect2i r, Vec2i d) {
    if (!clip_copy(src.size(), size(), r, d)) return;
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* s =
            src._data.data() + ((static_cast<size_t>(r.y) + y) * src._width + r.x) * 4;
        uint8_t* t = _data.data() + ((static_cast<size_t>(d.y) + y) * _width + d.x) * 4;
        std::copy(s, s + r.w * 4, t);
    }
}

void Image::blend(const Image& src, Rect2i r, Vec2i d) {
    if (!clip_copy(src.size(), size(), r, d)) return;
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* s =
            src._data.data() + ((static_cast<size_t>(r.y) + y) * src._width + r.x) * 4;
        uint8_t* t = _data.data() + ((static_cast<size_t>(d.y) + y) * _width + d.x) * 4;
        for (int x = 0; x < r.w; ++x, s += 4, t += 4) {
            float sa = s[3] / 255.0f;
            float da = t[3] / 255.0f;
            // Colours are stored unweighted by alpha, so they are weighted for the sum and divided
            // by the combined alpha afterwards. White with alpha 128 over opaque black gives 255 *
            // 128 / 255 = 128 in each colour and alpha 255.
            float oa = sa + da * (1 - sa);
            // Both pixels are fully transparent, and dividing by oa would be a division by zero.
            if (oa <= 0.0f) {
                t[0] = t[1] = t[2] = t[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                float v = (s[c] * sa + t[c] * da * (1 - sa)) / oa;
                t[c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
            t[3] = to_byte(oa);
        }
    }
}

Image Image::region(Rect2i rect) const {
    Rect2i r = rect;
    Vec2i d{0, 0};
    // The target offset in d is dropped, so the result shrinks to the part that exists instead of
    // being padded: an area of 6 x 6 at x = -2 in a 10 x 10 picture comes back as 4 x 6.
    if (!clip_copy(size(), {rect.w, rect.h}, r, d)) return {};
    Image out(r.w, r.h);
    out.blit(*this, r, {0, 0});
    return out;
}

Image Image::resized(int width, int height) const {
    Image out(width, height);
    if (out.empty() || empty()) return out;
    float sx = static_cast<float>(_width) / width;
    float sy = static_cast<float>(_height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres to pixel centres, which is what the two halves are for. Going from 4
        // rows to 2, row 0 samples at 0.5 * 2 - 0.5 = 0.5, midway between source rows 0 and 1, and
        // row 1 samples at 2.5. The clamp repeats the border when enlarging, where the first
        // sample would fall at a negative position.
        float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(_height - 1));
        int y0 = static_cast<int>(fy);
        int y1 = std::min(y0 + 1, _height - 1);
        float ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(_width - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, _width - 1);
            float tx = fx - x0;
            const uint8_t* p00 = _data.data() + (static_cast<size_t>(y0) * _width + x0) * 4;
            const uint8_t* p10 = _data.data() + (static_cast<size_t>(y0) * _width + x1) * 4;
            const uint8_t* p01 = _data.data() + (static_cast<size_t>(y1) * _width + x0) * 4;
            const uint8_t* p11 = _data.data() + (static_cast<size_t>(y1) * _width + x1) * 4;
            uint8_t* o = out._data.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                float top = p00[c] + (p10[c] - p00[c]) * tx;
                float bottom = p01[c] + (p11[c] - p01[c]) * tx;
                o[c] = static_cast<uint8_t>(std::clamp(top + (bottom - top) * ty, 0.0f, 255.0f) +
                                            0.5f);
            }
        }
    }
    return out;
}

void Image::flip_x() {
    // Works on 32-bit units so that whole pixels move and their channels keep their order.
    auto* p = reinterpret_cast<uint32_t*>(_data.data());
    for (int y = 0; y < _height; ++y)
        std::reverse(p + static_cast<size_t>(y) * _width, p + static_cast<size_t>(y + 1) * _width);
}

void Image::flip_y() {
    auto* p = reinterpret_cast<uint32_t*>(_data.data());
    // Stops at half the height, because going on would swap the rows back. With 5 rows it swaps 0
    // with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < _height / 2; ++y) {
        std::swap_ranges(p + static_cast<size_t>(y) * _width,
                         p + static_cast<size_t>(y + 1) * _width,
                         p + static_cast<size_t>(_height - 1 - y) * _width);
    }
}

Image Image::load(const std::string& path) {
    init_img();
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return {};
    return from_surface(IMG_Load_RW(rw, 1));
}

Image Image::decode(const uint8_t* bytes, size_t size) {
    // The upper limit keeps the size within the int that SDL takes.
    if (!bytes || size == 0 || size > (1u << 30)) return {};
    init_img();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) return {};
    return from_surface(IMG_Load_RW(rw, 1));
}

bool Image::save_png(const std::string& path) const {
    if (empty()) return false;
    init_img();
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_data.data()), _width, _height, 32,
                                           _width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    std::string tmp = path + ".tmp";
    bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    // The final name is given only after the whole file was written, so a failed encode cannot
    // damage a picture already stored there.
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        Log::error("Image: could not write " + path);
    }
    return ok;
}

Image Image::from_blended(int w, int h, const std::vector<float>& rgba) {
    Image out(w, h);
    // A list that is too short leaves the remaining pixels transparent, and extra values are
    // ignored.
    const size_t n = std::min(rgba.size(), out.data().size());
    uint8_t* o = out.data().data();
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
    };
    for (size_t i = 0; i + 3 < n; i += 4) {
        const float a = rgba[i + 3];
        if (a <= 0.0f) continue;
        // Undoes the weighting by coverage: red 0.25 at alpha 0.5 is stored as red 128 with alpha
        // 128. Pixels without coverage were skipped above, so the divisor is positive.
        o[i] = byte(rgba[i] / a);
        o[i + 1] = byte(rgba[i + 1] / a);
        o[i + 2] = byte(rgba[i + 2] / a);
        o[i + 3] = byte(a);
    }
    return out;
}

Image Image::radial_gradient(int size, Color inner, Color outer) {
    Image out(size, size);
    if (out.empty()) return out;
    float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            // Distance is measured in half sides and capped at 1, so the corners outside the
            // circle take the outer colour. At size 4 the corner pixel has dx = dy = -0.75, a
            // distance of about 1.06, and becomes 1.
            float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            out.set_pixel(x, y, inner.lerp(outer, t));
        }
    }
    return out;
}

Image Image::seamless_noise(int size, int cells, uint32_t seed) {
    Image out(size, size);
    if (out.empty()) return out;
    cells = std::clamp(cells, 1, size);
    float step = static_cast<float>(size) / cells;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Two octaves; lattice indices wrap at the period so the picture tiles.
            float v = 0.0f, amp = 0.65f;
            int period = cells;
            float st = step;
            for (int o = 0; o < 2; ++o) {
                float fx = x / st, fy = y / st;
                int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                float tx = fx - x0, ty = fy - y0;
                // Smooths the weight so that its slope is zero at the lattice points, which hides
                // the cell borders.
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                // With size 64 and 4 cells, x = 63 lies between lattice columns 3 and 4, and 4
                // wraps to 0, the column that x = 0 starts from.
                int xa = x0 % period, xb = (x0 + 1) % period;
                int ya = y0 % period, yb = (y0 + 1) % period;
                float a = lattice(xa, ya, seed + o), b = lattice(xb, ya, seed + o);
                float c = lattice(xa, yb, seed + o), d = lattice(xb, yb, seed + o);
                v += amp * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
                // The two amplitudes add up to 1, which keeps v between 0 and 1. The period
                // doubles as the step halves, so the finer octave also spans the picture exactly
                // and still tiles.
                amp = 0.35f;
                period *= 2;
                st *= 0.5f;
            }
            out.set_pixel(x, y, Color(v, v, v, 1.0f));
        }
    }
    return out;
}
