// Automatic play on the real world screen against the stand-in zone: the action bar's hunting
// switch attacks and follows the nearest creature and keeps the screen awake; the stand-in's
// scripted wound, the own death and a manual direction each switch it off again.
#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/action_hud.h"
#include "client/ui/notify_feed.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "tests/client/scenes/world/combat_fixture.h"
#include "tools/standin_server/local_profile.h"

namespace {

class WorldAutoTest : public CombatFixture {
  protected:
    ActionHud* bar() const { return w->hud()->action_hud(); }
    // Whether the feed shows the notice line (in the language shown).
    bool noticed(const std::string& text) const {
        NotifyFeed* feed = w->notify_feed();
        for (size_t n = 0; n < feed->line_count(); ++n) {
            if (feed->line_text(n) == "» " + text) return true;
        }
        return false;
    }
    // Hunting switched on from the action bar, with two creatures east of the player.
    void hunt() {
        enter();
        ASSERT_FALSE(HasFatalFailure());
        loop.frame(10);
        creature(801, rel(4, 0));
        creature(802, rel(7, 1));
        bar()->hunt_button()->set_pressed(true);
        ASSERT_TRUE(w->auto_play()->hunting);
        loop.run_for(300, 16);
    }
};

}  // namespace

TEST_F(WorldAutoTest, TheHuntingSwitchAttacksTheNearestAndTheScriptedWoundStopsIt) {
    hunt();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bar()->hunt_button()->text(), "Caçando…");
    EXPECT_TRUE(Host::instance().keep_screen_on());
    const auto sent = attacks(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(jint(sent[0], "i"), 801);
    EXPECT_EQ(w->target(), w->_creature_views.at(801));

    local.fights().push_stats(*server, net->my_session_id(), LocalProfile::hurt_stats(20));
    ASSERT_TRUE(loop.run_until_real([&] { return jint(net->my_stats, "hp", 100) == 20; }));
    loop.run_for(300, 16);
    EXPECT_FALSE(w->auto_play()->any());
    EXPECT_EQ(bar()->hunt_button()->text(), "Caçar");
    EXPECT_FALSE(bar()->hunt_button()->is_pressed());
    EXPECT_FALSE(Host::instance().keep_screen_on());
    EXPECT_TRUE(noticed(TextFormat::fill(Lang::instance().t(std::string(AutoPlay::LOW_HP)), 20)));
}

TEST_F(WorldAutoTest, TheOwnDeathAndAManualDirectionSwitchItOff) {
    hunt();
    ASSERT_FALSE(HasFatalFailure());
    push("DIED", Json{{"i", my_i}});
    EXPECT_FALSE(w->auto_play()->hunting);
    EXPECT_TRUE(
        noticed(Lang::instance().t("Você morreu: caça e exploração automáticas desligadas.")));

    // Exploring on, then a key: the walk and the mode end without a notice.
    bar()->explore_button()->set_pressed(true);
    ASSERT_TRUE(w->auto_play()->exploring);
    const size_t lines = w->notify_feed()->line_count();
    UiRoot::instance().feed(InputEvent::key_event(Key::LEFT, true));
    loop.frame(16);
    UiRoot::instance().feed(InputEvent::key_event(Key::LEFT, false));
    EXPECT_FALSE(w->auto_play()->exploring);
    EXPECT_EQ(bar()->explore_button()->text(), "Explorar");
    EXPECT_EQ(w->notify_feed()->line_count(), lines);
}

namespace {

// The city's rock, south-west of the start tile, on open ground at the stand-in as well.
class WorldAutoGatherTest : public WorldAutoTest {
  protected:
    static constexpr Vec2i ROCK{10, 11};
    void before_install() override {
        CombatFixture::before_install();
        local.set_open_ground(true);
    }
    // Walks there and waits until every step is answered.
    void walk_to(Vec2i tile) {
        ASSERT_TRUE(w->_go_to(tile));
        ASSERT_TRUE(loop.run_until(
            [&] {
                loop.run_until_real([] { return false; }, 5);
                return w->_path.empty() && w->pending_steps().empty();
            },
            10000, 20));
        ASSERT_EQ(w->_me->tile, tile);
    }
    // The next refusal the server sends, in its own words.
    std::string refusal_to_gather() {
        std::string raw;
        Connection c =
            net->system_message.connect([&](bool ok, const std::string&, const std::string& text) {
                if (!ok) raw = text;
            });
        net->send_gather(ROCK);
        loop.run_until_real([&] { return !raw.empty(); }, 3000);
        c.disconnect();
        return raw;
    }
};

}  // namespace

TEST_F(WorldAutoGatherTest, TheStandInRefusesFromAfarAndFromACornerAndGatheringEndsWithTheNodes) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(w->_map->nodes.count(ROCK), 1u);
    const std::string far = refusal_to_gather();
    EXPECT_TRUE(far.starts_with("Chegue")) << far;
    EXPECT_EQ(far.find("Chegue ao lado"), std::string::npos) << far;
    walk_to(ROCK + Vec2i{1, -1});
    EXPECT_NE(refusal_to_gather().find("Chegue ao lado"), std::string::npos);

    // Gathering by itself: beside the rock, gathered, and no rock left to gather.
    int gathered = 0;
    net->gathered.connect([&](const Json&) { ++gathered; });
    AutoPlay& a = *w->auto_play();
    a.gather_kinds = {"rocha"};
    a.set_gathering(true);
    EXPECT_EQ(bar()->gather_button()->text(), "Coletando…");
    ASSERT_TRUE(loop.run_until(
        [&] {
            loop.run_until_real([] { return false; }, 5);
            return gathered > 0;
        },
        10000, 20));
    ASSERT_TRUE(loop.run_until(
        [&] {
            loop.run_until_real([] { return false; }, 5);
            return !a.gathering;
        },
        3000, 20));
    EXPECT_TRUE(noticed(Lang::instance().t(std::string(AutoPlay::NO_NODES))));
    EXPECT_EQ(gathered, 1);

    // The used rock: refused with its word, and said to be gone once more.
    int gone = 0;
    net->node_changed.connect([&](Vec2i tile, bool on) { gone += tile == ROCK && !on; });
    EXPECT_NE(refusal_to_gather().find("esgotado"), std::string::npos);
    EXPECT_TRUE(loop.run_until_real([&] { return gone > 0; }, 3000));
}
