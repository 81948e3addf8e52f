// The house geometry over a small table: areas of tiles around walls, doors, the cut and the
// corridor; distances to a place; places of the main room and of the rooms; tier and room names
// where the table falls short; and an unknown layout that has nothing anywhere.
#include "client/scenes/world/house_geo.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "tests/client/scenes/world/house_fixture.h"

namespace {

// Each test starts from a fresh parse of the fixture's table in the GameData singleton. The reset
// afterwards drops that table together with edits a test made to it, so the huge values written by
// the last test can't reach another one.
class HouseGeoTest : public ::testing::Test {
  protected:
    void SetUp() override { GameData::instance().housing = house_fixture::table(); }
    void TearDown() override { GameData::instance().reset(); }
};

// The main room owns its walls, its exit and the corridor, while a bought room owns only its inner
// tiles and its doors; the rest of a room's ring is OUTSIDE.
TEST_F(HouseGeoTest, TilesBelongToTheRoomTheMainRoomOrNothing) {
    struct Case {
        Vec2i tile;
        int area;
        const char* why;
    };
    // Tiles are absolute, and the table's numbers are relative to the block at (2, 2). Tile (12,
    // 3) is (10, 1) in the table, inside room 0, which spans x 9 to 13 and y 0 to 3. Tile (8, 11)
    // is (6, 9), the door listed for the fourth room, hence area 3.
    for (const Case& c : std::initializer_list<Case>{
             {{12, 3}, 0, "inside room 0"},
             {{11, 3}, 0, "room 0's door"},
             {{12, 2}, HouseGeo::OUTSIDE, "room 0's top wall, no door, outside the main room"},
             {{11, 4}, HouseGeo::OUTSIDE, "room 0's left wall below its door"},
             {{15, 5}, HouseGeo::OUTSIDE, "room 0's bottom-right corner"},
             {{8, 11}, 3, "the extra room's door"},
             {{2, 9}, HouseGeo::OUTSIDE, "the extra room's corner below the main room"},
             {{2, 4}, HouseGeo::MAIN, "the main room's left wall"},
             {{5, 7}, HouseGeo::MAIN, "the exit on the main room's bottom wall"},
             {{4, 4}, HouseGeo::MAIN, "inside the main room"},
             {{2, 2}, HouseGeo::OUTSIDE, "the cut corner of the main room"},
             {{10, 5}, HouseGeo::MAIN, "the corridor"},
             {{17, 3}, HouseGeo::OUTSIDE, "beyond the house"},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HouseGeo::area_of("lay", c.tile), c.area);
    }
}

// The rectangle covers tiles 5 and 6 on both axes, so 7 is already one step away. For (6, 9) the
// gaps are 0 and 3, which gives 3; for (2, 9) both are 3 and the result is still 3, not their sum.
TEST_F(HouseGeoTest, DistanceIsTheLargerGapToThePlace) {
    const Rect2i r{5, 5, 2, 2};
    struct Case {
        Vec2i tile;
        int d;
    };
    for (const Case& c : std::initializer_list<Case>{{{5, 5}, 0},
                                                     {{6, 6}, 0},
                                                     {{4, 4}, 1},
                                                     {{7, 7}, 1},
                                                     {{7, 4}, 1},
                                                     {{3, 5}, 2},
                                                     {{8, 6}, 2},
                                                     {{6, 9}, 3},
                                                     {{2, 9}, 3}}) {
        SCOPED_TRACE(testing::Message() << c.tile.x << "," << c.tile.y);
        EXPECT_EQ(HouseGeo::distance(r, c.tile), c.d);
    }
}

TEST_F(HouseGeoTest, PlacesAreMovedByTheirRoomAndAbsentOnesAreEmpty) {
    EXPECT_EQ(HouseGeo::origin("lay"), (Vec2i{2, 2}));
    // Layouts are stacked downwards by their index: the second one starts at y = 2 + 1 * 20 = 22
    // and keeps x = 2.
    EXPECT_EQ(HouseGeo::origin("segunda"), (Vec2i{2, 22}));
    EXPECT_EQ(HouseGeo::main_rect("lay"), house_fixture::MAIN);
    EXPECT_EQ(HouseGeo::room_rect("lay", 3), house_fixture::ROOM[3]);
    // Indices 0 to 3 exist, the last being the extra room, so 4 is the first one past the end.
    EXPECT_EQ(HouseGeo::room_rect("lay", 4), Rect2i{});
    EXPECT_EQ(HouseGeo::room_doors("lay", 1), (std::vector<Vec2i>{{11, 7}}));
    EXPECT_EQ(HouseGeo::spot("lay", HouseGeo::MAIN, "bau"), (Rect2i{3, 3, 1, 1}));
    // A spot without width collapses to the default rectangle instead of keeping its moved corner
    // and its height.
    EXPECT_EQ(HouseGeo::spot("lay", HouseGeo::MAIN, "vazio"), Rect2i{}) << "width 0, height 3";
    EXPECT_EQ(HouseGeo::spot("lay", HouseGeo::MAIN, "nada"), Rect2i{});
    // The number after the dot is a zero-based index into the list: entry 2 is [3, 2, 1, 1], moved
    // by room 1's corner (11, 6) to (14, 8).
    EXPECT_EQ(HouseGeo::spot("lay", 1, "pieces.2"), (Rect2i{14, 8, 1, 1}));
    EXPECT_EQ(HouseGeo::spot("lay", 1, "pieces.7"), Rect2i{});
    EXPECT_EQ(HouseGeo::spot("lay", 2, "npc"), (Rect2i{13, 11, 1, 1}));
    EXPECT_EQ(HouseGeo::spot("lay", 0, "quadro"), Rect2i{});
    EXPECT_EQ(HouseGeo::main_phone("lay"), (Rect2i{7, 3, 1, 1}));
    EXPECT_EQ(HouseGeo::main_phone("segunda"), Rect2i{});
    EXPECT_EQ(HouseGeo::exit("lay"), house_fixture::EXIT);
}

TEST_F(HouseGeoTest, AnUnknownLayoutHasNothingAnywhere) {
    EXPECT_TRUE(HouseGeo::layout("sumida").empty());
    // The block's own corner (2, 2) is not applied when the layout is missing.
    EXPECT_EQ(HouseGeo::origin("sumida"), (Vec2i{0, 0}));
    EXPECT_EQ(HouseGeo::main_rect("sumida"), (Rect2i{0, 0, 0, 0}));
    EXPECT_EQ(HouseGeo::main_phone("sumida"), Rect2i{});
    // Tile (0, 0) lies on the corner of the empty main rectangle, so a rectangle without size must
    // contain nothing. The other two tiles are inside rooms of "lay" and show that no other layout
    // answers in its place.
    for (Vec2i t : {Vec2i{0, 0}, Vec2i{4, 4}, Vec2i{12, 3}})
        EXPECT_EQ(HouseGeo::area_of("sumida", t), HouseGeo::OUTSIDE);
}

// Tiers count from 1 and rooms from 0: tier 1 is the first entry of its list, while room 1 is the
// second entry of its own.
TEST_F(HouseGeoTest, TierAndRoomNamesFallBackWhereTheTableEnds) {
    EXPECT_EQ(HouseGeo::tier_name(1), "Simples");
    EXPECT_EQ(HouseGeo::tier_name(2), "Boa");
    for (int64_t t : {0, 3, -1, 1000})
        EXPECT_EQ(HouseGeo::tier_name(t), "em obra") << t;
    EXPECT_EQ(HouseGeo::room_name(1), "Quarto B");
    EXPECT_EQ(HouseGeo::room_name(2), "Cômodo") << "the table names only two rooms";
    EXPECT_EQ(HouseGeo::room_name(3), "Cômodo");
    EXPECT_EQ(jstr(HouseGeo::workshop("joalheria"), "name"), "Joalheria");
    EXPECT_TRUE(HouseGeo::main_slot("sofa").empty());
}

TEST_F(HouseGeoTest, PictureNamesFromTheRecordNeverLeaveTheArtFolder) {
    // Item ids of the house record name pictures; none may walk out of the folder.
    for (const char* name : {"../../shared/data/items", "/etc/passwd", "a/b", "..", ""})
        EXPECT_EQ(HouseGeo::texture(name), nullptr) << name;
}

TEST_F(HouseGeoTest, HostileCoordinatesAreClampedNotOverflowed) {
    GameData::instance().housing["block_y"] = 9223372036854775807LL;
    GameData::instance().housing["block_gap"] = 9223372036854775807LL;
    // The second layout is asked for because its index 1 brings the gap into the sum. Both terms
    // are the largest 64-bit value, so adding them unclamped would overflow.
    const Vec2i o = HouseGeo::origin("segunda");
    EXPECT_LE(o.y, HouseGeo::MAX_COORD);
    // The horizontal gap runs from -MAX_COORD to MAX_COORD, which is 2 * MAX_COORD, and the
    // vertical gap is 0.
    EXPECT_EQ(HouseGeo::distance({HouseGeo::MAX_COORD, 0, HouseGeo::MAX_COORD, 1},
                                 {-HouseGeo::MAX_COORD, 0}),
              2 * HouseGeo::MAX_COORD);
}

}  // namespace
