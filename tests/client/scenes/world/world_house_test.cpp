// The house in a world screen in the housing zone of the sample data: a house record redraws
// the zone, a tap on the main chest opens it at once from beside it and walks there from afar,
// no tap is taken while an NPC screen is open, and the action button offers the chest, the
// furniture and, by the exit, "Sair de casa".
#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/scenes/world/house_drawing.h"
#include "client/scenes/world/house_geo.h"
#include "client/scenes/world/house_taps.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/storage_panel.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldHouseTest : public WorldScreenTest {
  protected:
    void before_install() override { local.characters().set_start_zone("casas"); }
    void enter_house() {
        enter_world();
        Lang::instance().set_language("pt", false);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->_map->id, "casas");
        net->house = Json{{"layout", "casa_simples"},
                          {"rooms", 1},
                          {"data", {{"main", {{"bau", "bau_madeira"}}}}}};
        net->house_changed.emit();
    }
    void stand(Vec2i tile) {
        w->_me->tile = tile;
        // A house change redraws and recomputes the own tile's context.
        net->house_changed.emit();
    }
    static constexpr Vec2i CHEST{12, 22};
};

TEST_F(WorldHouseTest, AHouseRecordRedrawsTheZoneAndTheChestOpensOnATap) {
    enter_house();
    EXPECT_FALSE(w->house_drawing()->house_cells().empty()) << "the unbought rooms turned void";
    // Rooms 1 and 2 are void; room 0 can be walked into.
    EXPECT_TRUE(MapLoader::is_blocked(*w->_map, {23, 27}));
    stand({13, 23});
    EXPECT_FALSE(MapLoader::find_path(*w->_map, {13, 23}, {23, 23}).empty());
    // Beside the chest the tap opens it at once, without a walk.
    EXPECT_TRUE(w->house_taps()->tap(CHEST));
    auto* chest = dynamic_cast<StoragePanel*>(w->shop_panel());
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->kind(), StoragePanel::Kind::HOUSE_CHEST);
    EXPECT_FALSE(w->house_taps()->pending());
    // While that screen is open the house takes no tap.
    EXPECT_FALSE(w->house_taps()->tap(CHEST));
}

TEST_F(WorldHouseTest, FromAfarTheTapWalksToTheChestFirst) {
    enter_house();
    stand({16, 25});
    ASSERT_TRUE(w->house_taps()->tap(CHEST));
    EXPECT_TRUE(w->house_taps()->pending());
    EXPECT_FALSE(w->_path.empty());
    EXPECT_LE(HouseGeo::distance({12, 22, 1, 1}, w->_path.back()), 1);
    EXPECT_EQ(w->shop_panel(), nullptr);
    // The walk ends beside it: the chest opens and the pending open is gone.
    w->_path.clear();
    w->_me->tile = {13, 23};
    w->house_taps()->run_pending();
    EXPECT_NE(dynamic_cast<StoragePanel*>(w->shop_panel()), nullptr);
    EXPECT_FALSE(w->house_taps()->pending());
}

TEST_F(WorldHouseTest, TheActionButtonOffersTheChestAndTheExitWins) {
    enter_house();
    stand({13, 23});
    EXPECT_EQ(w->tile_context().text, "Abrir o baú");
    EXPECT_EQ(w->tile_context().house_chest, "house:main");
    stand({12, 23});
    EXPECT_EQ(w->tile_context().text, "Sair de casa") << "the exit is one tile away";
    EXPECT_TRUE(w->tile_context().house_leave);
    stand({13, 23});
    w->_on_context_pressed();
    EXPECT_NE(dynamic_cast<StoragePanel*>(w->shop_panel()), nullptr);
}

}  // namespace
