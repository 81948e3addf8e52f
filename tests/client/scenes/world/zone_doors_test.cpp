// Doors open while a person stands within one tile of them (diagonals count) and close once
// nobody does; a hidden creature holds none open, and a door keeps its flip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/scenes/world/zone_doors.h"
#include "engine/scene/node_2d.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

class ZoneDoorsTest : public CityFixture {
  protected:
    const Vec2i DOOR{5, 5};
    const Vec2i CLOSED{1, 0}, OPEN{2, 0};

    void SetUp() override {
        CityFixture::SetUp();
        map = zone(12, 12);
        layers(*map, {"walls"});
        map->doors.push_back({"walls", DOOR, {source, CLOSED}, {source, OPEN}});
        // A door drawn mirrored.
        map->layer("walls")->set_cell(DOOR, source, CLOSED, 1);
        // A door on a layer the map lacks only has its state recorded.
        map->doors.push_back({"missing", {9, 9}, {source, CLOSED}, {source, OPEN}});
        doors = std::make_unique<ZoneDoors>(map);
    }
    // A view standing on the tile.
    Node2D* person(Vec2i tile, bool visible = true) {
        auto view = std::make_unique<Node2D>("Person");
        view->set_position({tile.x * 32.0f + 16, tile.y * 32.0f + 16});
        view->set_visible(visible);
        people.push_back(std::move(view));
        return people.back().get();
    }

    std::shared_ptr<ZoneMap> map;
    std::unique_ptr<ZoneDoors> doors;
    std::vector<std::unique_ptr<Node2D>> people;
};

TEST_F(ZoneDoorsTest, ADoorOpensBesideAnyPersonAndClosesWhenNobodyIsNear) {
    struct Case {
        const char* what;
        std::vector<Vec2i> tiles;
        bool open;
    };
    const std::vector<Case> cases = {
        {"nobody", {}, false},
        {"diagonally next to it", {{6, 6}}, true},
        {"on the door itself", {{5, 5}}, true},
        {"two tiles away", {{7, 5}}, false},
        {"one near among others far", {{0, 0}, {4, 4}, {11, 11}}, true},
        {"all of them gone again", {{0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doors->update_for_tiles(c.tiles);
        EXPECT_EQ(doors->is_open(DOOR), c.open);
        EXPECT_EQ(cell(*map, "walls", DOOR),
                  (std::array<int, 4>{source, c.open ? OPEN.x : CLOSED.x, 0, 1}));
    }
    doors->update_for_tiles({{9, 8}});
    EXPECT_TRUE(doors->is_open({9, 9}));
}

TEST_F(ZoneDoorsTest, HiddenAndMissingViewsHoldNoDoorOpen) {
    Node2D* creature = person({4, 6}, false);
    doors->_update_doors({nullptr, creature});
    EXPECT_FALSE(doors->is_open(DOOR));

    creature->set_visible(true);
    doors->_update_doors({nullptr, creature});
    EXPECT_TRUE(doors->is_open(DOOR));

    creature->set_visible(false);
    doors->_update_doors({creature});
    EXPECT_FALSE(doors->is_open(DOOR));

    // Tiles are whole divisions rounded down: a view a hair left of column 4 stands on 3.
    Node2D* other = person({0, 0});
    other->set_position({4 * 32.0f - 0.5f, 5 * 32.0f});
    doors->_update_doors({other});
    EXPECT_FALSE(doors->is_open(DOOR));
    other->set_position({4 * 32.0f, 5 * 32.0f});
    doors->_update_doors({other});
    EXPECT_TRUE(doors->is_open(DOOR));
}

}  // namespace
