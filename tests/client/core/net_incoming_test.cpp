// Incoming zone messages, handled directly (no server): the cached zone state each one leaves,
// the signals in their order, shared records updated in place, and hostile bodies ignored.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/core/art_lookup_batch.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/notice_sink.h"
#include "client/core/sound_hook.h"
#include "engine/core/clock.h"
#include "tests/support/test_loop.h"

namespace {

// Writes one line per signal of Net, in emission order.
struct Recorder {
    // Tests compare this list whole, so an extra, missing or reordered signal fails them. Those
    // that start from a WELCOME usually clear it first to drop the set-up's lines.
    std::vector<std::string> log;

    // The handlers keep a pointer to this Recorder, so it must stay at its address and outlive
    // every emission of the Net it is attached to.
    void attach(Net& n) {
        // Each handler gets its own copy of this lambda, but what the copy holds is the pointer,
        // so all of them write to the one log in emission order.
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        // The number is the length of the pushed list, not the count of records changed: entries
        // that match nothing are counted too.
        n.moved.connect([add](const Json& m) { add("moved " + std::to_string(m.size())); });
        n.players_changed.connect([add](const std::vector<Net::Record>& p) {
            add("players " + std::to_string(p.size()));
        });
        n.zone_transfer.connect([add](std::string z) { add("zone_transfer " + z); });
        n.chat_received.connect(
            [add](std::string a, std::string b) { add("chat " + a + ":" + b); });
        // Reads the number out of the record itself, so the record has to be filled before the
        // signal goes out.
        n.creature_appeared.connect(
            [add](const Net::Record& c) { add("appeared " + std::to_string(jint(*c, "i"))); });
        n.creature_vanished.connect([add](int64_t i) { add("vanished " + std::to_string(i)); });
        // The third argument, the untranslated text, is left out of the line; the translation test
        // connects a handler of its own for it.
        n.system_message.connect([add](bool ok, std::string t, std::string) {
            add(std::string("system ") + (ok ? "ok " : "no ") + t);
        });
        n.hit.connect([add](const Json& h) { add("hit " + std::to_string(jint(h, "t"))); });
        n.died.connect([add](int64_t i) { add("died " + std::to_string(i)); });
        n.stats_changed.connect([add](const Json&) { add("stats"); });
        n.corpses_changed.connect([add] { add("corpses"); });
        n.ground_changed.connect([add] { add("ground"); });
        n.house_changed.connect([add] { add("house"); });
        n.inventory_changed.connect([add] { add("inventory"); });
        n.profile_changed.connect([add](const Json&) { add("profile"); });
        n.skills_changed.connect([add](const Json&) { add("skills"); });
        n.node_changed.connect([add](Vec2i t, bool on) {
            add("node " + std::to_string(t.x) + "," + std::to_string(t.y) + (on ? " on" : " off"));
        });
        n.gathered.connect([add](const Json&) { add("gathered"); });
        n.known_nodes_changed.connect([add] { add("known_nodes"); });
        n.crafted.connect([add](const Json&) { add("crafted"); });
        n.group_changed.connect([add](const Json& m) { add("group " + std::to_string(m.size())); });
        n.dropship_changed.connect([add](const Json&) { add("dropship"); });
        n.tutorial_changed.connect([add](const Json&) { add("tutorial"); });
        n.story_changed.connect([add](const Json&) { add("story"); });
        n.story_lines.connect(
            [add](const Json& l) { add("story_lines " + std::to_string(l.size())); });
        n.trade_changed.connect([add](const Json&) { add("trade"); });
        n.announced.connect(
            [add](std::string f, std::string t) { add("announce " + f + ":" + t); });
        n.ping_measured.connect([add](int64_t ms) { add("ping " + std::to_string(ms)); });
    }
};

class NetIncoming : public ::testing::Test {
  protected:
    // The protocol table is loaded before the Net is made, and push takes its opcodes from it.
    // Resetting first gives each test an empty cache and no handlers from an earlier one.
    void SetUp() override {
        GameData::instance().load();
        Net::reset();
        net = &Net::instance();
        rec.attach(*net);
    }
    // Runs after the test body has ended, when the locals captured by its notice, sound and signal
    // handlers are already gone. Clearing the sinks and resetting Net drops those handlers before
    // anything can call them.
    void TearDown() override {
        NoticeSink::set(nullptr);
        SoundHook::set(nullptr);
        Net::reset();
        GameData::instance().reset();
    }
    // Looks the opcode up at the moment of the call and hands the body over in the same thread, so
    // expectations can follow a push without any waiting.
    void push(std::string_view name, std::string_view body) {
        net->handle_message(GameData::instance().opcode(name), body);
    }

    TestLoop loop;
    // Borrowed from the singleton: a test that calls Net::reset() has to take the instance again
    // before it uses this.
    Net* net = nullptr;
    // Attached to the Net made in SetUp and to no other; a test that makes a new Net needs a new
    // recorder.
    Recorder rec;
};

// Player 2 and creature 2 share a number on purpose of the move tests, which check who is looked
// up first. Player 2 and creatures 10 and 11 have no facing, and only creature 10 has hit points,
// so added and missing members can be told apart.
const char* WELCOME = R"({"players":[{"i":1,"session_id":"s1","user_id":"u1","x":5,"y":5,"d":"n"},
  {"i":2,"session_id":"s2","user_id":"u2","x":7,"y":5}],
  "creatures":[{"i":10,"t":"rato","x":1,"y":1,"hp":5,"hp_max":5},{"i":11,"t":"rato","x":2,"y":1},
  {"i":2,"t":"cao","x":9,"y":9,"d":"w"}],
  "depleted":[[3,4],[6,7]]})";

}  // namespace

TEST_F(NetIncoming, WelcomeFillsTheZoneAndSignalsEachEntryBeforeThePlayers) {
    push("WELCOME", WELCOME);
    // Three creatures in the body's order, then the two depleted tiles as "off", then a single
    // players line with the total of 2. A handler of players_changed can therefore count on the
    // creatures being in the cache.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"appeared 10", "appeared 11", "appeared 2",
                                                 "node 3,4 off", "node 6,7 off", "players 2"}));
    EXPECT_EQ(net->players.size(), 2u);
    EXPECT_EQ(net->creatures.size(), 3u);
    EXPECT_EQ(net->depleted, (std::set<Vec2i>{{3, 4}, {6, 7}}));
    // The body has no step_ticks, so the default applies, and the own step time follows the zone's
    // until a STATS says otherwise.
    EXPECT_EQ(net->step_ms, 300);
    EXPECT_EQ(net->my_step_ms, 300);
    // A second WELCOME replaces everything.
    push("WELCOME", R"({"players":[],"step_ticks":4})");
    // The second body names neither creatures nor depleted tiles; a missing list empties the
    // cached one and does not leave the old zone's entries behind.
    EXPECT_TRUE(net->players.empty());
    EXPECT_TRUE(net->creatures.empty());
    EXPECT_TRUE(net->depleted.empty());
    // 4 ticks at 100 ms each, the tick length that the loaded protocol table gives.
    EXPECT_EQ(net->step_ms, 400);
}

TEST_F(NetIncoming, StepTimeComesFromTicksAndTheProtocolTickRate) {
    // Changed after the Net was made and still effective: the tick rate is read when a WELCOME is
    // handled, not once at the start.
    GameData::instance().protocol["tick_rate"] = 12;
    push("WELCOME", R"({"players":[],"step_ticks":4})");
    // 4 ticks of 1000 / 12 ms are 333.3 ms, and the fraction is cut off.
    EXPECT_EQ(net->step_ms, 333);
    GameData::instance().protocol.erase("tick_rate");
    push("WELCOME", R"({"players":[]})");
    EXPECT_EQ(net->step_ms, 300);
    // Hostile numbers stay within bounds.
    GameData::instance().protocol["tick_rate"] = 0;
    // A rate of 0 must not become a divisor, and this many ticks times 1000 would overflow 64
    // bits. The result has to end at the upper bound, not wrap round.
    push("WELCOME", R"({"players":[],"step_ticks":9223372036854775807})");
    EXPECT_EQ(net->step_ms, Net::MAX_STEP_MS);
    push("WELCOME", R"({"players":[],"step_ticks":0})");
    EXPECT_EQ(net->step_ms, Net::MIN_STEP_MS);
    // The own step time is held to the same lower bound as the zone's, so a negative value cannot
    // get into the movement timing.
    push("STATS", R"({"hp":3,"step_ms":-50})");
    EXPECT_EQ(net->my_step_ms, Net::MIN_STEP_MS);
    // A STATS without step_ms puts the own step time back on the zone's.
    push("STATS", R"({"hp":3})");
    EXPECT_EQ(net->my_step_ms, net->step_ms);
}

// A zone's views are made while the welcome is handled: their art is looked for once per path
// then, and afresh afterwards.
TEST_F(NetIncoming, TheWelcomesViewsAreMadeInOneArtLookUpBatch) {
    // Gets one entry per signal, telling whether a batch was open while that signal's handlers
    // ran.
    std::vector<bool> batched;
    net->creature_appeared.connect(
        [&](const Net::Record&) { batched.push_back(ArtLookupBatch::active()); });
    net->players_changed.connect(
        [&](const std::vector<Net::Record>&) { batched.push_back(ArtLookupBatch::active()); });
    push("WELCOME", WELCOME);
    // Four entries: three creatures and one players signal. The batch has to open before the first
    // creature is announced and close after the players, or one of them would be false.
    EXPECT_EQ(batched, std::vector<bool>(4, true));
    EXPECT_FALSE(ArtLookupBatch::active());
}

TEST_F(NetIncoming, MovesUpdateTheSharedRecordsCreaturesFirst) {
    push("WELCOME", WELCOME);
    // What views hold: the very records.
    const Net::Record creature = net->creatures.at(2);
    // Copies the handle, not the JSON behind it. An update that put a new record in the cache
    // would leave these handles with the old values and fail the checks below.
    const Net::Record player = net->players[1];
    const Net::Record own = net->players[0];
    rec.log.clear();
    // Five entries, two of which find a record: creature 2 and player 1. The unknown number, the
    // bare string and the entry without a number are skipped one by one, without spoiling the
    // others.
    push("MOVED", R"({"moves":[{"i":2,"x":8,"y":9,"d":"w"},{"i":1,"seq":1,"x":6,"y":5},
                            {"i":99,"x":0,"y":0,"d":"n"},"junk",{"x":1}]})");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"moved 5"}));
    // Number 2 names both a creature and a player; the creature is looked up first and goes from 9
    // to 8.
    EXPECT_EQ(jint(*creature, "x"), 8);
    // The player with the creature's number is untouched.
    EXPECT_EQ(jint(*player, "x"), 7);
    EXPECT_FALSE(jhas(*player, "d"));
    // The own step's echo has no facing: the tile changes, the facing stays.
    EXPECT_EQ(jint(*own, "x"), 6);
    EXPECT_EQ(jstr(*own, "d"), "n");
    // A refused step places the player back.
    push("MOVED", R"({"moves":[{"i":1,"x":5,"y":5,"r":1}]})");
    EXPECT_EQ(jint(*own, "x"), 5);
    // The new hit points are taken from "hp" in the body, not worked out from "dmg".
    push("HIT", R"({"t":10,"a":1,"dmg":2,"hp":3})");
    EXPECT_EQ(jint(*net->creatures.at(10), "hp"), 3);
    // A hit on a player changes no creature.
    push("HIT", R"({"t":1,"a":10,"dmg":2})");
    // No creature has number 1, so a body without "hp" is accepted and still signalled. For a
    // known creature the same omission makes the message malformed.
    EXPECT_EQ(rec.log.back(), "hit 1");
}

// Each member of a move lands on its own member of the record, whatever the order of either;
// a member of the wrong kind is ignored and a missing one is added.
TEST_F(NetIncoming, MovesSetEachMemberOfTheRecordByName) {
    push("WELCOME", WELCOME);
    const Net::Record player = net->players[1];  // {"i":2, …, "x":7, "y":5}: no facing
    const Net::Record creature = net->creatures.at(11);
    // Creature 11 gets its members in reverse order and a facing it did not have. Creature 10 gets
    // a text for x and a number for d, which are passed over while the valid y beside them is
    // applied.
    push("MOVED", R"({"moves":[{"d":"e","y":3,"x":4,"i":11},{"i":10,"x":"6","y":2,"d":7}]})");
    EXPECT_EQ(*creature, Json::parse(R"({"i":11,"t":"rato","x":4,"y":3,"d":"e"})"));
    const Net::Record other = net->creatures.at(10);
    // The text "6" is not converted to a number, so x keeps the welcome's 1.
    EXPECT_EQ(jint(*other, "x"), 1);
    EXPECT_EQ(jint(*other, "y"), 2);
    EXPECT_FALSE(jhas(*other, "d"));
    // Members added to a record that lacks them come after the ones it had.
    push("CREATURE_APPEAR", R"({"i":12,"t":"rato","hp":1,"d":"n"})");
    push("MOVED", R"({"moves":[{"i":12,"x":3,"y":4,"d":"s"}]})");
    // Compares the dumped text, so the order of members counts: "d" is overwritten where it stood,
    // and "x" and "y" are appended in that order.
    EXPECT_EQ(net->creatures.at(12)->dump(), R"({"i":12,"t":"rato","hp":1,"d":"s","x":3,"y":4})");
    // A player's record keeps its members' order and gains the facing at the end.
    net->creatures.erase(2);
    // 1e12 does not fit a 32-bit coordinate and is clamped to 2147483647. A negative coordinate is
    // within range and is kept as it is.
    push("MOVED", R"({"moves":[{"i":2,"x":1e12,"y":-3,"d":"s"}]})");
    EXPECT_EQ(player->dump(),
              R"({"i":2,"session_id":"s2","user_id":"u2","x":2147483647,"y":-3,"d":"s"})");
}

TEST_F(NetIncoming, MovesTheNarrowReaderLeavesStillMoveTheRecords) {
    push("WELCOME", WELCOME);
    const Net::Record creature = net->creatures.at(10);
    const Net::Record player = net->players[0];
    rec.log.clear();
    // An escaped facing and a real coordinate: the general reader takes the push.
    push("MOVED", R"({"moves":[{"i":10,"x":3.0,"y":4,"d":"\u0073"},{"i":1,"x":8,"y":6,"d":"e"}]})");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"moved 2"}));
    // 3.0 is accepted as the whole number 3, and the escape in the facing is resolved to "s", so
    // both readers leave the same kind of record.
    EXPECT_EQ(jint(*creature, "x"), 3);
    EXPECT_EQ(jstr(*creature, "d"), "s");
    EXPECT_EQ(jint(*player, "y"), 6);
    // A moves handler that pushes moves itself (a test's, a replay's) gets the second push read
    // apart from the first, which it is still reading.
    std::vector<int64_t> seen;
    bool pushed = false;
    net->moved.connect([&](const Json& moves) {
        // The flag is set before the inner push, so the inner signal, which comes back into this
        // same handler, finds it true and does not push again.
        if (!std::exchange(pushed, true))
            push("MOVED", R"({"moves":[{"i":11,"x":4,"y":4,"d":"n"}]})");
        // Runs after the inner push has returned. If both pushes shared one parsed list, the outer
        // loop would now read the inner list's entries.
        for (const Json& m : moves)
            seen.push_back(jint(m, "i"));
    });
    push("MOVED", R"({"moves":[{"i":10,"x":5,"y":5,"d":"n"},{"i":1,"x":9,"y":6,"d":"e"}]})");
    // 11 comes from the inner push, which finishes first; 10 and 1 are the outer list, still
    // intact.
    EXPECT_EQ(seen, (std::vector<int64_t>{11, 10, 1}));
    EXPECT_EQ(jint(*net->creatures.at(11), "x"), 4);
    EXPECT_EQ(jint(*player, "x"), 9);
}

TEST_F(NetIncoming, JoinsLeavesAppearancesAndVanishings) {
    push("WELCOME", WELCOME);
    rec.log.clear();
    push("PLAYER_JOINED", R"({"i":3,"session_id":"s3","user_id":"u3","x":1,"y":1})");
    // A leaving player is found by session id, not by number; the count goes from 3 back to 2.
    push("PLAYER_LEFT", R"({"session_id":"s1"})");
    // Number 10 is already in the cache: the new record replaces the old one and is announced like
    // a first appearance.
    push("CREATURE_APPEAR", R"({"i":10,"t":"lobo","x":4,"y":4})");
    push("CREATURE_VANISH", R"({"i":11})");
    // A death is only signalled. The record stays until a CREATURE_VANISH, which is why creature
    // 10 can still be read below.
    push("DIED", R"({"i":10})");
    push("SAID", R"({"name":"Ana","text":"oi"})");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"players 3", "players 2", "appeared 10",
                                                 "vanished 11", "died 10", "chat Ana:oi"}));
    EXPECT_EQ(jstr(*net->players[0], "session_id"), "s2");
    EXPECT_EQ(jstr(*net->creatures.at(10), "t"), "lobo");
    EXPECT_FALSE(net->creatures.contains(11));
}

TEST_F(NetIncoming, ZoneTransferForgetsTheZoneListsAndKeepsTheRest) {
    push("WELCOME", WELCOME);
    push("CORPSES", R"({"corpses":[{"id":1,"x":1,"y":1,"name":"Rato"}]})");
    push("GROUND", R"({"items":[{"id":2,"item_id":"faca","x":1,"y":1}]})");
    push("HOUSE", R"({"house":{"layout":"casa_1"}})");
    push("PROFILE", R"({"bag_slots":24})");
    // Set by hand, since no join runs in these tests to fill it in.
    net->zone_id = "cidade";
    rec.log.clear();
    push("ZONE_TRANSFER", R"({"zone_id":"mina"})");
    // The lists are emptied without signals of their own, so a view of players, corpses or ground
    // has to clear itself on zone_transfer.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"zone_transfer mina"}));
    EXPECT_TRUE(net->players.empty());
    EXPECT_TRUE(net->creatures.empty());
    EXPECT_TRUE(net->depleted.empty());
    EXPECT_TRUE(net->corpses.empty());
    EXPECT_TRUE(net->ground.empty());
    EXPECT_EQ(net->zone_id, "cidade");  // until the next join names the new zone
    EXPECT_EQ(jstr(net->house, "layout"), "casa_1");
    EXPECT_EQ(jint(net->my_profile, "bag_slots"), 24);
    // No player is left in the list to be the own one, and -1 stands for that.
    EXPECT_EQ(net->my_i(), -1);
}

TEST_F(NetIncoming, NodesTutorialsDropshipsAndStories) {
    push("NODE", R"({"x":3,"y":4,"on":0})");
    push("NODE", R"({"x":3,"y":5,"on":0})");
    push("NODE", R"({"x":3,"y":4,"on":1})");
    push("NODE", R"({"x":3,"y":5,"on":2})");  // only 1 means the node is back
    // Tile 3,4 was taken out again by its "on":1. Tile 3,5 was reported as off twice and is held
    // once, though each report was signalled.
    EXPECT_EQ(net->depleted, (std::set<Vec2i>{{3, 5}}));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"node 3,4 off", "node 3,5 off", "node 3,4 on",
                                                 "node 3,5 off"}));
    struct Case {
        const char* body;
        bool kept;
    };
    // The cases run on the state the previous one left: "finished" has to clear the tutorial kept
    // by the case before it. "done" clears only when there is no id, and "finish" is not the
    // clearing word.
    for (const Case& c : std::initializer_list<Case>{{R"({"done":1})", false},
                                                     {R"({"done":1,"id":"t2"})", true},
                                                     {R"({"finished":1,"id":"t2"})", false},
                                                     {R"({"finish":1,"id":"t9"})", true},
                                                     {R"({"id":"t1","step":1})", true}}) {
        SCOPED_TRACE(c.body);
        push("TUTORIAL", c.body);
        EXPECT_EQ(!net->tutorial.empty(), c.kept);
    }
    push("TUTORIAL", R"({"id":"t3","line":"Olá!"})");
    EXPECT_EQ(net->tutorial_line, "Olá!");
    push("TUTORIAL", R"({"id":"t4"})");
    EXPECT_EQ(net->tutorial_line, "Olá!");  // kept until a line replaces it

    rec.log.clear();
    push("STORY", R"({"step":2,"kind":"talk","lines":[]})");
    push("STORY", R"({"step":2,"kind":"talk","lines":[["guia","Olá {name}"]]})");
    // The first STORY has an empty list of lines and gives "story" alone; the second gives "story"
    // and then its one line.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"story", "story", "story_lines 1"}));
    EXPECT_EQ(jint(net->story, "step"), 2);
}

TEST_F(NetIncoming, DropshipSecondsLeft) {
    Clock::set_manual(100000);
    EXPECT_EQ(net->dropship_left_s(), 0);
    // The time of receipt is stored with the message, and the seconds left are worked out from it
    // at each call.
    push("DROPSHIP", R"({"zone":"mina","expires_in_s":90})");
    Clock::advance(30900);
    // After 30.9 s of 90 there are 59.1 s left, given as 60: a second that has begun counts in
    // full.
    EXPECT_EQ(net->dropship_left_s(), 60);
    // 200 s in all since the receipt, well past the 90; the answer stops at 0 and does not go
    // negative.
    Clock::advance(200000 - 30900);
    EXPECT_EQ(net->dropship_left_s(), 0);
    // "none" clears the dropship but still stamps the time of receipt.
    push("DROPSHIP", R"({"none":1})");
    EXPECT_TRUE(net->dropship.empty());
    EXPECT_EQ(net->dropship_received_ms, Clock::ticks_ms());
    EXPECT_EQ(net->dropship_left_s(), 0);
    // Arithmetic on a value this close to the 64-bit limit must not wrap round into a positive
    // number of seconds.
    push("DROPSHIP", R"({"expires_in_s":-9223372036854775807})");
    EXPECT_EQ(net->dropship_left_s(), 0);
}

TEST_F(NetIncoming, SkillsReplaceOnlyTheirTwoKeys) {
    push("PROFILE", R"({"bag_slots":24,"skills":{"faca":{"level":2}},"trade":{"pesca":{}}})");
    push("SKILLS", R"({"skills":{"faca":{"level":3}}})");
    EXPECT_EQ(jint(net->my_profile, "bag_slots"), 24);
    EXPECT_EQ(jint(jobj(jobj(net->my_profile, "skills"), "faca"), "level"), 3);
    // The SKILLS body has no "trade", and the old entry with "pesca" does not survive: a missing
    // key is stored as an empty object, while "bag_slots" is not touched.
    EXPECT_EQ(net->my_profile["trade"], Json::object());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"profile", "skills"}));
}

TEST_F(NetIncoming, SystemLinesAreKeptTranslatedAndBoundedWithTheBagFullNotice) {
    std::vector<std::string> notices;
    NoticeSink::set([&](const std::string& t, uint32_t rgb) {
        EXPECT_EQ(rgb, NoticeSink::RED);
        notices.push_back(t);
    });
    push("SYSTEM", R"({"ok":true,"text":"Mochila cheia: faca ficou no chão."})");
    EXPECT_TRUE(notices.empty());  // the check runs only for failures
    // A line without "ok" counts as a failure, so the same text that passed silently above now
    // raises the notice.
    push("SYSTEM", R"({"text":"Mochila cheia: faca ficou no chão."})");
    push("SYSTEM", R"({"ok":false,"text":"Só cabem 2."})");
    push("SYSTEM", R"({"ok":false,"text":"Nada feito."})");
    // Of the three failures, the full bag and the "Só cabem" line give a notice; "Nada feito."
    // does not. All four lines are kept all the same.
    EXPECT_EQ(notices.size(), 2u);
    ASSERT_EQ(net->pending_system.size(), 4u);
    EXPECT_TRUE(jbool(net->pending_system[0], "ok"));
    EXPECT_FALSE(jbool(net->pending_system[1], "ok"));
    EXPECT_EQ(rec.log.back(), "system no Nada feito.");
    // Goes far past the bound, on top of the four lines already there; the list has to stop at it
    // exactly.
    for (int k = 0; k < 500; ++k)
        push("SYSTEM", R"({"text":"x"})");
    EXPECT_EQ(net->pending_system.size(), Net::MAX_PENDING_SYSTEM);
}

TEST_F(NetIncoming, ASystemLineCarriesTheServersOwnWordsBesideTheTranslation) {
    // The other tests here run without this and see the server's text as it was sent.
    Lang::instance().start();
    Lang::instance().set_language("en", false);
    std::vector<std::pair<std::string, std::string>> got;
    net->system_message.connect(
        [&](bool, std::string shown, std::string raw) { got.emplace_back(shown, raw); });
    push("SYSTEM", R"({"ok":true,"text":"Você recebeu faca."})");
    ASSERT_EQ(got.size(), 1u);
    // The sentence is translated round the name in it, which passes through unchanged.
    EXPECT_EQ(got[0].first, "You received faca.");
    EXPECT_EQ(got[0].second, "Você recebeu faca.");
    EXPECT_EQ(jstr(net->pending_system.back(), "raw"), "Você recebeu faca.");
    EXPECT_EQ(jstr(net->pending_system.back(), "text"), "You received faca.");
    // Lang is a singleton that TearDown does not reset; left in English, it would change the texts
    // later tests in the same process compare.
    Lang::instance().reset();
}

TEST_F(NetIncoming, InventoryGatheredCraftedAndPong) {
    std::vector<std::string> order;
    // Both handlers write to one list, which shows that the sound is played before the signal goes
    // out.
    SoundHook::set([&](const std::string& s) { order.push_back("sound " + s); });
    net->crafted.connect([&](const Json&) { order.push_back("crafted"); });
    push("CRAFTED", R"({"item_id":"faca","qty":1})");
    EXPECT_EQ(order, (std::vector<std::string>{"sound craft", "crafted"}));

    push("INVENTORY", R"({"items":{"not":"a list"}})");
    EXPECT_TRUE(net->inventory.empty());
    push("INVENTORY", R"({"items":[{"id":1,"item_id":"faca"}]})");
    EXPECT_EQ(net->inventory.size(), 1u);

    rec.log.clear();
    // Without "learned" only "gathered" is signalled. With it, the name joins known_nodes and a
    // second signal follows.
    push("GATHERED", R"({"x":1,"y":2,"items":[]})");
    push("GATHERED", R"({"x":1,"y":2,"items":[["pedra",1]],"learned":"minerio"})");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"gathered", "gathered", "known_nodes"}));
    EXPECT_TRUE(net->known_nodes.contains("minerio"));

    Clock::set_manual(5000);
    push("PONG", R"({"t":4880})");
    // 5000 - 4880 = 120. The "t" in a PONG is a reading of the client's own clock.
    EXPECT_EQ(net->last_ping_ms, 120);
    push("PONG", R"({"t":9000})");  // from the future
    // 5000 - 9000 would be negative and is raised to 0.
    EXPECT_EQ(net->last_ping_ms, 0);
    push("PONG", R"({"t":-9223372036854775807})");
    // The difference would overflow 64 bits; the result stops at the upper bound of 600000 ms.
    EXPECT_EQ(net->last_ping_ms, 600000);
    push("GROUP", R"({"members":[{"name":"Ana","me":true}]})");
    EXPECT_EQ(net->group_members.size(), 1u);
    push("ANNOUNCE", R"({"from":"GM","text":"Manutenção"})");
    EXPECT_EQ(rec.log.back(), "announce GM:Manutenção");
}

TEST_F(NetIncoming, MalformedMessagesAreIgnoredWhole) {
    push("WELCOME", WELCOME);
    // Copies the JSON itself and not the handle, so a change made in place would show in the
    // comparison at the end.
    const Json before_creature = *net->creatures.at(10);
    rec.log.clear();
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"MOVED", R"({"moves":{"i":10}})"},
        {"MOVED", "[1,2,3]"},
        {"WELCOME", R"({"players":{}})"},
        {"HIT", R"({"t":10,"dmg":3})"},  // a known creature needs its new hit points
        {"HIT", R"({"t":"10","hp":0})"},
        {"CREATURE_APPEAR", R"({"t":"rato"})"},
        {"CREATURE_VANISH", R"({"i":null})"},
        {"NODE", R"({"x":1,"y":2})"},
        {"PONG", "{}"},
        {"ZONE_TRANSFER", "{}"},
        {"PLAYER_LEFT", R"({"session_id":5})"},
        {"SAID", R"({"name":"Ana"})"},
        {"DIED", R"({"i":"x"})"},
        {"INVENTORY", "{}"},
        {"STATS", "not json"},
        {"PROFILE", R"({"a":)"},
        {"SYSTEM", "\"text\""},
    };
    for (auto [name, body] : bad) {
        SCOPED_TRACE(std::string(name) + " " + body);
        push(name, body);
    }
    // The body would be a valid WELCOME. Only the unknown opcode keeps it from emptying the player
    // list.
    net->handle_message(987654, R"({"players":[]})");
    net->handle_message(-1, R"({"players":[]})");
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(*net->creatures.at(10), before_creature);
    EXPECT_EQ(net->players.size(), 2u);
    EXPECT_TRUE(net->pending_system.empty());
}

TEST_F(NetIncoming, ANameMissingFromTheProtocolTableMatchesNoMessage) {
    // Taken before the table is changed, to show that the remaining names still match.
    const int64_t welcome = GameData::instance().opcode("WELCOME");
    GameData::instance().protocol["opcodes"].erase("MOVED");
    // The Net from SetUp was made with the full table, so a new one is made after the name is
    // erased.
    Net::reset();
    net = &Net::instance();
    Recorder r;
    r.attach(*net);
    // A name without an opcode must not end up matching -1: this body is a valid list of moves,
    // yet no "moved" line may appear.
    net->handle_message(-1, R"({"moves":[]})");
    net->handle_message(welcome, R"({"players":[]})");
    EXPECT_EQ(r.log, (std::vector<std::string>{"players 0"}));
}

TEST_F(NetIncoming, CountsFromTheServerAreBounded) {
    // Builds ten players more than the bound, numbered from 0, with a comma before each but the
    // first.
    std::string many = R"({"players":[)";
    for (size_t k = 0; k < Net::MAX_ZONE_ACTORS + 10; ++k)
        many += (k ? "," : "") + std::string(R"({"i":)") + std::to_string(k) + "}";
    many += "]}";
    push("WELCOME", many);
    EXPECT_EQ(net->players.size(), Net::MAX_ZONE_ACTORS);
    // The list is full, so a join does not make it grow.
    push("PLAYER_JOINED", R"({"i":1})");
    EXPECT_EQ(net->players.size(), Net::MAX_ZONE_ACTORS);
    // One byte over the limit, and valid JSON nonetheless: two braces with blanks between them.
    std::string big(Net::MAX_BODY_BYTES + 1, ' ');
    big[0] = '{';
    big[big.size() - 1] = '}';
    rec.log.clear();
    push("PLAYER_JOINED", big);
    EXPECT_TRUE(rec.log.empty());
}
