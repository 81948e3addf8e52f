/*
 * Paints the player's house over its zone map and alters the map's cells and blocked tiles to fit
 * the rooms owned. draw_house() is the entry: it undoes the previous drawing's changes, then hides
 * unbought parts and draws the shell, floor covering, furniture and rooms in that order. The order
 * matters, because later pictures cover earlier ones and the shell reads the walls that
 * hide_unbought() has just changed. Most steps append operations to the current Paint node; a
 * marker or figure ends that node, so that what follows lies above it.
 */
#include "client/scenes/world/house_drawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/records/house_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/render/texture.h"
#include "engine/scene/tile_layer.h"
#include "engine/ui/label.h"

namespace {

constexpr Color MARKER_GOLD{1.0f, 0.84f, 0.25f, 0.8f};
constexpr Color MARKER_TEXT = Color::from_rgba8(0xff, 0xd8, 0x60);
constexpr Color MARKER_OUTLINE = Color::from_rgba8(0x0e, 0x0d, 0x10);
constexpr std::string_view DEFAULT_TOP = "#2a2622";
// The numbers of the scattered floor details. 6 and 7 are absent because the shell places those
// two in the upper corners. The picking code takes its index modulo 11, so it must change with the
// length of this list.
constexpr std::array<int, 11> DETAILS{1, 2, 3, 4, 8, 9, 12, 13, 14, 5, 10};
// Opacity of the three shadow strips on a floor tile, darkest against the wall.
constexpr std::array<float, 3> SHADE{0.22f, 0.15f, 0.08f};

const Json& housing() {
    return GameData::instance().housing;
}

Rect2 px(Rect2i r) {
    return {
        static_cast<float>(r.x * HouseDrawing::TILE), static_cast<float>(r.y * HouseDrawing::TILE),
        static_cast<float>(r.w * HouseDrawing::TILE), static_cast<float>(r.h * HouseDrawing::TILE)};
}

int64_t mod(int64_t a, int64_t n) {
    // The result is never negative, unlike the plain operator: -3 with n = 5 gives 2. A divisor of
    // zero or less gives 0 instead of a division fault.
    return n <= 0 ? 0 : ((a % n) + n) % n;
}

bool listed(const Json& list, std::string_view id) {
    for (const Json& e : list)
        if (e.is_string() && e.get<std::string>() == id) return true;
    return false;
}

// A [w, h] box in tiles; false when there is none.
bool box_of(const Json& v, float& w, float& h) {
    // A missing or malformed box returns before w and h are written, which lets a caller preset
    // defaults. The clamp to 64 tiles bounds the size that a table entry can ask for.
    if (!v.is_array() || v.size() < 2 || !is_number(v[0]) || !is_number(v[1])) return false;
    w = static_cast<float>(std::clamp(as_num(v[0]), 0.0, 64.0));
    h = static_cast<float>(std::clamp(as_num(v[1]), 0.0, 64.0));
    return w > 0 && h > 0;
}

Rect2i bounding(Rect2i a, Rect2i b) {
    // A rectangle without area is ignored rather than stretching the result to its origin. Boxes
    // (2,2,4,3) and (5,1,3,2) give (2,1,6,4).
    if (!b.has_area()) return a;
    if (!a.has_area()) return b;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void HouseDrawing::Paint::draw() {
    // Operations run in the order they were appended, so a later one covers an earlier one on the
    // same node.
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::RECT:
                draw_rect(op.dst, op.color);
                break;
            case Op::OUTLINE:
                draw_rect(op.dst, op.color, false, op.width);
                break;
            case Op::PICTURE:
                // A source rectangle without width means the whole picture, so operations that
                // leave src at its default need no picture size.
                if (op.src.size.x > 0)
                    draw_texture_rect_region(op.texture, op.dst, op.src, op.color, op.flip);
                else
                    draw_texture_rect(op.texture, op.dst, op.color, op.flip);
                break;
        }
    }
}

std::vector<uint8_t> HouseDrawing::map_blocked(const ZoneMap& map) {
    // Returned by value, so blocking tiles on the map later does not alter the result.
    return map.blocked;
}

int64_t HouseDrawing::variant_hash(Vec2i t) {
    // Depends on the tile alone, so a redraw picks the same variants instead of making walls and
    // floors flicker. Tile (0,0) gives 0 and (1,0) gives 73856093. The coordinates are widened
    // before multiplying, because the products would overflow an int at quite small coordinates.
    return std::llabs((static_cast<int64_t>(t.x) * 73856093) ^
                      (static_cast<int64_t>(t.y) * 19349663));
}

bool HouseDrawing::phone_mirrored(const std::string& layout_id) {
    const Rect2i phone = HouseGeo::main_phone(layout_id);
    // Mirrored only when the telephone's column lies strictly right of the exit; the same column
    // keeps the normal picture.
    return phone.has_area() && phone.x > HouseGeo::exit(layout_id).x;
}

bool HouseDrawing::chair_mirrored(const std::string& layout_id) {
    const Rect2i chair = HouseGeo::spot(layout_id, HouseGeo::MAIN, "cadeira");
    const Rect2i table = HouseGeo::spot(layout_id, HouseGeo::MAIN, "mesa");
    // A layout lacking either the chair or the table leaves the chair unmirrored.
    return chair.has_area() && table.has_area() && chair.x > table.x;
}

std::string HouseDrawing::workshop_look(const HouseRecord& record, int room) {
    // An index out of range, a tier below 1 and a room without a workshop all give "", which the
    // callers treat as a bare room.
    if (room < 0 || static_cast<size_t>(room) >= record.room_list().size()) return "";
    if (record.tier(static_cast<size_t>(room)) < 1) return "";
    return record.room(static_cast<size_t>(room)).ws();
}

// Names the owned part of the house a tile belongs to, "" for outside. Owned rooms are tested
// first and the main room next, so a wall tile shared by a room and the corridor counts as the
// room's. The corridor exists only once some room is owned.
std::string HouseDrawing::tile_kind(const HouseRecord& record, const std::string& layout_id,
                                    Vec2i tile) {
    bool any = false;
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (!record.owns_room(i)) continue;
        any = true;
        if (HouseGeo::contains(HouseGeo::room_rect(layout_id, i), tile))
            return "room:" + std::to_string(i);
    }
    if (HouseGeo::contains(HouseGeo::main_rect(layout_id), tile)) return "main";
    if (any && HouseGeo::contains(HouseGeo::corridor(layout_id), tile)) return "corr";
    return "";
}

void HouseDrawing::_block(Vec2i t, bool on) {
    if (!_map || !_map->in_bounds(t)) return;
    // Row by row: on a map 20 tiles wide, tile (3,2) is entry 43. The size is checked again below,
    // as the list may be shorter than the map's dimensions suggest.
    const size_t i =
        static_cast<size_t>(t.y) * static_cast<size_t>(_map->width) + static_cast<size_t>(t.x);
    if (i < _map->blocked.size()) _map->blocked[i] = on ? 1 : 0;
}

bool HouseDrawing::_has_wall(Vec2i t) const {
    TileLayer* walls = _map ? _map->layer("walls") : nullptr;
    // A negative source marks an empty cell; a map without a "walls" layer has no walls at all.
    return walls && walls->cell_source(t) >= 0;
}

void HouseDrawing::copy_cell(const std::string& layer_name, Vec2i tile, Vec2i source) {
    TileLayer* layer = _map ? _map->layer(layer_name) : nullptr;
    if (!layer) return;
    const std::string key = TextFormat::fill("%s:%d,%d", layer_name, tile.x, tile.y);
    // Only the first change to a cell is saved, under a key such as "walls:3,4". When a tile is
    // rewritten twice in one drawing, the restore still brings back the map's own cell and not the
    // intermediate one.
    if (!_house_cells.count(key))
        _house_cells[key] = {layer_name, tile, layer->cell_source(tile),
                             layer->cell_atlas_coords(tile), layer->cell_alternative(tile)};
    const int src = layer->cell_source(source);
    // An empty source empties the target too, so the copy reproduces absence as well as content.
    if (src < 0)
        layer->erase_cell(tile);
    else
        layer->set_cell(tile, src, layer->cell_atlas_coords(source),
                        layer->cell_alternative(source));
}

void HouseDrawing::restore_house_cells() {
    for (const auto& [key, cell] : _house_cells) {
        TileLayer* layer = _map ? _map->layer(cell.layer) : nullptr;
        if (!layer) continue;
        // The cell was empty when it was saved, so it is emptied again rather than set with a
        // negative source.
        if (cell.source < 0)
            layer->erase_cell(cell.tile);
        else
            layer->set_cell(cell.tile, cell.source, cell.atlas, cell.alternative);
    }
    // Emptied so that the next drawing saves the cells afresh.
    _house_cells.clear();
}

// Makes a tile look like the map's corner at (0,0) and blocks it. The corner thus serves as the
// pattern for ground outside the house, and a map edit there changes every hidden tile.
void HouseDrawing::_cover_void(Vec2i t) {
    copy_cell("walls", t, {0, 0});
    copy_cell("ground", t, {0, 0});
    _block(t, true);
}

void HouseDrawing::draw_house(Node2D* layer, ZoneMap* map, const Json& house) {
    if (!layer) return;
    _layer = layer;
    _map = map;
    // The nodes behind _current and _workers are about to be removed, so the pointers are dropped
    // first; otherwise _paint() would append to a node that is gone.
    _current = nullptr;
    _markers.clear();
    _workers.clear();
    while (!layer->children().empty())
        layer->remove_child(layer->children().back().get());
    const bool in_zone = map && !map->id.empty() && map->id == jstr(housing(), "zone");
    // Starts again from the saved blocking, so that tiles blocked by an earlier drawing do not
    // pile up. A copy of another size belongs to a different map shape and is not used.
    if (in_zone && !_blocked_base.empty() && _blocked_base.size() == map->blocked.size())
        map->blocked = _blocked_base;
    // Must come before the shell and the hiding step, because both ask _has_wall(), which reads
    // the live cells.
    restore_house_cells();
    const HouseRecord record(house);
    const std::string layout_id = record.layout();
    if (in_zone && house.is_object() && !house.empty() && !HouseGeo::layout(layout_id).empty()) {
        // Hiding comes first: it turns doors into walls, and the shell then draws them as such.
        hide_unbought(record, layout_id);
        draw_house_shell(record, layout_id);
        _draw_floor_covering(record, layout_id);
        _draw_furniture(record, layout_id);
        _draw_rooms(record, layout_id);
        // The exit sits in a wall, so it is opened explicitly once the drawing steps are done.
        _block(HouseGeo::exit(layout_id), false);
        // Applied last, so a tile listed here ends up blocked even if an earlier step left it
        // open. MAX_SOLID bounds how much of the list is used.
        const Json& solid = record.solid();
        for (size_t i = 0; i < solid.size() && i < MAX_SOLID; ++i)
            if (solid[i].is_array()) _block(HouseGeo::point(solid[i]), true);
    }
    // Runs even for an empty house, since restoring the saved blocking may already have changed
    // where one can walk.
    if (in_zone) map->invalidate_paths();
}

// Removes what the player has not bought from the map's cells and blocking. Without any room the
// corridor vanishes and the main room's doors are walled up; after that, each unbought room is
// covered separately. Every cell change goes through copy_cell(), so the next drawing can undo it.
void HouseDrawing::hide_unbought(const HouseRecord& record, const std::string& layout_id) {
    if (!_map || !_map->layer("walls") || !_map->layer("ground")) return;
    bool corridor_on = false;
    for (int i = 0; i < HouseGeo::ROOMS; ++i)
        corridor_on = corridor_on || record.owns_room(i);
    const Rect2i main = HouseGeo::main_rect(layout_id);
    const Rect2i corridor = HouseGeo::corridor(layout_id);
    // Corridor tiles shared with the main room are spared, because they hold the main room's own
    // wall.
    if (!corridor_on) {
        for (int y = corridor.y; y < corridor.y + corridor.h; ++y)
            for (int x = corridor.x; x < corridor.x + corridor.w; ++x)
                if (!HouseGeo::contains(main, {x, y})) _cover_void({x, y});
        const std::vector<Vec2i> doors = HouseGeo::main_doors(layout_id);
        const auto is_door = [&doors](Vec2i t) {
            return std::find(doors.begin(), doors.end(), t) != doors.end();
        };
        for (Vec2i door : doors) {
            for (Vec2i dir : {Vec2i{0, -1}, Vec2i{0, 1}, Vec2i{-1, 0}, Vec2i{1, 0}}) {
                // Looks for a wall to continue across the doorway, stepping over neighbouring door
                // tiles. For a door at (6,3) beside another at (5,3), the search to the left ends
                // at (4,3). The guard bounds the steps, and a direction that ends on a tile
                // without a wall is passed over for the next.
                Vec2i next = door + dir;
                for (int guard = 0; is_door(next) && guard < 64; ++guard)
                    next = next + dir;
                if (!_has_wall(next)) continue;
                copy_cell("walls", door, next);
                copy_cell("ground", door, next);
                _block(door, true);
                break;
            }
        }
    }
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (record.owns_room(i)) continue;
        const Rect2i r = HouseGeo::room_rect(layout_id, i);
        const std::vector<Vec2i> doors = HouseGeo::room_doors(layout_id, i);
        // True when the door lies in the room's top or bottom row. A room with y = 2 and h = 6 has
        // its bottom row at 7, so a door at y = 7 counts.
        const bool horizontal =
            !doors.empty() && (doors[0].y == r.y || doors[0].y == r.y + r.h - 1);
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                // This row is the wall between the unbought room and a corridor in use. It is kept
                // as wall, copied from the corridor's second column in the same row, so the
                // doorway disappears without opening a gap to the outside.
                if (corridor_on && horizontal && y == doors[0].y) {
                    copy_cell("walls", {x, y}, {corridor.x + 1, y});
                    copy_cell("ground", {x, y}, {corridor.x + 1, y});
                    _block({x, y}, true);
                } else {
                    _cover_void({x, y});
                }
            }
        }
    }
    ZoneMapPanel::forget(_map->id);
}

std::shared_ptr<Texture> HouseDrawing::_picture(const std::string& name) {
    auto it = _pictures.find(name);
    if (it != _pictures.end()) return it->second;
    auto tex = HouseGeo::texture(name);
    // A failed lookup is stored as well, so a picture that does not exist is asked for once and
    // then answered from the cache.
    _pictures.emplace(name, tex);
    return tex;
}

HouseDrawing::Paint* HouseDrawing::_paint() {
    // Created on first need and shared by consecutive operations. Code that adds another node to
    // the layer sets _current to null, so that the next call makes a node above it. _layer must be
    // set by then.
    if (!_current) _current = _layer->add<Paint>();
    return _current;
}

void HouseDrawing::_shell_picture(const std::string& name, Vec2i tile, bool centred) {
    auto tex = _picture(name);
    if (!tex) return;
    const Vec2 size = tex->size();
    Rect2 dst;
    // Centred pictures sit in the middle of the tile. The others stand on its lower edge, so one
    // that is two tiles tall reaches a full tile upward.
    if (centred)
        dst = {tile.x * TILE + (TILE - size.x) / 2, tile.y * TILE + (TILE - size.y) / 2, size.x,
               size.y};
    else
        dst = {tile.x * TILE + (TILE - size.x) / 2, (tile.y + 1) * TILE - size.y, size.x, size.y};
    _paint()->ops.push_back({Op::PICTURE, dst, Color(1, 1, 1, 1), tex});
}

// Draws a wall seen from above: a flat colour with a lighter strip on each side that borders open
// floor.
void HouseDrawing::_wall_top(Vec2i tile, const std::string& kind, const HouseRecord& record,
                             const std::string& layout_id) {
    std::string key;
    if (kind.starts_with("room:")) {
        key = workshop_look(record, kind[5] - '0');
        // A room without a working workshop takes the "obra" colour.
        if (key.empty()) key = "obra";
    } else {
        // The main room and the corridor share this branch: the wall covering chosen for the main
        // room names the colour, and "casa" stands in when there is no covering or it names none.
        const std::string covering = jstr(record.main(), "parede");
        key = jstr(jobj(jobj(housing(), "main_wall"), covering), "top");
        if (covering.empty() || key.empty()) key = "casa";
    }
    const Json& tops = jobj(housing(), "wall_tops");
    const std::string colour = jhas(tops, key) ? jstr(tops, key) : std::string(DEFAULT_TOP);
    const Color c = Color::from_hex(colour, Color::from_hex(DEFAULT_TOP));
    Paint* p = _paint();
    const Rect2 cell = px({tile.x, tile.y, 1, 1});
    p->ops.push_back({Op::RECT, cell, c});
    const Color edge = c.lightened(TOP_LIGHTEN);
    // A neighbour outside the owned house has an empty kind and gets no strip, so the outline
    // toward the black surroundings stays plain.
    const auto open_side = [&](Vec2i n) {
        return !_has_wall(n) && !tile_kind(record, layout_id, n).empty();
    };
    const float x = cell.position.x, y = cell.position.y;
    if (open_side(tile + Vec2i{1, 0}))
        p->ops.push_back({Op::RECT, {x + TILE - STRIP, y, STRIP, TILE}, edge});
    if (open_side(tile + Vec2i{-1, 0})) p->ops.push_back({Op::RECT, {x, y, STRIP, TILE}, edge});
    if (open_side(tile + Vec2i{0, 1}))
        p->ops.push_back({Op::RECT, {x, y + TILE - STRIP, TILE, STRIP}, edge});
    if (open_side(tile + Vec2i{0, -1})) p->ops.push_back({Op::RECT, {x, y, TILE, STRIP}, edge});
}

void HouseDrawing::draw_house_shell(const HouseRecord& record, const std::string& layout_id) {
    if (!_map || !_map->layer("walls")) return;
    // Black over the whole map hides the tiles beneath; whatever the loop skips therefore stays
    // black.
    _paint()->ops.push_back({Op::RECT, px({0, 0, _map->width, _map->height}), Color(0, 0, 0, 1)});
    const Rect2i main = HouseGeo::main_rect(layout_id);
    const Rect2i cut = HouseGeo::cut(layout_id);
    Rect2i bounds = main;
    bool any = false;
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (!record.owns_room(i)) continue;
        any = true;
        bounds = bounding(bounds, HouseGeo::room_rect(layout_id, i));
    }
    if (any) bounds = bounding(bounds, HouseGeo::corridor(layout_id));
    // Checked after the black base is laid, so an oversized layout leaves a black map instead of a
    // very long loop. The product is widened to 64 bits before it is compared.
    if (static_cast<int64_t>(bounds.w) * bounds.h > MAX_SHELL_TILES) return;
    const Vec2i exit = HouseGeo::exit(layout_id);
    const std::string covering = jstr(record.main(), "parede");
    const std::string cover_face = jstr(jobj(jobj(housing(), "main_wall"), covering), "face");
    for (int y = bounds.y; y < bounds.y + bounds.h; ++y) {
        for (int x = bounds.x; x < bounds.x + bounds.w; ++x) {
            const Vec2i t{x, y};
            const std::string kind = tile_kind(record, layout_id, t);
            if (kind.empty()) continue;
            if (HouseGeo::contains(cut, t)) {
                // Tiles in the cut-out part are normally left black. One is kept when any tile in
                // the 3 by 3 block around it is open main-room floor outside the cut, which
                // preserves the wall that borders the visible floor.
                bool keep = false;
                for (int dy = -1; dy <= 1 && !keep; ++dy)
                    for (int dx = -1; dx <= 1 && !keep; ++dx) {
                        const Vec2i n{x + dx, y + dy};
                        keep = HouseGeo::contains(main, n) && !HouseGeo::contains(cut, n) &&
                               !_has_wall(n);
                    }
                if (!keep) continue;
            }
            const int64_t hv = variant_hash(t);
            // Tested before the walls, because the exit needs the wall top beneath its door
            // picture even when its cell holds a wall.
            if (t == exit) {
                _wall_top(t, kind, record, layout_id);
                _shell_picture("porta_saida", t, false);
                continue;
            }
            if (_has_wall(t)) {
                const Vec2i below{x, y + 1};
                const std::string below_kind = tile_kind(record, layout_id, below);
                // With more wall or nothing of the house below, only the top can be seen. A face
                // is drawn only where the tile below is open house floor.
                if (_has_wall(below) || below_kind.empty()) {
                    _wall_top(t, kind, record, layout_id);
                    continue;
                }
                // Favours variant 1: a hash of 6 leaves 1 modulo 5 and gives 1, while 7 leaves 2
                // and goes on to 7 mod 4 + 1 = 4.
                const int64_t n = mod(hv, 5) < 2 ? 1 : mod(hv, 4) + 1;
                if (below_kind.starts_with("room:")) {
                    const std::string look = workshop_look(record, below_kind[5] - '0');
                    if (!look.empty()) {
                        _shell_picture("ws_parede_" + look, t, false);
                        const int64_t decor = jint(HouseGeo::workshop(look), "decor", 0);
                        // About one tile in three gets an ornament. Dividing the hash by 3 before
                        // choosing keeps the choice apart from that test: hash 12 with two
                        // ornaments gives 12 / 3 = 4, 4 mod 2 = 0, so number 1.
                        if (decor > 0 && mod(hv, 3) == 0)
                            _shell_picture(
                                TextFormat::fill("ws_enfeite_%s_%d", look, mod(hv / 3, decor) + 1),
                                t, false);
                    } else {
                        _shell_picture(TextFormat::fill("oficina_face_%d", n), t, false);
                    }
                } else if (below_kind == "main" && !cover_face.empty()) {
                    _shell_picture(cover_face, t, false);
                } else if (below_kind == "corr") {
                    // Follows the column rather than the hash, so the corridor's pattern repeats
                    // in order every three tiles; x = 7 gives 2. The hash decides only whether the
                    // stained version is used.
                    const int64_t m = mod(x, 3) + 1;
                    _shell_picture(
                        TextFormat::fill(
                            mod(hv, 7) == 0 ? "corredor_mancha_%d" : "corredor_face_%d", m),
                        t, false);
                } else if (y == main.y && mod(x - main.x, 4) == 2 && x < main.x + main.w - 2) {
                    // Windows go in the main room's top row, every fourth column from offset 2,
                    // and stay clear of the last two columns. A room 12 wide has them at offsets 2
                    // and 6. A chosen wall covering replaces them, as its branch is tested
                    // earlier.
                    _shell_picture(TextFormat::fill("janela_%d", mod(hv, 3) + 1), t, false);
                } else {
                    _shell_picture(TextFormat::fill("parede_face_%d", n), t, false);
                }
                continue;
            }
            // Floor.
            std::string look;
            if (kind.starts_with("room:")) look = workshop_look(record, kind[5] - '0');
            const std::string floor = !look.empty()               ? "ws_piso_" + look
                                      : kind.starts_with("room:") ? "casa_piso_workshop"
                                                                  : "casa_piso_madeira";
            if (auto tex = _picture(floor); tex && tex->width() > 0 && tex->height() > 0) {
                // The part of the texture is chosen from the map position, so a large floor
                // picture runs on across tiles. For one two tiles wide, column 5 starts at an
                // offset of one tile, which is the right half.
                const float sx =
                    static_cast<float>(mod(static_cast<int64_t>(x) * TILE, tex->width()));
                const float sy =
                    static_cast<float>(mod(static_cast<int64_t>(y) * TILE, tex->height()));
                // Stops the source at the texture's edge; a piece narrower than a tile is
                // stretched to fill it.
                const float sw = std::min<float>(TILE, tex->width() - sx);
                const float sh = std::min<float>(TILE, tex->height() - sy);
                _paint()->ops.push_back(
                    {Op::PICTURE, px({x, y, 1, 1}), Color(1, 1, 1, 1), tex, Rect2{sx, sy, sw, sh}});
            }
            const Rect2 cell = px({x, y, 1, 1});
            for (size_t k = 0; k < SHADE.size(); ++k) {
                const Color c(0, 0, 0, SHADE[k]);
                // Each round moves one strip further from the wall with a lighter shade, and a
                // tile in a corner gets shadow from both sides.
                const float o = static_cast<float>(k) * STRIP;
                if (_has_wall({x - 1, y}))
                    _paint()->ops.push_back(
                        {Op::RECT, {cell.position.x + o, cell.position.y, STRIP, TILE}, c});
                if (_has_wall({x + 1, y}))
                    _paint()->ops.push_back(
                        {Op::RECT,
                         {cell.position.x + TILE - STRIP - o, cell.position.y, STRIP, TILE},
                         c});
                if (_has_wall({x, y - 1}))
                    _paint()->ops.push_back(
                        {Op::RECT, {cell.position.x, cell.position.y + o, TILE, STRIP}, c});
            }
            // One hash in nineteen, and only on floor without a workshop look. Hash 38 passes, 38
            // / 19 is 2, and entry 2 of DETAILS gives "detalhe_3".
            if (look.empty() && mod(hv, 19) == 0)
                _shell_picture(
                    TextFormat::fill("detalhe_%d", DETAILS[static_cast<size_t>(mod(hv / 19, 11))]),
                    t, true);
        }
    }
    // Places the two corner details one tile in from the upper corners, at their natural size. It
    // runs after the tile loop, so the floor cannot cover them.
    const auto corner_details = [this](Rect2i r) {
        for (auto [name, tile] : {std::pair{"detalhe_6", Vec2i{r.x + 1, r.y + 1}},
                                  std::pair{"detalhe_7", Vec2i{r.x + r.w - 2, r.y + 1}}}) {
            if (auto tex = _picture(name))
                _paint()->ops.push_back(
                    {Op::PICTURE,
                     {static_cast<float>(tile.x * TILE), static_cast<float>(tile.y * TILE),
                      tex->size().x, tex->size().y},
                     Color(1, 1, 1, 1),
                     tex});
        }
    };
    corner_details(main);
    for (int i = 0; i < HouseGeo::ROOMS; ++i)
        if (record.owns_room(i) && workshop_look(record, i).empty())
            corner_details(HouseGeo::room_rect(layout_id, i));
}

void HouseDrawing::_draw_floor_covering(const HouseRecord& record, const std::string& layout_id) {
    const std::string item = jstr(record.main(), "piso");
    auto tex = item.empty() ? nullptr : _picture(item);
    if (!tex) return;
    const Rect2i m = HouseGeo::main_rect(layout_id);
    // The outer ring of the room is wall and is left out, as are tiles of another area and blocked
    // ones. The record's solid tiles are blocked later in draw_house(), so they leave no holes in
    // the covering.
    for (int y = m.y + 1; y < m.y + m.h - 1; ++y)
        for (int x = m.x + 1; x < m.x + m.w - 1; ++x)
            if (HouseGeo::area_of(layout_id, {x, y}) == HouseGeo::MAIN &&
                !MapLoader::is_blocked(*_map, {x, y}))
                _paint()->ops.push_back({Op::PICTURE, px({x, y, 1, 1}), Color(1, 1, 1, 1), tex});
}

void HouseDrawing::_plain(const std::string& picture, Rect2i tiles, float alpha, bool flat) {
    auto tex = _picture(picture);
    if (!tex || !tiles.has_area() || tex->width() <= 0 || tex->height() <= 0) return;
    const Rect2 box = px(tiles);
    const Vec2 size = tex->size();
    // The smaller factor wins, so the picture keeps its proportions inside the limits. A flat
    // picture may fill the height of its tiles exactly; a standing one is measured against
    // STANDING_HEIGHT instead. Both are centred across and rest on the lower edge.
    const float scale = std::min(PLAIN_WIDTH * box.size.x / size.x,
                                 (flat ? 1.0f : STANDING_HEIGHT) * box.size.y / size.y);
    const Vec2 s = size * scale;
    _paint()->ops.push_back(
        {Op::PICTURE,
         {box.position.x + (box.size.x - s.x) / 2, box.position.y + box.size.y - s.y, s.x, s.y},
         Color(1, 1, 1, alpha),
         tex});
}

void HouseDrawing::_furniture(const std::string& picture, Rect2i spot, const std::string& slot,
                              bool mirrored, const std::string& item, float alpha,
                              const Json* box_override) {
    float bw = 0, bh = 0;
    // An override is used alone. Otherwise the box of the item comes before that of its slot, and
    // with neither the picture is fitted to its tiles by _plain().
    const bool has_box = box_override
                             ? box_of(*box_override, bw, bh)
                             : (box_of(jget(jobj(housing(), "draw_size_item"), item), bw, bh) ||
                                box_of(jget(jobj(housing(), "draw_size"), slot), bw, bh));
    if (!has_box) {
        _plain(picture, spot, alpha, false);
        return;
    }
    auto tex = _picture(picture);
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const Vec2 size = tex->size();
    // The box is a limit, not a shape: [2, 1] allows two tiles across and one up, and the picture
    // grows until it meets the first of them.
    const float scale = std::min(TILE * bw / size.x, TILE * bh / size.y);
    const Vec2 s = size * scale;
    const Rect2 p = px(spot);
    const float x = p.position.x + p.size.x / 2 - s.x / 2;
    // Slots listed in "align_top" hang from the top of their spot, raised by ALIGN_TOP_RISE; the
    // rest stand on its lower edge.
    const float y = listed(jarr(housing(), "align_top"), slot) ? p.position.y - ALIGN_TOP_RISE
                                                               : p.position.y + p.size.y - s.y;
    _paint()->ops.push_back(
        {Op::PICTURE, {x, y, s.x, s.y}, Color(1, 1, 1, alpha), tex, {}, mirrored});
}

void HouseDrawing::_room_piece(const std::string& picture, Rect2i place, const std::string& key,
                               float alpha) {
    const Json& box = jget(jobj(housing(), "room_draw"), key);
    float bw = 0, bh = 0;
    if (!box_of(box, bw, bh)) {
        _plain(picture, place, alpha, false);
        return;
    }
    // The key also serves as the slot, so "align_top" can name room pieces such as "bau" or
    // "pieces.0".
    _furniture(picture, place, key, listed(jarr(housing(), "room_flip"), key), "", alpha, &box);
}

void HouseDrawing::_marker(Rect2i spot, const std::string& text) {
    if (!spot.has_area()) return;
    // Kept beside the label so that marker_texts() can report the texts without searching the
    // nodes.
    _markers.push_back(text);
    Rect2 r = px(spot);
    // Moves the frame in by 2 pixels on each side, which is why the size shrinks by 4.
    r.position = r.position + Vec2{2, 2};
    r.size = r.size - Vec2{4, 4};
    auto* mark = _layer->add<Paint>();
    mark->set_name("HouseMarker");
    mark->ops.push_back({Op::OUTLINE, r, MARKER_GOLD, nullptr, {}, false, 1.5f});
    auto* label = mark->add<Label>();
    // The callers pass a text already translated, or a bare slot id.
    label->set_auto_translate(false);
    label->set_text(text);
    label->set_font_size(7);
    label->set_color(MARKER_TEXT);
    label->set_outline(3, MARKER_OUTLINE);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_position(r.position + Vec2{1, 1});
    // Later drawing goes on a fresh paint node above the marker.
    _current = nullptr;
}

std::vector<std::string> HouseDrawing::marker_texts() const {
    return _markers;
}

// Draws the main room from back to front. Filled slots show their item and empty ones a marker
// with the slot's name.
void HouseDrawing::_draw_furniture(const HouseRecord& record, const std::string& layout_id) {
    struct Entry {
        int64_t key;
        std::string slot;  // "" for the telephone
        Rect2i spot;
    };
    std::vector<Entry> entries;
    for (const Json& slot : jarr(housing(), "main_slots")) {
        const std::string id = jstr(slot, "id");
        const Rect2i spot = HouseGeo::spot(layout_id, HouseGeo::MAIN, id);
        if (id.empty() || !spot.has_area()) continue;
        // The key is the lower edge, so a piece nearer the viewer covers one behind it: a table
        // ending at 4 is drawn before a chair ending at 5. The rug gets -1 to lie beneath
        // everything else.
        entries.push_back({id == "tapete" ? -1 : spot.y + spot.h, id, spot});
    }
    const Rect2i phone = HouseGeo::main_phone(layout_id);
    // The telephone takes the empty slot name, which cannot clash because slots without an id were
    // skipped above.
    if (phone.has_area()) entries.push_back({phone.y + phone.h, "", phone});
    // Stable, so pieces with equal lower edges keep the table's order and the telephone, added
    // last, comes after them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const Lang& lang = Lang::instance();
    for (const Entry& e : entries) {
        if (e.slot.empty()) {
            _furniture("telefone", e.spot, "telefone", phone_mirrored(layout_id), "");
            continue;
        }
        const std::string item = jstr(record.main(), e.slot);
        if (item.empty()) {
            const std::string name = jstr(HouseGeo::main_slot(e.slot), "name");
            _marker(e.spot, name.empty() ? e.slot : lang.t(name));
        } else if (e.slot == "tapete") {
            _plain(item, e.spot, 1.0f, true);
        } else if (e.slot != "piso") {
            _furniture(item, e.spot, e.slot, e.slot == "cadeira" && chair_mirrored(layout_id),
                       item);
        }
    }
}

// Furnishes each owned room: chest, workshop pieces, plaque and figure. A room without a workshop
// gets its chest and the building sign, and nothing further.
void HouseDrawing::_draw_rooms(const HouseRecord& record, const std::string& layout_id) {
    const Lang& lang = Lang::instance();
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (!record.owns_room(i)) continue;
        const HouseRoom room = record.room(static_cast<size_t>(i));
        const int64_t tier = record.tier(static_cast<size_t>(i));
        // The clamp keeps the picture name within the existing range, so tier 0 still shows the
        // first chest.
        _room_piece(TextFormat::fill("bau_%d", std::clamp<int64_t>(tier, 1, MAX_CHEST_TIER)),
                    HouseGeo::spot(layout_id, i, "bau"), "bau", 1.0f);
        const std::string ws_id = room.ws();
        const Json& ws = HouseGeo::workshop(ws_id);
        if (ws_id.empty()) {
            _plain("placa_obra", HouseGeo::spot(layout_id, i, "sign"), 1.0f, false);
            continue;
        }
        const Rect2i r = HouseGeo::room_rect(layout_id, i);
        const bool jeweler = jbool(ws, "jeweler");
        // The rug and chair come before the pieces, so a piece standing on the same tiles is drawn
        // over them.
        if (jeweler) {
            _plain("tapete_luxo", {r.x + 2, r.y + 2, 3, 2}, 1.0f, true);
            _furniture("cadeira_luxo", {r.x + 5, r.y + 4, 1, 1}, "cadeira", false, "");
        }
        const Json& pieces = jarr(ws, "pieces");
        for (size_t k = 0; k < 3; ++k) {
            // A table piece that is not an [id, name] pair has no picture to draw.
            if (k >= pieces.size() || !pieces[k].is_array() || pieces[k].size() < 2) continue;
            const std::string piece = as_str(pieces[k][0]);
            const std::string key = "pieces." + std::to_string(k);
            const Rect2i place = HouseGeo::spot(layout_id, i, key);
            // A piece not yet built borrows its tier 1 picture, drawn faded, and carries a marker
            // with its translated name.
            const int64_t t = room.piece_tier(k);
            if (t >= 1) {
                _room_piece(TextFormat::fill("%s_%s_%d", ws_id, piece, t), place, key, 1.0f);
            } else {
                _room_piece(TextFormat::fill("%s_%s_1", ws_id, piece), place, key,
                            PIECE_UNBUILT_ALPHA);
                _marker(place, lang.t(as_str(pieces[k][1])));
            }
        }
        // The plaque by the door.
        const std::vector<Vec2i> doors = HouseGeo::room_doors(layout_id, i);
        if (auto tex = doors.empty() ? nullptr : _picture("placa_" + ws_id)) {
            const Vec2i a = doors.front(), b = doors.back();
            // Doors in one row put the plaque to the right of the last one: (4,6) and (5,6) give
            // (6,6). Doors in a column put it below the last. A single door counts as a row.
            const Vec2i at = a.y == b.y ? b + Vec2i{1, 0} : b + Vec2i{0, 1};
            // Defaults in tiles, kept when the table has no "placa" entry.
            float bw = 0.95f, bh = 0.9f;
            box_of(jget(jobj(housing(), "room_draw"), "placa"), bw, bh);
            const float scale = std::min(TILE * bw / tex->size().x, TILE * bh / tex->size().y);
            const Vec2 s = tex->size() * scale;
            _paint()->ops.push_back(
                {Op::PICTURE,
                 {at.x * TILE + (TILE - s.x) / 2, at.y * TILE + (TILE - s.y) / 2, s.x, s.y},
                 Color(1, 1, 1, 1),
                 tex});
        }
        if (room.has_worker() || jeweler) {
            // The look follows from the room index, so a room keeps the same figure at each
            // drawing. Room 3 gets sex 1, skin 0, hair 3, shirt 9 mod 8 = 1 and pants 3.
            Json look{{"sex", i % 2},       {"skin", (i + 1) % 4}, {"hair", i % 6},
                      {"shirt", 3 * i % 8}, {"pants", i % 6},      {"npc", true}};
            std::unique_ptr<CharacterSprite> figure = CharacterSprite::create(look);
            if (!figure) continue;
            const Rect2i npc = HouseGeo::spot(layout_id, i, "npc");
            figure->set_position(
                {npc.x * TILE + TILE / 2.0f, npc.y * TILE + TILE / 2.0f - WORKER_RISE});
            figure->set_name("HouseWorker" + std::to_string(i));
            auto* placed = static_cast<CharacterSprite*>(_layer->add_child(std::move(figure)));
            _workers[i] = placed;
            // The figure is a node of its own, so the next room's pictures need a fresh paint node
            // to lie above it.
            _current = nullptr;
            // The jeweler's figure appears even without a worker, but the ring callback is called
            // only for a real one, with the worker's entry from the record.
            if (_ring && room.has_worker())
                _ring(placed, jobj(record.room_list()[static_cast<size_t>(i)], "worker"));
        }
    }
}
