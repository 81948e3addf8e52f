/*
 * Turns a zone map and one tile into the single action a player standing there is offered: a
 * prompt text plus at most one follow-up, such as an NPC, a node, steps to walk or a message.
 * context() tries its rules in a fixed order and returns at the first match, so moving a rule
 * changes which action wins where several apply. Doors and rooms are worked out from blocked tiles
 * on each call by door_of() and building_at(), and the talking, entering and leaving rules all
 * rest on these two. Nothing is cached, so a changed map or node set shows in the next call.
 */
#include "client/scenes/world/world_interaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/rift_portals.h"
#include "engine/io/json.h"

namespace {

// The "not found" result of door_of() and node_next_to(). Compare with it before adding an offset,
// because NONE plus a step looks like an ordinary tile.
constexpr Vec2i NONE{-1, -1};

// Right and bottom edges are exclusive: x 4 with width 3 covers 4 to 6, and a zero width or height
// contains nothing.
bool inside(const Rect2i& r, Vec2i t) {
    return t.x >= r.x && t.x < r.x + r.w && t.y >= r.y && t.y < r.y + r.h;
}

bool open_air(std::string_view service) {
    return std::find(WorldInteraction::OPEN_AIR.begin(), WorldInteraction::OPEN_AIR.end(),
                     service) != WorldInteraction::OPEN_AIR.end();
}

bool begins(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string tr(std::string_view text) {
    return Lang::instance().t(text);
}

TileContext with_text(std::string text) {
    TileContext c;
    c.text = std::move(text);
    return c;
}

}  // namespace

// ---- Talking reach ---------------------------------------------------------------------------

bool WorldInteraction::can_talk(const ZoneMap& map, Vec2i npc_tile, Vec2i player_tile,
                                bool around) {
    const Vec2i d = npc_tile - player_tile;
    const int ax = std::abs(d.x), ay = std::abs(d.y);
    // A maximum of 1 covers the eight neighbours but not the NPC's own tile. Without the flag, a
    // diagonal neighbour falls through to the straight-line test and fails there.
    if (around && std::max(ax, ay) == 1) return room_of(map, player_tile) == room_of(map, npc_tile);
    const int steps = ax + ay;
    // Rejecting zero steps also rules out the NPC's own tile. After this line exactly one of ax
    // and ay is non-zero.
    if (steps < 1 || steps > COUNTER_REACH || (ax != 0 && ay != 0)) return false;
    // Dividing by its own absolute value leaves only the sign: d (0, -3) gives unit (0, -1). The
    // zero checks prevent a division by zero on the other axis.
    const Vec2i unit{d.x == 0 ? 0 : d.x / ax, d.y == 0 ? 0 : d.y / ay};
    // Only a counter may stand between: every tile strictly between must be blocked.
    for (int k = 1; k < steps; ++k) {
        if (!MapLoader::is_blocked(map, player_tile + Vec2i{unit.x * k, unit.y * k})) return false;
    }
    // Rooms are compared by address, so both lookups must use the same map. Two nulls are equal,
    // which lets outdoor tiles match each other.
    return room_of(map, player_tile) == room_of(map, npc_tile);
}

std::vector<Vec2i> WorldInteraction::talk_spots(const ZoneMap& map, Vec2i npc_tile, bool around) {
    std::vector<Vec2i> out;
    for (int y = npc_tile.y - COUNTER_REACH; y <= npc_tile.y + COUNTER_REACH; ++y) {
        for (int x = npc_tile.x - COUNTER_REACH; x <= npc_tile.x + COUNTER_REACH; ++x) {
            const Vec2i t{x, y};
            // can_talk() does not test whether the player's own tile is free, so blocked tiles are
            // dropped here.
            if (t == npc_tile || MapLoader::is_blocked(map, t)) continue;
            if (can_talk(map, npc_tile, t, around)) out.push_back(t);
        }
    }
    return out;
}

const ZoneNpc* WorldInteraction::npc_next_to(const ZoneMap& map, Vec2i tile) {
    for (const ZoneNpc& npc : map.npcs) {
        if (can_talk(map, npc.tile, tile, is_around(npc))) return &npc;
    }
    return nullptr;
}

bool WorldInteraction::is_around(const ZoneNpc& npc) {
    return jbool(GameData::instance().npc_kind(npc.kind), "around", false);
}

// ---- Nodes -----------------------------------------------------------------------------------

Vec2i WorldInteraction::node_next_to(const ZoneMap& map, Vec2i tile) {
    for (Vec2i n : NEIGHBORS) {
        if (map.nodes.count(tile + n)) return tile + n;
    }
    return NONE;
}

std::string WorldInteraction::node_name(std::string_view kind) {
    if (!Net::instance().known_nodes.contains(kind)) return "?";
    const Json& entry = jobj(jobj(GameData::instance().gathering, "node_kinds"), kind);
    return tr(jstr(entry, "name", kind));
}

// ---- Buildings -------------------------------------------------------------------------------

Vec2i WorldInteraction::door_of(const ZoneMap& map, const Rect2i& r) {
    const int bottom = r.y + r.h - 1;
    for (int x = r.x; x < r.x + r.w; ++x) {
        // With a bottom row at y 8 and free tiles at x 12 and 13 on rows 7 and 8, a blocked (11,
        // 8) makes (12, 8) the door. 13 never qualifies, as its left neighbour is free, so a wide
        // opening yields its left tile.
        if (!MapLoader::is_blocked(map, {x, bottom}) &&
            !MapLoader::is_blocked(map, {x, bottom - 1}) &&
            MapLoader::is_blocked(map, {x - 1, bottom})) {
            return {x, bottom};
        }
    }
    return NONE;
}

const ZoneMap::Building* WorldInteraction::building_at(const ZoneMap& map, Vec2i t) {
    for (const ZoneMap::Building& b : map.buildings) {
        if (open_air(b.service)) continue;
        const Rect2i& r = b.rect;
        // The bottom row is left out: y 5 with height 4 gives rows 5 to 7 as the room, while row
        // 8, holding the door, is not part of it.
        if (t.x < r.x || t.x >= r.x + r.w || t.y < r.y || t.y >= r.y + r.h - 1) continue;
        if (door_of(map, r) != NONE) return &b;
    }
    return nullptr;
}

const ZoneMap::Building* WorldInteraction::area_at(const ZoneMap& map, Vec2i t) {
    for (const ZoneMap::Building& b : map.buildings) {
        if (!inside(b.rect, t)) continue;
        // A building with a door is passed over even when the tile lies on its bottom row, so it
        // gets no use prompt from there.
        if (open_air(b.service) || door_of(map, b.rect) == NONE) return &b;
    }
    return nullptr;
}

const ZoneMap::Building* WorldInteraction::room_of(const ZoneMap& map, Vec2i tile) {
    return building_at(map, tile);
}

const ZoneNpc* WorldInteraction::responsible_of(const ZoneMap& map,
                                                const ZoneMap::Building& building) {
    for (const ZoneNpc& npc : map.npcs) {
        // Unlike building_at(), this test includes the bottom row.
        if (!inside(building.rect, npc.tile)) continue;
        if (!jbool(GameData::instance().npc_kind(npc.kind), "helper", false)) return &npc;
    }
    return nullptr;
}

bool WorldInteraction::is_workshop_service(std::string_view service) {
    if (service.empty()) return false;
    for (const Json& station : GameData::instance().stations) {
        if (jstr(station, "building_service") == service) return true;
    }
    return false;
}

std::string_view WorldInteraction::service_ready(std::string_view service) {
    for (const auto& [id, notice] : SERVICE_READY) {
        if (id == service) return notice;
    }
    return "";
}

TileContext WorldInteraction::_use(const ZoneMap& map, const ZoneMap::Building& b) {
    // The workshop test comes first, so a workshop offers crafting even when a responsible NPC
    // stands inside.
    if (is_workshop_service(b.service)) {
        TileContext c = with_text(TextFormat::fill(tr("Produzir: %s"), b.name));
        c.craft_service = b.service;
        return c;
    }
    if (const ZoneNpc* npc = responsible_of(map, b)) {
        TileContext c = with_text(TextFormat::fill(tr("Falar com: %s"), _npc_name(*npc)));
        // Fills talk, not npc: this NPC is chosen by building and may be out of talking reach,
        // whereas context() fills npc only after can_talk() has held.
        c.talk = *npc;
        return c;
    }
    TileContext c = with_text(TextFormat::fill(tr("Usar: %s"), b.name));
    if (const std::string_view notice = service_ready(b.service); !notice.empty())
        c.message = tr(notice);
    return c;
}

// ---- Names and wording -----------------------------------------------------------------------

std::string WorldInteraction::_npc_name(const ZoneNpc& npc) {
    static constexpr std::string_view LONG = "Mercador · ";
    std::string name = npc.label;
    // Only the first occurrence is replaced. The length is counted in bytes, which matters because
    // the middle dot may take more than one.
    if (const size_t at = name.find(LONG); at != std::string::npos)
        name.replace(at, LONG.size(), "Mercador ");
    return name;
}

std::string WorldInteraction::_portal_verb(std::string_view from, std::string_view to,
                                           std::string_view spawn) {
    if (to == RiftPortals::ZONE_EXIT) return "Sair do Rift";
    // Each branch in this block returns, so a portal leaving a tower is never worded with its
    // target zone's name.
    if (begins(from, "torre_")) {
        if (begins(spawn, "subir")) return "Subir";
        if (begins(spawn, "descer")) return "Descer";
        return tr("Elevador: descer até a porta");
    }
    // Sewer levels sort by depth: a later id lies deeper.
    if (begins(to, "esgoto_") && (!begins(from, "esgoto_") || to > from)) return "Descer";
    // What remains for a sewer is a way out or a smaller id: "esgoto_2" to "esgoto_1" goes up,
    // while the reverse was caught above.
    if (begins(from, "esgoto_")) return "Subir";
    return TextFormat::fill(tr("Ir para %s"), _zone_name(to));
}

std::string WorldInteraction::_zone_name(std::string_view zone_id) {
    for (const Json& zone : jarr(GameData::instance().world, "zones")) {
        if (jstr(zone, "id") == zone_id) return jstr(zone, "name", zone_id);
    }
    return std::string(zone_id);
}

std::string WorldInteraction::_sign_text(const ZoneMap& map, Vec2i sign) {
    const ZoneMap::Portal* nearest = nullptr;
    int64_t best = 0;
    for (const ZoneMap::Portal& p : map.portals) {
        // Widened to 64 bits before squaring so that large distances cannot overflow. Halving
        // rounds down: x 10 with width 3 has its centre at 11.
        const int64_t dx = int64_t(p.rect.x) + p.rect.w / 2 - sign.x;
        const int64_t dy = int64_t(p.rect.y) + p.rect.h / 2 - sign.y;
        const int64_t d2 = dx * dx + dy * dy;
        // The null test accepts the first portal whatever best holds; the strict comparison keeps
        // the earlier portal on a tie.
        if (!nearest || d2 < best) {
            nearest = &p;
            best = d2;
        }
    }
    // The limit is six tiles squared: an offset of (6, 0) gives 36 and counts, (5, 4) gives 41 and
    // does not.
    if (!nearest || best > 36) return "Placa: caminho fechado por enquanto.";
    return TextFormat::fill(tr("Placa: %s »"), _zone_name(nearest->target_zone));
}

// ---- The tile's context ----------------------------------------------------------------------

TileContext WorldInteraction::context(const ZoneMap& map, Vec2i tile) {
    if (const ZoneNpc* npc = npc_next_to(map, tile)) {
        TileContext c = with_text(TextFormat::fill(tr("Falar com: %s"), _npc_name(*npc)));
        c.npc = npc->id;
        return c;
    }
    if (const Vec2i node = node_next_to(map, tile); node != NONE) {
        const std::string name = node_name(map.nodes.at(node));
        // A depleted node still ends the search, hiding later rules, but gets a message instead of
        // a gather target.
        if (Net::instance().depleted.count(node)) {
            TileContext c = with_text(TextFormat::fill(tr("%s (esgotado)"), name));
            c.message = TextFormat::fill("%s esgotado: renasce em alguns minutos.", name);
            return c;
        }
        TileContext c = with_text(TextFormat::fill(tr("Coletar: %s"), name));
        c.gather = node;
        return c;
    }
    if (const ZoneMap::Building* b = building_at(map, tile)) {
        const Vec2i door = door_of(map, b->rect);
        // No NONE check is needed, since building_at() returns only buildings with a door. For a
        // door at (12, 8), the tile (12, 7) walks to (12, 8) and then (12, 9).
        if (tile == door + Vec2i{0, -1}) {
            TileContext c = with_text("Sair");
            c.walk = {door, door + Vec2i{0, 1}};
            return c;
        }
        return _use(map, *b);
    }
    for (const ZoneMap::Building& b : map.buildings) {
        if (open_air(b.service)) continue;
        const Vec2i door = door_of(map, b.rect);
        if (door == NONE) continue;
        if (tile == door + Vec2i{0, 1} || tile == door) {
            TileContext c = with_text(TextFormat::fill("Entrar: %s", b.name));
            // From below the door the walk takes two steps, door first; from the door itself only
            // the step inside is left.
            if (tile != door) c.walk.push_back(door);
            c.walk.push_back(door + Vec2i{0, -1});
            return c;
        }
    }
    for (const ZoneMap::Portal& p : map.portals) {
        for (Vec2i n : NEIGHBORS) {
            // The walk goal is the neighbour lying in the portal, so the player's own tile is not
            // tested. Map order of portals comes before neighbour order.
            const Vec2i side = tile + n;
            if (!inside(p.rect, side)) continue;
            TileContext c = with_text(_portal_verb(map.id, p.target_zone, p.target_spawn));
            c.walk = {side};
            return c;
        }
    }
    for (const ZoneMap::Apartment& a : map.apartments) {
        // Apartment doors are computed, not searched: the rectangle (20, 4) sized 5 by 6 has its
        // door at (22, 9).
        const Vec2i door{a.rect.x + a.rect.w / 2, a.rect.y + a.rect.h - 1};
        if (tile == door || tile == door + Vec2i{0, 1}) {
            TileContext c = with_text("Entrar em casa");
            c.message = tr("A moradia (sua casa no prédio) chega no checkpoint de moradia.");
            return c;
        }
    }
    for (Vec2i sign : map.signs) {
        const int64_t dx = sign.x - tile.x, dy = sign.y - tile.y;
        // A squared distance of 2 admits the sign's tile and its eight neighbours; two tiles
        // straight gives 4. The first such sign in map order wins, not the nearest.
        if (dx * dx + dy * dy > 2) continue;
        TileContext c = with_text(tr("Ler placa"));
        c.message = _sign_text(map, sign);
        return c;
    }
    // Tried last so that NPCs, nodes, portals and signs within an open area keep their own
    // actions.
    if (const ZoneMap::Building* area = area_at(map, tile)) return _use(map, *area);
    return {};
}
