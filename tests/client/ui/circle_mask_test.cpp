/*
 * Checks the geometry of CircleMask, its hit test and how it passes the pointer on. Each test
 * sizes the control first, since radius, centre and clip rectangle all derive from its size and
 * fill.
 */
#include "client/ui/circle_mask.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_root.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class CircleMaskTest : public UiKitFixture {
  protected:
    CircleMask* mask = add_root<CircleMask>();

    void size_to(float w, float h) {
        mask->set_anchors_preset(Control::Preset::TOP_LEFT);
        // The origin is off zero on purpose of the checks: disc values are local to the control,
        // while control_at takes screen points.
        mask->set_offsets(20, 10, 20 + w, 10 + h);
        layout();
    }
};

}  // namespace

TEST_F(CircleMaskTest, DiscFollowsTheSmallerSideAndTheFill) {
    size_to(118, 100);
    // The smaller side gives 100 / 2 * 0.86 = 43. The clip square starts at 59 - 43 = 16 and is 86
    // wide.
    EXPECT_FLOAT_EQ(mask->disc_radius(), 43.0f);
    EXPECT_EQ(mask->disc_centre(), (Vec2{59, 50}));
    const Rect2 clip = mask->clip_rect();
    EXPECT_FLOAT_EQ(clip.position.x, 16.0f);
    EXPECT_FLOAT_EQ(clip.size.x, 86.0f);
    EXPECT_TRUE(mask->clips_contents());

    mask->set_fill(0.5f);
    EXPECT_FLOAT_EQ(mask->disc_radius(), 25.0f);
    size_to(60, 200);
    EXPECT_FLOAT_EQ(mask->disc_radius(), 15.0f);
    mask->set_fill(7.0f);  // never larger than the control
    EXPECT_FLOAT_EQ(mask->disc_radius(), 30.0f);
}

TEST_F(CircleMaskTest, InsideTestIsTheDiscNotTheBox) {
    size_to(100, 100);  // centre (50, 50), radius 43
    struct Case {
        Vec2 p;
        bool in;
    };
    // Points exactly 43 from the centre, such as (93, 50), count as inside. On the diagonal, (79,
    // 79) is about 41.0 away and (81, 81) about 43.8.
    const Case cases[] = {
        {{50, 50}, true}, {{93, 50}, true},  {{94, 50}, false}, {{50, 7}, true},
        {{5, 5}, false},  {{95, 95}, false}, {{81, 81}, false}, {{79, 79}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask->contains(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST_F(CircleMaskTest, LetsThePointerThroughToItsChildAndBeneath) {
    size_to(100, 100);
    auto* child = mask->add<Control>();
    child->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    layout();
    // Screen (70, 60) is the control's centre.
    EXPECT_EQ(ui.control_at({70, 60}), child);
    child->set_mouse_filter(Control::MouseFilter::IGNORE);
    EXPECT_EQ(ui.control_at({70, 60}), nullptr);
}
