#include "client/scripts/city_towers.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "tests/client/scripts/city_fixture.h"

namespace {

// Four tier pieces of different shapes: 2 x 3 with one top row, 3 x 3 with one top row,
// 3 x 2 with none, 1 x 3 with two.
constexpr const char* PIECES = R"({
  "mt_torre_reparada": {"w": 2, "h": 3, "top": 1, "ids": [[1, 2], [65, 66], [129, 130]]},
  "mt_torre": {"w": 3, "h": 3, "top": 1, "ids": [[10, 11, 12], [74, 75, 76], [138, 139, 140]]},
  "mt_bunker": {"w": 3, "h": 2, "ids": [[200, 201, 202], [264, 265, 266]]},
  "mt_torre_canto": {"w": 1, "h": 3, "top": 2, "ids": [[300], [364], [428]]},
  "outra": {"w": 1, "h": 1, "ids": [[5]]}})";

using Cells = std::map<std::pair<std::string, Vec2i>, std::array<int, 4>>;

class CityTowersTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        CityTowers::_forget();
        write_file(CityTowers::PIECES_PATH, PIECES);
    }
    void TearDown() override {
        CityTowers::_forget();
        CityFixture::TearDown();
    }

    // A city 20 x 12 with a right-side tower at (4, 6) and a left-side one at (15, 6), each
    // drawn by the map two tiles wide (walls on its row, above on the two rows over it), and
    // one more wall inside the saved area of the right tower.
    std::shared_ptr<ZoneMap> city() {
        auto m = zone(20, 12);
        layers(*m, {"ground", "walls", "above"});
        m->towers = {{{4, 6}, "r"}, {{15, 6}, "l"}};
        TileLayer* walls = m->layer("walls");
        TileLayer* above = m->layer("above");
        for (int x : {4, 5, 14, 15}) {
            walls->set_cell({x, 6}, source, {0, 1});
            above->set_cell({x, 5}, source, {1, 1});
            above->set_cell({x, 4}, source, {1, 0}, 1);
        }
        walls->set_cell({6, 5}, source, {2, 2});
        return m;
    }
    static Cells snapshot(const ZoneMap& m) {
        Cells out;
        for (const char* name : {"walls", "above"})
            for (Vec2i c : m.layer(name)->used_cells())
                out[{name, c}] = cell(m, name, c);
        return out;
    }
    std::array<int, 4> at(int id) const { return {source, id % 64, id / 64, 0}; }
};

}  // namespace

TEST_F(CityTowersTest, ThePieceStandsOnTheTowersRowTopRowsAboveAndTheMapsOwnTowerIsRemoved) {
    auto m = city();
    CityTowers::apply(*m, 2);  // 3 x 3, one top row
    // Right side: columns 4 to 6; left side: columns 13 to 15; rows 4 to 6.
    for (auto [x0, side] : {std::pair{4, "r"}, std::pair{13, "l"}}) {
        SCOPED_TRACE(side);
        for (int dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(cell(*m, "above", {x0 + dx, 4}), at(10 + dx));
            EXPECT_EQ(cell(*m, "walls", {x0 + dx, 5}), at(74 + dx));
            EXPECT_EQ(cell(*m, "walls", {x0 + dx, 6}), at(138 + dx));
        }
    }
    // The map's own above cells under the piece's wall rows are gone.
    EXPECT_EQ(cell(*m, "above", {4, 5}), (std::array<int, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(cell(*m, "above", {14, 5}), (std::array<int, 4>{-1, 0, 0, 0}));
    EXPECT_TRUE(tiles->has_tile(source, {10, 0}));
    EXPECT_TRUE(tiles->has_tile(source, {12, 2}));
    EXPECT_EQ(m->tower_source, source);
    ASSERT_TRUE(m->tower_saved.has_value());
    EXPECT_EQ(m->tower_saved->size(), 2u * 9u * 2u);
}

TEST_F(CityTowersTest, TiersAreClampedAndEveryCallStartsAgainFromTheMapsOwnTowers) {
    // Each case: the tiers applied in turn, and the single tier whose tiles they must match.
    struct Case {
        std::vector<int> tiers;
        int single;
    };
    for (const Case& c : {Case{{0}, 1}, Case{{-5}, 1}, Case{{7}, 4}, Case{{3, 2}, 2},
                          Case{{4, 1, 3}, 3}, Case{{2, 2}, 2}, Case{{1, 4}, 4}}) {
        SCOPED_TRACE(testing::Message() << "tiers ending " << c.tiers.back());
        auto a = city();
        for (int t : c.tiers)
            CityTowers::apply(*a, t);
        auto b = city();
        CityTowers::apply(*b, c.single);
        EXPECT_EQ(snapshot(*a), snapshot(*b));
    }
    // And the tier pieces really differ: tier 7 is the one-column corner piece.
    auto m = city();
    CityTowers::apply(*m, 7);
    EXPECT_EQ(cell(*m, "above", {4, 4}), at(300));
    EXPECT_EQ(cell(*m, "above", {4, 5}), at(364));
    EXPECT_EQ(cell(*m, "walls", {4, 6}), at(428));
    EXPECT_EQ(cell(*m, "walls", {5, 6}), (std::array<int, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(cell(*m, "walls", {6, 5}), (std::array<int, 4>{source, 2, 2, 0}));  // restored
    EXPECT_EQ(cell(*m, "above", {5, 4}), (std::array<int, 4>{-1, 0, 0, 0}));
}

TEST_F(CityTowersTest, AMissingFileOrPieceLeavesTheTowersUntouchedAndTheFileIsReadAgainLater) {
    std::filesystem::remove(root() / std::string(CityTowers::PIECES_PATH));
    auto m = city();
    const Cells own = snapshot(*m);
    CityTowers::apply(*m, 2);
    EXPECT_EQ(snapshot(*m), own);
    EXPECT_FALSE(m->tower_saved.has_value());

    write_file(CityTowers::PIECES_PATH, "[1, 2]");  // not an object
    CityTowers::apply(*m, 2);
    EXPECT_EQ(snapshot(*m), own);

    // A file without the bunker: tier 3 changes nothing, not even a restore.
    write_file(CityTowers::PIECES_PATH,
               R"({"mt_torre": {"w": 3, "h": 3, "top": 1, "ids": [[1,1,1],[1,1,1],[1,1,1]]}})");
    CityTowers::apply(*m, 2);
    const Cells tier2 = snapshot(*m);
    EXPECT_NE(tier2, own);
    CityTowers::apply(*m, 3);
    EXPECT_EQ(snapshot(*m), tier2);
}

TEST_F(CityTowersTest, MalformedPiecesCountAsMissing) {
    for (const char* piece :
         {R"({"w": 3, "h": 3, "ids": [[1, 2, 3]]})", R"({"w": 4, "h": 1, "ids": [[1, 2, 3, 4]]})",
          R"({"w": 1, "h": 1, "ids": [[-4]]})", R"({"w": 1, "h": 1, "ids": [["a"]]})",
          R"({"h": 1, "ids": [[1]]})"}) {
        SCOPED_TRACE(piece);
        CityTowers::_forget();
        write_file(CityTowers::PIECES_PATH, std::string(R"({"mt_torre": )") + piece + "}");
        EXPECT_TRUE(CityTowers::_piece("mt_torre").empty());
        auto m = city();
        const Cells own = snapshot(*m);
        CityTowers::apply(*m, 2);
        EXPECT_EQ(snapshot(*m), own);
    }
}

TEST_F(CityTowersTest, NoWallUnderTheFirstTowerPutsTheMapsCellsBackAndPlacesNothing) {
    auto m = city();
    m->layer("walls")->erase_cell({4, 6});
    const Cells own = snapshot(*m);
    CityTowers::apply(*m, 2);
    EXPECT_EQ(m->tower_source, -1);
    EXPECT_EQ(snapshot(*m), own);

    auto bare = zone(10, 10);
    layers(*bare, {"walls"});
    bare->towers = {{{4, 6}, "r"}};
    CityTowers::apply(*bare, 2);  // no "above" layer
    EXPECT_FALSE(bare->tower_saved.has_value());
}

TEST_F(CityTowersTest, TheAreaIsThreeRowsUpToTheTileAndThreeColumnsTowardTheTowersSide) {
    auto right = CityTowers::_area({{4, 6}, "r"});
    auto left = CityTowers::_area({{4, 6}, "l"});
    auto other = CityTowers::_area({{4, 6}, "x"});
    ASSERT_EQ(right.size(), 9u);
    EXPECT_EQ(right.front(), Vec2i(4, 4));
    EXPECT_EQ(right.back(), Vec2i(6, 6));
    EXPECT_EQ(left.front(), Vec2i(2, 4));
    EXPECT_EQ(left.back(), Vec2i(4, 6));
    EXPECT_EQ(other, right);
}
