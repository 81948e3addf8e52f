// The stand-in's reading of a zone's ground against hostile map documents: it never crashes or
// grows past its capped side, the start cell lies inside the map and is open whenever any cell
// is, and steps are judged inside the grid only. The tileset is the document itself when it
// names one, so that solid tiles come from the same bytes.
// fuzz-link: engine_io
// fuzz-source: tests/standin/standin_zone.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/json.h"
#include "tests/standin/standin_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto doc = JsonIo::parse_object(input);
    if (!doc) return 0;
    const StandinZone z = StandinZone::from_map(
        "fuzz", *doc,
        [&](const std::string&) -> std::optional<Json> { return jobj(*doc, "tileset"); });
    if (z.width() < 0 || z.width() > StandinZone::MAX_SIDE || z.height() < 0 ||
        z.height() > StandinZone::MAX_SIDE)
        std::abort();
    if (z.width() > 0 && z.height() > 0 && z.width() * z.height() <= 64 * 64) {
        bool any = false;
        for (int y = 0; y < z.height() && !any; ++y)
            for (int x = 0; x < z.width() && !any; ++x)
                any = z.open(x, y);
        if (any && !z.open(z.start_x(), z.start_y())) std::abort();
    }
    if (z.open(-1, 0) || z.open(0, -1) || z.open(z.width(), 0) || z.open(0, z.height()))
        std::abort();
    return 0;
}
