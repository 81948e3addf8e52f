/*
 * Holds the CPU copy of a texture page as a list of placed pieces, which the renderer reads to
 * fill the GPU texture. Packing appends to that list, while emptying or replacing it raises the
 * epoch to show that earlier uploads no longer match. Destroyed pages leave their GPU handles in a
 * mutex-guarded list for take_released to collect.
 */
#include "engine/render/texture_page.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
std::atomic<uint64_t> g_serial{1};
std::mutex g_released_mutex;
std::vector<std::pair<uint32_t, uint64_t>> g_released;
}  // namespace

TexturePage::TexturePage(int width, int height, bool shared)
    : _width(width), _height(height), _shared(shared), _serial(g_serial++), _packer(width, height) {
    _reset();
}

TexturePage::~TexturePage() {
    if (gpu_handle != 0) {
        std::lock_guard lock(g_released_mutex);
        g_released.emplace_back(gpu_handle, gpu_generation);
    }
}

std::vector<std::pair<uint32_t, uint64_t>> TexturePage::take_released() {
    std::lock_guard lock(g_released_mutex);
    // The swap empties the list under the lock, so a handle is given out only once.
    return std::exchange(g_released, {});
}

void TexturePage::_reset() {
    _packer.reset();
    _pieces.clear();
    ++_epoch;
    if (_shared) {
        Image white(4, 4);
        white.fill(Color(1, 1, 1, 1));
        // The white spot goes in first, while the packer is empty. Its centre lies 2 pixels from
        // each edge of the 4x4 square, so linear sampling there reads only white.
        auto r = _packer.insert(4, 4);
        if (r) {
            _pieces.push_back({{r->x, r->y}, std::move(white)});
            _white_uv = {(r->x + 2.0f) / _width, (r->y + 2.0f) / _height};
        }
    }
}

void TexturePage::release() {
    // The last region to go frees the packer's space all at once; single regions are not given
    // back before that.
    if (--_live <= 0) {
        _live = 0;
        if (_shared) _reset();
    }
}

std::optional<Rect2i> TexturePage::pack(const Image& image) {
    if (image.empty()) return std::nullopt;
    auto spot = _packer.insert(image.width() + 2, image.height() + 2);
    if (!spot) return std::nullopt;
    // The border repeats the edge pixels, so linear filtering never reaches a neighbour.
    Image padded(image.width() + 2, image.height() + 2);
    int w = image.width(), h = image.height();
    padded.blit(image, {0, 0, w, h}, {1, 1});
    padded.blit(image, {0, 0, w, 1}, {1, 0});
    padded.blit(image, {0, h - 1, w, 1}, {1, h + 1});
    // The side columns are copied from the padded image at full height, after the top and bottom
    // rows, so the corners get filled too. A 3x2 picture pads to 5x4: column 1 goes to column 0
    // and column 3 to column 4.
    padded.blit(padded, {1, 0, 1, h + 2}, {0, 0});
    padded.blit(padded, {w, 0, 1, h + 2}, {w + 1, 0});
    _pieces.push_back({{spot->x, spot->y}, std::move(padded)});
    return Rect2i{spot->x + 1, spot->y + 1, w, h};
}

void TexturePage::set_whole(Image image) {
    _pieces.clear();
    ++_epoch;
    _pieces.push_back({{0, 0}, std::move(image)});
}

Image TexturePage::read(Rect2i rect) const {
    Image out(rect.w, rect.h);
    if (out.empty()) return out;
    for (const Piece& piece : _pieces) {
        const int x0 = std::max(rect.x, piece.at.x), y0 = std::max(rect.y, piece.at.y);
        const int x1 = std::min(rect.x + rect.w, piece.at.x + piece.image.width());
        const int y1 = std::min(rect.y + rect.h, piece.at.y + piece.image.height());
        // A piece that misses the rectangle, or only touches its edge, adds no pixels.
        if (x1 <= x0 || y1 <= y0) continue;
        out.blit(piece.image, {x0 - piece.at.x, y0 - piece.at.y, x1 - x0, y1 - y0},
                 {x0 - rect.x, y0 - rect.y});
    }
    return out;
}
