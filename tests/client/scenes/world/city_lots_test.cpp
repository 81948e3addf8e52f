// The city plots of a "city_lots" reply on a small fixture map: which cells each stage blocks,
// the player never shut in, every reload starting again from the map's own blocked cells, a
// failed reply keeping what is shown, and the reloads that a changed list of city bonuses asks
// for.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/scenes/world/city_lots.h"
#include "client/scripts/lot_view.h"
#include "client/scripts/map_loader.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

class CityLotsTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        map = zone(20, 20);
        layers(*map, {"ground", "walls"});
        map->lots = {{{2, 2, 4, 4}, "cidade_lote_1", 1},
                     {{10, 2, 4, 4}, "cidade_lote_2", 2},
                     {{2, 10, 4, 4}, "cidade_lote_3", 3}};
        // A wall of the map's own, which no reload may lift.
        map->blocked[0] = 1;
        layer = std::make_unique<Node2D>("Lots");
        lots = std::make_unique<CityLots>(map, layer.get(), [this] { return me; });
        lots->tier_changed = [this] { ++tier_calls; };
    }
    void TearDown() override {
        lots.reset();
        layer.reset();
        CityFixture::TearDown();
    }

    static Json lot(int number, const char* status, int solid_rows = 0) {
        Json l{{"lot", number}, {"status", status}, {"name", "Armazém"}, {"id", "armazem"}};
        if (solid_rows) l["solid_rows"] = solid_rows;
        return l;
    }
    static Json reply(std::vector<Json> rows, int tier = 2) {
        Json r{{"ok", true}, {"tier", tier}, {"lots", Json::array()}};
        for (Json& row : rows)
            r["lots"].push_back(row);
        return r;
    }
    // The blocked cells of the map, without the map's own wall at (0, 0).
    std::set<Vec2i> blocked() const {
        std::set<Vec2i> out;
        for (int y = 0; y < map->height; ++y)
            for (int x = 0; x < map->width; ++x)
                if (map->blocked[size_t(y * map->width + x)] && Vec2i{x, y} != Vec2i{0, 0})
                    out.insert({x, y});
        return out;
    }
    static std::set<Vec2i> cells(Rect2i r) {
        std::set<Vec2i> out;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                out.insert({x, y});
        return out;
    }
    size_t views() const {
        size_t n = 0;
        for (const auto& c : layer->children())
            if (dynamic_cast<LotView*>(c.get())) ++n;
        return n;
    }

    std::shared_ptr<ZoneMap> map;
    std::unique_ptr<Node2D> layer;
    std::unique_ptr<CityLots> lots;
    std::optional<Vec2i> me;
    int tier_calls = 0;
};

TEST_F(CityLotsTest, EachStageBlocksWhatItsBuildingOccupies) {
    struct Case {
        const char* what;
        Json row;
        std::optional<Vec2i> me;
        std::set<Vec2i> expected;
    };
    const std::vector<Case> cases = {
        {"a building site blocks the whole plot", lot(1, "obra"), {}, cells({2, 2, 4, 4})},
        {"a finished building blocks its solid bottom rows",
         lot(2, "pronta", 2),
         {},
         cells({10, 4, 4, 2})},
        {"more solid rows than the plot has stop at its top",
         lot(2, "pronta", 99),
         {},
         cells({10, 2, 4, 4})},
        {"a plot gathering materials blocks nothing", lot(1, "materiais"), {}, {}},
        {"a finished plot without solid rows blocks nothing", lot(3, "pronta"), {}, {}},
        {"the player inside a building site is not shut in", lot(1, "obra"), Vec2i{3, 3}, {}},
        {"the player in the open part of a finished plot does not stop its rows",
         lot(2, "pronta", 2), Vec2i{11, 2}, cells({10, 4, 4, 2})},
        {"the player on a solid row keeps the whole building open",
         lot(2, "pronta", 2),
         Vec2i{11, 5},
         {}},
        {"a plot the map does not have is left out", lot(7, "obra"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me = c.me;
        lots->apply(reply({c.row}));
        EXPECT_EQ(blocked(), c.expected);
        EXPECT_EQ(map->blocked[0], 1);
    }
}

TEST_F(CityLotsTest, AReloadStartsAgainFromTheMapsOwnCellsAndDropsThePathGrids) {
    lots->apply(reply({lot(1, "obra"), lot(2, "obra"), lot(3, "materiais")}));
    EXPECT_EQ(views(), 3u);
    EXPECT_EQ(blocked().size(), 32u);
    EXPECT_EQ(lots->city_tier(), 2);
    EXPECT_EQ(tier_calls, 1);

    // A path searched now builds the grid that the next reload must throw away.
    EXPECT_FALSE(MapLoader::find_path(*map, {0, 19}, {19, 19}).empty());
    ASSERT_TRUE(map->astar);

    // The first site is finished: only its bottom row stays; the second is gone from the list.
    lots->apply(reply({lot(1, "pronta", 1), lot(3, "materiais")}, 3));
    EXPECT_EQ(blocked(), cells({2, 5, 4, 1}));
    EXPECT_FALSE(map->astar);
    EXPECT_FALSE(map->astar_safe);
    EXPECT_EQ(views(), 2u);
    EXPECT_EQ(lots->city_tier(), 3);
    // The path goes through the lifted site now.
    const auto route = MapLoader::find_path(*map, {3, 1}, {3, 4});
    EXPECT_EQ(route.size(), 3u);
}

TEST_F(CityLotsTest, AFailedCallKeepsThePlotsTheirCellsAndTheTier) {
    lots->apply(reply({lot(1, "obra"), lot(2, "pronta", 2)}, 3));
    const std::set<Vec2i> before = blocked();
    // Another mark of the floor layer that a reload must leave alone.
    layer->add<Node2D>("Stain");

    lots->apply(Json{{"ok", false}, {"error", "Sem conexão"}});
    EXPECT_EQ(blocked(), before);
    EXPECT_EQ(views(), 2u);
    EXPECT_EQ(lots->city_tier(), 3);
    EXPECT_EQ(tier_calls, 1);

    // A reply without "ok" but with plots is taken as written.
    lots->apply(Json{{"lots", Json::array({lot(3, "obra")})}});
    EXPECT_EQ(blocked(), cells({2, 10, 4, 4}));
    EXPECT_EQ(views(), 1u);
    EXPECT_EQ(lots->city_tier(), 1);
    EXPECT_NE(layer->find_child("Stain", false), nullptr);

    // A reply with neither plots nor tier: no plots, tier 1.
    lots->apply(Json{{"ok", true}});
    EXPECT_TRUE(blocked().empty());
    EXPECT_EQ(views(), 0u);
    EXPECT_EQ(lots->city_tier(), 1);
}

TEST_F(CityLotsTest, AMapWithoutBlockedCellsOrWithAShortGridIsLeftAlone) {
    map->blocked.clear();
    lots->apply(reply({lot(1, "obra")}));
    EXPECT_TRUE(map->blocked.empty());
    EXPECT_EQ(views(), 1u);

    // A grid shorter than the map says it is: nothing is written past its end.
    auto short_map = zone(20, 20);
    short_map->lots = map->lots;
    short_map->blocked.resize(10);
    CityLots other(short_map, layer.get(), [] { return std::optional<Vec2i>(); });
    other.apply(reply({lot(1, "obra")}));
    EXPECT_EQ(short_map->blocked.size(), 10u);
}

TEST_F(CityLotsTest, OnlyALaterDifferentListOfCityBonusesReloadsThePlots) {
    // The first list comes right after the map load has loaded the plots.
    lots->_on_city_bonus(Json{{"city_bonus", Json::array({"forja"})}});
    EXPECT_EQ(lots->loads_started(), 0);
    EXPECT_TRUE(lots->city_bonus_set());
    lots->_on_city_bonus(Json{{"city_bonus", Json::array({"forja"})}});
    EXPECT_EQ(lots->loads_started(), 0);
    lots->_on_city_bonus(Json{{"city_bonus", Json::array({"forja", "mercado"})}});
    EXPECT_EQ(lots->loads_started(), 1);
    // A profile without the list counts as an empty one, which differs again.
    lots->_on_city_bonus(Json{{"buffs", Json::array()}});
    EXPECT_EQ(lots->loads_started(), 2);
    EXPECT_EQ(lots->city_bonus(), Json::array());
}

}  // namespace
