// The zone set-up of the world screen in the stand-in's city: the plots of its "city_lots"
// answer, the title and safety line of the header, the used-up node of the welcome, the marks
// of pushed traps, nodes and corpses, the reload that a changed list of city bonuses asks for,
// and the bank's door opening beside a creature.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/screen_registry.h"
#include "client/core/text_format.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/city_lots.h"
#include "client/scenes/world/node_marks.h"
#include "client/scenes/world/trap_marks.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/zone_doors.h"
#include "client/scenes/world/zone_title.h"
#include "client/scripts/lot_view.h"
#include "client/scripts/zone_map.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

class WorldZone : public WorldScreenTest {
  protected:
    // A new guest character standing in the city with its plots applied.
    void enter() {
        enter_world(5000,
                    [&] { return world()->city_lots() && world()->city_lots()->city_tier() > 0; });
        ASSERT_FALSE(HasFatalFailure());
    }
    size_t lot_views() const {
        size_t n = 0;
        for (const auto& c : w->lot_layer()->children())
            if (dynamic_cast<LotView*>(c.get())) ++n;
        return n;
    }
    bool blocked(Vec2i c) const {
        return w->_map->blocked[size_t(c.y) * size_t(w->_map->width) + size_t(c.x)] != 0;
    }
};

TEST_F(WorldZone, TheCityShowsItsPlotsTitleSafetyLineAndUsedUpNode) {
    enter();
    EXPECT_EQ(lot_views(), 3u);
    EXPECT_EQ(w->city_lots()->city_tier(), LocalCity::TIER);
    // Lot 2 is a building site (56, 16, 5 x 5); lot 3 is finished with two solid rows.
    EXPECT_TRUE(blocked({58, 18}));
    EXPECT_TRUE(blocked({52, 26}));
    EXPECT_FALSE(blocked({52, 23}));
    EXPECT_FALSE(blocked({52, 18}));
    // The own player starts in the city's outskirts.
    const Lang& lang = Lang::instance();
    const std::string title =
        TextFormat::fill(lang.t("%s · Tier %d · Level %d–%d"),
                         lang.t(jstr(ZoneTitle::_city_zone("cidade"), "outskirts")), 1, 5, 10);
    loop.run_until([&] { return w->zone_label()->text() == title; }, 1000, 10);
    EXPECT_EQ(w->zone_label()->text(), title);
    EXPECT_EQ(w->safety_label()->text(), "ZONA SEGURA");
    ASSERT_TRUE(w->node_marks());
    EXPECT_TRUE(w->node_marks()->has_shade({30, 12}));
}

TEST_F(WorldZone, PushedTrapsNodesCorpsesAndCityBonusesReachTheMap) {
    enter();
    local.city().push_trap(14, 9, true);
    local.city().push_trap(14, 9, true);
    local.city().push_node(30, 12, true);
    local.city().push_corpses(
        Json::array({Json{{"id", 5}, {"x", 13}, {"y", 9}, {"name", "Lobo"}}}));
    ASSERT_TRUE(loop.run_until_real([&] {
        return w->trap_marks() && !w->node_marks()->has_shade({30, 12}) &&
               w->find_child("Corpses")->child_count() == 1;
    }));
    loop.run_until_real([] { return false; }, 50);
    EXPECT_EQ(w->trap_marks()->count(), 1u);
    const Node* mark = w->find_child("Corpses")->child(0);
    ASSERT_EQ(mark->child_count(), 1u);
    const auto* name = dynamic_cast<const Label*>(mark->child(0));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Corpo de Lobo");

    // The first list of city bonuses comes after the map load has loaded the plots; only a
    // later, different list loads them again.
    const int64_t loads = server->rpc_count("city_lots");
    local.city().push_city_bonus(Json::array({"forja"}));
    ASSERT_TRUE(loop.run_until_real([&] { return w->city_lots()->city_bonus_set(); }));
    local.city().push_city_bonus(Json::array({"forja", "mercado"}));
    ASSERT_TRUE(loop.run_until_real([&] { return server->rpc_count("city_lots") > loads; }));
    loop.run_until_real([] { return false; }, 100);
    EXPECT_EQ(server->rpc_count("city_lots"), loads + 1);
}

TEST_F(WorldZone, TheBankDoorOpensBesideACreatureAndClosesWhenItGoes) {
    enter();
    const Vec2i door{8, 9};
    bool has_door = false;
    for (const ZoneMap::Door& d : w->_map->doors)
        has_door = has_door || d.cell == door;
    ASSERT_TRUE(has_door);
    loop.frame(120);
    EXPECT_FALSE(w->zone_doors()->is_open(door));

    net->handle_message(op("CREATURE_APPEAR"), JsonIo::dump(Json{{"i", 700},
                                                                 {"t", "lobo"},
                                                                 {"x", 9},
                                                                 {"y", 10},
                                                                 {"d", "s"},
                                                                 {"hp", 10},
                                                                 {"hp_max", 10}}));
    loop.frame(120);
    EXPECT_TRUE(w->zone_doors()->is_open(door));

    net->handle_message(
        op("MOVED"),
        JsonIo::dump(
            Json{{"moves", Json::array({Json{{"i", 700}, {"x", 20}, {"y", 12}, {"tp", 1}}})}}));
    loop.frame(120);
    EXPECT_FALSE(w->zone_doors()->is_open(door));
}

TEST(WorldExitLabels, ALabelStaysInsideTheMapEvenWhenTheMapIsNarrowerThanIt) {
    struct Case {
        float centre, map_w, x;
    };
    const Case cases[] = {
        {1000, 2048, 930},   // in the middle: centred
        {16, 2048, 0},       // at the left edge
        {2032, 2048, 1908},  // at the right edge
        {48, 96, 0},         // a map of three tiles
        {-500, 0, 0},        // no map width at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centre) + " on " + std::to_string(c.map_w));
        EXPECT_FLOAT_EQ(World::_exit_label_x(c.centre, c.map_w), c.x);
    }
}

}  // namespace
