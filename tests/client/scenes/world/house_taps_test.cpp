// What a tap on the house hits (the row above a place too; the telephone, pieces and signs
// without a walk) and which context the own tile gets in the main room, the owned and unowned
// rooms, the extra room and outside every room.
#include "client/scenes/world/house_taps.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "tests/client/scenes/world/house_fixture.h"

namespace {

// Each test runs HouseTaps as pure lookups: a house record and a tile go in, a hit or a
// TileContext comes out. The record comes from house() and its layout from the housing table that
// SetUp puts into GameData, so the tile numbers in the cases belong to that table.
class HouseTapsTest : public ::testing::Test {
  protected:
    // GameData is shared by the whole process, so the table set here must be dropped again in
    // TearDown or later tests would read it.
    void SetUp() override { GameData::instance().housing = house_fixture::table(); }
    void TearDown() override { GameData::instance().reset(); }

    // Room 0 with a workshop and (optionally) a worker, the extra room with the jeweller's.
    static Json house(bool worker = true, bool chest = true) {
        // The rooms array is indexed by room number. The extra room sits at index 3, so two empty
        // objects hold places 1 and 2 although "rooms" says that one room is owned.
        Json room0{{"ws", "oficina_casa"}};
        if (worker) room0["worker"] = Json{{"running", false}};
        Json h{{"layout", "lay"},
               {"rooms", 1},
               {"jeweler", true},
               {"data",
                {{"main", chest ? Json{{"bau", "bau"}} : Json::object()},
                 {"rooms", Json::array({room0, Json::object(), Json::object(),
                                        Json{{"ws", "joalheria"}}})}}}};
        return h;
    }
};

// For places in the main room the hit's room is -1; otherwise it is the index into the rooms
// array.
TEST_F(HouseTapsTest, TheFirstPlaceHitIsTakenAndTheRowAboveCounts) {
    using H = HouseTaps::Hit;
    struct Case {
        Vec2i tile;
        bool hit;
        H::Kind kind;
        int room;
        bool walk;
        const char* why;
    };
    // Rows with hit false carry filler in kind, room and walk, which the loop does not compare.
    for (const Case& c : std::initializer_list<Case>{
             {{3, 3}, true, H::MAIN_CHEST, -1, true, "the main chest"},
             {{3, 2}, true, H::MAIN_CHEST, -1, true, "the row above the main chest"},
             {{3, 4}, false, H::MAIN_CHEST, 0, false, "the row below it"},
             {{7, 2}, true, H::PHONE, -1, false, "above the telephone, no walk"},
             {{12, 3}, true, H::ROOM_CHEST, 0, true, "room 0's chest"},
             {{13, 3}, true, H::WORKER, 0, true, "room 0's worker"},
             {{13, 4}, true, H::WORKSHOP, 0, false, "a piece of room 0, no walk"},
             {{12, 7}, false, H::MAIN_CHEST, 0, false, "room 1 is not owned"},
             {{3, 10}, true, H::ROOM_CHEST, 3, true, "the extra room's chest"},
             {{5, 11}, true, H::WORKSHOP, 3, false, "a piece of the extra room"},
             {{17, 3}, false, H::MAIN_CHEST, 0, false, "nothing there"},
         }) {
        SCOPED_TRACE(c.why);
        const auto h = HouseTaps::hit(house(), c.tile);
        ASSERT_EQ(h.has_value(), c.hit);
        // The expected miss ends here, since there is no value to dereference.
        if (!h) continue;
        EXPECT_EQ(h->kind, c.kind);
        EXPECT_EQ(h->room, c.room);
        EXPECT_EQ(h->walk, c.walk);
    }
    // Without a chest record the main chest's place is no target; without a workshop the
    // sign is, opening the workshop mode at once.
    EXPECT_FALSE(HouseTaps::hit(house(true, false), {3, 3}).has_value());
    Json plain = house();
    // A null "ws" stands for a room without a workshop; the context test below uses an empty
    // string for the same state.
    plain["data"]["rooms"][0]["ws"] = nullptr;
    const auto sign = HouseTaps::hit(plain, {14, 3});
    ASSERT_TRUE(sign.has_value());
    EXPECT_EQ(sign->kind, HouseTaps::Hit::WORKSHOP);
    EXPECT_FALSE(sign->walk);
    // The same tile {3, 3} hits the chest in the "lay" house, so the miss comes from the layout
    // name alone.
    EXPECT_FALSE(HouseTaps::hit(Json{{"layout", "sumida"}}, {3, 3}).has_value());
}

// Standing next to a place includes diagonals: {4, 4} is one column and one row from the chest at
// {3, 3} and opens it, while {5, 3} is two columns away and gets the furniture entry.
TEST_F(HouseTapsTest, TheContextOffersWhatTheTileStandsNextTo) {
    struct Case {
        Vec2i tile;
        const char* text;
        const char* chest;
        // Worker 0 is a real value, the worker of room 0, so none needs a number of its own.
        int worker;  // -1: none
        const char* mode;
        int room;
        const char* why;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{4, 4}, "Abrir o baú", "house:main", -1, "", -1, "diagonally next to the chest"},
             {{5, 3}, "Móveis da casa", "", -1, "furniture", -1, "two tiles from the chest"},
             {{6, 3}, "Telefone", "", -1, "furniture", -1, "beside the telephone"},
             {{10, 5}, "Casa", "", -1, "furniture", -1, "the corridor, near nothing"},
             {{17, 3}, "Casa", "", -1, "furniture", -1, "outside every room"},
             {{13, 8}, "Casa", "", -1, "furniture", -1, "a room not bought"},
             {{12, 4}, "Abrir o baú", "house:r0", -1, "", -1, "room 0's chest"},
             {{14, 4}, "Falar com o funcionário", "", 0, "", -1, "room 0's worker"},
             {{3, 11}, "Abrir o baú", "house:r3", -1, "", -1, "the extra room's chest"},
             {{6, 12},
              "Móveis do workshop",
              "",
              -1,
              "workshop",
              3,
              "the extra room never has a worker"},
         }) {
        SCOPED_TRACE(c.why);
        const TileContext got = HouseTaps::context_for(house(), c.tile);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.house_chest, c.chest);
        // house_worker is an optional; value_or(-1) turns the empty case into the table's -1.
        EXPECT_EQ(got.house_worker.value_or(-1), c.worker);
        EXPECT_EQ(got.house_mode, c.mode);
        EXPECT_EQ(got.house_room, c.room);
    }
    Json plain = house(false);
    plain["data"]["rooms"][0]["ws"] = "";
    // This is the tile that offered room 0's worker in the table above. With neither worker nor
    // workshop in the record, it offers the sign instead.
    const TileContext sign = HouseTaps::context_for(plain, {14, 4});
    EXPECT_EQ(sign.text, "Placa de obra");
    EXPECT_EQ(sign.house_room, 0);
    EXPECT_TRUE(HouseTaps::context_for(Json{{"layout", "sumida"}}, {4, 4}).empty());
}

}  // namespace
