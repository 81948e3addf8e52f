#include "client/scripts/boss_strips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "client/core/game_data.h"
#include "client/scripts/fx_node.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace {

int g_reads = 0;
// The table file is small; anything bigger is not ours.
constexpr size_t MAX_TABLE_BYTES = 64 * 1024;

void show(Node* parent, const std::shared_ptr<Texture>& tex, BossStrips::Layout cut, Vec2 pos,
          double fps, Vec2 toward, float scale, float alpha, int z) {
    auto* s = parent->add<Sprite>(tex);
    s->set_frames(cut.columns, cut.rows);
    s->set_frame(0);
    s->set_texture_filter(TextureFilter::NEAREST);
    s->set_position(pos);
    s->set_z_index(z);
    s->set_scale({scale, scale});
    s->set_modulate(Color(1, 1, 1, alpha));
    if (toward != Vec2{}) {
        if (toward.x < 0.0f) {
            // Mirrored rather than turned past a quarter, so it is never upside down.
            s->set_flip_h(true);
            s->set_rotation(-Vec2(-toward.x, toward.y).angle());
        } else {
            s->set_rotation(toward.angle());
        }
    }
    auto tw = Tween::create(s);
    const int n = cut.frames;
    if (n > 1) {
        tw->tween_method<float>(
            [s, n](float f) { s->set_frame(std::min(n - 1, static_cast<int>(f + 1e-4f))); }, 0.0f,
            static_cast<float>(n - 1), (n - 1) / fps);
    }
    tw->interval(1.0 / fps);
    tw->callback([s] { s->queue_free(); });
}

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
        if (frames < 1 || columns < 1 || frames > MAX_FRAMES || columns > MAX_FRAMES) continue;
        table[name] = {static_cast<int>(frames), static_cast<int>(columns)};
    }
}

std::optional<BossStrips::Entry> BossStrips::entry(std::string_view name) {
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
    cut.rows = std::max(1, height / cut.side);
    // A count beyond the sheet would show empty cells.
    cut.frames = std::clamp(entry->frames, 1, cut.columns * cut.rows);
    return cut;
}

float BossStrips::k(float r, float px) {
    if (!(px > 0.0f) || !std::isfinite(r)) return 1.0f;
    return std::max(1.0f, std::round(r / px));
}

bool BossStrips::play(Node* parent, std::string_view name, Vec2 pos, double fps, Vec2 toward,
                      float scale, float alpha, int z, double delay) {
    if (!parent) return false;
    auto tex = GameData::instance().art("fx", std::string(name) + ".png");
    if (!tex) return false;
    const Layout cut = layout_of(entry(name), tex->width(), tex->height());
    if (!(fps > 0.0) || !std::isfinite(fps)) fps = 16.0;
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    FxNode::later(parent, delay, [parent, tex, cut, pos, fps, toward, scale, alpha, z] {
        show(parent, tex, cut, pos, fps, toward, scale, alpha, z);
    });
    return true;
}
