// The world screen's quests in the stand-in's zone on the manual clock: the tracker's
// throttle, its lines, and the GPS walk that stops beside a spot.
#include "client/scenes/world/world_quests.h"

#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/scenes/world/auto_play.h"
#include "tools/standin_server/local_quests.h"
#include "client/core/text_format.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/quest_track.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/io/vfs.h"
#include "client/scenes/world/world.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldQuestsTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    void TearDown() override {
        // A quest marked as followed in one test must not reach the next, so the user file goes
        // before the base tear-down.
        Vfs::instance().remove_user(QuestTrack::FILE);
        WorldScreenTest::TearDown();
    }
    // The server's journal from now on.
    void journal(const Json& quests) {
        // The reply is turned into text once and captured by value, so the handler does not depend
        // on the caller's Json staying alive.
        const std::string text = JsonIo::dump(Json{{"ok", true}, {"quests", quests}});
        // A later call has to win over an earlier one: the tracker test swaps a full journal for
        // one holding only the tutorial.
        server->on_rpc("quest_log", [text](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(text);
        });
    }
    // The reply goes out exactly as given, with no "ok" added, so that tests can also script
    // refusals and malformed answers.
    void gps_answers(const Json& reply) {
        const std::string text = JsonIo::dump(reply);
        server->on_rpc("gps", [text](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(text);
        });
    }
    // A forced refresh, run until its reply is drawn.
    void refresh() {
        // Passing true gets past the one-second throttle, which could otherwise swallow a refresh
        // that comes soon after entry.
        w->quests()->refresh_tracker(true);
        settle(300);
        loop.frame();
    }
    // Rows come in the tracker's child order, which the tests read as the order on screen. The
    // pointers are borrowed from the tracker, so collect them again after a refresh.
    std::vector<Control*> rows() {
        std::vector<Control*> out;
        for (const auto& c : w->quests()->tracker()->children())
            if (c->name() == "TrackerRow") out.push_back(static_cast<Control*>(c.get()));
        return out;
    }
    static Label* line_of(Control* row) { return row->find_child_as<Label>("TrackerLine"); }
    // Gives "" when there is no feed or it is still empty, so a comparison fails cleanly instead
    // of reading a missing line.
    std::string last_notice() {
        NotifyFeed* feed = w->notify_feed();
        if (!feed || !feed->line_count()) return "";
        // Notices come as entries of the feed, each behind its mark.
        const std::string& text = feed->line_text(feed->line_count() - 1);
        // The mark's length is taken in bytes from the same literal, because "»" is more than one
        // byte in UTF-8. "» Sem sinal." becomes "Sem sinal.", and a line without the mark is
        // returned whole.
        return text.starts_with("» ") ? text.substr(std::string("» ").size()) : text;
    }
    // The title equals the id, so a row's text tells which quest it shows. The defaults, null
    // progress and 0 needed, give a quest without a counter; quest("c", 1, 4) is drawn with "1/4".
    static Json quest(const std::string& id, Json progress = nullptr, int64_t needed = 0) {
        return Json{{"id", id},    {"group", "G"},     {"title", id},          {"kind", "kill"},
                    {"gps", true}, {"target", "lobo"}, {"progress", progress}, {"needed", needed}};
    }
};

TEST_F(WorldQuestsTest, UnforcedRefreshesCallAtMostOnceASecond) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    WorldQuests* quests = w->quests();
    ASSERT_NE(quests, nullptr);
    // Entry may have refreshed the tracker already; 1500 ms puts any such call outside the
    // one-second window before counting starts.
    Clock::advance(1500);
    const int64_t before = quests->tracker_calls();
    quests->refresh_tracker();
    Clock::advance(300);
    quests->refresh_tracker();
    EXPECT_EQ(quests->tracker_calls(), before + 1);
    // 300 + 700 makes exactly 1000 ms since the last refresh that went out, so the limit itself is
    // allowed. Only 700 ms have passed since the dropped one, which shows that a dropped refresh
    // does not restart the wait.
    Clock::advance(700);
    quests->refresh_tracker();
    EXPECT_EQ(quests->tracker_calls(), before + 2);
    // No time has passed since the previous call, so only the force flag can let this one through.
    quests->refresh_tracker(true);
    EXPECT_EQ(quests->tracker_calls(), before + 3);
}

TEST_F(WorldQuestsTest, TheGpsWalkStopsBesideTheSpotOrStaysWhenAlreadyThere) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(w->_map && w->_me);
    const Vec2i me = w->_me->tile;
    // One step from the spot: nothing to walk.
    EXPECT_TRUE(w->quests()->gps_walk(me + Vec2i{1, 0}));
    EXPECT_TRUE(w->_path.empty());
    // Farther: a walk that ends next to the spot, not on it.
    const Vec2i spot = me + Vec2i{0, 4};
    // Whether the tile four steps away can be reached depends on the map, so the end of the walk
    // is checked only when one starts.
    if (w->quests()->gps_walk(spot)) {
        ASSERT_FALSE(w->_path.empty());
        const Vec2i end = w->_path.back();
        // The larger of the two axis distances counts a diagonal neighbour as beside the spot; 0
        // would mean standing on it.
        EXPECT_EQ(std::max(std::abs(end.x - spot.x), std::abs(end.y - spot.y)), 1);
    }
}

TEST_F(WorldQuestsTest, TheTrackerPutsTheFollowedQuestFirstAndCountsWhatItLeavesOut) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    Json tutorial = quest("tutorial:1");
    tutorial["kind"] = "tutorial";
    // Seven entries: the tutorial gets no row, "a" is done with 5 of 3, and "c" is under way with
    // 1 of 4. With "e" followed, the rows are e, a, b, c, which leaves d and f out.
    journal(Json::array({tutorial, quest("a", 5, 3), quest("b"), quest("c", 1, 4), quest("d"),
                         quest("e"), quest("f")}));
    QuestTrack::set_tracked(quest("e"));
    refresh();
    VBoxContainer* tracker = w->quests()->tracker();
    ASSERT_TRUE(tracker->is_visible());
    const auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(line_of(r[0])->text(), "e  ›");
    EXPECT_EQ(line_of(r[0])->theme_color("font_color"), UiKit::GOLD);
    // Done: green, no arrow, not a button.
    EXPECT_EQ(line_of(r[1])->text(), "a");
    EXPECT_EQ(line_of(r[1])->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(line_of(r[1])->mouse_filter(), Control::MouseFilter::IGNORE);
    EXPECT_EQ(line_of(r[2])->text(), "b  ›");
    EXPECT_EQ(line_of(r[3])->text(), "c  1/4  ›");
    auto* more = tracker->find_child_as<Label>("TrackerMore");
    ASSERT_NE(more, nullptr);
    // Only the digit is looked for, so the wording may change. A count that included the tutorial
    // would give 3.
    EXPECT_NE(more->text().find('2'), std::string::npos);

    // With nothing but the tutorial there is no row to draw, and the whole tracker hides.
    journal(Json::array({tutorial}));
    refresh();
    EXPECT_FALSE(tracker->is_visible());
}

TEST_F(WorldQuestsTest, TheGpsNamesThePassageOrThePlaceAndAFailureMovesNobody) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    const Vec2i me = w->_me->tile;
    gps_answers(Json{{"ok", false}, {"error", "Sem sinal."}});
    w->_gps(quest("a"));
    settle(300);
    // The server's error text passes through Lang's server translation, so the expected text must
    // as well.
    EXPECT_EQ(last_notice(), Lang::instance().server("Sem sinal."));
    EXPECT_TRUE(w->_path.empty());

    // An NPC the map does not have: nobody moves, the place is still named.
    gps_answers(Json{{"ok", true},
                     {"step", Json{{"kind", "npc"},
                                   {"npc_id", "ninguem"},
                                   {"x", me.x + 3},
                                   {"y", me.y},
                                   {"label", "Ninguém"}}}});
    w->_gps(quest("a"));
    settle(300);
    EXPECT_EQ(last_notice(), TextFormat::fill(Lang::instance().t("GPS: indo até %s."), "Ninguém"));
    // The step does carry coordinates three tiles away, yet they start no walk when the NPC's id
    // is unknown.
    EXPECT_TRUE(w->_path.empty());

    gps_answers(
        Json{{"ok", true},
             {"step", Json{{"kind", "portal"}, {"x", me.x + 1}, {"y", me.y}, {"label", "Saída"}}}});
    w->_gps(quest("a"));
    settle(300);
    // A portal gets its own sentence, telling the player to enter the passage, where other places
    // get "indo até".
    EXPECT_EQ(last_notice(),
              TextFormat::fill(Lang::instance().t("GPS: entre na passagem para seguir até %s."),
                               "Saída"));
}

TEST_F(WorldQuestsTest, AGpsSuccessWithoutAPlaceIsAFailureThatStopsAutomationAndMovesNobody) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    AutoPlay* autoplay = w->auto_play();
    ASSERT_NE(autoplay, nullptr);
    const std::string unreachable = Lang::instance().t("Não dá para chegar até lá daqui.");
    struct Case {
        Json reply;
        std::string notice;
    };
    // In turn: no step, a step that is not an object, a missing y, coordinates sent as strings,
    // and a missing x with an error text. That last one shows that the server's own error is
    // preferred to the general notice.
    const Case cases[] = {
        {Json{{"ok", true}}, unreachable},
        {Json{{"ok", true}, {"step", "somewhere"}}, unreachable},
        {Json{{"ok", true}, {"step", Json{{"kind", "tile"}, {"x", 3}}}}, unreachable},
        {Json{{"ok", true}, {"step", Json{{"kind", "npc"}, {"x", "3"}, {"y", "4"}}}}, unreachable},
        {Json{{"ok", true}, {"error", "Sem rota."}, {"step", Json{{"kind", "node"}, {"y", 1}}}},
         Lang::instance().server("Sem rota.")},
    };
    for (const Case& c : cases) {
        gps_answers(c.reply);
        w->_gps(quest("a"));
        settle(300);
        // The reply is streamed into the failure message, since the loop gives no other hint of
        // which case broke.
        EXPECT_EQ(last_notice(), c.notice) << c.reply.dump();
        EXPECT_TRUE(w->_path.empty()) << c.reply.dump();
    }
    // Automation stops as for any other failed walk.
    autoplay->set_hunting(true);
    gps_answers(cases[0].reply);
    w->_gps(quest("a"));
    settle(300);
    EXPECT_FALSE(autoplay->any());
}

TEST_F(WorldQuestsTest, AGpsNodeIsGatheredAtAndNamed) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    const Vec2i me = w->_me->tile;
    const Vec2i rock = me + Vec2i{0, 3};
    gps_answers(
        Json{{"ok", true},
             {"step", Json{{"kind", "node"}, {"x", rock.x}, {"y", rock.y}, {"label", "Rocha"}}}});
    w->_gps(quest("a"));
    settle(300);
    EXPECT_EQ(last_notice(), TextFormat::fill(Lang::instance().t("GPS: indo até %s."), "Rocha"));
    // On its way beside the node, to gather once there.
    EXPECT_EQ(w->pending_gather(), rock);
    EXPECT_FALSE(w->_path.empty());
}

TEST_F(WorldQuestsTest, TheStandInsGpsLeadsToANodeAndHasAQuestItCannotPlace) {
    const Json node = local.quests().gps(Json{{"kind", "gather"}, {"target", "pedra"}});
    EXPECT_EQ(jstr(jobj(node, "step"), "kind"), "node");
    const Json npc = local.quests().gps(Json{{"kind", "kill"}});
    EXPECT_EQ(jstr(jobj(npc, "step"), "npc_id"), LocalQuests::GPS_NPC);
    const Json nowhere = local.quests().gps(Json{{"target", LocalQuests::GPS_NOWHERE}});
    // The answer is "ok" without a "step", the same shape as the first failing case of the test
    // for a success without a place.
    EXPECT_TRUE(jbool(nowhere, "ok"));
    EXPECT_FALSE(jhas(nowhere, "step"));
}

}  // namespace
