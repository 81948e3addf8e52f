/*
 * Drives sprite animation and sprite drawing without a window: frames are cut from plain textures,
 * time is passed in by hand through advance, and drawing goes to a NullRenderer whose records are
 * read back. SpriteFrames holds the named animations and AnimatedSprite plays them, reporting
 * through signals that the lambdas count. Sprite is checked one step later, by the source and
 * target rectangles that CanvasFrame sends out for a small node tree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/scene/animated_sprite.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frames.h"

namespace {
std::shared_ptr<Texture> strip(int w, int h) {
    Image img(w, h);
    img.fill(Color(1, 1, 1, 1));
    return Texture::create(img);
}
}  // namespace

TEST(SpriteFrames, StripsAreCutIntoWholeFrames) {
    // A frame_width of 0 asks for square frames, as wide as the strip is high.
    struct Case {
        int w, h, frame_width, frames;
    };
    for (Case c : std::initializer_list<Case>{{96, 32, 0, 3},    // square frames by default
                                              {100, 32, 0, 3},   // 4 columns left over, unused
                                              {32, 32, 0, 1},    // width equals height: one frame
                                              {20, 32, 0, 1},    // narrower than high: still one
                                              {256, 64, 64, 4},  // high-resolution strip
                                              {128, 48, 32, 4}}) {  // frame width given
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "/" << c.frame_width);
        EXPECT_EQ(SpriteFrames::strip_frame_count(c.w, c.h, c.frame_width), c.frames);
        SpriteFrames sf;
        sf.add_strip("walk_east", strip(c.w, c.h), c.frame_width, 8.0f, true);
        ASSERT_EQ(sf.frame_count("walk_east"), c.frames);
        const auto* a = sf.animation("walk_east");
        EXPECT_FLOAT_EQ(a->fps, 8.0f);
        // The expected width follows the same rule: the given width or else the height, cut down
        // to the texture. For 20x32 that is 32, then 20, so the only frame is the whole image.
        float fw = static_cast<float>(c.frame_width > 0 ? c.frame_width : c.h);
        if (fw > c.w) fw = static_cast<float>(c.w);
        EXPECT_EQ(a->frames.back().region,
                  Rect2(fw * static_cast<float>(c.frames - 1), 0, fw, static_cast<float>(c.h)));
    }
    // Names come back sorted, not in the order they were added.
    SpriteFrames sf;
    sf.add_animation("b");
    sf.add_animation("a");
    EXPECT_EQ(sf.animation_names(), (std::vector<std::string>{"a", "b"}));
}

TEST(AnimatedSprite, PlaysLoopsAndFinishesOneShots) {
    auto frames = std::make_shared<SpriteFrames>();
    // 96 / 32 gives 3 frames of 0.1 s each; "die" gets 2 and does not loop.
    frames->add_strip("walk", strip(96, 32), 0, 10.0f, true);
    frames->add_strip("die", strip(64, 32), 0, 10.0f, false);
    AnimatedSprite s;
    s.set_sprite_frames(frames);
    std::vector<int> seen;
    int finished = 0;
    s.frame_changed.connect([&] { seen.push_back(s.frame()); });
    s.animation_finished.connect([&] { ++finished; });
    s.play("walk");
    // Cleared after play so that only the changes made by advance are compared.
    seen.clear();
    for (int i = 0; i < 4; ++i)
        s.advance(0.1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // At double speed 0.1 s is worth two frames: from 1 through 2 and round to 0.
    s.set_speed_scale(2.0f);
    s.advance(0.1);
    EXPECT_EQ(s.frame(), 0);  // two frames in 0.1 s
    s.play("die");
    s.advance(0.1);
    s.advance(0.1);
    s.advance(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.frame(), 1);  // held on the final frame
    // More time after the end must not emit animation_finished again.
    s.advance(1.0);
    EXPECT_EQ(finished, 1);
    // A huge time step does not spin: a looping animation skips whole cycles.
    s.play("walk");
    s.advance(1e6);
    EXPECT_TRUE(s.is_playing());
}

TEST(Sprite, RegionFramesCentringAndFlipAreDrawn) {
    Node root;
    auto* s = root.add<Sprite>(strip(64, 32));
    // Two columns and one row make 32x32 cells, so frame 1 is the right half of the texture.
    s->set_frames(2, 1);
    s->set_frame(1);
    s->set_flip_h(true);
    s->set_position({10, 10});
    auto* corner = root.add<Sprite>(strip(8, 8));
    corner->set_centered(false);
    corner->set_offset({1, 2});
    NullRenderer r;
    CanvasFrame().render(&root, r, FrameInfo{});
    auto recs = r.records_of(DrawKind::TEXTURE_RECT);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].src, Rect2(32, 0, 32, 32));
    // A centred sprite starts half a cell before its position: 10 - 16 = -6. Flipping leaves both
    // rectangles as they are and travels as a flag.
    EXPECT_EQ(recs[0].rect, Rect2(-6, -6, 32, 32));
    EXPECT_TRUE(recs[0].flip_h);
    EXPECT_EQ(recs[1].rect, Rect2(1, 2, 8, 8));
    s->set_frame(99);
    EXPECT_EQ(s->frame(), 1);  // clamped to the grid
}
