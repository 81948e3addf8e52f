/*
 * Sorts the flat ground list of Net by tile and paints the result. Each refresh rebuilds _by_tile
 * and _order together, and drawing and lookups read only those two. A later entry in the list lies
 * above an earlier one on the same tile, while _order sets the order in which tiles are painted.
 */
#include "client/scripts/ground_items.h"

#include <string>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/core/records/ground_item_entry.h"
#include "client/core/server_tile.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace {

// Where the older entries peek out, oldest first, and where the top one lies, from the
// corner of a 24-px icon centred in the tile.
constexpr Vec2 PEEK_AT[GroundItems::PEEK] = {{-3, -3}, {-1, -1}};
constexpr Vec2 TOP_AT{1, 2};

}  // namespace

GroundItems::GroundItems() {
    set_name("GroundItems");
}

void GroundItems::ready() {
    Net::instance().ground_changed.connect(this, [this] { refresh(); });
    // The signal reports only later changes, so what is already lying there has to be read once
    // here.
    refresh();
}

void GroundItems::refresh() {
    _by_tile.clear();
    _order.clear();
    const Json& ground = Net::instance().ground;
    if (ground.is_array()) {
        // Only the top entry and the ones peeking beneath it are kept, so the places are found
        // first and just those entries copied.
        std::map<Vec2i, std::vector<const Json*>> kept;
        // kept holds pointers into ground, which must not change until the copies below are made.
        for (const Json& e : ground) {
            if (!e.is_object()) continue;
            const GroundItemEntry entry(e);
            const Vec2i t{ServerTile::coord(entry.x()), ServerTile::coord(entry.y())};
            auto [it, fresh] = kept.try_emplace(t);
            if (fresh) _order.push_back(t);
            std::vector<const Json*>& list = it->second;
            // The oldest entry makes room for the new one: of a, b, c, d on one tile, b, c and d
            // remain, with d on top.
            if (list.size() == PEEK + 1) list.erase(list.begin());
            list.push_back(&e);
        }
        for (const auto& [t, list] : kept) {
            std::vector<Json>& out = _by_tile[t];
            for (const Json* e : list)
                out.push_back(*e);
        }
    }
    queue_redraw();
}

// The reference holds only until the next refresh, which clears the map; top_at returns a copy
// instead.
const std::vector<Json>& GroundItems::entries_at(Vec2i tile) const {
    static const std::vector<Json> none;
    auto it = _by_tile.find(tile);
    return it == _by_tile.end() ? none : it->second;
}

Json GroundItems::top_at(Vec2i tile) const {
    const std::vector<Json>& list = entries_at(tile);
    return list.empty() ? Json::object() : list.back();
}

void GroundItems::draw() {
    const GameData& data = GameData::instance();
    auto icon = [&](const Json& e, Vec2 at, float alpha) {
        auto tex = data.item_icon(GroundItemEntry(e).item_id());
        if (tex) draw_texture_rect(tex, Rect2(at, {ICON, ICON}), Color(1, 1, 1, alpha));
    };
    const auto font = Font::default_font();
    for (const Vec2i& t : _order) {
        const std::vector<Json>& list = _by_tile[t];
        if (list.empty()) continue;
        const Vec2 b{float(t.x * TILE), float(t.y * TILE)};
        // The centred corner is (32 - 24) / 2 = 4 px in, so the top icon starts at (5, 6) and the
        // older ones at (1, 1) and (3, 3).
        const Vec2 c = b + Vec2{(TILE - ICON) / 2, (TILE - ICON) / 2};
        const size_t older = list.size() - 1;
        // refresh keeps at most PEEK + 1 entries, so i stays within PEEK_AT.
        for (size_t i = 0; i < older; ++i)
            icon(list[i], c + PEEK_AT[i], PEEK_ALPHA);
        const Json& top = list.back();
        icon(top, c + TOP_AT, 1.0f);

        const int64_t qty = GroundItemEntry(top).qty();
        if (qty <= 1) continue;
        const std::string text = std::to_string(qty);
        const float width =
            font ? font->string_width(text, COUNT_SIZE) : string_width(text, COUNT_SIZE);
        const float ascent = font ? font->ascent(COUNT_SIZE) : COUNT_SIZE;
        TextStyle style;
        style.size = COUNT_SIZE;
        style.color = COUNT_COLOR;
        style.outline = COUNT_OUTLINE;
        style.outline_color = COUNT_OUTLINE_COLOR;
        // Aligned to the right, 2 px inside the tile: text 9 px wide starts at x 21 and ends at
        // 30.
        draw_string(b + Vec2{30 - width, 30 - ascent}, text, style);
    }
}
