/*
 * Tests the message feed: which lines it accepts, how many it keeps, which of them are visible and
 * when it scrolls. A posted text is first compared with the latest one, then shown in bounded form
 * as the newest line, pushing out the oldest once the feed is full. Index 0 is therefore the
 * oldest line, and indexes shift when a full feed takes another. Time comes from Clock, which the
 * tests advance by hand, and scrolling waits for the end of a frame, so the tests run the loop
 * before checking it.
 */
#include "client/ui/notify_feed.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class NotifyFeedTest : public UiKitFixture {
  protected:
    // The base fixture is constructed before this initializer runs, so add_root already has its
    // scene to work with. The feed starts docked.
    NotifyFeed* feed = add_root<NotifyFeed>();

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < feed->line_count(); ++i)
            out.push_back(feed->line_text(i));
        return out;
    }
};

}  // namespace

TEST_F(NotifyFeedTest, JoinsItsGroupAndTakesNoInput) {
    EXPECT_EQ(SceneTree::instance().first_in_group(NotifyFeed::GROUP), feed);
    EXPECT_EQ(feed->mouse_filter(), Control::MouseFilter::IGNORE);
    feed->add("Vendido.");
    EXPECT_EQ(feed->line(0)->mouse_filter(), Control::MouseFilter::IGNORE);
    EXPECT_TRUE(feed->line(0)->autowrap());
    EXPECT_FLOAT_EQ(feed->line(0)->theme_font_size(), 8.0f);
}

TEST_F(NotifyFeedTest, ARepeatWithinTheWindowIsDroppedWithoutRenewingTheTime) {
    feed->add("Mochila cheia.");
    // The window is 1000 ms with its end excluded: at 999 ms the repeat is dropped, and one
    // millisecond later the same text gets through.
    Clock::advance(999);
    feed->add("Mochila cheia.");
    EXPECT_EQ(feed->line_count(), 1u);
    Clock::advance(1);
    feed->add("Mochila cheia.");
    EXPECT_EQ(feed->line_count(), 2u);

    // Every 600 ms: shown at 0, 1200, 2400 ms, since a dropped repeat keeps the first time.
    Clock::advance(5000);
    std::vector<int> shown_at;
    // The post at 600 is dropped, 1200 is 1200 ms after the line shown at 0 and passes, 1800 is
    // dropped, 2400 passes and 3000 is dropped. If a dropped repeat renewed the time, the 600 ms
    // steps would never leave the window and only 0 would be recorded.
    for (int t = 0; t <= 3000; t += 600) {
        const size_t n = feed->line_count();
        feed->add("Sem munição.");
        if (feed->line_count() > n) shown_at.push_back(t);
        Clock::advance(600);
    }
    EXPECT_EQ(shown_at, (std::vector<int>{0, 1200, 2400}));
}

TEST_F(NotifyFeedTest, OnlyTheMostRecentTextIsCompared) {
    feed->add("A");
    feed->add("B");
    // No time has passed since the first A, yet this one is shown, because B is now the text
    // compared against.
    feed->add("A");
    EXPECT_EQ(texts(), (std::vector<std::string>{"A", "B", "A"}));
    feed->add("");  // the first empty text is no repeat of the initial state
    EXPECT_EQ(feed->line_count(), 4u);
}

TEST_F(NotifyFeedTest, KeepsFortyLinesAndShowsTheNewestThreeWhileFloating) {
    // The 41 posts run from linha 0 to linha 40, so one line is pushed out and index 39 holds the
    // red one.
    for (int i = 0; i < 41; ++i)
        feed->add("linha " + std::to_string(i), i == 40 ? UiKit::RED : NotifyFeed::DEFAULT_COLOR);
    ASSERT_EQ(feed->line_count(), 40u);
    EXPECT_EQ(feed->line_text(0), "linha 1");  // the 41st removed the oldest
    EXPECT_EQ(feed->line_text(39), "linha 40");
    EXPECT_EQ(feed->line_color(39), UiKit::RED);
    EXPECT_EQ(feed->line_color(38), NotifyFeed::DEFAULT_COLOR);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_TRUE(feed->line(i)->is_visible()) << i;
    EXPECT_EQ(feed->line_outline(39), 0);
    EXPECT_TRUE(feed->title()->is_visible());

    feed->set_docked(false);
    EXPECT_FALSE(feed->title()->is_visible());
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(feed->line(i)->is_visible(), i >= 37) << i;
    // The full feed drops its oldest line here, so the line that was at 39 moves to 38 and keeps
    // its outline of 0. The three visible places remain 37 to 39, now holding different lines.
    feed->add("flutuando");
    EXPECT_EQ(feed->line_outline(39), 3);  // chosen when the line was added
    EXPECT_EQ(feed->line_outline(38), 0);
    EXPECT_FALSE(feed->line(36)->is_visible());
    EXPECT_TRUE(feed->line(37)->is_visible());

    feed->set_docked(true);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_TRUE(feed->line(i)->is_visible()) << i;
}

TEST_F(NotifyFeedTest, ScrollsToTheNewestLineAtTheNextFrame) {
    feed->set_anchors_preset(Control::Preset::TOP_LEFT);
    feed->set_offsets(0, 0, 200, 60);
    for (int i = 0; i < 12; ++i)
        feed->add("linha " + std::to_string(i));
    loop.frame();
    loop.frame();
    // Without overflow both values below would be 0 and the comparison would prove nothing.
    ASSERT_GT(feed->scroll_area()->max_scroll().y, 0.0f);
    EXPECT_FLOAT_EQ(feed->scroll_area()->scroll().y, feed->scroll_area()->max_scroll().y);
}

TEST_F(NotifyFeedTest, AFloodOfLinesInOneMessageShowsTheFirstOnesAndCountsTheRest) {
    const size_t slots = SceneTree::instance().frame_ended.count();
    std::vector<std::string> flood;
    for (int i = 0; i < 60000; ++i)
        flood.push_back("linha " + std::to_string(i));
    // The first 39 lines take indexes 0 to 38 and the last place holds the count of the others,
    // 60000 - 39 = 59961.
    feed->add_lines(flood);
    ASSERT_EQ(feed->line_count(), size_t(NotifyFeed::MAX_LINES));
    EXPECT_EQ(feed->line_text(0), "linha 0");
    EXPECT_EQ(feed->line_text(38), "linha 38");
    EXPECT_EQ(feed->line_text(39), "+59961");
    // However many lines came, one scroll waits for the frame's end.
    EXPECT_EQ(SceneTree::instance().frame_ended.count(), slots + 1);
    // The pending scroll gives up its slot on frame_ended once it has run, and the next post takes
    // a new one. Slots must not pile up from frame to frame.
    loop.frame();
    EXPECT_EQ(SceneTree::instance().frame_ended.count(), slots);
    feed->add("depois");
    EXPECT_EQ(SceneTree::instance().frame_ended.count(), slots + 1);

    // Up to the feed's size every line is shown as it came.
    feed->add_lines({"a", "b"});
    EXPECT_EQ(feed->line_text(39), "b");
}

TEST_F(NotifyFeedTest, OutsideTextIsShownAsTextAndBounded) {
    // The control byte and the tab become one space each, hence two spaces before fim. The line
    // break stays, and the format marks are shown literally.
    feed->add("Ouro: %s %n {0}\x01\tfim\nsegunda");
    EXPECT_EQ(feed->line_text(0), "Ouro: %s %n {0}  fim\nsegunda");
    // The line is cut to MAX_LINE_BYTES, but the repeat test needs the uncut text: comparing the
    // next post with the cut line would find a difference and add a third line.
    feed->add(std::string(100000, 'x'));
    EXPECT_EQ(feed->line_text(1).size(), NotifyFeed::MAX_LINE_BYTES);
    // The repeat test still compares what was posted.
    feed->add(std::string(100000, 'x'));
    EXPECT_EQ(feed->line_count(), 2u);
}
