// The boss effects' outside inputs against hostile bytes: the strip timing table (any text as
// the file) never crashes and keeps only sane entries, the cut of any sheet by any entry stays
// inside it, and a band warning from hostile tiles, widths and paths stays within its caps.
// fuzz-link: engine_scene engine_render engine_host engine_io engine_core
// fuzz-source: client/scripts/boss_strips.cpp client/scripts/boss_marks.cpp
// fuzz-source: client/scripts/fx_node.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/boss_marks.h"
#include "client/scripts/boss_strips.h"
#include "engine/core/log.h"
#include "engine/io/json.h"

namespace {

int clamp_int(const Json& v) {
    if (!is_number(v)) return 0;
    const int64_t n = as_int(v);
    return static_cast<int>(n < -2000000000 ? -2000000000 : n > 2000000000 ? 2000000000 : n);
}

Vec2i tile_of(const Json& v) {
    if (!v.is_array() || v.size() < 2) return {};
    return {clamp_int(v[0]), clamp_int(v[1])};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::set_level(Log::Level::NONE);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    BossStrips::reset();
    BossStrips::source() = [text] { return std::optional<std::string>(text); };
    for (const char* name : {"boss_fenda", "boss_gelo", "", "x"}) {
        const auto entry = BossStrips::entry(name);
        if (entry &&
            (entry->frames < 1 || entry->columns < 1 || entry->frames > BossStrips::MAX_FRAMES ||
             entry->columns > BossStrips::MAX_FRAMES))
            std::abort();
        for (const auto& [w, h] : {std::pair{96, 32}, std::pair{1, 4096}, std::pair{0, 0}}) {
            const BossStrips::Layout cut = BossStrips::layout_of(entry, w, h);
            if (cut.side < 1 || cut.columns < 1 || cut.rows < 1 || cut.frames < 1 ||
                cut.frames > cut.columns * cut.rows)
                std::abort();
        }
    }
    const auto doc = JsonIo::parse(text);
    if (!doc || !doc->is_object()) return 0;
    std::vector<Vec2i> path;
    for (const Json& p : jarr(*doc, "path")) {
        if (path.size() >= BossMarks::MAX_PATH) break;
        path.push_back(tile_of(p));
    }
    const std::vector<Vec2i> tiles = BossMarks::line_tiles(
        tile_of(jget(*doc, "from")), tile_of(jget(*doc, "line")), jint(*doc, "w", 0), path);
    if (tiles.empty() || tiles.size() > BossMarks::MAX_BAND_TILES) std::abort();
    return 0;
}
