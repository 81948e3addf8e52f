// The sand storm: the wind as a pure function of a seeded generator, held to the stream's range;
// the storm's fades and life for announcements and storms; the wall that never reaches the
// player; the directions; and a storm that runs its course and frees itself.
#include "client/scripts/sand_storm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/scripts/sand_wind.h"
#include "client/scripts/sound.h"
#include "engine/io/vfs.h"
#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

constexpr float PI = 3.14159265358979f;

std::vector<float> wind(uint64_t seed, float gust, float opacity, size_t n) {
    Random rng(seed);
    SandWind w;
    std::vector<float> out(n);
    w.fill(rng, gust, opacity, out);
    return out;
}

TEST(SandWindTest, TheSameSeedGivesTheSameBoundedWind) {
    const std::vector<float> a = wind(42, 1.0f, 1.0f, 50000);
    EXPECT_EQ(a, wind(42, 1.0f, 1.0f, 50000));
    EXPECT_NE(a, wind(43, 1.0f, 1.0f, 50000));
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float v) { return v >= -1.0f && v <= 1.0f; }));
    // It is wind, not silence: the walk wanders well away from zero.
    EXPECT_GT(*std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end()), 0.2f);
}

TEST(SandWindTest, AFullWalkIsClampedWhereTheSumWouldPassOne) {
    // 0.8 + 0.25 at full states and a full gust is 1.05 before the clamp.
    EXPECT_FLOAT_EQ(SandWind::mix(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SandWind::mix(-1.0f, -1.0f, 1.0f, 1.0f), -1.0f);
    EXPECT_NEAR(SandWind::mix(0.5f, 0.4f, 1.0f, 1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(SandWind::mix(1.0f, 1.0f, 0.55f, 1.0f), (0.8f + 0.25f * 0.55f) * 0.55f, 1e-6f);
}

TEST(SandWindTest, TheStormsFadeFadesTheWind) {
    const std::vector<float> silent = wind(7, 1.0f, 0.0f, 1000);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));
    const std::vector<float> full = wind(7, 1.0f, 1.0f, 1000);
    const std::vector<float> half = wind(7, 1.0f, 0.5f, 1000);
    for (size_t k = 0; k < full.size(); ++k)
        ASSERT_NEAR(half[k], 0.5f * full[k], 1e-6f);
}

TEST(SandStormTest, FadesAndLifeFollowThePhase) {
    struct Case {
        double duration;
        bool warn;
        double t;
        float opacity;
    };
    const Case cases[] = {
        // A storm of 10 s: in over 0.5 s, full until 9.2 s, gone at 10 s.
        {10, false, 0.25, 0.5f},
        {10, false, 0.5, 1.0f},
        {10, false, 9.2, 1.0f},
        {10, false, 9.6, 0.5f},
        {10, false, 10.0, 0.0f},
        // An announcement of 5 s: in over 0.4 s, held 5 s, out over 0.6 s.
        {5, true, 0.2, 0.5f},
        {5, true, 5.4, 1.0f},
        {5, true, 5.7, 0.5f},
        {5, true, 6.0, 0.0f},
        // Below half a second counts as half a second.
        {0.1, true, 0.9, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SandStorm::opacity_at(c.t, c.duration, c.warn), c.opacity, 1e-5)
            << c.duration << (c.warn ? " warn " : " storm ") << c.t;
    EXPECT_DOUBLE_EQ(SandStorm::life_of(10, false), 10.0);
    EXPECT_DOUBLE_EQ(SandStorm::life_of(5, true), 6.0);
    // A short storm keeps 0.1 s of full strength.
    EXPECT_DOUBLE_EQ(SandStorm::life_of(0.2, false), 1.4);
}

TEST(SandStormTest, TheAnnouncedWallStopsShortOfThePlayer) {
    EXPECT_FLOAT_EQ(SandStorm::front(0, 5), -430.0f);
    EXPECT_FLOAT_EQ(SandStorm::front(5, 5), -20.0f);
    EXPECT_FLOAT_EQ(SandStorm::front(50, 5), -20.0f);
    // The haze ends 30 px before the front, the ragged edge reaches 35 px beyond it.
    EXPECT_LT(SandStorm::front(1e6, 5) - 30.0f + 35.0f, 0.0f);
    for (double t = 0; t < 20; t += 0.01) {
        const float g = SandStorm::gust(t);
        ASSERT_GE(g, 0.55f);
        ASSERT_LE(g, 1.0f);
    }
}

TEST(SandStormTest, DirectionsTurnTheStormsFrame) {
    EXPECT_FLOAT_EQ(SandStorm::rot_of("n"), 0.0f);
    EXPECT_FLOAT_EQ(SandStorm::rot_of("s"), PI);
    EXPECT_FLOAT_EQ(SandStorm::rot_of("l"), PI / 2);
    EXPECT_FLOAT_EQ(SandStorm::rot_of("o"), -PI / 2);
    EXPECT_FLOAT_EQ(SandStorm::rot_of("ne"), 0.0f);
    EXPECT_FLOAT_EQ(SandStorm::rot_of(""), 0.0f);
}

TEST(SandStormTest, NoiseTilesWithoutASeam) {
    const Image img = SandStorm::noise_image(0.018f, 7);
    ASSERT_EQ(img.width(), 256);
    ASSERT_EQ(img.height(), 256);
    // The last column meets the first as neighbouring columns meet.
    float seam = 0.0f, inner = 0.0f;
    for (int y = 0; y < 256; ++y) {
        seam += std::fabs(img.get_pixel(255, y).a - img.get_pixel(0, y).a);
        inner += std::fabs(img.get_pixel(128, y).a - img.get_pixel(127, y).a);
    }
    EXPECT_LT(seam, inner * 3.0f + 1.0f);
    EXPECT_EQ(img.get_pixel(10, 10).a, SandStorm::noise_image(0.018f, 7).get_pixel(10, 10).a);
}

class SandStormRunTest : public CharArtFixture {
  protected:
    void TearDown() override {
        Vfs::instance().remove_user(std::string(Sound::CFG));
        Sound::reset();
        CharArtFixture::TearDown();
    }
};

TEST_F(SandStormRunTest, SilentEffectsMakeNoWind) {
    auto* host = SceneTree::instance().root()->add<Node2D>("Me");
    Sound::set_volumes(0.0, 0.5);
    auto* quiet = host->add<SandStorm>();
    quiet->setup("n", 5.0, true);
    EXPECT_FALSE(quiet->has_wind());
    Sound::set_volumes(0.8, 0.5);
    auto* loud = host->add<SandStorm>();
    loud->setup("n", 5.0, false);
    EXPECT_TRUE(loud->has_wind());
    // Both draw the same way.
    loop->frame(16);
    EXPECT_FALSE(quiet->commands().empty());
    EXPECT_FALSE(loud->commands().empty());
}

TEST_F(SandStormRunTest, AStormRunsItsCourseAndFreesItself) {
    auto* host = SceneTree::instance().root()->add<Node2D>("Me");
    auto* storm = host->add<SandStorm>();
    auto life = storm->lifetime().watch();
    storm->setup("x", 0.2, false);
    EXPECT_DOUBLE_EQ(storm->duration(), 0.5);
    EXPECT_EQ(storm->z_index(), SandStorm::Z);
    loop->frame(16);
    EXPECT_GT(storm->opacity(), 0.0f);
    for (int k = 0; k < 200 && !life.expired(); ++k)
        loop->frame(16);
    EXPECT_TRUE(life.expired());
    // A stalled frame or a bad time moves nothing wildly.
    auto* next = host->add<SandStorm>();
    next->setup("o", 3.0, true);
    next->process(std::nan(""));
    next->process(100.0);
    EXPECT_TRUE(next->is_queued_for_deletion());
}

}  // namespace
