/*
 * Steps particle emitters by hand through advance(), with no scene loop running, then checks the
 * number alive and what a rendered frame records.
 */
#include "engine/scene/particles.h"

#include <gtest/gtest.h>

#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"

TEST(Particles, FieldStaysAtItsAmountAndPreprocessFillsIt) {
    Node root;
    auto* p = root.add<Particles>();
    p->set_amount(40);
    p->set_lifetime(2.0f);
    p->set_speed(10, 20);
    p->set_gravity({0, 0});
    p->set_emission_extents({100, 50});
    // Running one whole lifetime ahead fills the field before the first visible step.
    p->set_preprocess(2.0f);
    p->advance(1.0 / 60);
    EXPECT_GE(p->alive_count(), 35);
    // 600 steps make 10 seconds, five lifetimes, so particles have been replaced many times over
    // while the number stays within the amount.
    for (int i = 0; i < 600; ++i)
        p->advance(1.0 / 60);
    EXPECT_LE(p->alive_count(), 40);
    EXPECT_GE(p->alive_count(), 35);
    // Drawn as one batch of quads.
    NullRenderer r;
    CanvasFrame().render(&root, r, FrameInfo{});
    EXPECT_EQ(r.stats().draw_calls, 1);
    EXPECT_EQ(static_cast<int>(r.records().size()), p->alive_count());
}

TEST(Particles, OneShotFinishesAndRampColours) {
    Node root;
    auto* p = root.add<Particles>();
    p->set_amount(10);
    p->set_lifetime(0.5f);
    p->set_one_shot(true);
    // Full explosiveness emits all ten together, so they are alive after the first step and share
    // one age.
    p->set_explosiveness(1.0f);
    p->set_color_ramp({{0.0f, Color(1, 0, 0, 1)}, {1.0f, Color(1, 0, 0, 0)}});
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->advance(0.01);
    EXPECT_EQ(p->alive_count(), 10);
    p->advance(0.24);
    NullRenderer r;
    CanvasFrame().render(&root, r, FrameInfo{});
    ASSERT_FALSE(r.records().empty());
    // The age is 0.01 + 0.24 = 0.25 of a 0.5 second life: halfway down a ramp whose alpha falls
    // from 1 to 0.
    EXPECT_NEAR(r.records()[0].color.a, 0.5f, 0.05f);
    for (int i = 0; i < 60; ++i)
        p->advance(1.0 / 60);
    EXPECT_EQ(p->alive_count(), 0);
    // Steps went on well after the last particle died, and the signal still fired only once.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->is_emitting());
}

TEST(Particles, WorldParticlesStayWhenTheEmitterMoves) {
    Node root;
    auto* p = root.add<Particles>();
    p->set_local_coords(false);
    p->set_amount(1);
    p->set_lifetime(10.0f);
    p->set_explosiveness(1.0f);
    p->set_gravity({0, 0});
    p->set_quad_size({2, 2});
    p->advance(0.05);
    ASSERT_EQ(p->alive_count(), 1);
    p->set_position({50, 0});
    p->advance(0.01);
    NullRenderer r;
    CanvasFrame().render(&root, r, FrameInfo{});
    ASSERT_EQ(r.records().size(), 1u);
    // The particle was born at the origin and keeps its world position; in local coordinates it
    // would have followed the emitter to 50.
    EXPECT_NEAR(r.records()[0].rect.center().x, 0.0f, 0.01f);
}
