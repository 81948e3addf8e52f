// The living ground: marks by floor kind and weather, footprints capped and aged on the manual
// clock, walkers forgotten when they leave, the plant push points and the tree chunks.
#include "client/scripts/ground_fx.h"

#include <gtest/gtest.h>

#include "client/scripts/atmosphere.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/material.h"
#include "engine/scene/camera_2d.h"
#include "tests/support/test_loop.h"

namespace {

class GroundFxTest : public testing::Test {
  protected:
    void SetUp() override {
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Clock::set_manual(0);
        Atmosphere::weather.clear();
        Atmosphere::outdoor = false;
        // Columns 0-1 soft, 2-3 water, 4-5 grass, 6-7 bare.
        map = std::make_shared<ZoneMap>();
        map->width = 8;
        map->height = 200;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 8; ++x)
                map->floor.push_back(uint8_t(x < 2 ? 1 : x < 4 ? 2 : x < 6 ? 3 : 0));
    }
    void TearDown() override {
        Atmosphere::weather.clear();
        Atmosphere::outdoor = false;
        SceneFx::reset();
        Clock::set_real();
    }
    std::unique_ptr<GroundFx> made() {
        return GroundFx::create(map, [this] { return walkers; });
    }
    // One frame later by `ms`.
    static void frame(GroundFx& g, int64_t ms = 16) {
        Clock::advance(ms);
        g.process(double(ms) / 1000.0);
    }
    static Vec2 at(int tx, int ty) { return {float(tx * 32 + 16), float(ty * 32 + 16)}; }

    std::shared_ptr<ZoneMap> map;
    std::vector<std::pair<std::string, Vec2>> walkers;
};

TEST_F(GroundFxTest, EachFloorKindLeavesItsMarkAndRainTurnsStepsToSplashes) {
    struct Case {
        const char* what;
        int column;
        bool rain;
        size_t prints;
        int puff;  // -1: none
    };
    const std::vector<Case> cases = {
        {"soft", 0, false, 1, GroundFx::DUST},
        {"water", 2, false, 0, GroundFx::SPLASH},
        {"grass", 4, false, 0, GroundFx::GRASS},
        {"bare", 6, false, 0, -1},
        {"soft in rain", 0, true, 0, GroundFx::SPLASH},
        {"bare in rain", 6, true, 0, GroundFx::SPLASH},
        {"grass in rain", 4, true, 0, GroundFx::GRASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Atmosphere::weather = c.rain ? "rain" : "";
        Atmosphere::outdoor = c.rain;
        auto g = made();
        walkers = {{"a", at(c.column, 5)}};
        frame(*g);
        // The first frame of a walker never marks.
        EXPECT_TRUE(g->puffs().empty());
        walkers = {{"a", at(c.column, 7)}};
        frame(*g);
        EXPECT_EQ(g->prints().size(), c.prints);
        ASSERT_EQ(g->puffs().size(), c.puff < 0 ? 0u : 1u);
        if (c.puff >= 0) {
            EXPECT_EQ(g->puffs().front().kind, c.puff);
        }
    }
}

TEST_F(GroundFxTest, AJumpMakesOneMarkAlongItAndSmallMovesNone) {
    auto g = made();
    walkers = {{"a", at(0, 2)}};
    frame(*g);
    walkers = {{"a", at(0, 2) + Vec2{0, 15}}};
    frame(*g);
    EXPECT_TRUE(g->prints().empty());
    walkers = {{"a", at(0, 9)}};
    frame(*g);
    ASSERT_EQ(g->prints().size(), 1u);
    EXPECT_EQ(g->prints()[0].dir, Vec2(0, 1));
    // Beside the foot, 12 px under the view's point.
    EXPECT_EQ(g->prints()[0].at, at(0, 9) + Vec2(-2.5f, 12));
    // A walker that leaves and comes back starts again without a mark.
    walkers = {};
    frame(*g);
    walkers = {{"a", at(0, 20)}};
    frame(*g);
    EXPECT_EQ(g->prints().size(), 1u);
}

TEST_F(GroundFxTest, FootprintsAreCappedAndFadeAwayAfterTwelveSeconds) {
    auto g = made();
    walkers = {{"a", at(0, 0)}};
    frame(*g);
    for (int i = 1; i <= 161; ++i) {
        walkers = {{"a", at(0, 0) + Vec2{0, float(i * 16)}}};
        frame(*g);
    }
    ASSERT_EQ(g->prints().size(), GroundFx::MAX_PRINTS);
    // The 161st pushed out the oldest, though it was far younger than 12 s.
    EXPECT_EQ(g->prints().front().at.y, at(0, 0).y + 2 * 16 + 12);
    // Prints fall left and right by turns.
    EXPECT_NE(g->prints()[0].at.x, g->prints()[1].at.x);
    // Puffs go after 0.6 s, prints after 12 s.
    frame(*g, 700);
    EXPECT_TRUE(g->puffs().empty());
    EXPECT_EQ(g->prints().size(), GroundFx::MAX_PRINTS);
    frame(*g, 12000);
    EXPECT_TRUE(g->prints().empty());
}

TEST_F(GroundFxTest, PlantsBendAroundTheFirstFourFeet) {
    auto plants = Material::create("sway");
    SceneFx::set_plant_material(plants);
    auto g = made();
    walkers = {{"a", at(1, 1)}, {"b", at(2, 2)}};
    frame(*g);
    auto push = [&](int i) {
        const Material::Param* p = plants->param("push" + std::to_string(i));
        return p && std::holds_alternative<Vec2>(*p) ? std::get<Vec2>(*p) : Vec2{};
    };
    EXPECT_EQ(push(0), at(1, 1) + Vec2(0, 12));
    EXPECT_EQ(push(1), at(2, 2) + Vec2(0, 12));
    EXPECT_EQ(push(2), GroundFx::NO_PUSH);
    EXPECT_EQ(push(3), GroundFx::NO_PUSH);
}

TEST_F(GroundFxTest, OffMakesNoneAndTreeShadowsComeFromTheChunksInView) {
    SceneFx::set_level(SceneFx::OFF);
    EXPECT_EQ(made(), nullptr);
    SceneFx::set_level(SceneFx::HIGH);

    TestLoop loop;
    Camera2D::set_viewport_size({640, 360});
    for (int i = 0; i < 200; ++i)
        map->trees.push_back({{float(i * 100), 100.0f}, 40.0f});
    auto* cam = SceneTree::instance().root()->add<Camera2D>();
    cam->set_position({320, 180});
    cam->make_current();
    auto g = made();
    // The view plus 96 px reaches x = 736: chunks 0 to 2, trees 0 to 7 of the 200.
    EXPECT_EQ(g->trees_in_view(), 8u);
    SceneTree::instance().reset();
}

}  // namespace
