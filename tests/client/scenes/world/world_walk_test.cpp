// The world screen in a zone of the stand-in's local world: the map's layers, the own steps
// and their answers, the walks of a tap, the views of the zone's players and creatures, and the
// frame loop's throttles, on the manual clock. Pushes are handed to Net directly so that each
// arrives exactly between two frames; the steps the screen sends are read at the server.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/core/account.h"
#include "client/core/text_format.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/city_lots.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/npc_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/label.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/tile_layer.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tests/standin/standin_zone.h"
#include "tools/standin_server/local_world.h"

namespace {

// Where the stand-in places a new character in the city: the open cell nearest its start.
Vec2i start_cell() {
    const auto zone = StandinZone::load(LocalWorld::ZONE_ID);
    if (!zone) return {int(LocalWorld::START_X), int(LocalWorld::START_Y)};
    const auto [x, y] = zone->nearest_open(LocalWorld::START_X, LocalWorld::START_Y);
    return {int(x), int(y)};
}
const Vec2i START = start_cell();
// The tile that far from the start.
Vec2i rel(int dx, int dy) {
    return START + Vec2i{dx, dy};
}

class WorldWalk : public WorldScreenTest {
  protected:
    // These tests place every creature they mean to have.
    void before_install() override { local.fights().set_enabled(false); }

    // A guest's new character standing in the zone, its own view made, on an open map (every
    // cell free) so that each test blocks only what it means to. With `echo` off the server
    // takes the steps without answering, and the test answers them itself.
    void enter(bool echo = true) {
        if (!echo) {
            server->on_match_data([this](const StandinServer::MatchData& d) {
                std::lock_guard<std::mutex> lock(sent_m);
                sent.push_back(d);
            });
        }
        enter_world(10000);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(w->_map);
        // The city's plots block cells when their answer comes; opened after it.
        ASSERT_TRUE(
            loop.run_until_real([&] { return w->city_lots() && w->city_lots()->city_tier() > 0; }));
        std::fill(w->_map->blocked.begin(), w->_map->blocked.end(), 0);
        w->_map->invalidate_paths();
        my_i = net->my_i();
        ASSERT_GE(my_i, 0);
        // The cover lifts once the own player has stood on the map for a moment.
        ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 2000, 10));
    }
    // The STEP bodies the server received so far (with echo off).
    std::vector<Json> steps() {
        std::lock_guard<std::mutex> lock(sent_m);
        std::vector<Json> out;
        for (const auto& d : sent) {
            if (d.op_code != op("STEP")) continue;
            if (auto body = JsonIo::parse_object(d.data)) out.push_back(*body);
        }
        return out;
    }
    // Waits (real time, the clock standing still) until the server holds n steps.
    void until_steps(size_t n) {
        ASSERT_TRUE(loop.run_until_real([&] { return steps().size() >= n; }));
        loop.run_until_real([] { return false; }, 30);
        EXPECT_EQ(steps().size(), n);
    }
    void push(std::string_view name, const Json& body) {
        net->handle_message(op(name), JsonIo::dump(body));
    }
    void moved(Json move) { push("MOVED", Json{{"moves", Json::array({std::move(move)})}}); }
    void key(Key k, bool down) { UiRoot::instance().feed(InputEvent::key_event(k, down)); }
    void block(Vec2i c) {
        w->_map->blocked[size_t(c.y) * size_t(w->_map->width) + size_t(c.x)] = 1;
        w->_map->invalidate_paths();
    }
    Json player(const std::string& sid, int64_t i, Vec2i at) {
        return Json{
            {"session_id", sid}, {"user_id", "u-" + sid}, {"i", i}, {"name", "Bia"}, {"x", at.x},
            {"y", at.y}};
    }
    Json creature(int64_t i, Vec2i at, std::string type = "lobo") {
        return Json{{"i", i},   {"t", type}, {"x", at.x},   {"y", at.y},
                    {"d", "s"}, {"hp", 10},  {"hp_max", 10}};
    }
    // The ATTACK bodies the server received so far.
    std::vector<Json> attacks() {
        std::vector<Json> out;
        for (const auto& d : server->received_match_data()) {
            if (d.op_code != op("ATTACK")) continue;
            if (auto body = JsonIo::parse_object(d.data)) out.push_back(*body);
        }
        return out;
    }

    int64_t my_i = -1;
    std::mutex sent_m;
    std::vector<StandinServer::MatchData> sent;
};

}  // namespace

TEST_F(WorldWalk, TheZoneIsStackedInDrawingOrderAndTheCameraRidesTheOwnView) {
    enter();
    std::vector<std::string> order;
    for (const auto& child : w->children())
        order.push_back(child->name());
    auto at = [&](std::string_view name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const std::vector<std::string_view> stack{"ground",  "walls", "Npcs",      "NodeShades",
                                              "Lots",    "House", "Corpses",   "GroundItems",
                                              "Players", "above", "NodeNames", "Exits"};
    for (size_t k = 0; k < stack.size(); ++k) {
        ASSERT_NE(at(stack[k]), static_cast<std::ptrdiff_t>(order.size())) << stack[k];
        if (k > 0) {
            EXPECT_LT(at(stack[k - 1]), at(stack[k])) << stack[k];
        }
    }
    // One view per NPC of the map, in the NPC layer.
    EXPECT_EQ(w->npc_views().size(), w->_map->npcs.size());
    for (const auto& [id, view] : w->npc_views())
        EXPECT_EQ(view->parent()->name(), "Npcs") << id;
    // The map record handed its layers over.
    EXPECT_EQ(w->_map->take_layer("ground"), nullptr);

    ASSERT_NE(w->_me, nullptr);
    EXPECT_EQ(w->_me->tile, START);
    EXPECT_EQ(w->_me->parent(), w->players_root());
    EXPECT_EQ(w->camera()->parent(), w->_me);
    EXPECT_TRUE(w->camera()->is_current());
    for (World::Marker* m : {w->dest_marker(), w->target_marker(), w->_select_marker}) {
        EXPECT_EQ(m->parent(), w->players_root());
        EXPECT_FALSE(m->is_visible());
    }
}

TEST_F(WorldWalk, AHeldKeyStepsAtTheStepTimeAndNeverHasMoreThanTwoStepsOut) {
    enter(false);
    loop.frame(10);
    const int64_t t0 = Clock::ticks_ms();
    key(Key::RIGHT, true);
    loop.frame(10);
    EXPECT_EQ(w->_me->tile, rel(1, 0));
    ASSERT_EQ(w->pending_steps().size(), 1u);
    EXPECT_EQ(w->pending_steps()[0].seq, 1);
    EXPECT_EQ(w->_last_step_ms, t0 + 10);
    // Nothing more until the step time has passed.
    loop.run_for(280, 10);
    EXPECT_EQ(w->pending_steps().size(), 1u);
    loop.frame(10);
    EXPECT_EQ(w->pending_steps().size(), 2u);
    EXPECT_EQ(w->_me->tile, rel(2, 0));
    // Two out: the third waits however long the key is held.
    loop.run_for(1000, 10);
    EXPECT_EQ(w->pending_steps().size(), 2u);
    until_steps(2);
    const auto out = steps();
    EXPECT_EQ(jstr(out[0], "dir"), "e");
    EXPECT_EQ(jint(out[0], "seq"), 1);
    EXPECT_EQ(jint(out[1], "seq"), 2);

    // The answer to the first frees a place; the next step goes out on the next frame.
    moved(Json{{"i", my_i}, {"x", START.x + 1}, {"y", START.y}, {"seq", 1}});
    ASSERT_EQ(w->pending_steps().size(), 1u);
    EXPECT_EQ(w->pending_steps()[0].seq, 2);
    EXPECT_EQ(w->_me->tile, rel(2, 0));
    loop.frame(10);
    EXPECT_EQ(w->pending_steps().size(), 2u);
    EXPECT_EQ(w->step_seq(), 3);
    key(Key::RIGHT, false);
    loop.frame(10);
    until_steps(3);
}

TEST_F(WorldWalk, AKeyTappedBetweenTwoFramesStillMakesOneStep) {
    enter(false);
    loop.frame(10);
    key(Key::UP, true);
    key(Key::UP, false);
    loop.frame(10);
    EXPECT_EQ(w->_me->tile, rel(0, -1));
    loop.run_for(600, 10);
    EXPECT_EQ(w->step_seq(), 1);
}

TEST_F(WorldWalk, UpWithRightHeldWalksNorthAndLettersCountAsArrows) {
    enter(false);
    loop.frame(10);
    key(Key::RIGHT, true);
    key(static_cast<Key>('w'), true);
    EXPECT_EQ(w->_keyboard_direction(), "n");
    loop.frame(10);
    key(static_cast<Key>('w'), false);
    EXPECT_EQ(w->_keyboard_direction(), "e");
    key(Key::RIGHT, false);
    loop.frame(10);  // the taps of this frame are spent
    EXPECT_EQ(w->_keyboard_direction(), "");
    key(static_cast<Key>('a'), true);
    EXPECT_EQ(w->_keyboard_direction(), "w");
}

TEST_F(WorldWalk, BlockedCellsTheMapsEdgeAndCreaturesRefuseAStepWithoutSendingIt) {
    enter(false);
    loop.frame(10);
    block(rel(1, 0));
    push("CREATURE_APPEAR", creature(700, rel(0, 1)));
    const int64_t due = w->next_step_ms();
    for (const std::string dir : {"e", "s"}) {
        SCOPED_TRACE(dir);
        w->_predict_step(dir);
        EXPECT_EQ(w->_me->tile, START);
        EXPECT_TRUE(w->pending_steps().empty());
        EXPECT_EQ(w->next_step_ms(), due);
    }
    // The map's edge: the view snapped to the corner by the server.
    moved(Json{{"i", my_i}, {"x", 0}, {"y", 0}, {"tp", 1}});
    for (const std::string dir : {"n", "w"}) {
        SCOPED_TRACE(dir);
        w->_predict_step(dir);
        EXPECT_EQ(w->_me->tile, (Vec2i{0, 0}));
        EXPECT_TRUE(w->pending_steps().empty());
    }
    loop.run_until_real([] { return false; }, 50);
    EXPECT_TRUE(steps().empty());
}

TEST_F(WorldWalk, AnswersThatDisagreeSnapTheViewAndForgetEveryPendingStep) {
    struct Case {
        const char* what;
        Json extra;  // keys of the answer to step 1
        Vec2i at;    // the tile the server gives
        size_t left;
        Vec2i tile;  // where the own view then stands
        bool snapped;
    };
    const Vec2i one = rel(0, 1), two = rel(0, 2);
    const std::vector<Case> cases{
        {"the predicted tile", Json{{"seq", 1}}, one, 1, two, false},
        {"the second step answered first", Json{{"seq", 2}}, two, 0, two, false},
        {"another tile", Json{{"seq", 1}}, rel(3, 3), 0, rel(3, 3), true},
        {"refused", Json{{"seq", 1}, {"r", 1}}, START, 0, START, true},
        {"moved by other means", Json{{"seq", 1}, {"tp", 1}}, rel(9, 0), 0, rel(9, 0), true},
        {"without a number", Json::object(), one, 0, one, true},
        {"a number never sent", Json{{"seq", 7}}, one, 0, one, true},
    };
    enter(false);
    loop.frame(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moved(Json{{"i", my_i}, {"x", START.x}, {"y", START.y}, {"tp", 1}});
        ASSERT_TRUE(w->pending_steps().empty());
        loop.run_for(400, 10);
        w->_predict_step("s");
        loop.run_for(300, 10);
        w->_predict_step("s");
        ASSERT_EQ(w->pending_steps().size(), 2u);
        const int64_t first = w->pending_steps()[0].seq;
        Json move{{"i", my_i}, {"x", c.at.x}, {"y", c.at.y}};
        for (const auto& [k, v] : c.extra.items())
            move[k] = k == "seq" ? Json(first - 1 + v.get<int64_t>()) : v;
        moved(move);
        EXPECT_EQ(w->pending_steps().size(), c.left);
        EXPECT_EQ(w->_me->tile, c.tile);
        // A snap puts the view on the tile's centre at once; a confirmation lets it glide on.
        EXPECT_EQ(w->_me->position() == Vec2(c.tile.x * 32 + 16, c.tile.y * 32 + 16), c.snapped);
    }
}

TEST_F(WorldWalk, TheStandInEchoesEachStepAndATapWalksThePathToItsGoal) {
    enter();
    loop.frame(10);
    const Vec2i goal = rel(3, 2);
    // A wall across the straight way makes the path turn.
    block(rel(1, 0));
    block(rel(1, 1));
    EXPECT_FALSE(w->_go_to(START));
    EXPECT_FALSE(w->dest_marker()->is_visible());
    // The tap lands on the goal's tile through the camera.
    loop.run_for(100, 10);
    w->camera()->reset_smoothing();
    const Vec2 goal_px{goal.x * 32.0f + 5, goal.y * 32.0f + 20};
    const Vec2 screen = w->camera()->world_to_screen(goal_px);
    EXPECT_EQ(w->_tile_of(screen), goal);
    UiRoot::instance().feed(InputEvent::mouse_button(screen, MouseButton::LEFT, true));
    UiRoot::instance().feed(
        InputEvent::mouse_button(screen + Vec2{14, 0}, MouseButton::LEFT, false));
    ASSERT_FALSE(w->_path.empty());
    EXPECT_EQ(w->_path_goal, goal);
    EXPECT_EQ(w->_path.back(), goal);
    EXPECT_TRUE(w->dest_marker()->is_visible());

    // Walked to the end, every step answered by the stand-in.
    ASSERT_TRUE(loop.run_until(
        [&] {
            loop.run_until_real([] { return false; }, 5);
            return w->_me->tile == goal && w->pending_steps().empty() && w->_path.empty();
        },
        10000, 20));
    EXPECT_EQ(w->step_seq(), 5);
    EXPECT_EQ(jint(*net->players[0], "x"), goal.x);
    loop.frame(20);
    EXPECT_FALSE(w->dest_marker()->is_visible());

    // A release 15 px from its press is no tap.
    const Vec2 other = w->camera()->world_to_screen({START.x * 32.0f, START.y * 32.0f});
    UiRoot::instance().feed(InputEvent::mouse_button(other, MouseButton::LEFT, true));
    UiRoot::instance().feed(
        InputEvent::mouse_button(other + Vec2{15, 0}, MouseButton::LEFT, false));
    EXPECT_TRUE(w->_path.empty());
}

TEST_F(WorldWalk, AManualDirectionCancelsTheWalkAndACreatureOnThePathMakesItTurn) {
    enter(false);
    loop.frame(10);
    ASSERT_TRUE(w->_go_to(rel(4, 0)));
    // A creature steps onto the way: a new path around it, still to the same goal.
    push("CREATURE_APPEAR", creature(701, rel(1, 0)));
    EXPECT_EQ(w->_auto_direction(), "");
    ASSERT_FALSE(w->_path.empty());
    EXPECT_EQ(std::count(w->_path.begin(), w->_path.end(), rel(1, 0)), 0);
    EXPECT_EQ(w->_path.back(), rel(4, 0));
    EXPECT_FALSE(w->_auto_direction().empty());

    key(Key::DOWN, true);
    loop.frame(10);
    EXPECT_TRUE(w->_path.empty());
    EXPECT_FALSE(w->dest_marker()->is_visible());
    EXPECT_EQ(w->_me->tile, rel(0, 1));
    EXPECT_EQ(w->_path_goal, rel(4, 0));  // the goal stays
}

TEST_F(WorldWalk, FollowingAStopsWithinReachMeasuredByTheLargerDifference) {
    enter(false);
    loop.frame(10);
    push("STATS", Json{{"hp", 10}, {"hp_max", 10}, {"range", 3}});
    push("CREATURE_APPEAR", creature(702, rel(6, 3)));
    CreatureView* wolf = w->_creature_views.at(702);
    w->_engage(wolf);
    EXPECT_EQ(w->target(), wolf);
    EXPECT_TRUE(w->_following);
    EXPECT_EQ(w->target_marker()->parent(), wolf);
    // Out of reach: a path up to the creature, its own tile left out.
    const std::string first = w->_auto_direction();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(std::count(w->_path.begin(), w->_path.end(), wolf->tile), 0);
    // Three tiles away on the diagonal is within reach.
    moved(Json{{"i", my_i}, {"x", START.x + 3}, {"y", START.y}, {"tp", 1}});
    loop.run_for(400, 10);
    EXPECT_EQ(w->_auto_direction(), "");
    EXPECT_TRUE(w->_path.empty());
    EXPECT_TRUE(w->_following);
}

TEST_F(WorldWalk, PlayersAppearMoveAndLeaveAndTheCameraStaysWhereItWasWhenTheOwnLeaves) {
    enter(false);
    loop.frame(10);
    Node2D* root = w->players_root();
    push("PLAYER_JOINED", player("s-bia", 42, rel(5, 5)));
    ASSERT_EQ(w->views().count("s-bia"), 1u);
    PlayerView* bia = w->views().at("s-bia");
    EXPECT_EQ(bia->parent(), root);
    EXPECT_EQ(bia->name(), "Player_s-bia");
    EXPECT_FALSE(bia->is_me());
    EXPECT_EQ(bia->tile, rel(5, 5));
    EXPECT_EQ(w->_view_of_i(42), bia);

    moved(Json{{"i", 42}, {"x", START.x + 6}, {"y", START.y + 5}, {"d", "e"}});
    EXPECT_EQ(bia->tile, rel(6, 5));
    EXPECT_TRUE(bia->is_gliding());
    moved(Json{{"i", 42}, {"x", 2}, {"y", 2}, {"tp", 1}});
    EXPECT_EQ(bia->position(), Vec2(2 * 32 + 16, 2 * 32 + 16));

    // A list pushed while an own step is out leaves the own view where the step put it;
    // the others are snapped to the list.
    w->_predict_step("e");
    ASSERT_EQ(w->pending_steps().size(), 1u);
    push("PLAYER_JOINED", player("s-caio", 43, {1, 1}));
    EXPECT_EQ(w->_me->tile, rel(1, 0));
    EXPECT_EQ(bia->tile, (Vec2i{2, 2}));  // Net's record follows the moves
    EXPECT_EQ(w->views().size(), 3u);

    push("PLAYER_LEFT", Json{{"session_id", "s-bia"}});
    EXPECT_EQ(w->views().count("s-bia"), 0u);
    EXPECT_EQ(w->_view_of_i(42), nullptr);
    loop.frame(10);
    EXPECT_EQ(root->find_child("Player_s-bia", false), nullptr);

    // The own player leaves the list: the camera stays at the same world point, under the screen.
    const Vec2 cam = w->camera()->global_position();
    push("PLAYER_LEFT", Json{{"session_id", net->my_session_id()}});
    EXPECT_EQ(w->_me, nullptr);
    EXPECT_EQ(w->camera()->parent(), w);
    EXPECT_EQ(w->camera()->global_position(), cam);
    loop.frame(10);
    w->_predict_step("e");  // no own view: nothing
    EXPECT_EQ(w->step_seq(), 1);
}

TEST_F(WorldWalk, CreaturesAppearOnceWalkDieHiddenAndGoOnlyWhenTheyVanish) {
    enter(false);
    loop.frame(10);
    push("CREATURE_APPEAR", creature(800, rel(4, 0)));
    ASSERT_EQ(w->_creature_views.count(800), 1u);
    CreatureView* wolf = w->_creature_views.at(800);
    EXPECT_EQ(wolf->parent(), w->players_root());
    // The same number again is the same view, snapped.
    push("CREATURE_APPEAR", creature(800, rel(7, 2)));
    EXPECT_EQ(w->_creature_views.size(), 1u);
    EXPECT_EQ(w->_creature_views.at(800), wolf);
    EXPECT_EQ(wolf->position(), Vec2((START.x + 7) * 32 + 16, (START.y + 2) * 32 + 16));

    struct Move {
        Json extra;
        Vec2i to;
        bool moving;
    };
    for (const Move& m : std::vector<Move>{{Json{{"d", "w"}}, rel(6, 2), true},
                                           {Json{{"tp", 1}}, {3, 3}, false},
                                           {Json{{"dash", 1}}, {3, 6}, true}}) {
        Json move{{"i", 800}, {"x", m.to.x}, {"y", m.to.y}};
        for (const auto& [k, v] : m.extra.items())
            move[k] = v;
        moved(move);
        EXPECT_EQ(wolf->tile, m.to) << m.extra.dump();
        loop.run_for(400, 10);
        EXPECT_EQ(wolf->position(), Vec2(m.to.x * 32 + 16, m.to.y * 32 + 16)) << m.extra.dump();
    }

    // The target dies: the target goes and the server is told.
    w->_set_target(wolf);
    push("DIED", Json{{"i", 800}});
    EXPECT_EQ(w->target(), nullptr);
    EXPECT_FALSE(wolf->is_visible());
    EXPECT_EQ(w->_creature_views.count(800), 1u);
    ASSERT_TRUE(loop.run_until_real([&] { return attacks().size() >= 2; }));
    EXPECT_EQ(jint(attacks()[0], "i"), 800);
    EXPECT_TRUE(jget(attacks()[1], "i").is_null());

    push("CREATURE_VANISH", Json{{"i", 800}});
    EXPECT_EQ(w->_creature_views.count(800), 0u);
    EXPECT_EQ(w->_view_of_i(800), nullptr);
    // Pushes for numbers without a view are dropped.
    push("CREATURE_VANISH", Json{{"i", 800}});
    push("DIED", Json{{"i", 999}});
    moved(Json{{"i", 999}, {"x", 1}, {"y", 1}});
}

TEST_F(WorldWalk, TheOwnDeathSendsNothingAndPostsTheRedNotice) {
    enter(false);
    loop.frame(10);
    push("CREATURE_APPEAR", creature(801, rel(2, 0)));
    w->_engage(w->_creature_views.at(801));
    ASSERT_TRUE(w->_following);
    ASSERT_TRUE(loop.run_until_real([&] { return attacks().size() == 1; }));
    const size_t lines = w->notify_feed()->line_count();
    push("DIED", Json{{"i", my_i}});
    EXPECT_EQ(w->target(), nullptr);
    EXPECT_FALSE(w->_following);
    ASSERT_EQ(w->notify_feed()->line_count(), lines + 1);
    EXPECT_EQ(w->notify_feed()->line_color(lines), UiKit::RED);
    EXPECT_EQ(w->notify_feed()->line_text(lines),
              "» " + Lang::instance().t("Você morreu. Voltando para a cidade com a vida cheia…"));
    loop.run_until_real([] { return false; }, 50);
    EXPECT_EQ(attacks().size(), 1u);
}

TEST_F(WorldWalk, ActsChangeOnlyPlayerViews) {
    enter(false);
    loop.frame(10);
    push("PLAYER_JOINED", player("s-bia", 42, rel(2, 2)));
    push("CREATURE_APPEAR", creature(42, rel(3, 3)));
    // The number is the creature's: the act does nothing to anyone.
    push("ACT", Json{{"i", 42}, {"a", "skull"}, {"on", 1}});
    EXPECT_EQ(w->views().at("s-bia")->skull(), nullptr);
    push("ACT", Json{{"i", my_i}, {"a", "skull"}, {"on", 1}});
    EXPECT_NE(w->_me->skull(), nullptr);
    push("ACT", Json{{"i", my_i}, {"a", "voc"}, {"v", "medico"}});
    EXPECT_EQ(jstr(account->character, "vocation"), "medico");
    EXPECT_EQ(jstr(w->_me->appearance, "vocation"), "medico");
}

TEST_F(WorldWalk, FarAwayCoordinatesAreHeldAtTheBoundWhereverTheyEnter) {
    enter(false);
    loop.frame(10);
    const int64_t far = 2147483647;
    const Vec2i held{1000000, -1000000};
    push("PLAYER_JOINED", player("s-bia", 42, rel(2, 2)));
    push("CREATURE_APPEAR", creature(800, rel(4, 0)));
    PlayerView* bia = w->views().at("s-bia");
    CreatureView* wolf = w->_creature_views.at(800);
    auto far_move = [&](int64_t i, Json extra) {
        Json move{{"i", i}, {"x", far}, {"y", -far - 1}};
        for (const auto& [k, v] : extra.items())
            move[k] = v;
        return move;
    };
    struct Case {
        const char* what;
        std::function<void()> push_it;
        std::function<Vec2i()> tile;
    };
    const std::vector<Case> cases{
        {"own teleport",
         [&] {
             moved(far_move(my_i, Json{{"tp", 1}}));
         },
         [&] { return w->_me->tile; }},
        {"creature walk",
         [&] {
             moved(far_move(800, Json{{"d", "e"}}));
         },
         [&] { return wolf->tile; }},
        {"creature dash",
         [&] {
             moved(far_move(800, Json{{"dash", 1}}));
         },
         [&] { return wolf->tile; }},
        {"creature teleport",
         [&] {
             moved(far_move(800, Json{{"tp", 1}}));
         },
         [&] { return wolf->tile; }},
        {"player walk",
         [&] {
             moved(far_move(42, Json{{"d", "e"}}));
         },
         [&] { return bia->tile; }},
        {"creature again",
         [&] {
             Json c = creature(800, {});
             c["x"] = far;
             c["y"] = -far - 1;
             push("CREATURE_APPEAR", c);
         },
         [&] { return wolf->tile; }},
        {"player list",
         [&] {
             Json p = player("s-bia", 42, {});
             p["x"] = -far - 1;
             p["y"] = far;
             push("PLAYER_JOINED", p);
         },
         [&] {
             return Vec2i{-bia->tile.x, -bia->tile.y};
         }},
    };
    for (const Case& c : cases) {
        c.push_it();
        loop.run_for(400, 10);
        EXPECT_EQ(c.tile(), held) << c.what;
    }
    EXPECT_EQ(bia->position(), Vec2(-1000000 * 32 + 16, 1000000 * 32 + 16));

    push(
        "GROUND",
        Json{{"items",
              Json::array({Json{{"id", 51}, {"x", far}, {"y", -far - 1}, {"item_id", "tabua"}}})}});
    EXPECT_EQ(w->ground_layer()->entries_at(held).size(), 1u);
    loop.frame(10);
    // A gathering act far away and a reach past the int range stay harmless arithmetic.
    push("ACT", Json{{"i", 42}, {"a", "gather"}, {"x", far}, {"y", far}});
    net->my_stats["range"] = 1e30;
    w->_engage(wolf, true);
    loop.run_for(400, 10);
}

TEST_F(WorldWalk, TheFrameLoopsThrottlesRunOnTheirOwnClocks) {
    enter(false);
    loop.frame(10);
    // Each scan is due again its period after the frame that ran it, not before.
    for (auto [due_of, period] : std::vector<std::pair<int64_t (World::*)() const, int64_t>>{
             {&World::doors_check_ms, World::DOORS_CHECK_MS},
             {&World::music_check_ms, World::MUSIC_CHECK_MS}}) {
        const int64_t due = (w->*due_of)();
        ASSERT_GT(due, Clock::ticks_ms());
        ASSERT_LE(due, Clock::ticks_ms() + period);
        while (Clock::ticks_ms() + 10 < due) {
            loop.frame(10);
            ASSERT_EQ((w->*due_of)(), due);
        }
        loop.frame(due - Clock::ticks_ms());
        EXPECT_EQ((w->*due_of)(), due + period);
    }

    // Standing still keeps the step schedule on the clock: the first step goes at once, and a
    // late frame does not push the cadence back.
    loop.run_for(2000, 10);
    EXPECT_EQ(w->next_step_ms(), Clock::ticks_ms());
    key(Key::LEFT, true);
    loop.frame(10);
    const int64_t first = w->_last_step_ms;
    EXPECT_EQ(first, Clock::ticks_ms());
    const int64_t due = w->next_step_ms();
    EXPECT_GT(due, first + 250);
    EXPECT_LE(due, first + 300);
    moved(Json{{"i", my_i}, {"x", START.x - 1}, {"y", START.y}, {"seq", 1}});
    loop.frame(350);  // late
    EXPECT_EQ(w->_last_step_ms, first + 350);
    EXPECT_EQ(w->next_step_ms(), due + 300);
}

TEST_F(WorldWalk, WorldEventsShowTheirBannerAndNoticesAndTheBannerHidesOnTime) {
    struct Case {
        Json event;
        std::string title, line;
        Color color;
        int64_t hide_ms;     // 0: stays
        std::string notice;  // "" for none
        Color notice_color;
    };
    const Lang& lang = Lang::instance();
    const std::vector<Case> cases{
        {Json{{"phase", "warning"}, {"text", "Vem aí"}}, "Vem aí", "", UiKit::GOLD, 10000, "Vem aí",
         UiKit::RED},
        {Json{{"phase", "start"}, {"kind", "mosquitos"}, {"text", "Nuvem"}},
         "Nuvem",
         "",
         UiKit::RED,
         5000,
         "",
         {}},
        {Json{{"phase", "start"}, {"kind", "invasao"}, {"text", "Invasão"}, {"needed", 30}},
         "Invasão",
         TextFormat::fill(lang.t("Mate %d criaturas (0/%d)"), 30, 30),
         UiKit::RED,
         0,
         "",
         {}},
        {Json{{"phase", "progress"}, {"kind", "raid"}, {"alive", 4}, {"ends_in_s", 125}},
         lang.t("Raid de invasão!"),
         TextFormat::fill(lang.t("%d monstros extras · %d:%02d"), 4, 2, 5),
         UiKit::RED,
         0,
         "",
         {}},
        {Json{{"phase", "progress"},
              {"needed", 30},
              {"kills", 31},
              {"ends_in_s", 61},
              {"damage", 7}},
         lang.t("A cidade está sendo atacada!"),
         lang.t("Missão cumprida!") + " · 1:01 · dano 7",
         UiKit::RED,
         0,
         "",
         {}},
        {Json{{"phase", "end"}, {"text", "Caiu"}, {"loss", 3}}, "Caiu", "", UiKit::RED, 10000,
         "Caiu", UiKit::RED},
        {Json{{"phase", "end"}, {"text", "Salva"}}, "Salva", "", UiKit::GREEN, 10000, "Salva",
         UiKit::GREEN},
    };
    enter(false);
    loop.frame(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.dump());
        const size_t lines = w->notify_feed()->line_count();
        push("EVENT", c.event);
        EXPECT_EQ(w->event_title()->text(), c.title);
        EXPECT_TRUE(w->event_title()->is_visible());
        EXPECT_EQ(w->event_line()->text(), c.line);
        EXPECT_EQ(w->event_line()->is_visible(), !c.line.empty());
        EXPECT_EQ(w->event_hide_at(), c.hide_ms ? Clock::ticks_ms() + c.hide_ms : 0);
        if (c.notice.empty()) {
            EXPECT_EQ(w->notify_feed()->line_count(), lines);
        } else {
            ASSERT_EQ(w->notify_feed()->line_count(), lines + 1);
            EXPECT_EQ(w->notify_feed()->line_text(lines), "» " + c.notice);
            EXPECT_EQ(w->notify_feed()->line_color(lines), c.notice_color);
        }
    }
    // The last banner goes after its 10 s; a mission line is only a green notice.
    loop.run_for(9990, 10);
    EXPECT_TRUE(w->event_title()->is_visible());
    loop.run_for(20, 10);
    EXPECT_FALSE(w->event_title()->is_visible());
    EXPECT_EQ(w->event_hide_at(), 0);
    const size_t lines = w->notify_feed()->line_count();
    push("EVENT", Json{{"phase", "mission"}, {"text", "Entregue"}});
    EXPECT_FALSE(w->event_title()->is_visible());
    ASSERT_EQ(w->notify_feed()->line_count(), lines + 1);
    EXPECT_EQ(w->notify_feed()->line_color(lines), UiKit::GREEN);
}

TEST_F(WorldWalk, EnteringABuildingHidesExactlyItsRoofAndLeavingPutsItBackFlipsIncluded) {
    enter(false);
    loop.frame(10);
    TileLayer* above = w->_map->layer("above");
    ASSERT_NE(above, nullptr);
    // Two houses side by side, 4 x 3, each with a door in its bottom row (a free tile with a
    // free tile above and a wall to its left), and roof cells over both and beside them.
    const Rect2i a{30, 20, 4, 3}, b{34, 20, 4, 3};
    w->_map->buildings.clear();
    w->_map->buildings.push_back({a, "Casa A", "loja"});
    w->_map->buildings.push_back({b, "Casa B", "loja"});
    w->_map->buildings.push_back({{30, 30, 4, 3}, "Horta", "fazenda"});
    for (int x = 29; x < 38; ++x)
        block({x, 22});
    w->_map->blocked[22 * size_t(w->_map->width) + 31] = 0;  // door of A
    w->_map->blocked[22 * size_t(w->_map->width) + 35] = 0;  // door of B
    w->_map->invalidate_paths();
    above->clear();
    for (int y = 19; y < 23; ++y)
        for (int x = 29; x < 39; ++x)
            above->set_cell({x, y}, 0, {x % 3, y % 2}, x % 2);
    auto snapshot = [&] {
        std::vector<std::tuple<int, int, int, int, int>> out;
        for (Vec2i c : above->used_cells()) {
            const Vec2i atlas = above->cell_atlas_coords(c);
            out.emplace_back(c.x, c.y, atlas.x, atlas.y, above->cell_alternative(c));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto whole = snapshot();
    auto stand = [&](Vec2i t) {
        moved(Json{{"i", my_i}, {"x", t.x}, {"y", t.y}, {"tp", 1}});
        loop.frame(10);
    };

    stand({31, 21});  // inside A, above its bottom row
    EXPECT_TRUE(w->roof_hidden());
    for (int y = 19; y < 23; ++y) {
        for (int x = 29; x < 39; ++x) {
            const bool in_a = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
            EXPECT_EQ(above->cell_source({x, y}) < 0, in_a) << x << "," << y;
        }
    }
    stand({35, 20});  // straight into B: A's roof back first
    EXPECT_EQ(above->cell_source({31, 21}), 0);
    EXPECT_LT(above->cell_source({35, 20}), 0);
    EXPECT_EQ(above->cell_source({33, 21}), 0);
    stand({35, 22});  // on B's door, its bottom row: outside
    EXPECT_FALSE(w->roof_hidden());
    EXPECT_EQ(snapshot(), whole);
    stand({31, 31});  // an open-air service is never entered
    EXPECT_FALSE(w->roof_hidden());
}

TEST_F(WorldWalk, GatheringAndLootWriteOneFeedLinePerItemEvenForDroppedLoot) {
    enter(false);
    loop.frame(10);
    NotifyFeed* feed = w->notify_feed();
    const Lang& lang = Lang::instance();
    const std::string named = jstr(GameData::instance().item("tabua"), "name", "tabua");
    auto lines_after = [&](std::string_view name, const Json& body) {
        const size_t before = feed->line_count();
        push(name, body);
        std::vector<std::string> out;
        for (size_t k = before; k < feed->line_count(); ++k) {
            out.push_back(feed->line_text(k));
            EXPECT_EQ(feed->line_color(k), NotifyFeed::DEFAULT_COLOR);
        }
        return out;
    };
    EXPECT_EQ(lines_after("GATHERED", Json{{"x", 1},
                                           {"y", 1},
                                           {"items", Json::array({Json::array({"tabua", 2}),
                                                                  Json::array({"zz_sem", 1})})}}),
              (std::vector<std::string>{TextFormat::fill(lang.t("Coletou %s × %d"), named, 2),
                                        TextFormat::fill(lang.t("Coletou %s × %d"), "zz_sem", 1)}));
    EXPECT_EQ(lines_after("LOOT", Json{{"xp", 15},
                                       {"coins", 1234567},
                                       {"dropped", 1},
                                       {"items", Json::array({Json::array({"tabua", 3})})}}),
              (std::vector<std::string>{TextFormat::fill(lang.t("+%d de XP"), 15),
                                        TextFormat::fill(lang.t("+%s de cash"), "1.234.567"),
                                        TextFormat::fill(lang.t("Loot: %s × %d"), named, 3)}));
    EXPECT_TRUE(lines_after("LOOT", Json{{"xp", 0}, {"coins", 0}, {"dropped", 1}}).empty());
}

TEST(WorldCash, DigitsAreGroupedInThreesFromTheRight) {
    for (auto [amount, text] :
         std::vector<std::pair<int64_t, std::string>>{{0, "0"},
                                                      {999, "999"},
                                                      {1000, "1.000"},
                                                      {123456, "123.456"},
                                                      {1234567, "1.234.567"},
                                                      {-45000, "-45.000"},
                                                      {INT64_MIN, "-9.223.372.036.854.775.808"}}) {
        EXPECT_EQ(World::_format_cash(amount), text) << amount;
    }
}

TEST_F(WorldWalk, ATapOnAnItemOnTheGroundTakesItAtOnceWhenNearElseOnArrival) {
    enter();
    loop.frame(10);
    push("GROUND",
         Json{{"items",
               Json::array(
                   {Json{{"id", 51}, {"x", START.x + 1}, {"y", START.y + 1}, {"item_id", "tabua"}},
                    Json{{"id", 52}, {"x", START.x + 3}, {"y", START.y}, {"item_id", "tabua"}}})}});
    auto takes = [&] {
        std::vector<int64_t> out;
        for (const auto& d : server->received_match_data()) {
            if (d.op_code != op("GROUND")) continue;
            if (auto body = JsonIo::parse_object(d.data)) {
                EXPECT_EQ(jstr(*body, "a"), "take");
                out.push_back(jint(*body, "id"));
            }
        }
        return out;
    };
    auto tap_tile = [&](Vec2i t) {
        loop.frame(10);
        w->camera()->reset_smoothing();
        const Vec2 p = w->camera()->world_to_screen({t.x * 32.0f + 16, t.y * 32.0f + 16});
        UiRoot::instance().feed(InputEvent::mouse_button(p, MouseButton::LEFT, true));
        UiRoot::instance().feed(InputEvent::mouse_button(p, MouseButton::LEFT, false));
    };
    // Diagonally next to the player: taken at once, no walk.
    tap_tile(rel(1, 1));
    EXPECT_TRUE(w->_path.empty());
    EXPECT_EQ(w->pending_ground(), (Vec2i{-1, -1}));
    ASSERT_TRUE(loop.run_until_real([&] { return takes().size() == 1; }));
    EXPECT_EQ(takes()[0], 51);
    // Three tiles away: a walk onto the item's tile, then the pick-up.
    tap_tile(rel(3, 0));
    EXPECT_EQ(w->pending_ground(), rel(3, 0));
    ASSERT_TRUE(loop.run_until(
        [&] {
            loop.run_until_real([] { return false; }, 5);
            return takes().size() == 2;
        },
        10000, 20));
    EXPECT_EQ(takes()[1], 52);
    EXPECT_EQ(w->_me->tile, rel(3, 0));
    EXPECT_EQ(w->pending_ground(), (Vec2i{-1, -1}));
}

TEST_F(WorldWalk, AZoneWithoutAMapBuildsNoActorsAndTheCoverStays) {
    server->on_rpc("get_character", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(
            R"({"ok":true,"character":{"id":"c1","name":"Ana","zone_id":"zz_sem_mapa"}})");
    });
    sign_in();
    account->show_loading();
    account->go(std::string(Account::WORLD_SCENE));
    ASSERT_TRUE(loop.run_until_real(
        [&] { return world() && net->status == "conectado" && !net->my_session_id().empty(); }));
    w = world();
    EXPECT_EQ(w->_map, nullptr);
    EXPECT_EQ(w->players_root(), nullptr);
    EXPECT_TRUE(w->views().empty());
    EXPECT_EQ(w->_me, nullptr);
    // Pushes for the absent layers are dropped.
    push("CREATURE_APPEAR", creature(5, {1, 1}));
    EXPECT_TRUE(w->_creature_views.empty());
    loop.run_for(2000, 50);
    EXPECT_TRUE(account->is_loading());
}

TEST_F(WorldWalk, KeyMOpensTheZoneMapWhichStopsWalkingAndAChosenTileIsWalkedTo) {
    enter(false);
    loop.frame(10);
    key(static_cast<Key>('m'), true);
    key(static_cast<Key>('m'), false);
    auto* panel = dynamic_cast<ZoneMapPanel*>(w->shop_panel());
    ASSERT_NE(panel, nullptr);
    // While it is open a held direction walks nowhere.
    key(Key::RIGHT, true);
    loop.run_for(400, 10);
    key(Key::RIGHT, false);
    EXPECT_EQ(w->step_seq(), 0);
    EXPECT_EQ(w->shop_panel(), panel);

    // A blocked tile chosen: the nearest free tile around it, row by row from the top.
    const Vec2i chosen = rel(6, 0);
    block(chosen);
    block(rel(5, -1));
    panel->tile_pressed.emit(chosen);
    EXPECT_EQ(w->_path_goal, rel(6, -1));
    EXPECT_FALSE(w->_path.empty());
    panel->_close();
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);
    EXPECT_EQ(w->step_seq(), 1);  // the walk goes on once the map is closed
    // M again opens a new one; M while it is open closes it and opens no second one.
    key(static_cast<Key>('m'), true);
    key(static_cast<Key>('m'), false);
    ASSERT_NE(w->shop_panel(), nullptr);
    key(static_cast<Key>('m'), true);
    key(static_cast<Key>('m'), false);
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);

    // Nowhere to go: the player is told, the walk is left as it was.
    w->_on_minimap_tile({-50, -50});
    EXPECT_EQ(w->notify_feed()->line_text(w->notify_feed()->line_count() - 1),
              "» " + Lang::instance().t("Não há caminho até lá."));
    EXPECT_EQ(w->_path_goal, rel(6, -1));
}

TEST_F(WorldWalk, GatheringWalksToTheNearestOrthogonalSideAndGathersOnArrival) {
    enter();
    loop.frame(10);
    auto gathers = [&] {
        std::vector<Json> out;
        for (const auto& d : server->received_match_data()) {
            if (d.op_code != op("GATHER")) continue;
            if (auto body = JsonIo::parse_object(d.data)) out.push_back(*body);
        }
        return out;
    };
    // Diagonally next: no gathering from a corner; walks to a side first.
    const Vec2i node = rel(1, 1);
    w->_map->nodes[node] = "arvore";
    w->_gather_at(node);
    EXPECT_EQ(w->pending_gather(), node);
    ASSERT_EQ(w->_path.size(), 1u);
    EXPECT_EQ(w->_path[0], rel(1, 0));  // the side above the node comes first on a tie
    ASSERT_TRUE(loop.run_until(
        [&] {
            loop.run_until_real([] { return false; }, 5);
            return gathers().size() == 1;
        },
        5000, 20));
    EXPECT_EQ(jint(gathers()[0], "x"), node.x);
    EXPECT_EQ(jint(gathers()[0], "y"), node.y);
    EXPECT_EQ(w->pending_gather(), (Vec2i{-1, -1}));
    // Boxed in: the player is told.
    const Vec2i far = rel(8, 8);
    for (Vec2i n : {Vec2i{0, -1}, Vec2i{0, 1}, Vec2i{1, 0}, Vec2i{-1, 0}})
        block(far + n);
    w->_gather_at(far);
    EXPECT_EQ(w->notify_feed()->line_text(w->notify_feed()->line_count() - 1),
              "» " + Lang::instance().t("Não dá para chegar perto desse ponto."));
}

TEST_F(WorldWalk, StepsOutWhenTheLinkDropsAreForgottenAndTheWelcomePutsTheViewBack) {
    enter(false);
    loop.frame(10);
    w->_predict_step("e");
    ASSERT_EQ(w->pending_steps().size(), 1u);
    EXPECT_EQ(w->_me->tile, rel(1, 0));
    server->drop_sockets();
    ASSERT_TRUE(loop.run_until_real([&] { return net->status == "desconectado"; }));
    EXPECT_TRUE(w->pending_steps().empty());
    // No step while the link is down.
    w->_predict_step("e");
    EXPECT_EQ(w->step_seq(), 1);
    // The stand-in welcomes the player back at its start.
    for (int k = 0; k < 200 && !(net->status == "conectado" && !w->reconnecting()); ++k) {
        loop.frame(50);
        loop.run_until_real([&] { return net->status != "conectando…"; });
    }
    ASSERT_EQ(net->status, "conectado");
    ASSERT_NE(w->_me, nullptr);
    EXPECT_EQ(w->_me->tile, START);
    EXPECT_TRUE(w->pending_steps().empty());
}
