// The light of a zone in the running world screen against the stand-in: a new character
// started in the dark ruins sees by the lantern the welcome's profile hands it, the lantern
// shrinking back when the stand-in says its charge ran out, and the walker list leaving out
// hidden views.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_light.h"
#include "client/scripts/zone_map.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/light_2d.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

class WorldLightZone : public WorldScreenTest {
  protected:
    void enter() {
        enter_world();
        ASSERT_FALSE(HasFatalFailure());
    }
    // The tiles the carried light reaches, or -1 without one.
    double lit_tiles() const {
        Light2D* l = w && w->light() ? w->light()->cave_light() : nullptr;
        return l ? 256.0 * l->texture_scale() / WorldLight::TILE : -1.0;
    }
};

TEST_F(WorldLightZone, TheStartZoneIsLitByTheLanternUntilItsChargeRunsOut) {
    ASSERT_TRUE(local.characters().set_start_zone("ruinas_do_norte"));
    EXPECT_FALSE(local.characters().set_start_zone("../cidade"));
    local.light().set_charge_s(2);
    enter();
    ASSERT_TRUE(w->_map);
    EXPECT_EQ(w->_map->id, "ruinas_do_norte");
    ASSERT_TRUE(loop.run_until_real([&] { return std::abs(lit_tiles() - 5.5) < 1e-4; }, 3000))
        << lit_tiles();
    // The stand-in's second profile: the charge is gone, the base radius is back.
    ASSERT_TRUE(loop.run_until_real([&] { return std::abs(lit_tiles() - 2.5) < 1e-4; }, 5000))
        << lit_tiles();
}

TEST_F(WorldLightZone, HiddenViewsAreNoWalkers) {
    enter();
    const auto before = w->_walkers();
    ASSERT_EQ(before.size(), 1u + w->_creature_views.size());
    EXPECT_EQ(before.front().second, w->_me->position());
    w->_me->hide();
    for (const auto& [key, pos] : w->_walkers())
        EXPECT_NE(key, before.front().first);
    // Not a dark map: no carried light to size.
    EXPECT_EQ(lit_tiles(), -1.0);
}

}  // namespace
