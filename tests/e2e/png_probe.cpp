// The pixel probe of the drive roads: whether a screenshot holds a colour near its centre.
//
// usage: png_probe SHOT.png RRGGBB [RADIUS [TOLERANCE]]
//
// Looks at every pixel within RADIUS (default 40) of the picture's centre, where the world
// screen keeps the own figure, for one whose channels each lie within TOLERANCE (default 28) of
// the colour: the light of the zone tints a figure, so an exact match is not to be expected.
// Exit code 0 when one is found; 1, with the nearest colour seen, when none is.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"

namespace {
int channel(const std::string& hex, size_t at) {
    return int(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).size() != 6) {
        std::fprintf(stderr, "usage: %s SHOT.png RRGGBB [RADIUS [TOLERANCE]]\n", argv[0]);
        return 2;
    }
    const std::string hex = argv[2];
    const int want[3] = {channel(hex, 0), channel(hex, 2), channel(hex, 4)};
    const int radius = argc > 3 ? std::atoi(argv[3]) : 40;
    const int tolerance = argc > 4 ? std::atoi(argv[4]) : 28;
    const Image shot = Image::load(argv[1]);
    if (shot.empty()) {
        std::fprintf(stderr, "png_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    const int cx = shot.width() / 2, cy = shot.height() / 2;
    int best = 1 << 30;
    int best_rgb[3] = {0, 0, 0};
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const Color c = shot.get_pixel(x, y);
            const int rgb[3] = {int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f),
                                int(c.b * 255.0f + 0.5f)};
            int worst = 0;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(rgb[k] - want[k]));
            if (worst < best) {
                best = worst;
                for (int k = 0; k < 3; ++k)
                    best_rgb[k] = rgb[k];
            }
        }
    }
    if (best <= tolerance) {
        std::printf("png_probe: %s holds #%s near its centre\n", argv[1], hex.c_str());
        return 0;
    }
    std::fprintf(stderr,
                 "png_probe: no #%s within %d px of the centre of %s; nearest #%02x%02x%02x\n",
                 hex.c_str(), radius, argv[1], best_rgb[0], best_rgb[1], best_rgb[2]);
    return 1;
}
