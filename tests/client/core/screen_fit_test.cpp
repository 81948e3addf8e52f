/*
 * Checks how ScreenFit turns a window size and the device reported by the host into a logical
 * size, a drawing scale and a notice to turn the screen. Host and ScreenFit are shared instances,
 * so the fixture puts back a featureless device and resets the service before and after each test.
 * The two size tables call the static logical_for directly; the other tests drive the shared
 * instance through start(), fit() or a window change sent by the host, then read its state.
 */
#include "client/core/screen_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/host.h"

namespace {

class ScreenFitTest : public testing::Test {
  protected:
    void SetUp() override { device({}, false, {}); }
    void TearDown() override { device({}, false, {}); }
    // The device as the host reports it, then a fresh start of the service.
    void device(std::vector<std::string> features, bool touchscreen,
                std::vector<std::string> args) {
        Host& host = Host::instance();
        host.set_features(std::move(features));
        host.set_touchscreen(touchscreen);
        host.set_user_args(std::move(args));
        // start() is left to the tests: some need it to read the device, others work with fit()
        // alone.
        fit.reset();
    }
    ScreenFit& fit = ScreenFit::instance();
};

// A window of w x h and the logical size lw x lh expected for it.
struct Case {
    int w, h;
    int lw, lh;
};

}  // namespace

TEST_F(ScreenFitTest, DesktopWindowSizesToLogicalSizes) {
    // Sizes are the window divided by a whole number, with 640 x 360 as the floor: 1366 x 768
    // halves to 683 x 384, while 600 x 400 only has its width raised. 1000 x 620 stays undivided,
    // but one pixel more each way halves to about 500 x 310 and lands on the floor. 5120 / 6 gives
    // 853, and 1440 / 6 = 240 is raised to 360.
    for (auto c : std::initializer_list<Case>{{1920, 1080, 640, 360},
                                              {2560, 1440, 640, 360},
                                              {1366, 768, 683, 384},
                                              {1280, 1024, 640, 512},
                                              {800, 600, 800, 600},
                                              {600, 400, 640, 400},
                                              {1000, 620, 1000, 620},
                                              {1001, 621, 640, 360},
                                              {3840, 1600, 960, 400},
                                              {5120, 1440, 853, 360}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(ScreenFit::logical_for({c.w, c.h}, false), (Vec2i{c.lw, c.lh}));
    }
}

TEST_F(ScreenFitTest, PhoneWindowSizesToLogicalSizes) {
    // The scale need not be whole here: 2400 x 1080 becomes 740 wide and 1080 * 740 / 2400 = 333
    // high. 1600 x 1500 would be 693 high that way, so the height is held at 620 and the width
    // becomes 1600 * 620 / 1500 = 661. The upright window does not keep its proportions.
    for (auto c : std::initializer_list<Case>{{2400, 1080, 740, 333},
                                              {1920, 1080, 740, 416},
                                              {2048, 1536, 740, 555},
                                              {1600, 1500, 661, 620},
                                              {1080, 2400, 640, 600}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(ScreenFit::logical_for({c.w, c.h}, true), (Vec2i{c.lw, c.lh}));
    }
}

TEST_F(ScreenFitTest, WhatMakesAPhoneAndATouchDevice) {
    struct Dev {
        std::vector<std::string> features;
        bool touchscreen;
        std::vector<std::string> args;
        bool phone, touch;
    };
    // In these rows a phone is also a touch device, but a touch screen alone makes no phone. The
    // argument has to be exactly "celular".
    for (const auto& d : std::vector<Dev>{
             {{}, false, {}, false, false},
             {{}, true, {}, false, true},
             {{"mobile"}, false, {}, true, true},
             {{"web", "web_android"}, false, {}, true, true},
             {{"web", "web_ios"}, false, {}, true, true},
             {{"web", "android"}, false, {}, false, false},
             {{}, false, {"celular"}, true, true},
             {{}, false, {"--celular", "celular2"}, false, false},
         }) {
        device(d.features, d.touchscreen, d.args);
        fit.start();
        EXPECT_EQ(fit.is_phone(), d.phone);
        EXPECT_EQ(fit.is_touch(), d.touch);
    }
    // "celular" counts from the start only.
    device({}, false, {});
    fit.start();
    Host::instance().set_user_args({"celular"});
    EXPECT_FALSE(fit.is_phone());
}

TEST_F(ScreenFitTest, PhoneFitsItsWindowAndAsksToBeTurnedWhenUpright) {
    std::vector<Vec2i> announced;
    device({"mobile"}, true, {});
    fit.layout_changed.connect([&](Vec2i l) { announced.push_back(l); });
    // Set before start(), so the single announcement counted below belongs to the fit that start()
    // makes.
    Host::instance().window_changed(2400, 1080, true);
    fit.start();  // fits once to the window it finds
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(fit.logical(), (Vec2i{740, 333}));
    EXPECT_FALSE(fit.rotate_notice_shown());
    Host::instance().window_changed(1080, 2400, true);  // the phone turns upright
    EXPECT_EQ(fit.logical(), (Vec2i{640, 600}));
    EXPECT_TRUE(fit.rotate_notice_shown());
    // Drawn at the window's own resolution: the logical size fits whole, the rest extends.
    EXPECT_FLOAT_EQ(fit.scale_for({1080, 2400}), 1080.0f / 640.0f);
    fit.fit({2400, 1080});
    EXPECT_FALSE(fit.rotate_notice_shown());
    EXPECT_FLOAT_EQ(fit.scale_for({2400, 1080}), 2400.0f / 740.0f);
    EXPECT_EQ(announced, (std::vector<Vec2i>{{740, 333}, {640, 600}, {740, 333}}));
}

TEST_F(ScreenFitTest, DesktopTouchScreenFitsLikeADesktopButShowsTheNotice) {
    device({}, true, {});
    fit.start();
    fit.fit({1080, 1920});
    EXPECT_TRUE(fit.rotate_notice_shown());
    // The notice follows touch and an upright window, while the size still comes from the desktop
    // rule, hence the false.
    EXPECT_EQ(fit.logical(), ScreenFit::logical_for({1080, 1920}, false));
    fit.fit({1920, 1080});
    EXPECT_FALSE(fit.rotate_notice_shown());
    EXPECT_EQ(fit.logical(), (Vec2i{640, 360}));
    // Without a touch screen an upright window is just a window.
    device({}, false, {});
    fit.start();
    fit.fit({1080, 1920});
    EXPECT_FALSE(fit.rotate_notice_shown());
}

TEST_F(ScreenFitTest, OnlyAChangeOfLogicalSizeIsAnnounced) {
    int changes = 0;
    fit.layout_changed.connect([&](Vec2i) { ++changes; });
    EXPECT_EQ(fit.logical(), ScreenFit::BASE);
    fit.fit({1920, 1080});  // BASE, but the window is fitted for the first time
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(fit.scale_for({1920, 1080}), 3.0f);
    // 1921 / 3 and 1081 / 3 round to 640 and 360, and 2560 x 1440 reaches the same size at scale
    // 4.
    fit.fit({1921, 1081});  // still 640 x 360
    fit.fit({2560, 1440});
    EXPECT_EQ(changes, 1);
    // A window without a positive width and height keeps the last logical size.
    fit.fit({0, 700});
    fit.fit({-5, -5});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fit.logical(), (Vec2i{640, 360}));
    fit.fit({1366, 768});
    EXPECT_EQ(changes, 2);
}

TEST_F(ScreenFitTest, WideFromEightHundredAndEighty) {
    // The limit applies to logical width: this window shrinks to 853, while the smaller one below
    // stays undivided at 880.
    fit.fit({5120, 1440});
    EXPECT_EQ(fit.logical().x, 853);
    EXPECT_FALSE(fit.is_wide());
    fit.fit({880, 500});
    EXPECT_EQ(fit.logical().x, 880);
    EXPECT_TRUE(fit.is_wide());
}
