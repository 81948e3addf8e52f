/*
 * Turns a strip name and a sheet's pixel size into the grid its frames are cut by. `entry` fills a
 * function-local table through `_load` whenever that table is empty, and `layout_of` fits the
 * entry to the real sheet, so that no divisor is zero and the frame count stays within the grid.
 * The table, the text source and the read counter are shared statics without a lock.
 */
#include "client/scripts/boss_strips.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"

namespace {

int g_reads = 0;
// The table file is small; anything bigger is not ours.
constexpr size_t MAX_TABLE_BYTES = 64 * 1024;

}  // namespace

std::unordered_map<std::string, BossStrips::Entry>& BossStrips::_table() {
    static std::unordered_map<std::string, Entry> table;
    return table;
}

std::function<std::optional<std::string>()>& BossStrips::source() {
    static std::function<std::optional<std::string>()> fn = [] {
        return Vfs::instance().read_data(TABLE);
    };
    return fn;
}

void BossStrips::reset() {
    _table().clear();
    g_reads = 0;
}

int BossStrips::reads() {
    return g_reads;
}

void BossStrips::_load() {
    ++g_reads;
    auto& table = _table();
    // An empty function counts as no text; calling it would throw.
    const std::optional<std::string> text = source() ? source()() : std::nullopt;
    if (!text) return;
    const std::optional<Json> doc = JsonIo::parse_object(*text, MAX_TABLE_BYTES);
    if (!doc) {
        Log::warn("fx: the boss strip table is not a JSON object; strips play as one row");
        return;
    }
    for (const auto& [name, pair] : doc->items()) {
        if (!pair.is_array() || pair.size() < 2 || !is_number(pair[0]) || !is_number(pair[1]))
            continue;
        const int64_t frames = as_int(pair[0]);
        const int64_t columns = as_int(pair[1]);
        // Compared while still 64 bits wide, so the casts below cannot wrap a huge count into a
        // small one. A refused row is skipped alone.
        if (frames < 1 || columns < 1 || frames > MAX_FRAMES || columns > MAX_FRAMES) continue;
        table[name] = {static_cast<int>(frames), static_cast<int>(columns)};
    }
}

std::optional<BossStrips::Entry> BossStrips::entry(std::string_view name) {
    // A table whose rows were all refused looks unread too, so later calls read it again.
    if (_table().empty()) _load();
    const auto it = _table().find(std::string(name));
    if (it == _table().end()) return std::nullopt;
    return it->second;
}

BossStrips::Layout BossStrips::layout_of(std::optional<Entry> entry, int width, int height) {
    Layout cut;
    width = std::max(1, width);
    height = std::max(1, height);
    if (!entry) {
        cut.side = height;
        cut.columns = std::max(1, width / height);
        cut.frames = cut.columns;
        return cut;
    }
    cut.columns = std::clamp(entry->columns, 1, width);
    cut.side = std::max(1, width / cut.columns);
    // A 256 x 128 sheet with the entry {7, 4} gives side 64, 2 rows and 7 frames of 8 cells.
    cut.rows = std::max(1, height / cut.side);
    // A count beyond the sheet would show empty cells.
    cut.frames = std::clamp(entry->frames, 1, cut.columns * cut.rows);
    return cut;
}

float BossStrips::k(float r, float px) {
    // The negated test also catches a NaN `px`. With r 50 and px 20 the ratio 2.5 rounds to 3.
    if (!(px > 0.0f) || !std::isfinite(r)) return 1.0f;
    return std::max(1.0f, std::round(r / px));
}
