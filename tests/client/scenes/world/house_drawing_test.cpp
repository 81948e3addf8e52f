// The house drawn into the housing zone on the small fixture map: what an empty record leaves
// (the map as loaded), how unbought rooms and the corridor turn into void and the main room's
// door into wall, how buying a room gives its tiles back and makes it reachable, the "solid"
// tiles and the exit, the markers of empty furniture places and unbuilt pieces, and a record
// pushed outside the housing zone.
#include "client/scenes/world/house_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/records/house_record.h"
#include "client/scenes/world/house_checks.h"
#include "client/scenes/world/house_geo.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/map_loader.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/tile_layer.h"
#include "tests/client/scenes/world/house_fixture.h"

namespace {

using namespace house_fixture;

class HouseDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameData::instance().housing = table();
        zone = house_fixture::map();
        layer = SceneTree::instance().root()->add<Node2D>("House");
        drawing.take_blocked_base(*zone);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        GameData::instance().reset();
    }
    static Json house(int rooms, Json extra = Json::object()) {
        Json h{{"layout", "lay"}, {"rooms", rooms}, {"data", {{"main", {{"bau", "bau"}}}}}};
        for (auto& [k, v] : extra.items())
            h[k] = v;
        return h;
    }
    void draw(const Json& h) { drawing.draw_house(layer, zone.get(), h); }
    bool reachable(Vec2i from, Vec2i to) { return !MapLoader::find_path(*zone, from, to).empty(); }
    int wall_source(Vec2i t) const { return zone->layer("walls")->cell_source(t); }

    std::shared_ptr<ZoneMap> zone;
    Node2D* layer = nullptr;
    HouseDrawing drawing;
};

TEST_F(HouseDrawingTest, AnEmptyRecordLeavesTheMapAsLoaded) {
    const std::vector<uint8_t> loaded = zone->blocked;
    draw(Json::object());
    EXPECT_EQ(zone->blocked, loaded);
    EXPECT_EQ(zone->blocked, drawing.blocked_base());
    EXPECT_TRUE(drawing.house_cells().empty());
    EXPECT_TRUE(layer->children().empty());
    // An unknown layout draws no house either.
    draw(Json{{"layout", "sumida"}, {"rooms", 3}});
    EXPECT_EQ(zone->blocked, loaded);
    EXPECT_TRUE(layer->children().empty());
}

TEST_F(HouseDrawingTest, WithoutRoomsTheCorridorAndRoomsAreVoidAndTheDoorIsWall) {
    draw(house(0));
    const Vec2i inside_room{13, 4}, corridor{10, 5};
    for (Vec2i t : {inside_room, corridor, Vec2i{4, 11}}) {
        EXPECT_TRUE(blocked(*zone, t)) << t.x << "," << t.y;
        EXPECT_EQ(wall_source(t), 1) << "void wall cell";
        EXPECT_EQ(zone->layer("walls")->cell_atlas_coords(t), (Vec2i{9, 9}));
    }
    // The door to the corridor takes the wall above it.
    EXPECT_TRUE(blocked(*zone, MAIN_DOOR));
    EXPECT_EQ(zone->layer("walls")->cell_atlas_coords(MAIN_DOOR), (Vec2i{2, 0}));
    EXPECT_FALSE(blocked(*zone, EXIT));
    EXPECT_FALSE(reachable({4, 4}, corridor));
    EXPECT_FALSE(layer->children().empty());
}

TEST_F(HouseDrawingTest, BuyingARoomGivesItsTilesBackAndThePathIn) {
    draw(house(0));
    ASSERT_FALSE(reachable({4, 4}, {13, 4}));
    draw(house(1));
    // Room 0 and the corridor are the map's again; rooms 1 to 3 stay void.
    EXPECT_FALSE(blocked(*zone, {13, 4}));
    EXPECT_EQ(zone->layer("walls")->cell_source({13, 4}), -1);
    EXPECT_EQ(zone->layer("ground")->cell_atlas_coords({13, 4}), (Vec2i{1, 0}));
    EXPECT_FALSE(blocked(*zone, MAIN_DOOR));
    EXPECT_TRUE(reachable({4, 4}, {13, 4}));
    EXPECT_TRUE(blocked(*zone, {13, 8}));
    EXPECT_TRUE(blocked(*zone, {4, 11}));
    // Back to an empty record: every changed cell is put back.
    draw(Json::object());
    EXPECT_EQ(zone->blocked, drawing.blocked_base());
    EXPECT_TRUE(drawing.house_cells().empty());
    EXPECT_EQ(wall_source({13, 8}), -1);
}

TEST_F(HouseDrawingTest, SolidTilesAreBlockedAndTheExitIsFree) {
    // The map as loaded has the exit shut.
    zone->blocked[size_t(EXIT.y) * size_t(zone->width) + size_t(EXIT.x)] = 1;
    drawing.take_blocked_base(*zone);
    draw(
        house(0, Json{{"solid", Json::array({Json::array({4, 4}), Json::array({5, 7}),
                                             Json::array({-3, 2}), Json::array({99, 99}), "x"})}}));
    EXPECT_TRUE(blocked(*zone, {4, 4}));
    EXPECT_TRUE(blocked(*zone, EXIT)) << "a solid tile on the exit is the server's word";
    draw(house(0, Json{{"solid", Json::array({Json::array({4, 4})})}}));
    EXPECT_FALSE(blocked(*zone, EXIT));
    EXPECT_TRUE(blocked(*zone, {4, 4}));
    EXPECT_FALSE(blocked(*zone, {5, 5}));
}

TEST_F(HouseDrawingTest, EmptyPlacesAndUnbuiltPiecesAreMarked) {
    Json h = house(2, Json{{"jeweler", true}, {"tiers", Json::array({1, 0, 0, 0})}});
    h["data"]["main"]["mesa"] = "mesa_madeira";
    h["data"]["rooms"] = Json::array(
        {Json{{"ws", "oficina_casa"},
              {"pieces", Json::array({Json{{"tier", 1}}, Json{{"tier", 0}}, Json{{"tier", 0}}})},
              {"worker", Json{{"running", false}}}},
         Json{{"ws", ""}}});
    draw(h);
    std::vector<std::string> marks = drawing.marker_texts();
    std::sort(marks.begin(), marks.end());
    // The rug lies first, the table holds an item; room 0 has two unbuilt pieces, room 1 none
    // (no workshop), the extra room none (no record).
    EXPECT_EQ(marks, (std::vector<std::string>{"Bancada", "Cadeira", "Prensa", "Tapete"}));
    EXPECT_EQ(drawing.workers().count(0), 1u) << "a hired worker stands in room 0";
    EXPECT_EQ(drawing.workers().count(1), 0u);
}

TEST_F(HouseDrawingTest, PiecesThatDoNotMatchTheWorkshopAreSkipped) {
    // The table's second piece is no [id, name] pair, and the room's record lists one piece.
    GameData::instance().housing["workshops"][0]["pieces"][1] = "bancada";
    Json h = house(1, Json{{"tiers", Json::array({1})}});
    h["data"]["rooms"] =
        Json::array({Json{{"ws", "oficina_casa"}, {"pieces", Json::array({Json{{"tier", 2}}})}}});
    draw(h);
    // Piece 0 is built; piece 1 is skipped; piece 2, missing from the record, is unbuilt.
    std::vector<std::string> marks = drawing.marker_texts();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "Prensa"), 1);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "bancada"), 0);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "Torno"), 0);
}

TEST_F(HouseDrawingTest, ARunningWorkerGetsItsWorkingRingAndAPausedOneNone) {
    GameData::instance().recipes = Json::array({Json{{"id", "r1"}, {"time_s", 4}}});
    drawing = HouseDrawing([](Node2D* figure, const Json& worker) {
        return HouseChecks::worker_ring(figure, worker, 10'000);
    });
    drawing.take_blocked_base(*zone);
    const auto ring_of = [this](int room) -> CraftRing* {
        auto it = drawing.workers().find(room);
        if (it == drawing.workers().end()) return nullptr;
        for (const auto& c : it->second->children())
            if (auto* r = dynamic_cast<CraftRing*>(c.get())) return r;
        return nullptr;
    };
    Json worker{{"running", true},
                {"since", 9'000},
                {"carry", 500},
                {"queue", Json::array({Json{{"recipe", "r1"}, {"qty", 5}, {"left", 5}}})}};
    Json h = house(2);
    h["data"]["rooms"] = Json::array({Json{{"ws", "oficina_casa"}, {"worker", worker}},
                                      Json{{"ws", "oficina_casa"}, {"worker", worker}}});
    h["data"]["rooms"][1]["worker"]["running"] = false;
    draw(h);
    ASSERT_EQ(drawing.workers().size(), 2u);
    EXPECT_NE(ring_of(0), nullptr);
    EXPECT_EQ(ring_of(1), nullptr) << "a paused worker makes nothing";
}

TEST_F(HouseDrawingTest, ARecordOutsideTheHousingZoneLeavesTheBlockedTilesAlone) {
    zone = house_fixture::map("cidade");
    drawing = HouseDrawing();
    drawing.take_blocked_base(*zone);
    zone->blocked[5] = 1;  // blocked later, by something else on this map
    const std::vector<uint8_t> now = zone->blocked;
    draw(house(0));
    EXPECT_EQ(zone->blocked, now);
    EXPECT_TRUE(drawing.house_cells().empty());
    EXPECT_TRUE(layer->children().empty());
}

TEST_F(HouseDrawingTest, TheShellKindsFollowOwnership) {
    const Json none_rec = house(0), one_rec = house(1);
    const HouseRecord none(none_rec), one(one_rec);
    EXPECT_EQ(HouseDrawing::tile_kind(none, "lay", {10, 5}), "")
        << "corridor counts only with a room";
    EXPECT_EQ(HouseDrawing::tile_kind(one, "lay", {10, 5}), "corr");
    EXPECT_EQ(HouseDrawing::tile_kind(one, "lay", {11, 2}), "room:0");
    EXPECT_EQ(HouseDrawing::tile_kind(one, "lay", {11, 6}), "");
    EXPECT_EQ(HouseDrawing::tile_kind(one, "lay", {2, 2}), "main");
}

TEST_F(HouseDrawingTest, TheTelephoneAndAChairRightOfTheTableAreMirrored) {
    EXPECT_TRUE(HouseDrawing::phone_mirrored("lay")) << "telephone at x 7, exit column 5";
    EXPECT_TRUE(HouseDrawing::chair_mirrored("lay")) << "chair at x 6, table at x 4";
    GameData::instance().housing["layouts"][0]["main_spots"]["cadeira"] = Json::array({1, 3, 1, 1});
    GameData::instance().housing["layouts"][0]["main_phone"] = Json::array({1, 1});
    EXPECT_FALSE(HouseDrawing::chair_mirrored("lay"));
    EXPECT_FALSE(HouseDrawing::phone_mirrored("lay"));
}

}  // namespace
