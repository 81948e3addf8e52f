// Drifting clouds: the layout seeded from the map's size, the count and its cap, the drift, and
// the wrap around the map's edges.
#include "client/scripts/gas_clouds.h"

#include <gtest/gtest.h>

#include "engine/scene/sprite.h"

namespace {

std::vector<Vec2> layout(const GasClouds& g) {
    std::vector<Vec2> out;
    for (const Sprite* s : g.clouds())
        out.push_back(s->position());
    return out;
}

TEST(GasCloudsTest, TheMapSizeAloneDecidesTheLayout) {
    GasClouds a, b, other;
    a.setup(100, 60, 100);
    b.setup(100, 60, 100, Color(1, 0, 0, 0.3f));
    other.setup(60, 100, 100);
    ASSERT_EQ(a.count(), 100);
    EXPECT_EQ(layout(a), layout(b));
    EXPECT_NE(layout(a), layout(other));
    EXPECT_EQ(a.z_index(), GasClouds::Z);
    for (size_t i = 0; i < a.clouds().size(); ++i) {
        const Sprite* s = a.clouds()[i];
        EXPECT_TRUE(s->position().x >= 0 && s->position().x < 3200);
        EXPECT_TRUE(s->position().y >= 0 && s->position().y < 1920);
        EXPECT_TRUE(s->scale().x >= 0.7f && s->scale().x <= 1.6f);
        EXPECT_EQ(s->scale().x, s->scale().y);
        EXPECT_LE(std::abs(a.drifts()[i].x), 10.0f);
        EXPECT_LE(std::abs(a.drifts()[i].y), 6.0f);
        // One image for every cloud.
        EXPECT_EQ(s->texture(), a.image());
    }
}

TEST(GasCloudsTest, CloudsDriftAndComeBackAtTheOppositeEdge) {
    GasClouds g;
    g.setup(10, 10, 40);
    // Long enough for every cloud to cross the 320-px map more than once.
    std::vector<Vec2> before = layout(g);
    for (int i = 0; i < 100; ++i)
        g.process(1.0);
    for (size_t i = 0; i < g.clouds().size(); ++i) {
        const Vec2 p = g.clouds()[i]->position();
        EXPECT_TRUE(p.x >= 0.0f && p.x < 320.0f) << p.x;
        EXPECT_TRUE(p.y >= 0.0f && p.y < 320.0f) << p.y;
        // Modulo the map, each cloud went exactly drift x time.
        const float want_x = std::fmod(before[i].x + g.drifts()[i].x * 100.0f + 3200.0f, 320.0f);
        EXPECT_NEAR(p.x, want_x, 0.05f);
    }
}

TEST(GasCloudsTest, HugeOrNegativeCountsStayWithinBounds) {
    GasClouds huge, none, flat;
    huge.setup(5000, 5000, 5000 * 5000 / 60);
    none.setup(10, 10, -4);
    flat.setup(-3, 0, 5);
    EXPECT_EQ(huge.count(), GasClouds::MAX_CLOUDS);
    EXPECT_EQ(none.count(), 0);
    // A map with no area keeps its clouds at the origin.
    flat.process(1.0);
    for (const Sprite* s : flat.clouds())
        EXPECT_EQ(s->position(), Vec2(0, 0));
}

}  // namespace
