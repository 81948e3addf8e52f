// The world screen's quests in the stand-in's zone on the manual clock: the tracker's
// throttle, its lines, and the GPS walk that stops beside a spot.
#include "client/scenes/world/world_quests.h"

#include <gtest/gtest.h>

#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldQuestsTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
};

TEST_F(WorldQuestsTest, UnforcedRefreshesCallAtMostOnceASecond) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    WorldQuests* quests = w->quests();
    ASSERT_NE(quests, nullptr);
    Clock::advance(1500);
    const int64_t before = quests->tracker_calls();
    quests->refresh_tracker();
    Clock::advance(300);
    quests->refresh_tracker();
    EXPECT_EQ(quests->tracker_calls(), before + 1);
    Clock::advance(700);
    quests->refresh_tracker();
    EXPECT_EQ(quests->tracker_calls(), before + 2);
    quests->refresh_tracker(true);
    EXPECT_EQ(quests->tracker_calls(), before + 3);
}

TEST_F(WorldQuestsTest, TheGpsWalkStopsBesideTheSpotOrStaysWhenAlreadyThere) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(w->_map && w->_me);
    const Vec2i me = w->_me->tile;
    // One step from the spot: nothing to walk.
    EXPECT_TRUE(w->quests()->gps_walk(me + Vec2i{1, 0}));
    EXPECT_TRUE(w->_path.empty());
    // Farther: a walk that ends next to the spot, not on it.
    const Vec2i spot = me + Vec2i{0, 4};
    if (w->quests()->gps_walk(spot)) {
        ASSERT_FALSE(w->_path.empty());
        const Vec2i end = w->_path.back();
        EXPECT_EQ(std::max(std::abs(end.x - spot.x), std::abs(end.y - spot.y)), 1);
    }
}

}  // namespace
