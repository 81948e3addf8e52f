#include "client/ui/fit_panel.h"

#include <gtest/gtest.h>

TEST(FitPanelRules, HeightFollowsTheContentUntilTheScreenIsFull) {
    struct Case {
        float need_w, need_h, frame_h, screen_h;
        float w, h;
    };
    for (auto c : std::initializer_list<Case>{
             {150, 200, 20, 360, 150, 200},  // fits: as tall as the content, no bar
             {150, 316, 20, 360, 150, 316},  // exactly the room
             {150, 500, 20, 360, 158, 316},  // scrolls: 360 - 24 - 20, 8 px wider
             {150, 500, 20, 90, 158, 60},    // a tiny room: never below 60
             {150, 40, 20, 90, 150, 40},     // ... unless the content is lower
             {150, 500, 0, -100, 158, 60},
         }) {
        SCOPED_TRACE(testing::Message() << c.need_h << " on " << c.screen_h);
        Vec2 s = FitPanel::fit_size({c.need_w, c.need_h}, c.frame_h, c.screen_h);
        EXPECT_FLOAT_EQ(s.x, c.w);
        EXPECT_FLOAT_EQ(s.y, c.h);
    }
}
