#include "client/ui/notify_feed.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class NotifyFeedTest : public testing::Test {
  protected:
    TestLoop loop;
    NotifyFeed* feed = SceneTree::instance().root()->add<NotifyFeed>();

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < feed->line_count(); ++i)
            out.push_back(feed->line_text(i));
        return out;
    }
};

}  // namespace

TEST_F(NotifyFeedTest, JoinsItsGroupInTheTree) {
    EXPECT_EQ(SceneTree::instance().first_in_group(NotifyFeed::GROUP), feed);
}

TEST_F(NotifyFeedTest, ARepeatWithinTheWindowIsDroppedWithoutRenewingTheTime) {
    feed->add("Mochila cheia.");
    Clock::advance(999);
    feed->add("Mochila cheia.");
    EXPECT_EQ(feed->line_count(), 1u);
    Clock::advance(1);
    feed->add("Mochila cheia.");
    EXPECT_EQ(feed->line_count(), 2u);

    // Every 600 ms: shown at 0, 1200, 2400 ms, since a dropped repeat keeps the first time.
    Clock::advance(5000);
    const size_t before = feed->line_count();
    std::vector<int> shown_at;
    for (int t = 0; t <= 3000; t += 600) {
        const size_t n = feed->line_count();
        feed->add("Sem munição.");
        if (feed->line_count() > n) shown_at.push_back(t);
        Clock::advance(600);
    }
    EXPECT_EQ(shown_at, (std::vector<int>{0, 1200, 2400}));
    EXPECT_EQ(feed->line_count(), before + 3);
}

TEST_F(NotifyFeedTest, OnlyTheMostRecentTextIsCompared) {
    feed->add("A");
    feed->add("B");
    feed->add("A");
    EXPECT_EQ(texts(), (std::vector<std::string>{"A", "B", "A"}));
    feed->add("");  // the first empty text is no repeat of the initial state
    EXPECT_EQ(feed->line_count(), 4u);
}

TEST_F(NotifyFeedTest, KeepsFortyLinesAndShowsTheNewestThreeWhileFloating) {
    const Color red = Color::from_rgba8(0xe0, 0x60, 0x50);
    for (int i = 0; i < 41; ++i)
        feed->add("linha " + std::to_string(i), i == 40 ? red : NotifyFeed::DEFAULT_COLOR);
    ASSERT_EQ(feed->line_count(), 40u);
    EXPECT_EQ(feed->line_text(0), "linha 1");  // the 41st removed the oldest
    EXPECT_EQ(feed->line_text(39), "linha 40");
    EXPECT_EQ(feed->line_color(39), red);
    EXPECT_EQ(feed->line_color(38), NotifyFeed::DEFAULT_COLOR);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_TRUE(feed->line_visible(i)) << i;
    EXPECT_EQ(feed->line_outline(39), 0);

    feed->set_docked(false);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(feed->line_visible(i), i >= 37) << i;
    feed->add("flutuando");
    EXPECT_EQ(feed->line_outline(39), 3);  // chosen when the line was added
    EXPECT_EQ(feed->line_outline(38), 0);
    EXPECT_FALSE(feed->line_visible(36));
    EXPECT_TRUE(feed->line_visible(37));

    feed->set_docked(true);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_TRUE(feed->line_visible(i)) << i;
}
