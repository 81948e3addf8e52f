/*
 * Answers where the parts of each house layout lie in the housing zone, working from the housing
 * table in GameData. Table rectangles and points are relative to their house, so nearly every
 * lookup finds the layout, reads clamped numbers and shifts them by the layout's origin; spots are
 * shifted once more by the corner of their room. Nothing is cached, so each call reads the table
 * as it stands. Entries that are absent or too short come back as empty rectangles, empty lists or
 * the empty Json instead of errors.
 */
#include "client/scenes/world/house_geo.h"

#include <algorithm>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/render/texture.h"

namespace {

// Clamps in 64 bits before narrowing, so a huge table number ends at the limit instead of wrapping
// to some other coordinate.
int clamp_coord(const Json& v) {
    return static_cast<int>(
        std::clamp<int64_t>(as_int(v, 0), -HouseGeo::MAX_COORD, HouseGeo::MAX_COORD));
}

const Json& housing() {
    return GameData::instance().housing;
}

// The layout's position in the list, -1 for none.
int layout_index(std::string_view id) {
    // The index is more than a lookup key: origin() multiplies it by the block gap, so reordering
    // the table's layouts moves the houses in the zone. With a repeated id the first entry wins.
    const Json& layouts = jarr(housing(), "layouts");
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].is_object() && jstr(layouts[i], "id") == id) return static_cast<int>(i);
    return -1;
}

Rect2i moved(Rect2i r, Vec2i by) {
    r.x += by.x;
    r.y += by.y;
    return r;
}

// The result refers into the table passed in, so it must not be kept beyond a change of that
// table.
const Json& find_by_id(const Json& list, std::string_view id) {
    for (const Json& e : list)
        if (e.is_object() && jstr(e, "id") == id) return e;
    return jempty();
}

}  // namespace

Vec2i HouseGeo::point(const Json& pair) {
    if (!pair.is_array() || pair.size() < 2) return {0, 0};
    return {clamp_coord(pair[0]), clamp_coord(pair[1])};
}

// A negative width or height becomes 0, so callers need to handle empty rectangles but not
// inverted ones.
Rect2i HouseGeo::rect(const Json& r) {
    if (!r.is_object()) return {};
    return {clamp_coord(jget(r, "x")), clamp_coord(jget(r, "y")),
            std::max(0, clamp_coord(jget(r, "w"))), std::max(0, clamp_coord(jget(r, "h")))};
}

Rect2i HouseGeo::quad(const Json& list) {
    if (!list.is_array() || list.size() < 4) return {};
    return {clamp_coord(list[0]), clamp_coord(list[1]), std::max(0, clamp_coord(list[2])),
            std::max(0, clamp_coord(list[3]))};
}

const Json& HouseGeo::layout(std::string_view layout_id) {
    const int i = layout_index(layout_id);
    return i < 0 ? jempty() : jarr(housing(), "layouts")[static_cast<size_t>(i)];
}

// Houses are stacked downwards, one gap apart: with block_y 10 and block_gap 40, the layout at
// index 2 starts at y = 10 + 2 * 40 = 90. The product is taken in 64 bits and clamped before it is
// narrowed.
Vec2i HouseGeo::origin(std::string_view layout_id) {
    const int i = layout_index(layout_id);
    if (i < 0) return {0, 0};
    const int64_t y = clamp_coord(jget(housing(), "block_y")) +
                      static_cast<int64_t>(i) * clamp_coord(jget(housing(), "block_gap"));
    return {clamp_coord(jget(housing(), "block_x")),
            static_cast<int>(std::clamp<int64_t>(y, -MAX_COORD, MAX_COORD))};
}

// Without a main room the result has no size but still sits at the layout's origin, unlike
// corridor() and cut(), which then return a default rectangle.
Rect2i HouseGeo::main_rect(std::string_view layout_id) {
    const Json& l = layout(layout_id);
    if (!jobj(l, "main").is_object() || jobj(l, "main").empty()) {
        const Vec2i o = origin(layout_id);
        return {o.x, o.y, 0, 0};
    }
    return moved(rect(jobj(l, "main")), origin(layout_id));
}

Rect2i HouseGeo::room_rect(std::string_view layout_id, int room) {
    const Json& rooms = jarr(layout(layout_id), "rooms");
    // The negative test must come first, since the cast would turn -1 into a huge index.
    if (room < 0 || static_cast<size_t>(room) >= rooms.size()) return {};
    return moved(rect(rooms[static_cast<size_t>(room)]), origin(layout_id));
}

namespace {
std::vector<Vec2i> points_from(const Json& list, Vec2i o) {
    std::vector<Vec2i> out;
    for (const Json& p : list)
        if (p.is_array()) out.push_back(HouseGeo::point(p) + o);
    return out;
}
}  // namespace

std::vector<Vec2i> HouseGeo::room_doors(std::string_view layout_id, int room) {
    const Json& rooms = jarr(layout(layout_id), "rooms");
    if (room < 0 || static_cast<size_t>(room) >= rooms.size()) return {};
    return points_from(jarr(rooms[static_cast<size_t>(room)], "doors"), origin(layout_id));
}

std::vector<Vec2i> HouseGeo::main_doors(std::string_view layout_id) {
    return points_from(jarr(layout(layout_id), "main_doors"), origin(layout_id));
}

Rect2i HouseGeo::corridor(std::string_view layout_id) {
    const Json& c = jobj(layout(layout_id), "corridor");
    return c.empty() ? Rect2i{} : moved(rect(c), origin(layout_id));
}

Rect2i HouseGeo::cut(std::string_view layout_id) {
    const Json& c = jobj(layout(layout_id), "cut");
    return c.empty() ? Rect2i{} : moved(rect(c), origin(layout_id));
}

Vec2i HouseGeo::exit(std::string_view layout_id) {
    return point(jarr(layout(layout_id), "exit")) + origin(layout_id);
}

// Main room spots belong to each layout, while the spots of the other rooms come from one shared
// table and are placed from the room's own corner. A key such as "pieces.3" picks entry 3 of the
// pieces list; just one digit is accepted, so "pieces.12" gives an empty rectangle.
Rect2i HouseGeo::spot(std::string_view layout_id, int room, std::string_view key) {
    if (room == MAIN) {
        const Rect2i q = quad(jget(jobj(layout(layout_id), "main_spots"), key));
        if (q.w == 0) return {};
        const Rect2i m = main_rect(layout_id);
        return {m.x + q.x, m.y + q.y, q.w, q.h};
    }
    const Rect2i r = room_rect(layout_id, room);
    const Json& spots = jobj(housing(), "room_spots");
    Json place;
    constexpr std::string_view PIECES = "pieces.";
    if (key.starts_with(PIECES)) {
        const std::string_view n = key.substr(PIECES.size());
        const Json& pieces = jarr(spots, "pieces");
        if (n.size() == 1 && n[0] >= '0' && n[0] <= '9' &&
            static_cast<size_t>(n[0] - '0') < pieces.size())
            place = pieces[static_cast<size_t>(n[0] - '0')];
    } else {
        place = jget(spots, key);
    }
    if (!place.is_array() || place.size() < 4) return {};
    const Rect2i q = quad(place);
    return {r.x + q.x, r.y + q.y, q.w, q.h};
}

Rect2i HouseGeo::main_phone(std::string_view layout_id) {
    const Json& l = layout(layout_id);
    const Json& phone = jget(l, "main_phone");
    if (!phone.is_array() || phone.size() < 2) return {};
    const Rect2i m = main_rect(layout_id);
    const Vec2i d = point(phone);
    return {m.x + d.x, m.y + d.y, 1, 1};
}

// The order of the tests decides the answer. A room's doors are compared first because a door in
// the outer ring would fail the interior test, which leaves that ring out: a room at x = 10 with
// width 6 owns columns 11 to 14. Ring tiles fall through and count as MAIN if the main room or
// corridor covers them, else OUTSIDE. The cut is taken out of the main room but not out of the
// corridor.
int HouseGeo::area_of(std::string_view layout_id, Vec2i t) {
    const Json& l = layout(layout_id);
    if (l.empty()) return OUTSIDE;
    const size_t rooms = jarr(l, "rooms").size();
    for (size_t i = 0; i < rooms; ++i) {
        const int room = static_cast<int>(i);
        for (Vec2i d : room_doors(layout_id, room))
            if (d == t) return room;
        const Rect2i r = room_rect(layout_id, room);
        if (t.x > r.x && t.y > r.y && t.x < r.x + r.w - 1 && t.y < r.y + r.h - 1) return room;
    }
    const Rect2i c = cut(layout_id);
    if (contains(main_rect(layout_id), t) && !contains(c, t)) return MAIN;
    if (contains(corridor(layout_id), t)) return MAIN;
    return OUTSIDE;
}

// The larger of the two axis gaps, so a diagonal step counts as one. For a rectangle at x = 10
// with width 4, the last column is 13 and a tile at x = 16 is 3 away; a row gap of 1 leaves the
// result at 3. Tiles inside give 0, but a rectangle without size never does.
int HouseGeo::distance(const Rect2i& r, Vec2i t) {
    const auto axis = [](int64_t lo, int64_t len, int64_t v) -> int64_t {
        if (v < lo) return lo - v;
        if (v >= lo + len) return v - (lo + len - 1);
        return 0;
    };
    const int64_t d = std::max(axis(r.x, r.w, t.x), axis(r.y, r.h, t.y));
    return static_cast<int>(std::min<int64_t>(d, 1 << 30));
}

const Json& HouseGeo::main_slot(std::string_view slot_id) {
    return find_by_id(jarr(housing(), "main_slots"), slot_id);
}

const Json& HouseGeo::workshop(std::string_view workshop_id) {
    return find_by_id(jarr(housing(), "workshops"), workshop_id);
}

// Tiers count from 1 while the list counts from 0, so tier 1 reads entry 0. Tier 0, negative tiers
// and those past the list's end share the fallback text.
std::string HouseGeo::tier_name(int64_t tier) {
    const Json& tiers = jarr(housing(), "tiers");
    if (tier >= 1 && static_cast<size_t>(tier) <= tiers.size())
        return Lang::instance().t(as_str(tiers[static_cast<size_t>(tier - 1)]));
    return Lang::instance().t("em obra");
}

// An index outside the room range gives an empty string, whereas a valid room with no name in the
// table gets the generic translated word.
std::string HouseGeo::room_name(int room) {
    if (room < 0 || room >= ROOMS) return "";
    const Json& names = jarr(housing(), "room_names");
    const size_t i = static_cast<size_t>(room);
    const std::string name = i < names.size() ? as_str(names[i]) : std::string();
    return Lang::instance().t(name.empty() ? std::string_view("Cômodo") : std::string_view(name));
}

// The name must be a bare file name without extension: an empty one, or one holding a slash or a
// double dot, returns null before a path is built.
std::shared_ptr<Texture> HouseGeo::texture(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return nullptr;
    return Texture::load(std::string(ART_DIR) + std::string(name) + ".png");
}
