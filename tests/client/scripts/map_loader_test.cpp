/*
 * Checks how MapLoader turns map documents into ZoneMap records, from its small text and hash
 * helpers up to whole loads with damaged input. Most tests write a document through the fixture,
 * load it and compare the record's lists, its blocked and floor grids and the cells of its tile
 * layers. Others call _build_tiles or _tiles_for directly to look at the tables that maps with the
 * same tilesets share. Tile sources are numbered in the order they are added: 0 is the transitions
 * atlas, 1 the tileset picture and 2 the tileset's variants picture.
 */
#include "client/scripts/map_loader.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/render/material.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"
#include "tests/client/scripts/map_fixture.h"

namespace {

using MapLoaderTest = MapFixture;

// Matches the 8 columns of the fixture's tileset: LAVA, 15, lies at column 7, row 1, and TREE, 20,
// at column 4, row 2. A tileset with another width would need its own formula.
Vec2i atlas_of_local(int local) {
    return {local % 8, local / 8};
}

TEST(MapLoaderHash, CellHashMatchesKnownValues) {
    struct Case {
        Vec2i cell;
        int64_t seed, hash;
    };
    // Edge versions and tile variants are drawn from this hash, so a changed formula would give
    // existing maps another look. Exact values pin it, with cells that differ in only one
    // coordinate to show that x and y count separately.
    for (auto c : std::initializer_list<Case>{{{0, 0}, 0, 0},
                                              {{0, 0}, 7, 744582798403653392},
                                              {{1, 0}, 7, 827173495723735020},
                                              {{0, 1}, 7, 768501730409848475},
                                              {{3, 5}, 11, 1331703439025224314},
                                              {{14, 1}, 7, 648234582644632074}}) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y << " seed " << c.seed);
        EXPECT_EQ(MapLoader::_cell_hash(c.cell, c.seed), c.hash);
    }
    // Far cells and seeds wrap without ever giving a negative value.
    for (int x : {-2000000000, -1, 46340, 2000000000})
        EXPECT_GE(MapLoader::_cell_hash({x, x / 3}, 536870911), 0);
}

TEST(MapLoaderText, PropertiesReadOnlyTheirOwnKinds) {
    // The list holds one entry of each kind that matters: text, flag, whole number, fraction and
    // an entry without a value. The name "b" stands twice with opposite values to show which one
    // is taken.
    Json props = Json::parse(R"([{"name": "a", "value": "true"}, {"name": "b", "value": true},
        {"name": "b", "value": false}, {"name": "n", "value": 7}, {"name": "r", "value": 1.5},
        {"name": "empty"}, {"name": "f", "value": false}])");
    EXPECT_FALSE(MapLoader::_prop_bool(props, "a"));  // the text "true" is not the flag
    EXPECT_TRUE(MapLoader::_prop_bool(props, "b"));   // the first of a name counts
    EXPECT_FALSE(MapLoader::_prop_bool(props, "missing"));
    // Properties that are no array count as having no entries, so a malformed document reads as
    // false here.
    EXPECT_FALSE(MapLoader::_prop_bool(Json::object(), "b"));
    // _prop turns flags and numbers into text, while _prop_bool accepts nothing but a real flag.
    // An entry without a value and a missing name both read as empty text, so a caller of _prop
    // cannot tell them apart.
    EXPECT_EQ(MapLoader::_prop(props, "a"), "true");
    EXPECT_EQ(MapLoader::_prop(props, "b"), "true");
    EXPECT_EQ(MapLoader::_prop(props, "n"), "7");
    EXPECT_EQ(MapLoader::_prop(props, "r"), "1.5");
    EXPECT_EQ(MapLoader::_prop(props, "empty"), "");
    EXPECT_EQ(MapLoader::_prop(props, "f"), "false");
    EXPECT_EQ(MapLoader::_prop(props, "missing"), "");
}

TEST(MapLoaderText, GzPathOnlyInsideTheMapFolder) {
    // The folder "shared/maps/" gains "gz/" and the name gains ".gz", with subfolders kept. Empty
    // text means that the path can have no packed copy.
    EXPECT_EQ(MapLoader::_gz_path("shared/maps/z.tmj"), "shared/maps/gz/z.tmj.gz");
    EXPECT_EQ(MapLoader::_gz_path("shared/maps/tilesets/x.json"),
              "shared/maps/gz/tilesets/x.json.gz");
    EXPECT_EQ(MapLoader::_gz_path("shared/data/transicoes.json"), "");
    // The slash belongs to the prefix that is compared; without it, this sibling folder would
    // match too.
    EXPECT_EQ(MapLoader::_gz_path("shared/mapsx/z.tmj"), "");
}

TEST(MapLoaderText, FloorKindsAndTreePieces) {
    struct Floor {
        const char* name;
        const char* kind;
        int floor;
    };
    // The name decides before the kind does: "nat_arvore_0_0" is 0 although its kind is plant, and
    // an empty name is 0 although its kind is water. Words for walls also beat words for ground,
    // so "terra_muro" and "parede_de_barro" are no floor in spite of "terra" and "barro".
    for (auto c : std::initializer_list<Floor>{{"poca_oleo", "", 2},
                                               {"agua_doce", "water", 2},
                                               {"areia_mar", "", 1},
                                               {"nat_capim", "plant", 3},
                                               {"grama_alta", "", 3},
                                               {"terra_muro", "", 0},
                                               {"parede_de_barro", "", 0},
                                               {"nat_arvore_0_0", "plant", 0},
                                               {"", "water", 0},
                                               {"pedra", "", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapLoader::_floor_kind(c.name, c.kind), c.floor);
    }
    struct Piece {
        const char* name;
        const char* base;
        int column, row;
    };
    // A piece is split from the end of the name, which must be two numbers, column then row:
    // "a_b_c_4_0" is column 4, row 0 of "a_b_c". When either part is no number, or too large for
    // an int as in 9999999999, the whole name is the base and the piece sits at 0, 0.
    for (auto c :
         std::initializer_list<Piece>{{"nat_arvore_2_3", "nat_arvore", 2, 3},
                                      {"arvore", "arvore", 0, 0},
                                      {"arvore_x_3", "arvore_x_3", 0, 0},
                                      {"arvore_1_2", "arvore", 1, 2},
                                      {"a_b_c_4_0", "a_b_c", 4, 0},
                                      {"arvore_9999999999_1", "arvore_9999999999_1", 0, 0}}) {
        SCOPED_TRACE(c.name);
        auto p = MapLoader::_piece_of(c.name);
        EXPECT_EQ(p.base, c.base);
        EXPECT_EQ(p.column, c.column);
        EXPECT_EQ(p.row, c.row);
    }
}

TEST_F(MapLoaderTest, FlipBitsMirrorOnlyLeftToRight) {
    // The three top bits of a cell number are Tiled's flips: 0x80000000 left to right, 0x40000000
    // top to bottom, 0x20000000 diagonal. They all have to be masked off before the gid is looked
    // up. Cell (2, 0) holds 0xA0000009, which leaves gid 9, local tile 8, and alternative 1 for
    // the left-to-right bit.
    Json doc = map_doc(4, 1);
    add_layer(doc, "ground",
              {{{0, 0}, 0x80000000u | gid(GRASS)},
               {{1, 0}, 0x40000000u | gid(GRASS)},
               {{2, 0}, 0x20000000u | 0x80000000u | gid(EARTH)},
               {{3, 0}, gid(EARTH)}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    TileLayer* g = map->layer("ground");
    ASSERT_NE(g, nullptr);
    struct Case {
        int x, local, alternative;
    };
    for (auto c :
         std::initializer_list<Case>{{0, GRASS, 1}, {1, GRASS, 0}, {2, EARTH, 1}, {3, EARTH, 0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(g->cell_source({c.x, 0}), 1);  // the tileset, after the transitions atlas
        EXPECT_EQ(g->cell_atlas_coords({c.x, 0}), atlas_of_local(c.local));
        EXPECT_EQ(g->cell_alternative({c.x, 0}), c.alternative);
    }
    // A cell that names an alternative needs it in the tile set as well, so loading has to create
    // the mirrored tile along with the cell.
    EXPECT_TRUE(g->tile_set()->has_alternative(1, atlas_of_local(GRASS), 1));
    EXPECT_TRUE(lines.empty());
}

TEST_F(MapLoaderTest, LogicObjectsBecomeEntries) {
    Json doc = map_doc(40, 40);
    // Pixel positions become cells by dividing by 32 and dropping the rest: 100 / 32 gives 3, and
    // a node at (33, 70) stands on cell (1, 2). The second object has its type under "class" and
    // is read the same way. The last one has an unknown type and leaves no entry.
    add_objects(doc, Json::parse(R"([
        {"type": "portal", "x": 100, "y": 64, "width": 48, "height": 16,
         "properties": [{"name": "target_zone", "value": "b"}, {"name": "target_spawn", "value": "s"}]},
        {"class": "lot", "x": 0, "y": 0, "properties": [{"name": "lot_id", "value": "centro_lote_7"}]},
        {"type": "lot", "x": 0, "y": 0, "properties": [{"name": "lot_id", "value": "a_lote_12_lote_3"}]},
        {"type": "lot", "x": 0, "y": 0, "properties": [{"name": "lot_id", "value": "praca_2"}]},
        {"type": "passante", "x": 320, "y": 160, "width": 160, "height": 96,
         "properties": [{"name": "start", "value": "2,3"}, {"name": "rows", "value": "0,2,"},
                        {"name": "id", "value": "p1"}]},
        {"type": "npc", "x": 64, "y": 96, "properties": [{"name": "npc_id", "value": "guia_1"},
                        {"name": "kind", "value": "guia"}]},
        {"type": "npc", "x": 0, "y": 0, "properties": [{"name": "sex", "value": 0}]},
        {"type": "node", "x": 33, "y": 70, "properties": [{"name": "kind", "value": "rocha"}]},
        {"type": "placa", "x": 65, "y": 65, "properties": [{"name": "text", "value": "Cais"}]},
        {"type": "torre", "x": 96, "y": 0, "properties": [{"name": "side", "value": "left"}]},
        {"type": "building", "x": 0, "y": 0, "width": 128, "height": 80,
         "properties": [{"name": "service", "value": "bank"}]},
        {"type": "creatures", "x": 0, "y": 0, "properties": [{"name": "creatures", "value": "lobo:3"}]},
        {"type": "something_else", "x": 0, "y": 0}
    ])"));
    doc["layers"].push_back({{"type", "objectgroup"},
                             {"name", "decor"},
                             {"objects", Json::parse(R"([{"type": "portal", "x": 0, "y": 0}])")}});
    auto map = load(doc);
    ASSERT_TRUE(map);

    ASSERT_EQ(map->portals.size(), 1u);  // the group not named "logic" is ignored
    EXPECT_EQ(map->portals[0].rect, (Rect2i{3, 2, 2, 1}));  // 48 px -> 2 cells, 16 px -> 1
    EXPECT_EQ(map->portals[0].target_zone, "b");
    EXPECT_EQ(map->portals[0].target_spawn, "s");

    ASSERT_EQ(map->lots.size(), 3u);
    // The number follows the first "_lote_" in the id, so "a_lote_12_lote_3" gives 12 and not 3.
    // An id without that word, such as "praca_2", gives 0 even though it ends in a digit.
    EXPECT_EQ(map->lots[0].number, 7);
    EXPECT_EQ(map->lots[1].number, 12);
    EXPECT_EQ(map->lots[2].number, 0);
    EXPECT_EQ(map->lots[0].rect, (Rect2i{0, 0, 1, 1}));  // 32 px when absent

    ASSERT_EQ(map->passersby.size(), 1u);
    // 320 / 32 = 10 and 160 / 32 = 5 give the corner. The start "2,3" and the rows "0,2," count
    // from that corner, so the tile is (12, 8) and the rows are 5 and 7. The empty piece after the
    // last comma adds no row.
    EXPECT_EQ(map->passersby[0].area, (Rect2i{10, 5, 5, 3}));
    EXPECT_EQ(map->passersby[0].tile, (Vec2i{12, 8}));
    EXPECT_EQ(map->passersby[0].rows, (std::vector<int>{5, 7}));
    EXPECT_EQ(map->passersby[0].sex, 0);

    ASSERT_EQ(map->npcs.size(), 2u);
    EXPECT_EQ(map->npcs[0].tile, (Vec2i{2, 3}));
    EXPECT_EQ(map->npcs[0].id, "guia_1");
    EXPECT_EQ(map->npcs[0].kind, "guia");
    // An npc without the property gets -1, so that an explicit 0, as in the second npc, stays a
    // value of its own. A passerby without it gets 0.
    EXPECT_EQ(map->npcs[0].sex, -1);
    EXPECT_EQ(map->npcs[0].costume, "");
    EXPECT_EQ(map->npcs[1].sex, 0);

    EXPECT_EQ(map->nodes.at({1, 2}), "rocha");
    ASSERT_EQ(map->plaques.size(), 1u);
    EXPECT_EQ(map->plaques[0].tile, (Vec2i{2, 2}));
    EXPECT_EQ(map->plaques[0].text, "Cais");
    ASSERT_EQ(map->towers.size(), 1u);
    EXPECT_EQ(map->towers[0].side, "left");
    ASSERT_EQ(map->buildings.size(), 1u);
    EXPECT_EQ(map->buildings[0].rect, (Rect2i{0, 0, 4, 3}));  // 80 / 32 = 2.5 -> 3
    EXPECT_EQ(map->buildings[0].service, "bank");
    ASSERT_EQ(map->hunting.size(), 1u);
    EXPECT_EQ(map->hunting[0].spec, "lobo:3");
}

TEST_F(MapLoaderTest, MapPropertiesAndDefaults) {
    Json doc = map_doc(2, 2);
    auto bare = load(doc, "bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, "bare");
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->gas, 0);
    EXPECT_FALSE(bare->space);
    EXPECT_EQ(bare->dim, 0.0);
    // Both grids have width times height entries even in a map with no layers, so they can be
    // indexed by y * width + x without a check for empty grids.
    EXPECT_EQ(bare->blocked.size(), 4u);
    EXPECT_EQ(bare->floor.size(), 4u);

    // Numbers arrive as text here and are parsed, while space has to be a real flag.
    doc["properties"] =
        Json::array({prop("name", "Cais"), prop("safety", "safe"), prop("biome", "litoral"),
                     prop("light", "escura"), prop("gas", "3"), prop("fog", "#223344"),
                     prop("space", true), prop("dim", "0.25")});
    auto map = load(doc, "full");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->name, "Cais");
    EXPECT_EQ(map->safety, "safe");
    EXPECT_EQ(map->biome, "litoral");
    EXPECT_EQ(map->light, "escura");
    EXPECT_EQ(map->gas, 3);
    EXPECT_EQ(map->fog, "#223344");
    EXPECT_TRUE(map->space);
    EXPECT_DOUBLE_EQ(map->dim, 0.25);

    // Text that is no number falls back to 0, the same value as a missing property, and the map
    // still loads. The text "true" does not switch space on.
    doc["properties"] =
        Json::array({prop("gas", "muito"), prop("dim", "x"), prop("space", "true")});
    auto odd = load(doc, "odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->gas, 0);
    EXPECT_EQ(odd->dim, 0.0);
    EXPECT_FALSE(odd->space);
}

TEST_F(MapLoaderTest, TreeFootPointsFollowTheMirroring) {
    Json doc = map_doc(30, 30);
    // A tree is found from a single piece of its bottom row, so that its other pieces add no
    // further entries. For an unmirrored tree that piece is column 0.
    add_layer(doc, "above",
              {{{10, 20}, uint32_t(gid(TREE + 3 * 3 + 0))},                // column 0, row 3
               {{12, 24}, 0x80000000u | uint32_t(gid(TREE + 3 * 3 + 2))},  // column 2, row 3
               {{5, 5}, uint32_t(gid(TREE + 3 * 3 + 2))},  // a foot, but not the left one
               {{6, 6}, uint32_t(gid(TREE + 0))}});        // a top piece
    add_layer(doc, "above2", {{{10, 20}, 0x80000000u | uint32_t(gid(TREE + 3 * 3 + 2))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->trees.size(), 3u);
    // The foot lies in the middle of the three columns, 10 * 32 + 96 / 2 = 368, and 27 px down in
    // its cell, 20 * 32 + 27 = 667. The width is 0.62 of the tree's 96 px, which is 59.52 and not
    // exact in binary, hence EXPECT_NEAR.
    EXPECT_EQ(map->trees[0].foot, (Vec2{368, 667}));
    EXPECT_NEAR(map->trees[0].width, 59.52, 1e-4);
    EXPECT_EQ(map->trees[1].foot, (Vec2{12 * 32 - 64 + 48, 24 * 32 + 27}));
    // This one comes from "above2". Layers are gone through in the order of the document, and each
    // adds its own trees, even on a cell that already gave one.
    EXPECT_EQ(map->trees[2].foot, (Vec2{304, 667}));
    // Tree tiles are no floor: the tree words keep them out of the vegetation.
    EXPECT_EQ(map->floor[20 * 30 + 10], 0);
}

TEST_F(MapLoaderTest, FlameSpotsMirrorAndVanishAtOff) {
    Json doc = map_doc(6, 6);
    add_layer(doc, "walls",
              {{{2, 3}, 0x80000000u | gid(BRAZIER)}, {{4, 3}, uint32_t(gid(BRAZIER))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->flames.size(), 2u);
    // The spot is x 5, y 10, size 12 within the tile. Mirroring measures x from the right edge, 2
    // * 32 + 32 - 5 = 91, while the plain tile gives 4 * 32 + 5 = 133. Both have y 3 * 32 + 10 + 1
    // = 107, as mirroring leaves the height alone.
    EXPECT_EQ(map->flames[0].point, (Vec2{91, 107}));
    EXPECT_EQ(map->flames[0].size, 12);
    EXPECT_EQ(map->flames[1].point, (Vec2{4 * 32 + 5, 107}));

    // Flames come from the tile tables, so the level must change through set_level, which also
    // drops the cached tables.
    set_level(SceneFx::OFF);
    auto off = load(doc);
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->flames.empty());
}

TEST_F(MapLoaderTest, AmbientSpotsThinByLevel) {
    Json doc = map_doc(16, 2);
    // Three water cells are offered and (2, 0) is picked at no level. The cells are listed out of
    // order here, but the spots come back row by row.
    add_layer(doc, "ground",
              {{{1, 0}, uint32_t(gid(WATER))},
               {{14, 1}, uint32_t(gid(WATER))},
               {{2, 0}, uint32_t(gid(WATER))}});
    struct Case {
        int level;
        std::vector<Vec2i> spots;
    };
    for (const auto& c : std::initializer_list<Case>{
             {SceneFx::HIGH, {{1, 0}, {14, 1}}}, {SceneFx::LOW, {{1, 0}}}, {SceneFx::OFF, {}}}) {
        SCOPED_TRACE(c.level);
        set_level(c.level);
        auto map = load(doc);
        ASSERT_TRUE(map);
        // The map may leave out the "agua" key when it has no spots, so a missing key is read as
        // an empty list.
        auto it = map->ambient.find("agua");
        std::vector<Vec2i> got = it == map->ambient.end() ? std::vector<Vec2i>{} : it->second;
        EXPECT_EQ(got, c.spots);
        // The floor does not depend on the effects level: cell (1, 0) is water at Off as well,
        // where no ambient spot is left.
        EXPECT_EQ(map->floor[1], ZoneMap::FLOOR_WATER);
    }
}

TEST_F(MapLoaderTest, WallEdgesTakeTheMaskOfOpenNeighbours) {
    // A 3 x 3 block of edge-solid wall at (1, 1); its top-left corner has open cells above and
    // to the left (mask 9), its centre none (plain tile), the same tile on "ground" no edges.
    Json doc = map_doc(6, 6);
    std::vector<std::pair<Vec2i, uint32_t>> block;
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            block.push_back({{x, y}, uint32_t(gid(STONE_WALL))});
    add_layer(doc, "walls", block);
    add_layer(doc, "ground", {{{1, 1}, uint32_t(gid(STONE_WALL))}});
    // A wall at the map's corner: the outside counts as closed, its open neighbours are 2 and 4.
    add_layer(doc, "walls2", {});
    // The layer is built under another name and renamed in the document, so that it holds two
    // layers called "walls". Entry 0 of the data is cell (0, 0).
    doc["layers"].back()["name"] = "walls";
    doc["layers"].back()["data"][0] = gid(STONE_WALL);
    auto map = load(doc);
    ASSERT_TRUE(map);
    // The second "walls" replaced the first.
    TileLayer* walls = map->layer("walls");
    ASSERT_NE(walls, nullptr);
    {
        // The transitions table gives 2 versions of 16 edge tiles, starting at tile 0. The hash of
        // the cell picks the version and the mask the tile within it. The mask here is 2 + 4 = 6,
        // so version 1 would give tile 22, which is column 6, row 1 of the 16-column atlas.
        const int64_t version = MapLoader::_cell_hash({0, 0}, 11) % 2;
        const int n = int(version * 16 + 6);
        EXPECT_EQ(walls->cell_source({0, 0}), 0);  // the transitions atlas came first
        EXPECT_EQ(walls->cell_atlas_coords({0, 0}), (Vec2i{n % 16, n / 16}));
        EXPECT_EQ(walls->cell_alternative({0, 0}), 0);
        // The first layer had a wall on this cell. Its absence shows that the second layer
        // replaced it and that the two were not merged.
        EXPECT_EQ(walls->cell_source({1, 1}), -1);
    }

    // Without the later layer the block of nine is "walls" again, so the same document now tests
    // the edges of the block.
    doc["layers"].erase(doc["layers"].size() - 1);
    map = load(doc);
    walls = map->layer("walls");
    ASSERT_NE(walls, nullptr);
    const int64_t version = MapLoader::_cell_hash({1, 1}, 11) % 2;
    // Mask 9 is 1 + 8 for the two open sides. Version 0 gives column 9, row 0 and version 1 gives
    // tile 25, column 9, row 1.
    const int n = int(version * 16 + 9);
    EXPECT_EQ(walls->cell_source({1, 1}), 0);
    EXPECT_EQ(walls->cell_atlas_coords({1, 1}), (Vec2i{n % 16, n / 16}));
    // Fully enclosed: the plain tile of the tileset (source 1).
    EXPECT_EQ(walls->cell_source({2, 2}), 1);
    EXPECT_EQ(walls->cell_atlas_coords({2, 2}), atlas_of_local(STONE_WALL));
    // Other layers never take edges.
    EXPECT_EQ(map->layer("ground")->cell_source({1, 1}), 1);
    EXPECT_EQ(map->layer("ground")->cell_atlas_coords({1, 1}), atlas_of_local(STONE_WALL));
    // Blocked from both collision layers.
    EXPECT_EQ(map->blocked[1 * 6 + 1], 1);
    EXPECT_EQ(map->blocked[2 * 6 + 2], 1);
    EXPECT_EQ(map->blocked[0], 0);
}

TEST_F(MapLoaderTest, FloorKeepsWaterAndPlantsOverLooseGround) {
    Json doc = map_doc(3, 1);
    // Each column is one order of layers. Water stays under later earth, grass replaces earlier
    // earth, and water replaces earlier grass. Taking the larger of _floor_kind's numbers would
    // not do: plants are 3 and water is 2, yet the last cell must end as water.
    add_layer(doc, "ground",
              {{{0, 0}, uint32_t(gid(WATER))},
               {{1, 0}, uint32_t(gid(EARTH))},
               {{2, 0}, uint32_t(gid(GRASS))}});
    add_layer(doc, "walls",
              {{{0, 0}, uint32_t(gid(EARTH))},
               {{1, 0}, uint32_t(gid(GRASS))},
               {{2, 0}, uint32_t(gid(WATER))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->floor, (std::vector<uint8_t>{ZoneMap::FLOOR_WATER, ZoneMap::FLOOR_PLANT,
                                                ZoneMap::FLOOR_WATER}));
}

TEST_F(MapLoaderTest, OneGlowPerBlockOfFourByFour) {
    struct Case {
        std::vector<Vec2i> lanterns;
        std::vector<Vec2i> glows;
    };
    for (const auto& c :
         std::initializer_list<Case>{{{{4, 4}, {7, 7}}, {{4, 4}}},
                                     {{{3, 3}, {4, 4}}, {{3, 3}, {4, 4}}},
                                     {{{9, 1}, {0, 0}, {8, 0}}, {{0, 0}, {8, 0}}}}) {
        Json doc = map_doc(12, 12);
        std::vector<std::pair<Vec2i, uint32_t>> cells;
        for (auto v : c.lanterns)
            cells.push_back({v, uint32_t(gid(LANTERN))});
        add_layer(doc, "above", cells);
        auto map = load(doc);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->glows, c.glows);
    }
}

TEST_F(MapLoaderTest, SignsDoorsNightLightsAndBlockingLayers) {
    Json doc = map_doc(5, 2);
    // The wall tile stands in both layers, on different cells, so the blocked checks below can
    // tell the layers apart. In a map 5 wide, entries 1 and 2 are (1, 0) and (2, 0).
    add_layer(doc, "ground", {{{0, 0}, uint32_t(gid(SIGN))}, {{1, 0}, uint32_t(gid(WALL))}});
    add_layer(doc, "above",
              {{{0, 0}, uint32_t(gid(SIGN))},
               {{2, 0}, uint32_t(gid(WALL))},
               {{3, 1}, uint32_t(gid(DOOR))},
               {{4, 1}, uint32_t(gid(LAMP_POST))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->signs, (std::vector<Vec2i>{{0, 0}, {0, 0}}));  // one per layer
    EXPECT_EQ(map->blocked[1], 1);
    EXPECT_EQ(map->blocked[2], 0);  // "above" is no collision layer
    ASSERT_EQ(map->doors.size(), 1u);
    EXPECT_EQ(map->doors[0].layer, "above");
    EXPECT_EQ(map->doors[0].cell, (Vec2i{3, 1}));
    // A door keeps both pictures as a source and a place in its atlas. The open one comes from the
    // tile's door_open property, which is a local number of the same tileset, so both have source
    // 1.
    EXPECT_EQ(map->doors[0].closed, (ZoneMap::AtlasRef{1, atlas_of_local(DOOR)}));
    EXPECT_EQ(map->doors[0].open, (ZoneMap::AtlasRef{1, atlas_of_local(DOOR_OPEN)}));
    EXPECT_EQ(map->night_lights, (std::vector<Vec2i>{{4, 1}}));
}

TEST_F(MapLoaderTest, LanguageCellsFollowTheLanguage) {
    Json doc = map_doc(3, 1);
    add_layer(doc, "walls",
              {{{0, 0}, uint32_t(gid(TEXT_PT))},
               {{1, 0}, 0x80000000u | gid(TEXT_PT)},
               {{2, 0}, uint32_t(gid(TEXT_PT))}});
    // The language is set before the load, because loading already draws the cells in the current
    // language.
    Lang::instance().set_language("en", false);
    auto map = load(doc);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->lang_cells.size(), 3u);
    // Each cell keeps both pictures and its mirroring, whichever language is showing. A later
    // switch therefore works from the record alone, without reading the map file again.
    EXPECT_EQ(map->lang_cells[1].pt, (ZoneMap::AtlasRef{1, atlas_of_local(TEXT_PT)}));
    EXPECT_EQ(map->lang_cells[1].en, (ZoneMap::AtlasRef{1, atlas_of_local(TEXT_EN)}));
    EXPECT_EQ(map->lang_cells[1].alternative, 1);
    TileLayer* walls = map->layer("walls");
    EXPECT_EQ(walls->cell_atlas_coords({0, 0}), atlas_of_local(TEXT_EN));  // loaded in English

    // Stands for a cell that the game clears after loading. Its entry stays in lang_cells, so
    // apply_language has to look at the layer before it draws.
    walls->erase_cell({2, 0});
    Lang::instance().set_language("pt", false);
    MapLoader::apply_language(*map);
    EXPECT_EQ(walls->cell_atlas_coords({0, 0}), atlas_of_local(TEXT_PT));
    EXPECT_EQ(walls->cell_atlas_coords({1, 0}), atlas_of_local(TEXT_PT));
    EXPECT_EQ(walls->cell_alternative({1, 0}), 1);
    EXPECT_EQ(walls->cell_source({2, 0}), -1);  // a cleared cell stays empty

    Lang::instance().set_language("en", false);
    MapLoader::apply_language(*map);
    EXPECT_EQ(walls->cell_atlas_coords({1, 0}), atlas_of_local(TEXT_EN));
    // The switch has to make sure that the mirrored English tile exists, since the cell keeps
    // alternative 1 when its picture changes.
    EXPECT_TRUE(walls->tile_set()->has_alternative(1, atlas_of_local(TEXT_EN), 1));
    EXPECT_EQ(walls->cell_source({2, 0}), -1);

    // A layer the scene has freed is skipped.
    auto taken = map->take_layer("walls");
    // take_layer hands over ownership, so the reset destroys the layer while lang_cells still
    // names it. The call below has nothing to compare; it only has to return without touching the
    // destroyed layer, and the pointer in walls must not be used from here on.
    taken.reset();
    MapLoader::apply_language(*map);
}

TEST_F(MapLoaderTest, VariantsComeFromTheTilesetOrTheTransitions) {
    auto tables = MapLoader::_build_tiles(map_doc(1, 1));
    ASSERT_EQ(tables->sources.size(), 1u);
    EXPECT_EQ(tables->sources[0].id, 1);  // after the transitions atlas
    const auto& own = tables->variants.at(gid(VARIED));
    ASSERT_EQ(own.options.size(), 2u);
    // The list "0,9" counts through an 8-column picture, so 9 becomes column 1, row 1. For SWAPPED
    // the entry in the transitions table wins over the tileset's "1,2", and its 3 becomes column
    // 3, row 0 of source 0.
    EXPECT_EQ(own.options[0], (ZoneMap::AtlasRef{2, {0, 0}}));
    EXPECT_EQ(own.options[1], (ZoneMap::AtlasRef{2, {1, 1}}));
    EXPECT_EQ(own.chance, 50);
    const auto& swapped = tables->variants.at(gid(SWAPPED));
    ASSERT_EQ(swapped.options.size(), 2u);
    EXPECT_EQ(swapped.options[0], (ZoneMap::AtlasRef{0, {3, 0}}));
    EXPECT_EQ(swapped.chance, 75);
    // The variants atlases hold every tile, mirrored too, from the start.
    EXPECT_TRUE(tables->tile_set->has_alternative(2, {1, 1}, 1));
    // {15, 3} is the last tile of the 16 x 4 transitions picture.
    EXPECT_TRUE(tables->tile_set->has_alternative(0, {15, 3}, 1));
    EXPECT_EQ(tables->tree_size.at("nat_arvore"), (Vec2i{3, 4}));

    // Cells of a varied tile draw either an option (with the cell's mirroring) or the plain tile,
    // as the cell hash decides.
    Json doc = map_doc(8, 8);
    std::vector<std::pair<Vec2i, uint32_t>> cells;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cells.push_back({{x, y}, 0x80000000u | gid(VARIED)});
    add_layer(doc, "ground", cells);
    auto map = load(doc);
    ASSERT_TRUE(map);
    TileLayer* g = map->layer("ground");
    int varied = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // One roll answers two questions: its last two digits decide whether the cell varies,
            // and the digits above them which option it takes. A roll ending in 320 gives 20,
            // below the chance of 50, and then 3 % 2 = 1, the option at {1, 1}. The gid as seed
            // makes different tiles vary on different cells.
            const int64_t roll = MapLoader::_cell_hash({x, y}, gid(VARIED));
            EXPECT_EQ(g->cell_alternative({x, y}), 1);
            if (roll % 100 < 50) {
                ++varied;
                EXPECT_EQ(g->cell_source({x, y}), 2);
                EXPECT_EQ(g->cell_atlas_coords({x, y}),
                          own.options[size_t((roll / 100) % 2)].atlas);
            } else {
                EXPECT_EQ(g->cell_source({x, y}), 1);
                EXPECT_EQ(g->cell_atlas_coords({x, y}), atlas_of_local(VARIED));
            }
        }
    }
    // Makes sure that both branches above have run; a hash stuck on one side would otherwise pass
    // the loop.
    EXPECT_GT(varied, 0);
    EXPECT_LT(varied, 64);
}

TEST_F(MapLoaderTest, TreeSizesGrowFromTheirPieces) {
    Json tiles = Json::array();
    int id = 0;
    // Pieces come column by column, so the size cannot be read from the first or the last one
    // alone. It is the largest column and row plus one: columns 0 to 1 and rows 0 to 4 make 2 x 5.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 5; ++r)
            tiles.push_back(
                tile(id++, "nat_pinheiro_" + std::to_string(c) + "_" + std::to_string(r)));
    tiles.push_back(tile(id++, "arvore"));            // a one-piece tree
    tiles.push_back(tile(id++, "pedra_arvore_1_1"));  // no plant: no tree
    write_tileset("shared/maps/tilesets/p.json", tiles);
    Json doc = map_doc(1, 1);
    doc["tilesets"][0]["source"] = "tilesets/p.json";
    auto tables = MapLoader::_build_tiles(doc);
    EXPECT_EQ(tables->tree_size.at("nat_pinheiro"), (Vec2i{2, 5}));
    EXPECT_EQ(tables->tree_size.at("arvore"), (Vec2i{1, 1}));
    EXPECT_FALSE(tables->tree_size.count("pedra_arvore"));
    // Ten pieces of the pine and the one-piece tree make 11. The stone has the tree word and piece
    // numbers in its name but is left out.
    EXPECT_EQ(tables->tree_gids.size(), 11u);
}

TEST_F(MapLoaderTest, MaterialsFollowTheLevel) {
    set_level(SceneFx::OFF);
    auto off = MapLoader::_build_tiles(map_doc(1, 1));
    const auto& ts = *off->tile_set;
    // Lava and lanterns stay unshaded at Off, so they keep their brightness, but no shader runs.
    // Water has no material at all at this level.
    const auto& lava = ts.tile_material(1, atlas_of_local(LAVA));
    ASSERT_TRUE(lava);
    EXPECT_TRUE(lava->unshaded());
    EXPECT_EQ(lava->shader(), "");
    const auto& lantern = ts.tile_material(1, atlas_of_local(LANTERN));
    ASSERT_TRUE(lantern);
    EXPECT_TRUE(lantern->unshaded());
    // Glows do not depend on the level in the way flames do: the lantern is still listed at Off,
    // while flame_gids is empty.
    EXPECT_TRUE(off->glow_gids.count(gid(LANTERN)));
    EXPECT_FALSE(ts.tile_material(1, atlas_of_local(WATER)));
    EXPECT_FALSE(ts.has_tile(1, atlas_of_local(GRASS)));  // plain tiles wait for a cell
    EXPECT_TRUE(off->flame_gids.empty());

    // The same tables built at Low bring the shaders back, with the strength of the water set
    // through a parameter, and the brazier has its one flame spot again.
    set_level(SceneFx::LOW);
    auto low = MapLoader::_build_tiles(map_doc(1, 1));
    const auto& water = low->tile_set->tile_material(1, atlas_of_local(WATER));
    ASSERT_TRUE(water);
    EXPECT_EQ(water->shader(), "water");
    EXPECT_FLOAT_EQ(water->param_float("strength"), 0.6f);
    EXPECT_EQ(low->flame_gids.at(gid(BRAZIER)).size(), 1u);
}

TEST_F(MapLoaderTest, EnsureTileGivesTheMirrorThePlainMaterial) {
    auto tables = MapLoader::_build_tiles(map_doc(1, 1));
    auto ts = tables->tile_set;
    const Vec2i lava = atlas_of_local(LAVA);
    auto material = ts->tile_material(1, lava);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shader(), "lava");
    EXPECT_FALSE(ts->has_alternative(1, lava, 1));
    // The mirror is made on demand. Adding it must leave the material of the plain tile as it was,
    // which is why the pointer itself is compared below.
    MapLoader::ensure_tile(ts, 1, lava, 1);
    EXPECT_TRUE(ts->has_alternative(1, lava, 1));
    EXPECT_EQ(ts->tile_material(1, lava), material);

    // Requests that cannot be met are ignored: a place beyond the picture's 8 columns, an unknown
    // or negative source and a null tile set.
    MapLoader::ensure_tile(ts, 1, {8, 0}, 0);  // outside the 8 x 8 picture
    EXPECT_FALSE(ts->has_tile(1, {8, 0}));
    MapLoader::ensure_tile(ts, 9, {0, 0}, 1);  // no such source
    MapLoader::ensure_tile(ts, -1, {0, 0}, 0);
    MapLoader::ensure_tile(nullptr, 1, {0, 0}, 1);
    // The mirror may be asked for at once, with no earlier call for alternative 0 of this place.
    MapLoader::ensure_tile(ts, 1, {1, 0}, 1);
    EXPECT_TRUE(ts->has_alternative(1, {1, 0}, 1));
}

TEST_F(MapLoaderTest, CacheKeysShareTablesAndAFifthKeyEmptiesTheCache) {
    Json doc = map_doc(2, 2);
    doc["tilesets"] = Json::parse(R"([{"firstgid": 1, "source": "a.json"},
                                      {"firstgid": 513, "source": "b.json"}])");
    // The key holds the tilesets with their first gids, the effects level and a flag that can
    // depend on the biome. At Low, "caverna_funda" turns the flag off and "deserto" leaves it on.
    // None of this needs the tileset files, which do not exist here.
    EXPECT_EQ(MapLoader::_cache_key(doc), "a.json@1,b.json@513|2|true");
    doc["properties"] = Json::array({prop("biome", "caverna_funda")});
    set_level(SceneFx::LOW);
    EXPECT_EQ(MapLoader::_cache_key(doc), "a.json@1,b.json@513|1|false");
    doc["properties"] = Json::array({prop("biome", "deserto")});
    EXPECT_EQ(MapLoader::_cache_key(doc), "a.json@1,b.json@513|1|true");
    // Also empties the cache, so the counts below start from nothing.
    set_level(SceneFx::HIGH);

    Json a = map_doc(2, 2);
    // Two ids with equal tilesets share one entry, because the id of the map is no part of the
    // key.
    auto first = load(a, "a");
    auto again = load(a, "b");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->layer_names(), again->layer_names());
    EXPECT_EQ(MapLoader::_cache_size(), 1u);
    auto t1 = MapLoader::_tiles_for(a);
    EXPECT_EQ(MapLoader::_tiles_for(a), t1);

    // Keys differ by the firstgid written; the fifth new key empties the cache first.
    for (int i = 2; i <= 4; ++i) {
        Json d = map_doc(2, 2);
        d["tilesets"][0]["firstgid"] = i;
        MapLoader::_tiles_for(d);
        // The tables of a are already in the cache, so after adding the key with firstgid i there
        // are i entries, four at the end of the loop.
        EXPECT_EQ(MapLoader::_cache_size(), size_t(i));
    }
    // A hit in a full cache returns the old tables and empties nothing; only a new key does.
    EXPECT_EQ(MapLoader::_tiles_for(a), t1);
    Json fifth = map_doc(2, 2);
    fifth["tilesets"][0]["firstgid"] = 9;
    MapLoader::_tiles_for(fifth);
    EXPECT_EQ(MapLoader::_cache_size(), 1u);
    // t1 still keeps the old tables alive, so the new ones cannot land at the same address and the
    // comparison is sound.
    EXPECT_NE(MapLoader::_tiles_for(a), t1);  // built anew
}

TEST_F(MapLoaderTest, CacheHitSetsTheSwayOfTheNewBiome) {
    Json forest = map_doc(1, 1);
    forest["properties"] = Json::array({prop("biome", "floresta")});
    Json desert = map_doc(1, 1);
    desert["properties"] = Json::array({prop("biome", "deserto")});
    // The sway material belongs to the shared tables and is changed in place on a hit. Loading the
    // desert therefore turns the wind from 1.0 to 1.4 in the tables that t already holds. Without
    // that step the desert would sway like the forest that was built first.
    auto t = MapLoader::_tiles_for(forest);
    ASSERT_TRUE(t->sway);
    EXPECT_FLOAT_EQ(t->sway->param_float("wind"), 1.0f);
    EXPECT_EQ(MapLoader::_tiles_for(desert), t);  // same key at High
    EXPECT_FLOAT_EQ(t->sway->param_float("wind"), 1.4f);
    EXPECT_EQ(SceneFx::plant_material(), t->sway);
}

TEST_F(MapLoaderTest, GzipCopiesStandInForMissingFiles) {
    Json doc = map_doc(2, 1);
    add_layer(doc, "ground", {{{1, 0}, uint32_t(gid(WALL))}});
    // Only the packed copy exists under this id. This tileset copy lists a single tile, the solid
    // wall, which is all that the map uses.
    write("shared/maps/gz/packed.tmj.gz", gzip(JsonIo::dump(doc)));
    // The tileset, too, only as a copy.
    write("shared/maps/gz/tilesets/t.json.gz",
          gzip(JsonIo::dump(Json::parse(
              R"({"columns": 8, "tilecount": 64, "image": "t.png", "tiles": [
            {"id": 1, "type": "parede", "properties": [{"name": "solid", "value": true}]}]})"))));
    std::filesystem::remove(_root / "shared/maps/tilesets/t.json");
    EXPECT_FALSE(MapLoader::map_exists("missing"));
    EXPECT_TRUE(MapLoader::map_exists("packed"));
    auto map = MapLoader::load_zone("packed");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->blocked, (std::vector<uint8_t>{0, 1}));
    // Falling back to a copy is a normal way to load and logs no warning.
    EXPECT_TRUE(lines.empty());

    // The plain file wins over its copy.
    Json plain = map_doc(2, 1);
    write("shared/maps/packed.tmj", JsonIo::dump(plain));
    // The plain map has no layers, so an unblocked second cell shows which of the two files was
    // read.
    EXPECT_EQ(MapLoader::load_zone("packed")->blocked, (std::vector<uint8_t>{0, 0}));

    // A damaged copy is no map.
    write("shared/maps/gz/broken.tmj.gz", "\x1f\x8b not really");
    EXPECT_TRUE(MapLoader::map_exists("broken"));
    EXPECT_FALSE(MapLoader::load_zone("broken"));
    EXPECT_TRUE(logged("MapLoader: mapa não encontrado: broken"));
}

TEST_F(MapLoaderTest, NoMapForBadIdsMissingFilesOrNonObjects) {
    write("shared/maps/list.tmj", "[1, 2]");
    write("shared/maps/junk.tmj", "{\"width\": ");
    // This file really exists at the place that "../data/secret" would lead to, so the null below
    // comes from refusing the id and not from a missing file.
    write("shared/data/secret.tmj", "{}");
    for (const char* id : {"nowhere", "list", "junk", "../data/secret", "a/b", "", "z.tmj", "é"}) {
        SCOPED_TRACE(id);
        // Lines are cleared for each id, so the count of one shows that a failed load complains
        // exactly once, whatever the reason.
        lines.clear();
        EXPECT_EQ(MapLoader::load_zone(id), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("MapLoader: mapa não encontrado: ") + id);
    }
    lines.clear();
    // The line break is replaced by "?" in the message, so text from an id cannot pass for a log
    // line of its own.
    EXPECT_EQ(MapLoader::load_zone("a\nMapLoader: forged"), nullptr);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"MapLoader: mapa não encontrado: a?MapLoader: forged"}));
    EXPECT_FALSE(MapLoader::map_exists("../data/secret"));
    EXPECT_TRUE(MapLoader::is_plain_id("Zona_1-b"));
    EXPECT_FALSE(MapLoader::is_plain_id("zona 1"));
}

TEST_F(MapLoaderTest, TilesetsMayClimbButNeverLeaveTheDataFolder) {
    // The image is relative to the tileset's own folder: from shared/data/tilesets, two steps up
    // and into maps/tilesets reaches the standard picture.
    write_tileset("shared/data/tilesets/t2.json", standard_tiles(), "../../maps/tilesets/t.png");
    Json doc = map_doc(2, 1);
    // Sources are relative to shared/maps. One step up stays inside the data root, while three
    // steps end one folder above it.
    doc["tilesets"] = Json::parse(R"([{"firstgid": 1, "source": "../../../outside.json"},
                                      {"firstgid": 100, "source": "../data/tilesets/t2.json"}])");
    write("../outside.json", "{}");  // never read
    // The second tileset starts at 100, so its wall, local tile 1, is 99 + 2 = 101.
    add_layer(doc, "ground", {{{0, 0}, uint32_t(gid(WALL))}, {{1, 0}, uint32_t(99 + gid(WALL))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    EXPECT_TRUE(logged("MapLoader: tileset não encontrado: shared/maps/../../../outside.json"));
    // Cells of the unreadable tileset stay empty and block nothing.
    EXPECT_EQ(map->blocked, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(map->layer("ground")->cell_source({0, 0}), -1);
    EXPECT_EQ(map->layer("ground")->cell_atlas_coords({1, 0}), atlas_of_local(WALL));
    // The file lies beside the fixture's folder, where the destructor does not clean up.
    std::filesystem::remove(_root / "../outside.json");
}

TEST_F(MapLoaderTest, MissingImagesLeaveCellsEmpty) {
    // Both pictures go, so STONE_WALL can be drawn neither as an edge nor as its plain tile.
    // Blocking comes from the tileset's JSON and works without any picture.
    std::filesystem::remove(_root / "shared/maps/tilesets/t.png");
    std::filesystem::remove(_root / "client/assets/tiles/transicoes.png");
    Json doc = map_doc(2, 1);
    add_layer(doc, "walls", {{{0, 0}, uint32_t(gid(WALL))}, {{1, 0}, uint32_t(gid(STONE_WALL))}});
    auto map = load(doc);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->blocked, (std::vector<uint8_t>{1, 1}));  // the tables still hold
    EXPECT_TRUE(map->layer("walls")->used_cells().empty());
}

TEST_F(MapLoaderTest, MalformedMapsAreCutToSenseAndLogged) {
    struct Case {
        const char* what;
        Json doc;
        int width, height;
        size_t used;  // cells drawn on "ground"
    };
    // Entry i of the data belongs to column i % lw and row i / lw, with the layer's own width and
    // not the map's. The layer's height is left out on purpose, so the loader has to manage
    // without it.
    auto with_data = [](int w, int h, int lw, Json data) {
        Json doc = map_doc(w, h);
        doc["layers"].push_back(
            {{"type", "tilelayer"}, {"name", "ground"}, {"width", lw}, {"data", std::move(data)}});
        return doc;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"huge", with_data(1 << 30, 1 << 30, 1 << 30, Json::array({1, 1})), 4096, 4096, 2});
    cases.push_back({"negative", with_data(-5, -2, 3, Json::array({1, 1})), 0, 0, 0});
    cases.push_back({"short data", with_data(3, 3, 3, Json::array({1, 1})), 3, 3, 2});
    cases.push_back({"long data", with_data(2, 2, 2, Json::array({1, 1, 1, 1, 1, 1, 1})), 2, 2, 4});
    // In rows of 3, the third entry of each row falls outside a map 2 wide, which leaves 4 of the
    // 6. In the narrow case the entries stand below each other, and the third would be row 2 of a
    // map 2 high.
    cases.push_back({"wide layer", with_data(2, 2, 3, Json::array({1, 1, 1, 1, 1, 1})), 2, 2, 4});
    cases.push_back({"narrow layer", with_data(3, 2, 1, Json::array({1, 1, 1})), 3, 2, 2});
    cases.push_back({"zero width layer", with_data(2, 2, 0, Json::array({1, 1})), 2, 2, 0});
    cases.push_back({"odd numbers",
                     with_data(3, 2, 3, Json::array({"1", -1, 1.7, nullptr, 99999999999.0, 1})), 3,
                     2, 2});
    cases.push_back({"data as text", with_data(2, 2, 2, "eJwNw"), 2, 2, 0});
    Json text_size = map_doc(2, 2);
    text_size["width"] = "wide";
    cases.push_back({"size as text", text_size, 0, 2, 0});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        auto map = load(c.doc);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->width, c.width);
        EXPECT_EQ(map->height, c.height);
        EXPECT_EQ(map->blocked.size(), size_t(c.width) * size_t(c.height));
        TileLayer* g = map->layer("ground");
        // A document without a "ground" layer, as in the last case, counts as no cells drawn.
        EXPECT_EQ(g ? g->used_cells().size() : 0u, c.used);
        if (g) {
            for (auto cell : g->used_cells())
                EXPECT_TRUE(map->in_bounds(cell));
        }
        // Only the case with text as its size may pass without a log line; the others have to say
        // what was cut.
        if (std::string(c.what) != "size as text") {
            EXPECT_FALSE(lines.empty());
        }
    }
}

TEST_F(MapLoaderTest, HostileObjectsStayBounded) {
    Json doc = map_doc(4, 4);
    add_objects(doc, Json::parse(R"([
        {"type": "portal", "x": 1e300, "y": -1e300, "width": 1e300, "height": -5},
        {"type": "passante", "x": 0, "y": 0, "properties": [{"name": "start", "value": "a,b"},
            {"name": "rows", "value": "x,,3,99999999999"}, {"name": "sex", "value": "m"}]},
        {"type": "npc", "x": "left", "properties": [{"name": "sex", "value": ""}]},
        {"type": "lot", "properties": [{"name": "lot_id", "value": "x_lote_abc"}]},
        "not an object"
    ])"));
    auto map = load(doc);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->portals.size(), 1u);
    EXPECT_GE(map->portals[0].rect.w, 1);
    EXPECT_EQ(map->portals[0].rect.h, 1);
    ASSERT_EQ(map->passersby.size(), 1u);
    EXPECT_EQ(map->passersby[0].tile, (Vec2i{0, 0}));
    // Of the four pieces only 3 is a row: the text, the empty piece and the number too large for
    // an int are dropped one by one, without losing the rest of the list.
    EXPECT_EQ(map->passersby[0].rows, (std::vector<int>{3}));
    EXPECT_EQ(map->passersby[0].sex, 0);
    ASSERT_EQ(map->npcs.size(), 1u);
    EXPECT_EQ(map->npcs[0].tile, (Vec2i{0, 0}));
    // Empty text counts as absent and gives an npc -1. For the passerby, the text "m" is no number
    // and gives 0.
    EXPECT_EQ(map->npcs[0].sex, -1);
    EXPECT_EQ(map->lots.at(0).number, 0);
    EXPECT_TRUE(logged("start"));
    // Path finding on a record with such a portal stays inside the map.
    EXPECT_EQ(MapLoader::find_path(*map, {0, 0}, {3, 3}, true).size(), 6u);
}

}  // namespace
