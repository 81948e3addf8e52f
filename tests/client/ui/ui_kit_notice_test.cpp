/*
 * Follows a notice from UiKit::tell or tell_color to the place where it is shown: a NotifyFeed
 * when one is in the scene tree, otherwise a toast on an overlay layer under the root. tell picks
 * green or red and plays a sound, while tell_color uses the colour it is given and stays silent.
 * The tests move the loop's clock by hand in milliseconds, so a toast's hold, fade and removal are
 * checked at exact moments. The scene tree, UiRoot and the theme outlive a single test, so the
 * fixture resets them.
 */
#include <gtest/gtest.h>

#include "client/core/notice_sink.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// Notices on the manual clock, with a recording sound device and no art.
class UiKitNoticeTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        UiKit::reset_theme();
        put_sfx("ok", 1);
        put_sfx("error", 1);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiKit::reset_theme();
        SoundFixture::TearDown();
    }
    Node* root() { return SceneTree::instance().root(); }
    OverlayLayer* toast_layer() {
        return dynamic_cast<OverlayLayer*>(root()->find_child(UiKit::TOAST_NAME, false));
    }
    // Gives null when no toast is up, and toast_label passes that null on, so a test can assert on
    // the result before using it.
    PanelContainer* toast_box() {
        OverlayLayer* l = toast_layer();
        return l ? dynamic_cast<PanelContainer*>(l->root()->child(0)) : nullptr;
    }
    Label* toast_label() {
        PanelContainer* b = toast_box();
        return b ? dynamic_cast<Label*>(b->child(0)) : nullptr;
    }
    std::vector<std::string> feed_texts(NotifyFeed* f) {
        std::vector<std::string> out;
        for (size_t i = 0; i < f->line_count(); ++i)
            out.push_back(f->line_text(i));
        return out;
    }
};

}  // namespace

TEST_F(UiKitNoticeTest, ANoticeInTheWorldGoesToTheFeedAndSounds) {
    auto* feed = root()->add<NotifyFeed>();
    UiKit::tell("Item vendido.");
    settle();
    ASSERT_EQ(feed->line_count(), 1u);
    EXPECT_EQ(feed->line_text(0), "» Item vendido.");
    EXPECT_EQ(feed->line_color(0), UiKit::GREEN);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_NE(plays()[0].stream.find("ok_1.ogg"), std::string::npos);
    EXPECT_NEAR(plays()[0].gain_db, sfx_db(0.8, -6.0), 1e-6);
    EXPECT_DOUBLE_EQ(plays()[0].pitch, 1.0);
    EXPECT_EQ(toast_layer(), nullptr);

    loop.frame(100);
    UiKit::tell("Sem dinheiro.", false);
    settle();
    EXPECT_EQ(feed->line_color(1), UiKit::RED);
    EXPECT_NE(plays().back().stream.find("error_1.ogg"), std::string::npos);
}

TEST_F(UiKitNoticeTest, CrLfSplitsANoticeIntoEntriesAndLfDoesNot) {
    auto* feed = root()->add<NotifyFeed>();
    // Splitting at each CR LF gives "Um", "Dois" and two empty pieces; the empty ones are dropped,
    // so two entries reach the feed.
    UiKit::tell_color("Um\r\nDois\r\n\r\n", UiKit::GOLD);
    UiKit::tell_color("Três\nQuatro", UiKit::GOLD);
    EXPECT_EQ(feed_texts(feed), (std::vector<std::string>{"» Um", "» Dois", "» Três\nQuatro"}));
    EXPECT_EQ(feed->line_color(2), UiKit::GOLD);
    // Both pieces hold nothing but spaces, so the count stays at 3.
    UiKit::tell_color("  \r\n ", UiKit::GOLD);
    EXPECT_EQ(feed->line_count(), 3u);
    EXPECT_TRUE(plays().empty());  // tell_color is silent
}

TEST_F(UiKitNoticeTest, WithoutAFeedANoticeIsAToastThatHoldsThenFades) {
    UiKit::tell("Conta criada.\r\nBem-vindo.");
    settle();
    ASSERT_TRUE(toast_layer());
    EXPECT_EQ(toast_layer()->layer(), UiKit::TOAST_LAYER);
    ASSERT_TRUE(toast_label());
    EXPECT_EQ(toast_label()->text(), "Conta criada.\r\nBem-vindo.");  // one label, whole
    EXPECT_EQ(toast_label()->theme_color("font_color"), UiKit::GREEN);
    EXPECT_FLOAT_EQ(toast_label()->theme_font_size(), 12);
    EXPECT_TRUE(toast_label()->autowrap());
    EXPECT_EQ(toast_box()->mouse_filter(), Control::MouseFilter::IGNORE);
    EXPECT_EQ(plays().size(), 1u);

    // A frame of 0 ms lets the tree run without using up any of the toast's time, so the times
    // below still count from the notice.
    loop.frame(0);
    UiRoot::instance().update_layout();
    const Rect2 r = toast_box()->rect();
    EXPECT_NEAR(r.center().x, 320, 1);
    EXPECT_NEAR(r.center().y, 180, 1);
    EXPECT_GE(r.size.x, 300);

    // A linear fade that is half done at 2.4 s and over at 2.6 s begins at 2.2 s, so 2.192 s falls
    // just before it.
    loop.run_for(2192, 16);  // 2.192 s: still whole
    EXPECT_FLOAT_EQ(toast_box()->modulate().a, 1.0f);
    loop.frame(208);  // 2.4 s: half way through the fade
    EXPECT_NEAR(toast_box()->modulate().a, 0.5f, 1e-3);
    loop.frame(190);
    ASSERT_TRUE(toast_layer());
    EXPECT_GT(toast_box()->modulate().a, 0.0f);
    loop.frame(10);  // 2.6 s
    // One more frame runs before the look-up, so removal on the frame after the fade ends is
    // accepted too.
    loop.frame();
    EXPECT_EQ(toast_layer(), nullptr);
}

TEST_F(UiKitNoticeTest, ANewerToastReplacesTheOlderAndStaysItsFullTime) {
    UiKit::tell_color("Primeiro", UiKit::GOLD);
    loop.run_for(1600, 16);
    UiKit::tell_color("Segundo", UiKit::RED);
    int toasts = 0;
    for (const auto& c : root()->children())
        toasts += c->name() == UiKit::TOAST_NAME;
    EXPECT_EQ(toasts, 1);
    EXPECT_EQ(toast_label()->text(), "Segundo");
    // The first toast would have ended 2.6 s after its own start, which is 1.0 s into the second.
    // Finding "Segundo" after 2.4 s shows that the old timer did not take the new toast away.
    loop.run_for(2400, 16);
    ASSERT_TRUE(toast_layer());
    EXPECT_EQ(toast_label()->text(), "Segundo");
    loop.run_for(300, 16);
    EXPECT_EQ(toast_layer(), nullptr);
}

TEST_F(UiKitNoticeTest, CoreServicesPostThroughTheKit) {
    auto* feed = root()->add<NotifyFeed>();
    UiKit::start();
    NoticeSink::tell_color("Mochila cheia.", NoticeSink::RED);
    // The sink is unhooked before the first ASSERT, since a failed ASSERT leaves the test at once
    // and the hook would stay for later tests.
    NoticeSink::set(nullptr);
    ASSERT_EQ(feed->line_count(), 1u);
    EXPECT_EQ(feed->line_text(0), "» Mochila cheia.");
    EXPECT_EQ(feed->line_color(0), UiKit::RED);
    EXPECT_TRUE(plays().empty());
}

TEST_F(UiKitNoticeTest, ABlankNoticeShowsNothingButTellStillSounds) {
    UiKit::tell("   ");
    settle();
    EXPECT_EQ(toast_layer(), nullptr);
    // tell plays its sound whether or not the text is blank; only the showing depends on the text.
    EXPECT_EQ(plays().size(), 1u);
    UiKit::tell_color("", UiKit::GOLD);
    EXPECT_EQ(toast_layer(), nullptr);
}
