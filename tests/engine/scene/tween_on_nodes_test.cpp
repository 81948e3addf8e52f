#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite.h"
#include "tests/support/test_loop.h"

// The member form of tween_property on the real 2D nodes: a walk with a sine curve, a lunge of
// the scale and a brightening modulate, side by side.
TEST(TweenOnNodes, MovesPositionScaleRotationAndModulateOfASprite) {
    TestLoop loop;
    auto* sprite = SceneTree::instance().root()->add<Sprite>();
    sprite->set_position(Vec2{16, 16});
    auto t = Tween::create(sprite);
    t->tween_property(sprite, &Node2D::position, &Node2D::set_position, Vec2{48, 16}, 0.5)
        .set_ease(Ease::SINE_IN_OUT);
    t->parallel().tween_property(sprite, &Node2D::scale, &Node2D::set_scale, Vec2{2, 2}, 0.5);
    t->parallel().tween_property(sprite, &Node2D::rotation, &Node2D::set_rotation, 1.0f, 0.5);
    t->parallel().tween_property(sprite, &CanvasItem::modulate, &CanvasItem::set_modulate,
                                 Color(2.5f, 2.5f, 2.5f, 1), 0.5);
    loop.frame(250);
    EXPECT_FLOAT_EQ(sprite->position().x, 32);
    EXPECT_FLOAT_EQ(sprite->scale().x, 1.5f);
    EXPECT_FLOAT_EQ(sprite->rotation(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->modulate().r, 1.75f);
    loop.frame(250);
    EXPECT_EQ(sprite->position(), (Vec2{48, 16}));
    EXPECT_EQ(sprite->modulate(), Color(2.5f, 2.5f, 2.5f, 1));
    EXPECT_FALSE(t->is_running());
}
