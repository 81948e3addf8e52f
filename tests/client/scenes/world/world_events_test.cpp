// The world screen's answers to the character's own pushes: what a gathering brought (feed
// lines, the rising text and the node kind's sound), the loot summary with its sound, money
// and level-up, the money line, new stats, the automation switches keeping the screen awake,
// and the house checks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_checks.h"
#include "client/scenes/world/world_events.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/zone_map.h"
#include "client/ui/notify_feed.h"
#include "client/ui/status_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/host/host.h"
#include "engine/scene/animated_sprite.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

// One call to the sound player, kept for checking. The position stays empty for a sound that
// belongs to no place on the map, as with loot; gathering sounds carry the node's.
struct Played {
    std::string name;
    std::optional<Vec2> at;
    double db = 0.0;
    double jitter = 0.0;
};

// Builds the item list in the shape the pushes use, an array of pairs: {{"tabua", 2}} becomes
// [["tabua", 2]].
Json rows(std::initializer_list<std::pair<const char*, int>> list) {
    Json out = Json::array();
    for (const auto& [id, qty] : list)
        out.push_back(Json::array({id, qty}));
    return out;
}

}  // namespace

// The tests push server messages into the running screen and read the outcome from three places:
// the feed, the rising texts and the recorded sounds. A test notes the feed's line count first and
// compares only what was added after it.
class WorldEventsTest : public CombatFixture {
  protected:
    // The host outlives each test, so a request to keep the screen on is dropped here before the
    // base takes the screen down.
    void TearDown() override {
        Host::instance().reset_keep_screen_on();
        CombatFixture::TearDown();
    }
    // The recorder is put in place once the screen exists, so sounds made while entering are not
    // in the list. From then on each sound of the world events ends up in `played`.
    void enter_recording() {
        enter();
        ASSERT_FALSE(HasFatalFailure());
        w->events().set_sound_player(
            [this](std::string_view name, std::optional<Vec2> at, double db, double jitter) {
                // The name arrives as a view, so it is copied into a string that can outlive the
                // call.
                played.push_back({std::string(name), at, db, jitter});
            });
        loop.frame(5);
    }
    // The feed's lines after the first `from`.
    std::vector<std::string> lines_from(size_t from) const {
        // `from` is a line count taken earlier, which is also the index of the first line added
        // since. If nothing was added, the result is empty.
        std::vector<std::string> out;
        NotifyFeed* feed = w->notify_feed();
        for (size_t k = from; k < feed->line_count(); ++k)
            out.push_back(feed->line_text(k));
        return out;
    }
    // Takes the name from the same lookup the screen uses, so the expected texts follow the item
    // tables.
    std::string name_of(const char* id) const { return WorldEvents::item_name(id); }
    const Lang& lang() const { return Lang::instance(); }

    std::vector<Played> played;
};

// The kinds are matched by parts of their name, and a kind can fit two rules: "arvore_de_pedra"
// fits both wood and stone and must give "chop". Unknown, empty and absent kinds fall back to
// "herb".
TEST(WorldEventsSound, TheGatheringSoundFollowsTheNodeKindFirstMatchFirst) {
    ZoneMap map;
    const Vec2i at{3, 4};
    struct Case {
        const char* kind;  // nullptr: no node on the tile
        const char* sound;
    };
    for (const Case& c :
         {Case{"arvore", "chop"}, Case{"galho_seco", "chop"}, Case{"madeira_podre", "chop"},
          Case{"rocha", "mine"}, Case{"veio_cobre", "mine"}, Case{"cristal_azul", "mine"},
          Case{"sucata", "scrap"}, Case{"carro_velho", "scrap"},
          // Wood before stone: the first rule that matches wins.
          Case{"arvore_de_pedra", "chop"}, Case{"flor", "herb"}, Case{"", "herb"},
          Case{nullptr, "herb"}}) {
        // Without clearing, the last case would still find the node left by the one before it and
        // would not test an empty tile.
        map.nodes.clear();
        if (c.kind) map.nodes[at] = c.kind;
        EXPECT_EQ(WorldEvents::gather_sound(&map, at), c.sound) << (c.kind ? c.kind : "none");
    }
    // A missing map is allowed and gives the fallback sound.
    EXPECT_EQ(WorldEvents::gather_sound(nullptr, at), "herb");
}

TEST_F(WorldEventsTest, AGatheringFloatsWhatCameOverTheNodeWithTheSoundOfItsKind) {
    enter_recording();
    const Vec2i node = rel(2, 0);
    w->_map->nodes[node] = "arvore";
    const size_t before = w->notify_feed()->line_count();
    // One id is in the item tables and the other is not. The unknown one must still be shown, by
    // its bare id.
    push("GATHERED",
         Json{{"x", node.x}, {"y", node.y}, {"items", rows({{"tabua", 2}, {"zz_sem", 1}})}});

    // The feed's plain lines first, then the text over the node's top edge.
    EXPECT_EQ(lines_from(before),
              (std::vector<std::string>{
                  TextFormat::fill(lang().t("Coletou %s × %d"), name_of("tabua"), 2),
                  TextFormat::fill(lang().t("Coletou %s × %d"), "zz_sem", 1)}));
    // Tiles are 32 wide, so the point is the middle of the tile's upper edge: a node at 5, 7 gives
    // 176, 224.
    const Vec2 top{node.x * 32.0f + 16.0f, node.y * 32.0f};
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "chop");
    ASSERT_TRUE(played[0].at.has_value());
    EXPECT_EQ(*played[0].at, top);
    EXPECT_EQ(played[0].db, WorldEvents::OWN_GATHER_DB);
    ASSERT_EQ(floats().size(), 1u);
    // All items share one rising text, a line for each, while the feed gets a separate line per
    // item.
    EXPECT_EQ(floats()[0]->text(), "+2 " + name_of("tabua") + "\n+1 zz_sem");
    EXPECT_EQ(floats()[0]->theme_color("font_color"), WorldEvents::GATHER_GREEN);

    // Nothing found: dots in grey and no feed line; a node the map does not know sounds of
    // plants.
    const size_t lines = w->notify_feed()->line_count();
    // The push names the tile next to the tree, so the sound must come from the pushed position
    // and not from the last node gathered.
    push("GATHERED", Json{{"x", node.x + 1}, {"y", node.y}, {"items", Json::array()}});
    EXPECT_EQ(w->notify_feed()->line_count(), lines);
    ASSERT_EQ(floats().size(), 2u);
    EXPECT_EQ(floats()[1]->text(), "...");
    EXPECT_EQ(floats()[1]->theme_color("font_color"), WorldEvents::NOTHING_FOUND);
    EXPECT_EQ(played.back().name, "herb");
}

TEST_F(WorldEventsTest, AnotherPlayersGatheringSoundsQuieterAndTheOwnActIsNotPlayedTwice) {
    enter_recording();
    const Vec2i node = rel(3, 1);
    w->_map->nodes[node] = "rocha";
    player("s-bia", 77, rel(2, 1));
    loop.frame(2);
    // For another player the act message is the cue for the sound, with the kind looked up at the
    // tile it names. It has its own volume, apart from that of the own gathering.
    push("ACT", Json{{"i", 77}, {"a", "gather"}, {"x", node.x}, {"y", node.y}});
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "mine");
    EXPECT_EQ(played[0].db, WorldEvents::OTHER_GATHER_DB);
    // The own gathering already sounds when GATHERED arrives. Playing it for the own act as well
    // would make it heard twice, so the count must stay at one.
    push("ACT", Json{{"i", my_i}, {"a", "gather"}, {"x", node.x}, {"y", node.y}});
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(WorldEventsTest, APushOfHundredsOfRowsPostsACappedNumberOfLinesAndOneSummary) {
    enter_recording();
    Json many = Json::array();
    for (int k = 0; k < 300; ++k)
        many.push_back(Json::array({"tabua", k + 1}));
    // A row that is no pair is skipped without stopping the rest, and it is not counted: the
    // remainder below is worked out from 300, not 301.
    many.push_back("not a row");
    const size_t before = w->notify_feed()->line_count();
    push("GATHERED", Json{{"x", 1}, {"y", 1}, {"items", many}});
    const std::vector<std::string> lines = lines_from(before);
    // The limit holds for the item lines, and the remainder takes one line more. With a limit of
    // 20 there would be 21 lines, the last reading "… +280".
    ASSERT_EQ(lines.size(), WorldEvents::MAX_ITEM_ROWS + 1);
    EXPECT_EQ(lines.back(), "… +" + std::to_string(300 - WorldEvents::MAX_ITEM_ROWS));
    // The rising text is bounded the same way.
    ASSERT_EQ(floats().size(), 1u);
    const std::string text = floats()[0]->text();
    // A text of one line more than the limit has exactly as many line breaks as the limit.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<std::ptrdiff_t>(WorldEvents::MAX_ITEM_ROWS));

    // A loot: experience, cash, the capped items; the summary notice is one entry more.
    const size_t loot_from = w->notify_feed()->line_count();
    push("LOOT", Json{{"xp", 5}, {"items", many}});
    // This push has no coins, so the sum is the experience line, the capped item lines, the
    // remainder line and the summary.
    EXPECT_EQ(lines_from(loot_from).size(), 1 + WorldEvents::MAX_ITEM_ROWS + 1 + 1);
}

TEST_F(WorldEventsTest, TheLootSummaryCarriesMoneySoundAndALevelUpOnItsOwnSecondLine) {
    enter_recording();
    NotifyFeed* feed = w->notify_feed();
    ASSERT_NE(w->money_line(), nullptr);
    // The loot push only says that a level was gained. The number in the summary comes from the
    // stats, so level 3 has to be known before the first case.
    push("STATS", Json{{"hp", 50}, {"hp_max", 50}, {"level", 3}, {"xp", 0}, {"xp_next", 90}});
    const std::string named = name_of("tabua");
    struct Case {
        const char* what;
        Json loot;
        std::vector<std::string> plain;  // the feed's announcement lines
        std::string summary;             // "" = none
        const char* sound;               // nullptr = none
        double db;
        int64_t cash;  // the money line's amount afterwards
    };
    // The summary has wordings of its own: "+%d XP" here, against "+%d de XP" in the plain line.
    const std::string xp25 = TextFormat::fill(lang().t("+%d XP"), 25);
    const std::string coins =
        TextFormat::fill(lang().t("+%s na mochila"), GameData::format_price(1500));
    const std::string level = TextFormat::fill(lang().t("Subiu para o nível %d!"), 3);
    // The cases run in this order on one screen and build on each other. "nothing" carries no
    // money amount, so the 5821 of the case before it must still be shown.
    const std::vector<Case> cases{
        {"level-up",
         Json{{"xp", 25},
              {"coins", 1500},
              {"items", rows({{"tabua", 2}})},
              {"carried", 4321},
              {"level_up", 1}},
         {TextFormat::fill(lang().t("+%d de XP"), 25),
          TextFormat::fill(lang().t("+%s de cash"), "1.500"),
          TextFormat::fill(lang().t("Loot: %s × %d"), named, 2)},
         "» " + xp25 + " · " + coins + " · " + TextFormat::fill(lang().t("%s ×%d"), named, 2) +
             "\n" + level,
         "levelup",
         0.0,
         4321},
        {"coins alone",
         Json{{"xp", 25}, {"coins", 1500}, {"carried", 5821}},
         {TextFormat::fill(lang().t("+%d de XP"), 25),
          TextFormat::fill(lang().t("+%s de cash"), "1.500")},
         "» " + xp25 + " · " + coins,
         "coins",
         WorldEvents::COINS_DB,
         5821},
        // No experience: no feed line for it, but the summary still names it.
        {"nothing",
         Json{{"xp", 0}},
         {},
         "» " + TextFormat::fill(lang().t("+%d XP"), 0),
         nullptr,
         0.0,
         5821},
        // Left on the ground: the carried money and the plain lines, no summary, no sound.
        {"dropped",
         Json{{"xp", 25}, {"coins", 12}, {"carried", 1234567}, {"dropped", 1}, {"level_up", 1}},
         {TextFormat::fill(lang().t("+%d de XP"), 25),
          TextFormat::fill(lang().t("+%s de cash"), "12")},
         "",
         nullptr,
         0.0,
         1234567},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sounds and feed position are taken afresh for each case, so that it is judged only by
        // what its own push caused.
        played.clear();
        const size_t before = feed->line_count();
        push("LOOT", c.loot);
        // The summary is expected after the plain lines. Comparing the whole list also catches a
        // line too many, such as a summary for dropped loot.
        std::vector<std::string> want = c.plain;
        if (!c.summary.empty()) want.push_back(c.summary);
        EXPECT_EQ(lines_from(before), want);
        if (!c.summary.empty()) {
            EXPECT_EQ(feed->line_color(feed->line_count() - 1), UiKit::GREEN);
        }
        // Where no sound is named, nothing at all may play. That includes "dropped", although its
        // push reports a level gained.
        if (c.sound) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].name, c.sound);
            // Loot sounds have no place on the map.
            EXPECT_FALSE(played[0].at.has_value());
            EXPECT_EQ(played[0].db, c.db);
        } else {
            EXPECT_TRUE(played.empty());
        }
        EXPECT_EQ(w->money_line()->text(),
                  TextFormat::fill(lang().t("Cash: %s"), WorldEvents::format_cash(c.cash)));
        // The amount must also reach the account's character record, not just the label. Both hold
        // the carried total, not the gain.
        EXPECT_EQ(jint(account->character, "cash_carried_coins"), c.cash);
    }
    // The level-up plays without any pitch variation.
    played.clear();
    push("LOOT", Json{{"xp", 1}, {"level_up", 2}});
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].jitter, 0.0);
}

TEST_F(WorldEventsTest, TheMoneyLineShowsTheCarriedCashFromEntryAndAfterEveryWalletFetch) {
    enter_recording();
    Label* money = w->money_line();
    ASSERT_NE(money, nullptr);
    const int64_t first = jint(account->character, "cash_carried_coins", 0);
    EXPECT_EQ(money->text(),
              TextFormat::fill(lang().t("Cash: %s"), WorldEvents::format_cash(first)));
    // The server's purse grows; the next wallet fetch brings it to the line.
    const std::string user = net->session->user_id();
    ASSERT_TRUE(local.characters().add_cash(user, 1000000).has_value());
    await(net->fetch_wallet());
    EXPECT_EQ(money->text(),
              TextFormat::fill(lang().t("Cash: %s"), WorldEvents::format_cash(first + 1000000)));
    // Shown under the status display in the wide layout only.
    w->_apply_layout(true);
    loop.frame(2);
    EXPECT_TRUE(money->is_visible());
    // The line must be the next sibling after the status display, which puts it directly beneath.
    EXPECT_EQ(money->index_in_parent(), w->hud()->status_hud()->index_in_parent() + 1);
    w->_apply_layout(false);
    loop.frame(2);
    EXPECT_FALSE(money->is_visible());
}

TEST_F(WorldEventsTest, StatsReachTheStatusDisplayAndTheOwnStepTime) {
    enter_recording();
    // One push feeds three readers: the status display takes the level, the network object its
    // step time, and the raw stats keep the rest, such as the range.
    push("STATS", Json{{"hp", 40}, {"hp_max", 80}, {"level", 7}, {"step_ms", 240}, {"range", 3}});
    EXPECT_EQ(w->hud()->status_hud()->level_label()->text(),
              TextFormat::fill(lang().t("Nv %d"), 7));
    EXPECT_EQ(net->my_step_ms, 240);
    EXPECT_EQ(jint(net->my_stats, "range"), 3);
}

TEST_F(WorldEventsTest, ASystemTextIsCutAtCrLfOnlyAndTheInventoryMarksItselfLoaded) {
    enter_recording();
    const size_t before = w->notify_feed()->line_count();
    // A single line feed stays inside its entry, and the closing CR LF adds no empty one. The text
    // therefore gives two entries and not three or four.
    push("SYSTEM", Json{{"ok", false}, {"text", "Um\r\nDois\nTrês\r\n"}});
    EXPECT_EQ(lines_from(before), (std::vector<std::string>{"» Um", "» Dois\nTrês"}));
    EXPECT_EQ(w->notify_feed()->line_color(before), UiKit::RED);

    // A direct notice gets neither the "» " mark nor a colour of its own, unlike a system text.
    w->_notify("Plain");
    EXPECT_EQ(w->notify_feed()->line_text(w->notify_feed()->line_count() - 1), "Plain");
    EXPECT_EQ(w->notify_feed()->line_color(w->notify_feed()->line_count() - 1),
              NotifyFeed::DEFAULT_COLOR);

    // An empty list is enough: what counts is that the inventory has arrived, not that it holds
    // something.
    push("INVENTORY", Json{{"items", Json::array()}});
    EXPECT_TRUE(w->inventory_loaded());
}

TEST_F(WorldEventsTest, TheScreenStaysAwakeWhileAutomationRunsAndSleepsAgainOnLeaving) {
    enter_recording();
    Host& host = Host::instance();
    // The screen also paints what no layer covers black.
    ASSERT_TRUE(host.clear_color().has_value());
    EXPECT_EQ(*host.clear_color(), Color(0, 0, 0, 1));

    // Starts from a known state, so that the first switch is a real change and gets recorded.
    host.reset_keep_screen_on();
    std::vector<bool> changes;
    host.keep_screen_on_changed.connect([&](bool on) { changes.push_back(on); });
    using Modes = WorldEvents::AutoModes;
    w->events().on_auto_changed(Modes{true, false, false});
    EXPECT_TRUE(host.keep_screen_on());
    // One mode gives way to another in a single call. The screen stays awake throughout, and no
    // change may be signalled.
    w->events().on_auto_changed(Modes{false, false, true});
    EXPECT_TRUE(host.keep_screen_on());
    w->events().on_auto_changed(Modes{});
    EXPECT_FALSE(host.keep_screen_on());
    w->events().on_auto_changed(Modes{false, true, false});
    // Four calls give three changes: on with the first mode, nothing when the third takes over,
    // off with none, on again with the second.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));

    // A zone change frees this screen while exploring runs: the request is withdrawn.
    // The new screen may stand where the old one stood in memory: the old one's life tells.
    const auto old_life = w->lifetime().watch();
    push("ZONE_TRANSFER", Json{{"zone_id", "deserto"}});
    ASSERT_TRUE(loop.run_until_real([&] {
        loop.frame();
        return old_life.expired() && world();
    }));
    EXPECT_FALSE(host.keep_screen_on());
    // The last change comes from the old screen's leaving, since no call with all modes off was
    // made after the second mode started.
    EXPECT_EQ(changes.back(), false);
}

// ---- House checks ---------------------------------------------------------------------------

class HouseChecksTest : public WorldEventsTest {};

TEST_F(HouseChecksTest, OnlyTheHousingZoneWithAHouseRecordCountsAsInTheHouse) {
    enter_recording();
    const std::string zone = jstr(GameData::instance().housing, "zone");
    // The zone id comes from the tables. If it were empty, the checks below would compare empty
    // ids and prove nothing.
    ASSERT_FALSE(zone.empty());
    // The right zone with an empty record is not enough. Any content makes it a house, even a list
    // of rooms with nothing in it.
    net->house = Json::object();
    w->_map->id = zone;
    EXPECT_FALSE(w->_in_house());
    net->house = Json{{"rooms", Json::array()}};
    EXPECT_TRUE(w->_in_house());
    w->_map->id = "cidade";
    EXPECT_FALSE(w->_in_house());
    // Without a screen the answer is no.
    EXPECT_FALSE(HouseChecks::in_house(nullptr));
}

// Runs without a world screen, so it loads the tables itself and resets them at the end. The time
// is passed in as a fixed value, which keeps the results exact.
TEST(HouseWorker, TheRingTurnsOncePerItemOfTheCurrentOrderFromTheTables) {
    GameData::instance().load();
    const double mult = jnum(jobj(GameData::instance().housing, "worker"), "time_mult", 1.0);
    const int64_t now = 1767225600000;
    auto order = [](const char* recipe, int left) {
        return Json{{"recipe", recipe}, {"left", left}};
    };
    // `cycle` and `done` matter only where a ring is drawn; for the other cases the zeros are
    // fillers.
    struct Case {
        const char* what;
        Json worker;
        bool drawn;
        int64_t cycle;
        int64_t done;
    };
    // The work done is the carried amount plus the time since the start: 1000 and 2500 give 3500
    // in "worked since". In "first order left" the order for planks has none left, so the cycle is
    // that of the knife, 5 seconds times the worker's factor.
    const std::vector<Case> cases{
        {"stopped", Json{{"running", false}, {"queue", Json::array({order("r_faca", 2)})}}, false,
         0, 0},
        {"not a record", Json::array(), false, 0, 0},
        {"nothing left", Json{{"running", true}, {"queue", Json::array({order("r_faca", 0)})}},
         false, 0, 0},
        {"unknown recipe", Json{{"running", true}, {"queue", Json::array({order("zz_nada", 1)})}},
         false, 0, 0},
        // The first order with something left, from its recipe's time and the worker's factor.
        {"first order left",
         Json{{"running", true},
              {"queue", Json::array({order("r_tabua", 0), order("r_faca", 3)})},
              {"carry", 4000},
              {"since", now}},
         true, static_cast<int64_t>(5 * 1000 * mult), 4000},
        {"worked since",
         Json{{"running", true},
              {"queue", Json::array({order("r_faca", 1)})},
              {"carry", 1000},
              {"since", now - 2500}},
         true, static_cast<int64_t>(5 * 1000 * mult), 3500},
        // A start in the future counts as none worked yet, never as negative.
        {"since ahead",
         Json{{"running", true},
              {"queue", Json::array({order("r_faca", 1)})},
              {"since", now + 9000}},
         true, static_cast<int64_t>(5 * 1000 * mult), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both results start at -1, which no case expects, so a value that was never written is
        // noticed.
        int64_t cycle = -1, done = -1;
        EXPECT_EQ(HouseChecks::worker_cycle(c.worker, now, cycle, done), c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(cycle, c.cycle);
        EXPECT_EQ(done, c.done);
    }

    // A figure with a drawing offset carries the ring higher; 4000 of a 10000 cycle is 40 %.
    AnimatedSprite figure;
    // The drawing offset counts double for the ring: 8 up here raises it by 16 on top of the usual
    // lift.
    figure.set_offset({0, -8});
    Json worker{{"running", true},
                {"queue", Json::array({order("r_faca", 1)})},
                {"carry", static_cast<int64_t>(0.4 * 5 * 1000 * mult)},
                {"since", now}};
    CraftRing* ring = HouseChecks::worker_ring(&figure, worker, now);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->position(), Vec2(0, -(HouseChecks::RING_LIFT + 16)));
    EXPECT_TRUE(ring->looping());
    // The carried time is cut to a whole number, so the fraction is compared with a small
    // tolerance.
    EXPECT_NEAR(ring->fraction(), 0.4, 0.01);
    // A plain node has no drawing offset, so only the usual lift applies.
    Node2D plain;
    CraftRing* flat = HouseChecks::worker_ring(&plain, worker, now);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->position(), Vec2(0, -HouseChecks::RING_LIFT));
    // A stopped worker gets no ring, and the caller has to expect null.
    EXPECT_EQ(HouseChecks::worker_ring(&plain, Json{{"running", false}}, now), nullptr);
    // The tables are shared by the whole program and must not stay loaded for the next test.
    GameData::instance().reset();
}

// ---- Through the stand-in ---------------------------------------------------------------------

class WorldEventsKillTest : public WorldEventsTest {
  protected:
    // The flag is set before the base's hook runs, so that the hook can take it into account.
    void before_install() override {
        with_zone_creatures = true;
        WorldEventsTest::before_install();
    }
};

TEST_F(WorldEventsKillTest, TheFirstKillPaysIntoThePurseAndRaisesTheLevelInTwoNoticeLines) {
    enter_recording();
    const int64_t before_cash = jint(account->character, "cash_carried_coins", 0);
    std::vector<Json> loots;
    net->loot_received.connect([&](const Json& loot) { loots.push_back(loot); });
    ASSERT_TRUE(w->_creature_views.count(9001));
    w->_set_target(w->_creature_views.at(9001));
    ASSERT_TRUE(loop.run_until_real([&] { return !loots.empty(); }, 10000));
    // Let the level-up notice after the loot arrive.
    settle(300);

    // "carried" is the purse after the payment, so the amount held before the fight is added.
    EXPECT_EQ(jint(loots[0], "carried"), before_cash + LocalFights::LOOT_COINS);
    EXPECT_EQ(jint(loots[0], "level_up"), 1);
    EXPECT_EQ(jint(net->my_stats, "level"), 2);
    EXPECT_EQ(w->money_line()->text(),
              TextFormat::fill(lang().t("Cash: %s"),
                               WorldEvents::format_cash(before_cash + LocalFights::LOOT_COINS)));
    NotifyFeed* feed = w->notify_feed();
    // Takes in everything since entering, because the summary and the server's own notice are
    // looked for without regard to their order.
    std::vector<std::string> lines = lines_from(0);
    const std::string level = TextFormat::fill(lang().t("Subiu para o nível %d!"), 2);
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    bool summary = false;
    // The summary is known by its "» " mark at the start and the level line after a line break.
    // The amounts in between are left open.
    for (const std::string& l : lines)
        summary = summary || (l.rfind("» ", 0) == 0 && l.find("\n" + level) != std::string::npos);
    EXPECT_TRUE(summary);
    // The server's two-line notice became two feed entries.
    EXPECT_TRUE(has("» Você subiu para o nível 2!")) << feed->line_count();
    // The server's text was cut into separate entries, whereas the summary keeps its line break
    // within one.
    EXPECT_TRUE(has("» Ganhou 1 ponto de atributo."));
    ASSERT_FALSE(played.empty());
    // The fight may have made other sounds before, so only the last one is checked.
    EXPECT_EQ(played.back().name, "levelup");
}

TEST_F(WorldEventsTest, TheStandInsCraftShowsTheOwnRingForItsTimeAndThenTakesItAway) {
    enter_recording();
    net->send_craft("r_faca");
    ASSERT_TRUE(loop.run_until_real([&] { return w->_me->craft_ring() != nullptr; }, 3000));
    // The own craft is a single run; the house worker's ring is the one that loops.
    EXPECT_FALSE(w->_me->craft_ring()->looping());
    ASSERT_TRUE(loop.run_until_real([&] { return w->_me->craft_ring() == nullptr; },
                                    LocalZoneObjects::CRAFT_MS + 3000));
    // A cancel ends the work at once.
    net->send_craft("r_faca");
    // The ring has to be seen before cancelling. Otherwise the check for its absence would pass at
    // once, with no work to cancel.
    ASSERT_TRUE(loop.run_until_real([&] { return w->_me->craft_ring() != nullptr; }, 3000));
    net->send_craft_cancel();
    // The limit leaves out the crafting time, since the ring must go because of the cancel and not
    // because the work was finished.
    EXPECT_TRUE(loop.run_until_real([&] { return w->_me->craft_ring() == nullptr; }, 1000));
}
