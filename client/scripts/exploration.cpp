#include "client/scripts/exploration.h"

// Placeholder bodies so dependants build; the full record (file, server copy) replaces them.
Exploration::Exploration(std::string zone_id_, int width_, int height_, std::string)
    : zone_id(std::move(zone_id_)),
      width(width_ > 0 ? width_ : 0),
      height(height_ > 0 ? height_ : 0),
      seen(size_t(width) * size_t(height), 0) {}

void Exploration::reveal(Vec2i center) {
    for (int dy = -HALF_H; dy <= HALF_H; ++dy) {
        for (int dx = -HALF_W; dx <= HALF_W; ++dx) {
            double a = dx / 10.5, b = dy / 6.5;
            if (a * a * a * a + b * b * b * b > 1) continue;
            int x = center.x + dx, y = center.y + dy;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            seen[size_t(y) * size_t(width) + size_t(x)] = 1;
        }
    }
}

bool Exploration::is_seen(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return seen[size_t(y) * size_t(width) + size_t(x)] != 0;
}

double Exploration::fraction() const {
    if (seen.empty()) return 0.0;
    size_t n = 0;
    for (auto c : seen)
        n += c != 0;
    return double(n) / double(seen.size());
}

void Exploration::save() {}

Task<bool> Exploration::load_remote() {
    co_return false;
}

void Exploration::save_remote() {}

std::string Exploration::pack(const std::vector<uint8_t>&) {
    return {};
}

std::vector<uint8_t> Exploration::unpack(std::string_view, size_t count) {
    return std::vector<uint8_t>(count, 0);
}
