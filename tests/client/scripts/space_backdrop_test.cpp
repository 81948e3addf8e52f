// The star field behind space maps: its size and place, the seeded stars and nebulas, and the
// cap on huge maps.
#include "client/scripts/space_backdrop.h"

#include <gtest/gtest.h>

namespace {

TEST(SpaceBackdropTest, TheSkyReachesFortyTilesBeyondTheMapAndIsSeededByItsSize) {
    SpaceBackdrop a, b;
    a.setup(100, 60, Color(1, 1, 1, 1));
    b.setup(100, 60, Color(0.5f, 0.2f, 1, 1));
    EXPECT_EQ(a.size(), Vec2(180 * 32, 140 * 32));
    EXPECT_EQ(a.position(), Vec2(-1280, -1280));
    EXPECT_EQ(a.z_index(), -100);
    EXPECT_EQ(a.stars().size(), size_t(5760.0 * 4480.0 / 9000.0));
    ASSERT_EQ(a.nebulas().size(), 14u);
    ASSERT_EQ(a.stars().size(), b.stars().size());
    size_t big = 0;
    for (size_t i = 0; i < a.stars().size(); ++i) {
        EXPECT_EQ(a.stars()[i].at, b.stars()[i].at);
        big += a.stars()[i].size == 2.0f;
    }
    // About 15% of the stars are the larger ones.
    EXPECT_NEAR(double(big) / double(a.stars().size()), 0.15, 0.03);
    for (const auto& n : a.nebulas())
        EXPECT_TRUE(n.radius >= 200.0f && n.radius <= 520.0f);
}

TEST(SpaceBackdropTest, AHugeMapKeepsItsStarsCapped) {
    SpaceBackdrop s;
    s.setup(4000, 4000, Color(1, 1, 1, 1));
    EXPECT_EQ(s.stars().size(), SpaceBackdrop::MAX_STARS);
}

}  // namespace
