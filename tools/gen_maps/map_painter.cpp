/*
 * Paints a tileset picture from code and builds one JSON map for each zone that has a usable id,
 * then writes them all under shared/maps. write_all is the driver: it reads the data tables, saves
 * the tileset picture and its description, then calls zone_map for one zone after another.
 * zone_map fills a Grid of tile layers in stages, and later stages ask Grid::free where they may
 * still build, so the order of the stages shapes the result. Random choices come from Dice with
 * fixed seeds, which makes the output repeatable. The picture, the tileset description and the
 * maps agree through the tile ids of MapPainter, which maps store raised by one.
 */
#include "tools/gen_maps/map_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/render/image.h"

namespace {

// Side of a tile in pixels. Grid coordinates count tiles and object rectangles count pixels, so
// object() multiplies by this.
constexpr int T = 32;

// A small deterministic generator (the same numbers on every machine).
struct Dice {
    // Must not be zero, because the shifts and xors in next() would then give zero forever. Seed
    // 0, for example, starts at state 1 thanks to the added one.
    uint32_t state;
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1. A range of zero or less gives 0 and uses up no number, so the sequence
    // does not move on.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }
};

// FNV-1a hash of the text, written out here so that an id gives the same seed with any standard
// library, which std::hash does not promise. Reading the bytes as unsigned keeps characters above
// 127 from being sign-extended.
uint32_t seed_of(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// Takes channels from 0 to 255 and scales them to the 0 to 1 floats that Color is built from.
Color rgb(int r, int g, int b, int a = 255) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// Drawing inside one tile of the tileset picture.
struct Pen {
    // A reference, so copies of a Pen draw into the same picture, and the picture must outlive
    // them.
    Image& img;
    int ox, oy;
    // Clips to the tile. The other strokes all go through here, so shapes may be given partly
    // outside the tile, as the bricks and tree crowns are, without spilling into the neighbouring
    // tile.
    void dot(int x, int y, Color c) {
        if (x >= 0 && y >= 0 && x < T && y < T) img.set_pixel(ox + x, oy + y, c);
    }
    // Covers x to x + w - 1 and y to y + h - 1; a width or height of zero draws nothing.
    void rect(int x, int y, int w, int h, Color c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                dot(i, j, c);
    }
    // Tests the centre of each pixel, hence the added half, so a disc centred on a tile edge
    // splits evenly between two tiles.
    void disc(float cx, float cy, float r, Color c) {
        for (int j = 0; j < T; ++j)
            for (int i = 0; i < T; ++i)
                if ((i + 0.5f - cx) * (i + 0.5f - cx) + (j + 0.5f - cy) * (j + 0.5f - cy) <= r * r)
                    dot(i, j, c);
    }
    // The count is an upper limit on changed pixels, since two dots may land on the same one. The
    // dice are shared with later tiles, so another count here also changes their speckles.
    void speckle(Dice& d, int count, Color c) {
        for (int k = 0; k < count; ++k)
            dot(d.below(T), d.below(T), c);
    }
};

// Ids run along a row first: the remainder by COLUMNS is the column and the quotient is the row,
// both then turned into pixels.
Pen pen_for(Image& img, int tile) {
    return {img, (tile % MapPainter::COLUMNS) * T, (tile / MapPainter::COLUMNS) * T};
}

// Four rows of 8 pixels, with odd rows moved by half a brick. Starting at x = -8 gives even rows a
// cut brick at each end: 7 pixels show at columns 0 to 6 and 7 at 25 to 31, which join into a full
// 14-pixel brick when two tiles stand side by side.
void paint_bricks(Pen p, Color mortar, Color brick) {
    p.rect(0, 0, T, T, mortar);
    for (int row = 0; row < 4; ++row) {
        const int shift = row % 2 ? 8 : 0;
        for (int x = -8; x < T; x += 16)
            p.rect(x + shift + 1, row * 8 + 1, 14, 6, brick);
    }
}

void paint_tree_quarter(Pen p, bool right, bool bottom) {
    // One quarter of a round crown of 64 px with a trunk under its centre.
    const Color dark = rgb(34, 84, 40), mid = rgb(48, 112, 52), light = rgb(80, 150, 70);
    // The crown's centre is at (32, 34) in the 64-pixel picture. Each quarter restates it in its
    // own coordinates, for example (0, 2) for the bottom right one, and the clipping in dot()
    // keeps just that quarter's share.
    const float cx = right ? 0.0f : 32.0f, cy = bottom ? 2.0f : 34.0f;
    // Six pixels on each side of the seam make a trunk 12 wide. It is drawn before the crown,
    // which then covers all but its last two or three rows.
    if (bottom) p.rect(right ? 0 : 26, 12, 6, 20, rgb(96, 64, 36));
    p.disc(cx, cy, 28, dark);
    p.disc(cx - 2, cy - 3, 24, mid);
    p.disc(cx - 8, cy - 10, 10, light);
}

}  // namespace

// The height is a whole-number division, so COUNT has to be a multiple of COLUMNS for the last row
// of tiles to have room. tileset_json() states the same size and must change together with this.
Image MapPainter::paint_tileset() {
    Image img(COLUMNS * T, (COUNT / COLUMNS) * T);
    // One fixed sequence feeds all speckled tiles in the order they are painted. Adding or moving
    // a speckled tile changes the look of those painted after it.
    Dice d(7);
    auto ground = [&](int tile, Color base, Color a, Color b) {
        Pen p = pen_for(img, tile);
        p.rect(0, 0, T, T, base);
        p.speckle(d, 60, a);
        p.speckle(d, 30, b);
    };
    ground(GRASS, rgb(72, 128, 56), rgb(92, 150, 66), rgb(56, 104, 46));
    ground(EARTH, rgb(128, 96, 62), rgb(146, 112, 74), rgb(104, 78, 50));
    ground(SAND, rgb(212, 190, 136), rgb(228, 208, 156), rgb(188, 166, 114));
    ground(WATER, rgb(42, 92, 150), rgb(70, 124, 182), rgb(32, 74, 128));
    ground(CAVE_FLOOR, rgb(70, 66, 72), rgb(86, 82, 88), rgb(54, 50, 58));
    {
        // Drawn after the water's ground fill, which would otherwise erase it. The sine is cut to
        // a whole number, so the crest moves between rows 9 and 11.
        Pen p = pen_for(img, WATER);
        for (int x = 4; x < 28; ++x)
            p.dot(x, 10 + int(2 * std::sin(x * 0.5)), rgb(120, 170, 215));
    }
    {
        // Slabs of 14 pixels in cells of 16 leave a one-pixel margin, so the joints are two pixels
        // wide, also between neighbouring tiles.
        Pen p = pen_for(img, PAVING);
        p.rect(0, 0, T, T, rgb(120, 118, 112));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                p.rect(i * 16 + 1, j * 16 + 1, 14, 14, rgb(146, 142, 134));
    }
    paint_bricks(pen_for(img, BRICK), rgb(90, 70, 60), rgb(150, 72, 52));
    paint_bricks(pen_for(img, STONE_WALL), rgb(64, 64, 66), rgb(118, 116, 110));
    {
        Pen p = pen_for(img, CAVE_WALL);
        p.rect(0, 0, T, T, rgb(44, 40, 46));
        p.disc(10, 12, 9, rgb(66, 60, 68));
        p.disc(22, 20, 10, rgb(58, 54, 62));
        p.speckle(d, 25, rgb(30, 28, 32));
    }
    {
        Pen p = pen_for(img, BUSH);
        p.disc(16, 18, 12, rgb(40, 96, 44));
        p.disc(12, 14, 6, rgb(72, 140, 64));
        p.disc(21, 20, 4, rgb(200, 60, 60));
    }
    paint_tree_quarter(pen_for(img, TREE_TL), false, false);
    paint_tree_quarter(pen_for(img, TREE_TR), true, false);
    paint_tree_quarter(pen_for(img, TREE_BL), false, true);
    paint_tree_quarter(pen_for(img, TREE_BR), true, true);
    {
        // Plain boards: the words come from the plaque's label over the map, and strokes painted
        // in at this size read as missing glyphs rather than as writing.
        Pen p = pen_for(img, SIGN);
        p.rect(14, 16, 4, 16, rgb(96, 64, 36));
        p.rect(4, 4, 24, 14, rgb(120, 86, 50));
        p.rect(5, 5, 22, 12, rgb(170, 128, 78));
    }
    {
        Pen p = pen_for(img, DOOR);
        p.rect(0, 0, T, T, rgb(90, 70, 60));
        p.rect(4, 2, 24, 30, rgb(122, 80, 44));
        p.rect(6, 4, 9, 26, rgb(138, 94, 54));
        p.rect(17, 4, 9, 26, rgb(138, 94, 54));
        p.rect(22, 16, 2, 3, rgb(220, 190, 80));
    }
    {
        // Uses the same frame and opening rectangle as the closed door, so nothing around the
        // opening shifts when one tile replaces the other.
        Pen p = pen_for(img, DOOR_OPEN);
        p.rect(0, 0, T, T, rgb(90, 70, 60));
        p.rect(4, 2, 24, 30, rgb(24, 20, 18));
        p.rect(4, 2, 4, 30, rgb(122, 80, 44));
    }
    {
        Pen p = pen_for(img, LAMP);
        p.rect(15, 10, 3, 22, rgb(40, 40, 44));
        p.rect(11, 4, 11, 8, rgb(40, 40, 44));
        p.rect(13, 5, 7, 6, rgb(255, 214, 120));
    }
    {
        Pen p = pen_for(img, CAMPFIRE);
        p.rect(6, 24, 20, 4, rgb(96, 64, 36));
        p.disc(16, 19, 7, rgb(230, 110, 30));
        p.disc(16, 20, 4, rgb(255, 210, 90));
    }
    {
        // Bands of four rows in two colours. Eight bands fit in a tile, an even number, so the
        // pattern carries on without a break from one tile to the tile below.
        Pen p = pen_for(img, ROOF);
        for (int j = 0; j < T; ++j)
            p.rect(0, j, T, 1, (j / 4) % 2 ? rgb(150, 60, 48) : rgb(172, 74, 58));
    }
    // Both ids get the same blank board; they differ just in their entries in tileset_json().
    for (int tile : {int(SHOP_SIGN_PT), int(SHOP_SIGN_EN)}) {
        Pen p = pen_for(img, tile);
        p.rect(0, 0, T, T, rgb(90, 70, 60));
        p.rect(2, 8, 28, 14, rgb(150, 120, 64));
        p.rect(3, 9, 26, 12, rgb(230, 200, 120));
    }
    {
        Pen p = pen_for(img, RUBBLE);
        p.disc(10, 20, 6, rgb(110, 104, 96));
        p.disc(20, 22, 7, rgb(92, 88, 82));
        p.disc(16, 14, 4, rgb(128, 122, 112));
    }
    {
        Pen p = pen_for(img, DOCK);
        p.rect(0, 0, T, T, rgb(110, 78, 46));
        for (int j = 0; j < T; j += 8)
            p.rect(0, j, T, 1, rgb(70, 48, 28));
    }
    return img;
}

// The ids here count from 0, as in the picture. Properties that name another tile, such as
// "door_open" and "en", use these ids too, not the raised numbers stored in map layers.
Json MapPainter::tileset_json() {
    auto prop = [](const char* name, Json value) {
        // The type label follows the JSON value. Anything that is neither a boolean nor an integer
        // is labelled "string", so a fraction would need a case of its own.
        std::string type = value.is_boolean()          ? "bool"
                           : value.is_number_integer() ? "int"
                                                       : "string";
        return Json{{"name", name}, {"type", type}, {"value", value}};
    };
    auto tile = [&](int id, const char* type, std::vector<Json> props = {}) {
        Json t = {{"id", id}, {"type", type}};
        // Tiles without properties leave the key out instead of carrying an empty list.
        if (!props.empty()) t["properties"] = Json(props);
        return t;
    };
    // The two upper tree quarters are not solid because zone_map puts them in the "above" layer,
    // while the lower quarters stand in "walls" and block. The closed door is not marked solid
    // either; it names its open tile instead.
    Json tiles = Json::array({
        tile(GRASS, "grama_verde"),
        tile(EARTH, "terra_batida"),
        tile(SAND, "areia_praia"),
        tile(WATER, "agua_mar", {prop("solid", true)}),
        tile(PAVING, "piso_pedra"),
        tile(BRICK, "parede_tijolo", {prop("solid", true)}),
        tile(STONE_WALL, "muro_pedra", {prop("solid", true)}),
        tile(CAVE_WALL, "parede_caverna", {prop("solid", true)}),
        tile(BUSH, "nat_arbusto", {prop("solid", true)}),
        tile(TREE_TL, "nat_arvore_0_0"),
        tile(TREE_TR, "nat_arvore_1_0"),
        tile(TREE_BL, "nat_arvore_0_1", {prop("solid", true)}),
        tile(TREE_BR, "nat_arvore_1_1", {prop("solid", true)}),
        tile(SIGN, "placa_madeira", {prop("solid", true), prop("sign", true)}),
        tile(DOOR, "porta_madeira", {prop("door_open", int(DOOR_OPEN))}),
        tile(DOOR_OPEN, "porta_madeira_aberta"),
        tile(LAMP, "poste_lampiao", {prop("solid", true)}),
        tile(CAMPFIRE, "fogueira", {prop("solid", true)}),
        tile(ROOF, "telhado"),
        tile(SHOP_SIGN_PT, "letreiro_loja", {prop("solid", true), prop("en", int(SHOP_SIGN_EN))}),
        tile(SHOP_SIGN_EN, "letreiro_loja_en", {prop("solid", true)}),
        tile(CAVE_FLOOR, "chao_caverna"),
        tile(RUBBLE, "entulho", {prop("solid", true)}),
        tile(DOCK, "piso_cais"),
    });
    // The image name is relative to this description, so write_all has to save both in the same
    // folder under matching names.
    return {{"columns", COLUMNS},
            {"image", "veldrun.png"},
            {"imagewidth", COLUMNS * T},
            {"imageheight", (COUNT / COLUMNS) * T},
            {"margin", 0},
            {"name", "veldrun"},
            {"spacing", 0},
            {"tilecount", int(COUNT)},
            {"tileheight", T},
            {"tilewidth", T},
            {"type", "tileset"},
            {"tiles", tiles}};
}

namespace {

// The zones a zone's exits lead to: cities of different regions link to each other, a zone to
// the zones one step deeper in its region, a hidden zone to the first city of its region.
std::vector<std::string> links_of(const Json& zone, const Json& zones) {
    // The order of this list follows the zone table and decides which map edge an exit gets in
    // zone_map, so reordering the table moves exits.
    std::vector<std::string> out;
    const std::string id = jstr(zone, "id"), region = jstr(zone, "region");
    const int64_t depth = jint(zone, "depth");
    const bool hidden = jbool(zone, "hidden"), city = jstr(zone, "kind") == "city";
    // Takes the first match in table order, so when a region has several cities the order of the
    // table picks the one that hidden zones belong to.
    auto first_city = [&](const std::string& reg) -> std::string {
        for (const auto& z : zones)
            if (jstr(z, "kind") == "city" && jstr(z, "region") == reg) return jstr(z, "id");
        return "";
    };
    // A hidden zone gets at most one exit and never reaches the loop below. Without a city in its
    // region it gets none.
    if (hidden) {
        if (auto c = first_city(region); !c.empty()) out.push_back(c);
        return out;
    }
    for (const auto& z : zones) {
        const std::string other = jstr(z, "id");
        if (other == id) continue;
        const bool other_city = jstr(z, "kind") == "city";
        // Hidden zones are left out of ordinary links. The house quarter is linked just from the
        // city that first_city() names, the same one its own exit leads to, so the passage works
        // both ways.
        if (jbool(z, "hidden")) {
            // A house quarter opens from its region's city; the tutorial island is left only.
            if (jstr(z, "kind") == "house" && city && first_city(jstr(z, "region")) == id)
                out.push_back(other);
            continue;
        }
        // The two tests cannot both hold, since one needs different regions and the other the same
        // region, so a zone is not added twice. Depth counts in both directions: from depth 2 the
        // links go to depths 1 and 3. Both tests read the same from the other side, so these links
        // come in pairs.
        if (city && other_city && jstr(z, "region") != region) out.push_back(other);
        if (jstr(z, "region") == region && std::abs(jint(z, "depth") - depth) == 1)
            out.push_back(other);
    }
    return out;
}

// The working state of one map: three tile layers stored row by row, plus a mask of claimed cells.
// A layer cell holds 0 for nothing, or the tile id plus one.
struct Grid {
    // Declared before the layers because members are initialised in declaration order and the
    // layer sizes are computed from these two.
    int w, h;
    std::vector<int> ground, walls, above;
    std::vector<uint8_t> taken;  // cells kept free of decoration (roads, objects)
    Grid(int w_, int h_)
        : w(w_),
          h(h_),
          ground(size_t(w * h), 0),
          walls(size_t(w * h), 0),
          above(size_t(w * h), 0),
          taken(size_t(w * h), 0) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Row by row: in a map 64 wide, cell (3, 2) is index 131. There is no bounds check here, so
    // ask inside() first when the cell may lie off the map.
    size_t at(int x, int y) const { return size_t(y * w + x); }
    // Cells off the map are ignored, and a negative tile clears the cell. The added one matches
    // the "firstgid" of 1 in the finished map, where 0 means an empty cell.
    void set(std::vector<int>& layer, int x, int y, int tile) {
        if (inside(x, y)) layer[at(x, y)] = tile < 0 ? 0 : tile + 1;
    }
    // The bounds test has to come first, since the layer lookups after it are unchecked. Water
    // counts as occupied, which keeps nodes and plants out of the sea.
    bool free(int x, int y) const {
        return inside(x, y) && walls[at(x, y)] == 0 && !taken[at(x, y)] &&
               ground[at(x, y)] != MapPainter::WATER + 1;
    }
};

// Knows just booleans and strings, so callers turn numbers into text before passing them.
Json prop(const char* name, Json value) {
    return {{"name", name}, {"type", value.is_boolean() ? "bool" : "string"}, {"value", value}};
}

// Position and size come in tiles and go out in pixels: x = 5 becomes 160. The counter is raised
// through the reference, so ids stay unique within a map and the counter ends on the next unused
// id.
Json object(int& next_id, const char* type, int x, int y, int w, int h, std::vector<Json> props) {
    return {{"id", next_id++}, {"name", ""},
            {"type", type},    {"x", x * T},
            {"y", y * T},      {"width", w * T},
            {"height", h * T}, {"rotation", 0},
            {"visible", true}, {"properties", Json(props)}};
}

Json tile_layer(int id, const char* name, const Grid& g, const std::vector<int>& data) {
    return {
        {"data", data},        {"height", g.h},   {"id", id},     {"name", name}, {"opacity", 1},
        {"type", "tilelayer"}, {"visible", true}, {"width", g.w}, {"x", 0},       {"y", 0}};
}

}  // namespace

// Builds in a fixed order: ground, water, border, exits and roads, buildings or lots, NPCs,
// resource nodes, scenery. Roads clear the border where they cross it, so they must follow it, and
// the random scatter comes late so that it finds the earlier cells taken.
Json MapPainter::zone_map(const Json& zone, const Json& world, const Json& npcs,
                          const Json& creatures, const Json& gathering, const Json& housing) {
    const std::string id = jstr(zone, "id"), kind = jstr(zone, "kind");
    const bool city = kind == "city", wild = kind == "wild", dungeon = kind == "dungeon";
    const bool island = kind == "tutorial", houses = kind == "house";
    // The last size serves the house quarter and any kind not named here.
    const int w = city ? 64 : wild ? 72 : dungeon ? 56 : island ? 40 : 80;
    const int h = city ? 48 : wild ? 54 : dungeon ? 42 : island ? 30 : 40;
    // Houses stand in blocks from (block_x, block_y), block_gap apart, each as big as the
    // first layout says ("17 x 13").
    const int block_x = int(jint(housing, "block_x", 10)),
              block_y = int(jint(housing, "block_y", 20));
    // At least 1, because the loop that lays out the lots steps by this gap and would never end
    // with a gap of 0.
    const int block_gap = std::max(1, int(jint(housing, "block_gap", 30)));
    int house_w = 17, house_h = 13;
    if (const Json& layouts = jarr(housing, "layouts"); !layouts.empty()) {
        const std::string size = jstr(layouts[0], "size");
        // For "17 x 13" the parts are "17 " and " 13"; atoi skips the leading space and stops at
        // the trailing one. Text that is no number gives 0, which the clamp raises to 1. Without
        // an "x" the defaults stay.
        if (auto x = size.find('x'); x != std::string::npos) {
            house_w = std::clamp(std::atoi(size.substr(0, x).c_str()), 1, 40);
            house_h = std::clamp(std::atoi(size.substr(x + 1).c_str()), 1, 40);
        }
    }
    // Seeded by the zone's id, so its sequence starts the same wherever the zone stands in the
    // table. A changed obstacle can still shift all later draws, because rejected cells use up
    // numbers too.
    Dice d(seed_of(id));
    Grid g(w, h);
    const int floor = dungeon ? CAVE_FLOOR : (city || houses) ? PAVING : GRASS;
    // -1 means no wall tile; the border is then made of bushes.
    const int border = dungeon ? CAVE_WALL : (city || houses) ? STONE_WALL : -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.set(g.ground, x, y, floor);
    // The crossing where the roads meet; cy is also the row of the main street. Among houses it
    // runs four rows above the blocks, so block_y 20 gives row 16, kept within the map by the
    // clamp.
    const int cx = w / 2, cy = houses ? std::clamp(block_y - 4, 4, h - 5) : h / 2;

    // Water: a sea along the south of a coastal city, all around the island.
    if (id == "cidade" || island) {
        // In a city 48 high, rows 43 to 47 become sea and rows 41 and 42 sand. On the island the
        // outer three cells are water and the next two sand.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool sea = island ? (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) : y >= h - 5;
                const bool shore =
                    island ? (x < 5 || y < 5 || x >= w - 5 || y >= h - 5) : y >= h - 7;
                if (sea)
                    g.set(g.ground, x, y, WATER);
                else if (shore)
                    g.set(g.ground, x, y, SAND);
            }
        }
        // Laid over the finished sand and sea, five cells wide. It stops two rows short of the
        // map's edge, so water remains beyond its end.
        if (!island) {  // the quay where the city guide waits
            for (int y = h - 7; y < h - 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x)
                    g.set(g.ground, x, y, DOCK);
        }
    }
    // A wall around the map, or a ring of trees in the wild.
    auto ring = [&](int x, int y) {
        // A stone border is set even over water, while bushes skip it, which leaves the island's
        // edge as open sea. Call it with cells inside the map only, as it looks up the ground
        // unchecked.
        if (border >= 0) {
            g.set(g.walls, x, y, border);
        } else if (g.ground[g.at(x, y)] != WATER + 1) {
            g.set(g.walls, x, y, BUSH);
        }
    };
    for (int x = 0; x < w; ++x) {
        ring(x, 0);
        ring(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        ring(0, y);
        ring(w - 1, y);
    }

    Json objects = Json::array();
    int next_id = 1;
    // Roads from the centre to each exit, carved through whatever lies in the way.
    auto road = [&](int x0, int y0, int x1, int y1) {
        // The walk goes along x first and then along y, so a road is an L with one bend. It marks
        // its cells as taken, which keeps later scenery from blocking the way.
        const int road_tile = (city || houses) ? PAVING : dungeon ? CAVE_FLOOR : EARTH;
        int x = x0, y = y0;
        while (true) {
            // Cells off the map are passed over but the walk goes on, so a road may start outside.
            if (g.inside(x, y)) {
                g.walls[g.at(x, y)] = 0;
                g.above[g.at(x, y)] = 0;
                g.taken[g.at(x, y)] = 1;
                // Water becomes dock so that the road can be crossed on foot. In a city other
                // ground stays as it is: the floor is already paving, and sand is kept.
                if (g.ground[g.at(x, y)] == WATER + 1)
                    g.set(g.ground, x, y, DOCK);
                else if (!city)
                    g.set(g.ground, x, y, road_tile);
            }
            // Tested after painting, so the end cell is included and a road from a cell to itself
            // paints that one cell.
            if (x == x1 && y == y1) break;
            if (x != x1)
                x += x1 > x ? 1 : -1;
            else
                y += y1 > y ? 1 : -1;
        }
    };
    const auto links = links_of(zone, jarr(world, "zones"));
    // Exits on the west, east and north edges in turn (the south of the city is sea).
    for (size_t i = 0; i < links.size(); ++i) {
        // For the fifth link, i = 4, side is 1 and along is 2: a second exit on the east edge, six
        // cells below the first.
        const int side = int(i % 3);
        const int along = 1 + int(i / 3);
        int px, py, pw, ph;
        if (side == 0) {
            px = 0, py = cy - 1 + (along - 1) * 6, pw = 1, ph = 3;
        } else if (side == 1) {
            px = w - 1, py = cy - 1 + (along - 1) * 6, pw = 1, ph = 3;
        } else {
            px = cx - 1 + (along - 1) * 6, py = 0, pw = 3, ph = 1;
        }
        for (int y = py; y < py + ph; ++y)
            for (int x = px; x < px + pw; ++x) {
                // A road of one cell, used to break the border open under the portal.
                road(x, y, x, y);
                if (g.ground[g.at(x, y)] == WATER + 1) g.set(g.ground, x, y, DOCK);
            }
        // Starts at the middle of the portal, one step into the map, and runs to the centre.
        road(px + pw / 2 +
                 (side == 0   ? 1
                  : side == 1 ? -1
                              : 0),
             py + ph / 2 + (side == 2 ? 1 : 0), cx, cy);
        // The spawn name is this zone's own id, so the target zone is told where the traveller
        // came from.
        objects.push_back(object(next_id, "portal", px, py, pw, ph,
                                 {prop("target_zone", links[i]), prop("target_spawn", id)}));
    }
    // Leads south from the centre to row h - 5, which is on the quay in the city and on the first
    // row of sand on the island.
    if (island || id == "cidade") road(cx, cy, cx, h - 5);

    // Buildings of the city services, each with a door, a sign and a lamp before it.
    const Json& kinds = jobj(npcs, "kinds");
    // Stays empty for kinds without residents, so the NPC loop below does nothing there.
    std::vector<std::string> npc_kinds;
    if (city) {
        struct Spot {
            const char* service;
            const char* name;
            int x, y;
        };
        for (auto s : {Spot{"bank", "Banco", 4, 4}, Spot{"hospital", "Hospital", 4, 14},
                       Spot{"workshop", "Oficina", w - 13, 4}}) {
            const int bw = 9, bh = 6;
            for (int y = s.y; y < s.y + bh; ++y)
                for (int x = s.x; x < s.x + bw; ++x) {
                    // Edge cells become brick in "walls". Inner cells get just a roof in "above",
                    // so the room under it has no wall tiles and can be walked through.
                    const bool edge =
                        x == s.x || y == s.y || x == s.x + bw - 1 || y == s.y + bh - 1;
                    g.set(edge ? g.walls : g.above, x, y, edge ? BRICK : ROOF);
                    g.taken[g.at(x, y)] = 1;
                }
            const int door_x = s.x + bw / 2;
            // Replaces the brick in the middle of the south side: for the bank at x = 4, width 9,
            // the door is at x = 8. The board goes on the same wall, the sign and lamp one row
            // lower and off the door's column, which the road below clears.
            g.set(g.walls, door_x, s.y + bh - 1, DOOR);
            g.set(g.walls, door_x + 2, s.y + bh - 1, SHOP_SIGN_PT);
            g.set(g.walls, door_x - 2, s.y + bh, SIGN);
            g.set(g.walls, door_x + 3, s.y + bh, LAMP);
            road(door_x, s.y + bh, door_x, cy);
            road(door_x, cy, cx, cy);
            objects.push_back(object(next_id, "building", s.x, s.y, bw, bh,
                                     {prop("name", s.name), prop("service", s.service)}));
            // The name hangs on the board by the door, which is painted without letters.
            objects.push_back(
                object(next_id, "placa", door_x + 2, s.y + bh - 1, 1, 1, {prop("text", s.name)}));
        }
        // Four lots for houses along the east side.
        for (int i = 0; i < 4; ++i) {
            // Two columns and two rows of lots, 5 wide and 6 apart, which leaves a lane of one
            // cell. With w = 64 the fourth lot, i = 3, starts at (56, 22).
            const int lx = w - 14 + (i % 2) * 6, ly = 16 + (i / 2) * 6;
            for (int y = ly; y < ly + 5; ++y)
                for (int x = lx; x < lx + 5; ++x) {
                    g.set(g.ground, x, y, GRASS);
                    g.taken[g.at(x, y)] = 1;
                }
            objects.push_back(object(next_id, "lot", lx, ly, 5, 5,
                                     {prop("lot_id", id + "_lote_" + std::to_string(i + 1))}));
        }
        objects.push_back(
            object(next_id, "placa", cx + 2, cy - 2, 1, 1, {prop("text", jstr(zone, "name"))}));
        for (const auto& [k, entry] : kinds.items()) {
            (void)entry;
            // This instructor belongs to the island, which adds him itself below. The main city
            // takes all the other kinds, and other cities just the five named in the next test.
            if (k == "instrutor_ilha") continue;
            if (id != "cidade" && k != "guia" && k != "mercador" && k != "medico" &&
                k != "ferreiro" && k != "prefeito")
                continue;
            npc_kinds.push_back(k);
        }
        // A passer-by walking the main street.
        objects.push_back(
            object(next_id, "passante", 14, cy - 2, w - 28, 5,
                   {prop("id", id + "_passante_1"), prop("label", "Morador"), prop("costume", ""),
                    prop("sex", "1"), prop("start", "2,2"), prop("rows", "1,2,3")}));
    } else if (island) {
        npc_kinds = {"instrutor_ilha"};
    } else if (houses) {
        npc_kinds = {"corretor"};
        // With the default table values a block is 17 wide and the map 80: blocks start at x = 10
        // and x = 40, and a third would end past the border, so there are two lots.
        for (int i = 0; block_x + i * block_gap + house_w < w - 1; ++i) {
            const int lx = block_x + i * block_gap, ly = block_y;
            // All blocks share the same row, so if one is too tall for the map none will fit.
            if (ly + house_h >= h - 1) break;
            objects.push_back(object(next_id, "lot", lx, ly, house_w, house_h,
                                     {prop("lot_id", id + "_lote_" + std::to_string(i + 1))}));
            for (int y = ly; y < ly + house_h; ++y)
                for (int x = lx; x < lx + house_w; ++x) {
                    g.set(g.ground, x, y, GRASS);
                    g.taken[g.at(x, y)] = 1;
                }
        }
        // The first layout's walls in its block: a ring around the main room and each room,
        // open at the doors and the exit; the corridor closed at both ends, and the gap between
        // the main room and the room under it walled up.
        if (const Json& layouts = jarr(housing, "layouts"); !layouts.empty()) {
            const Json& l = layouts[0];
            // Reads an [x, y] pair counted from the block's corner. Anything but an array of two
            // or more entries becomes (0, 0).
            const auto pt = [](const Json& p) {
                return std::pair<int, int>{p.is_array() && p.size() >= 2 ? int(as_int(p[0])) : 0,
                                           p.is_array() && p.size() >= 2 ? int(as_int(p[1])) : 0};
            };
            // Gathered in full before any wall is drawn. Neighbouring rings can share cells, and a
            // door left out of this list would be walled up by one of them.
            std::vector<std::pair<int, int>> open{pt(jget(l, "exit"))};
            for (const Json& door : jarr(l, "main_doors"))
                open.push_back(pt(door));
            for (const Json& room : jarr(l, "rooms"))
                for (const Json& door : jarr(room, "doors"))
                    open.push_back(pt(door));
            // The walls of the house all pass through here, so a door stays open however many
            // rings cross it. Positions are relative to the first block, the only one that gets
            // walls.
            const auto wall = [&](int x, int y) {
                if (std::find(open.begin(), open.end(), std::pair{x, y}) != open.end()) return;
                g.set(g.walls, block_x + x, block_y + y, STONE_WALL);
            };
            const auto ring = [&](const Json& r) {
                const int rx = int(jint(r, "x")), ry = int(jint(r, "y"));
                // The limits keep a bad table from causing huge loops; a size of 0 draws nothing.
                const int rw = std::clamp(int(jint(r, "w")), 0, 40);
                const int rh = std::clamp(int(jint(r, "h")), 0, 40);
                for (int y = ry; y < ry + rh; ++y)
                    for (int x = rx; x < rx + rw; ++x)
                        if (x == rx || y == ry || x == rx + rw - 1 || y == ry + rh - 1) wall(x, y);
            };
            const Json& main = jobj(l, "main");
            ring(main);
            for (const Json& room : jarr(l, "rooms"))
                ring(room);
            const Json& c = jobj(l, "corridor");
            // The corridor's own cells stay free: the walls go in the row just above it and the
            // row just below its last one.
            for (int x = int(jint(c, "x")); x < jint(c, "x") + std::clamp(int(jint(c, "w")), 0, 40);
                 ++x) {
                wall(x, int(jint(c, "y")) - 1);
                wall(x, int(jint(c, "y") + jint(c, "h")));
            }
            for (int x = int(jint(main, "x"));
                 x < jint(main, "x") + std::clamp(int(jint(main, "w")), 0, 40); ++x)
                wall(x, int(jint(main, "y") + jint(main, "h")));
        }
    }
    // NPCs stand in a row along the main street, north of it.
    for (size_t i = 0; i < npc_kinds.size(); ++i) {
        const std::string& k = npc_kinds[i];
        // Two cells apart and centred on the crossing: five NPCs with cx = 32 stand at x = 27, 29,
        // 31, 33 and 35.
        int x = cx - int(npc_kinds.size()) + int(i) * 2, y = cy - 3;
        if (k == "guia" && id == "cidade") x = cx + 3, y = h - 8;  // on the quay
        // When the cell is occupied the column stays and the row moves north, one step at a time,
        // up to seven tries counted from the street.
        if (!g.free(x, y)) {
            for (int r = 1; r < 8 && !g.free(x, y); ++r)
                y = cy - 3 - r;
        }
        g.taken[g.at(x, y)] = 1;
        // The city's banker serves across a counter: talked to from the far side of it too.
        if (k == "banqueiro" && id == "cidade" && g.free(x, y + 1)) {
            g.set(g.walls, x, y + 1, BRICK);
            g.taken[g.at(x, y + 1)] = 1;
        }
        // The title falls back to the kind's own name. The sex alternates along the row, by the
        // index's remainder.
        const Json& entry = jobj(kinds, k);
        objects.push_back(object(
            next_id, "npc", x, y, 1, 1,
            {prop("npc_id", id + "_" + k), prop("label", jstr(entry, "title", k)), prop("kind", k),
             prop("profession", ""), prop("sex", std::to_string(int(i % 2)))}));
    }
    // Resource nodes and hunting areas of the wild and the ruins.
    std::string hunted;
    // Builds a list such as "wolf:3,bear:1": creature ids whose habitat names this zone, with one
    // of a boss and three of any other.
    for (const auto& c : jarr(creatures, "creatures")) {
        for (const auto& where : jarr(c, "habitat")) {
            if (where.is_string() && where.get<std::string>() == id) {
                if (!hunted.empty()) hunted += ",";
                hunted += jstr(c, "id") + ":" + std::to_string(jbool(c, "boss") ? 1 : 3);
            }
        }
    }
    if (!hunted.empty()) {
        objects.push_back(
            object(next_id, "creatures", 4, 4, w - 8, h - 8, {prop("creatures", hunted)}));
    }
    std::vector<std::string> node_kinds;
    if (wild) node_kinds = {"arvore", "moita", "rocha"};
    if (dungeon) node_kinds = {"entulho", "rocha"};
    if (island) node_kinds = {"rocha"};
    // Kinds missing from the gathering table are dropped. erase() returns the next element, so the
    // iterator moves on by itself only when the kind is kept.
    for (auto it = node_kinds.begin(); it != node_kinds.end();) {
        if (!jobj(gathering, "node_kinds").contains(*it))
            it = node_kinds.erase(it);
        else
            ++it;
    }
    // A rock a few steps from where new players stand in the city, to learn gathering on.
    if (id == "cidade" && jobj(gathering, "node_kinds").contains("rocha") && g.free(10, 11)) {
        // A fixed cell that draws nothing from the dice, so it does not shift the sequence for the
        // scenery that follows.
        g.set(g.walls, 10, 11, RUBBLE);
        g.taken[g.at(10, 11)] = 1;
        objects.push_back(object(next_id, "node", 10, 11, 1, 1, {prop("kind", "rocha")}));
    }
    int placed = 0;
    // Tries are capped so that a crowded map ends with fewer nodes instead of looping on. The test
    // for an empty list also protects the remainder taken below.
    for (int tries = 0; tries < 400 && !node_kinds.empty() && placed < 8; ++tries) {
        const int x = 3 + d.below(w - 6), y = 3 + d.below(h - 6);
        if (!g.free(x, y)) continue;
        // Turns by nodes placed, not by tries, so rejected cells do not upset the mix: eight nodes
        // of three kinds come out as 3, 3 and 2.
        const std::string& k = node_kinds[size_t(placed) % node_kinds.size()];
        g.set(g.walls, x, y, k == "arvore" ? BUSH : RUBBLE);
        if (k == "arvore") g.set(g.walls, x, y, BUSH);
        g.taken[g.at(x, y)] = 1;
        objects.push_back(object(next_id, "node", x, y, 1, 1, {prop("kind", k)}));
        ++placed;
    }

    // Scenery: trees and bushes in the wild and on the island, pillars and fires in the ruins,
    // lamps along the city's main street.
    const int trees = wild ? 90 : island ? 14 : (city || houses) ? 6 : 0;
    // k counts planted trees and moves only on success, while tries bounds the search.
    for (int k = 0, tries = 0; k < trees && tries < 2000; ++tries) {
        const int x = 2 + d.below(w - 5), y = 2 + d.below(h - 5);
        bool room = true;
        // Needs two columns by three rows of free cells around the base, none of them sand. The
        // extra cell tested below keeps the tree from standing right above an obstacle.
        for (int j = -1; j <= 1 && room; ++j)
            for (int i = 0; i <= 1 && room; ++i)
                room = g.free(x + i, y + j) && g.ground[g.at(x + i, y + j)] != SAND + 1;
        if (!room || g.free(x, y + 2) == false) continue;
        // The crown's top goes in "above" and its base in "walls", matching the tileset, where
        // just the lower quarters are solid.
        g.set(g.above, x, y - 1, TREE_TL);
        g.set(g.above, x + 1, y - 1, TREE_TR);
        g.set(g.walls, x, y, TREE_BL);
        g.set(g.walls, x + 1, y, TREE_BR);
        // Claims one extra cell on both sides and the row below, so that the next trees and bushes
        // do not touch this one.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 2; ++i)
                if (g.inside(x + i, y + j)) g.taken[g.at(x + i, y + j)] = 1;
        ++k;
    }
    const int bushes = wild ? 40 : island ? 8 : 0;
    for (int k = 0, tries = 0; k < bushes && tries < 1000; ++tries) {
        const int x = 2 + d.below(w - 4), y = 2 + d.below(h - 4);
        if (!g.free(x, y)) continue;
        g.set(g.walls, x, y, BUSH);
        g.taken[g.at(x, y)] = 1;
        ++k;
    }
    if (wild) {  // patches of earth
        for (int k = 0; k < 6; ++k) {
            // The ranges keep the whole patch of 6 by 4 inside the border. Patches may overlap,
            // and only the ground under cells without a wall tile changes.
            const int px = 4 + d.below(w - 12), py = 4 + d.below(h - 10);
            for (int y = py; y < py + 4; ++y)
                for (int x = px; x < px + 6; ++x)
                    if (g.walls[g.at(x, y)] == 0) g.set(g.ground, x, y, EARTH);
        }
        g.set(g.walls, cx + 4, cy + 4, CAMPFIRE);
    }
    if (dungeon) {
        for (int k = 0, tries = 0; k < 30 && tries < 1000; ++tries) {
            const int x = 2 + d.below(w - 4), y = 2 + d.below(h - 4);
            if (!g.free(x, y)) continue;
            // Of 30 pieces, those with k = 0, 6, 12, 18 and 24 are fires and the other 25 are
            // pillars.
            g.set(g.walls, x, y, k % 6 == 0 ? CAMPFIRE : CAVE_WALL);
            g.taken[g.at(x, y)] = 1;
            ++k;
        }
    }
    if (city) {
        // In a city 64 wide the candidates are x = 8, 16 and so on to 48, two rows below the
        // street. Cells taken by roads or objects are skipped, so crossings stay open.
        for (int x = 8; x < w - 8; x += 8)
            if (g.free(x, cy + 2)) g.set(g.walls, x, cy + 2, LAMP);
    }

    Json layers =
        Json::array({tile_layer(1, "ground", g, g.ground), tile_layer(2, "walls", g, g.walls),
                     tile_layer(3, "above", g, g.above)});
    // Layer id 4 follows the three tile layers; "nextlayerid" below has to stay one above the
    // highest id used.
    layers.push_back({{"draworder", "topdown"},
                      {"id", 4},
                      {"name", "logic"},
                      {"objects", objects},
                      {"opacity", 1},
                      {"type", "objectgroup"},
                      {"visible", true},
                      {"x", 0},
                      {"y", 0}});

    const Json& band = jobj(jobj(world, "bands"), jstr(zone, "band"));
    // The player-versus-player flag wins over the band's name. A band with neither gives an empty
    // text, and the property is still written.
    const std::string safety = jbool(band, "pvp")              ? "pvp"
                               : jstr(zone, "band") == "verde" ? "safe"
                                                               : "";
    // Just the fallback: a biome in the zone's "map" entry replaces it below.
    const std::string biome = dungeon  ? (jbool(zone, "cave") ? "caverna" : "ruinas")
                              : wild   ? "floresta"
                              : island ? "litoral"
                              : jstr(zone, "region") == "litoral" ? "litoral"
                                                                  : "cidade";
    // A zone's "map" entry names the light and dressing of its map (gas, fog, space, biome).
    const Json& extra = jobj(zone, "map");
    Json props = Json::array({prop("name", jstr(zone, "name")), prop("safety", safety),
                              prop("biome", jstr(extra, "biome", biome))});
    if (dungeon) {
        props.push_back(prop("light", "escura"));
        props.push_back(prop("dim", "0.35"));
    }
    // Written only when set, so a map without gas or fog has no such property at all.
    for (const char* key : {"gas", "fog"}) {
        if (!jstr(extra, key).empty()) props.push_back(prop(key, jstr(extra, key)));
    }
    if (jbool(extra, "space")) props.push_back(prop("space", true));
    // Width and height are in tiles. "firstgid" 1 is the other half of the added one in Grid::set,
    // so the two must change together.
    return {{"compressionlevel", -1},
            {"height", h},
            {"infinite", false},
            {"layers", layers},
            {"nextlayerid", 5},
            {"nextobjectid", next_id},
            {"orientation", "orthogonal"},
            {"properties", props},
            {"renderorder", "right-down"},
            {"tileheight", T},
            {"tilesets", Json::array({{{"firstgid", 1}, {"source", TILESET}}})},
            {"tilewidth", T},
            {"type", "map"},
            {"version", "1.10"},
            {"width", w}};
}

// Returns the number of files written, or -1 at the first failure; files written before that stay
// on disk.
int MapPainter::write_all(const std::filesystem::path& root) {
    auto read = [&](const char* name) {
        std::ifstream in(root / "shared" / "data" / name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A table that does not parse counts as an empty object, so the run goes on with the
        // defaults used in zone_map.
        return JsonIo::parse_object(text).value_or(Json::object());
    };
    const Json world = read("world.json"), npcs = read("npcs.json"),
               creatures = read("creatures.json"), gathering = read("gathering.json"),
               housing = read("housing.json");
    const auto maps = root / "shared" / "maps";
    std::error_code ec;
    // Creates the maps folder on the way, and folders that already exist are no error.
    std::filesystem::create_directories(maps / "tilesets", ec);
    if (ec) return -1;
    auto write = [&](const std::filesystem::path& file, const std::string& text) {
        // Replaces an earlier file whole. Binary mode keeps the line ends the same on every
        // platform, so equal input gives equal bytes.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text << "\n";
        return bool(out);
    };
    int n = 0;
    if (!paint_tileset().save_png((maps / "tilesets" / "veldrun.png").string())) return -1;
    ++n;
    if (!write(maps / "tilesets" / "veldrun.json", JsonIo::dump_pretty(tileset_json(), 1)))
        return -1;
    ++n;
    for (const auto& zone : jarr(world, "zones")) {
        const std::string id = jstr(zone, "id");
        // The id becomes the file name. An id with other characters, such as a capital, a dot or a
        // slash, is passed over without being counted and without failing the run.
        if (id.empty() ||
            id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
            continue;
        // Maps are dumped compactly, unlike the indented tileset description, since their layers
        // hold thousands of numbers.
        if (!write(maps / (id + ".tmj"),
                   JsonIo::dump(zone_map(zone, world, npcs, creatures, gathering, housing))))
            return -1;
        ++n;
    }
    // The two tileset files plus the maps written, so a world table without zones gives 2.
    return n;
}
