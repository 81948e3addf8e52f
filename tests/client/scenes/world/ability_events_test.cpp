// The pushed "ABILITY_FX" as the world screen shows it: a thrown item's explosion time, sound
// and shake on the manual clock, a reload, a called-off telegraph, and a profession ability
// with its record, its caster, its targets and its allies.
#include "client/scenes/world/ability_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/grenade_fx.h"
#include "tools/standin_server/local_bag.h"
#include "engine/core/clock.h"
#include "engine/scene/camera_2d.h"
#include "tests/client/scenes/world/combat_fixture.h"
#include "tools/standin_server/standin_combat.h"

namespace {

class AbilityEventsTest : public CombatFixture {
  protected:
    struct Played {
        std::string name;
        std::optional<Vec2> at;
        double db;
    };
    void SetUp() override {
        CombatFixture::SetUp();
        AbilityStyles::trace() = [this](std::string_view r) { ran.emplace_back(r); };
    }
    void TearDown() override {
        // The trace is a static hook whose lambda holds `this`. Left in place, an ability run
        // after this test would write into a destroyed `ran`.
        AbilityStyles::trace() = nullptr;
        CombatFixture::TearDown();
    }
    void enter_listening() {
        enter();
        // One frame passes before the recorder is installed, so sounds made while entering stay
        // out of `played` and a test can expect exactly one entry.
        loop.frame(10);
        w->ability_events().sound = [this](std::string_view name, std::optional<Vec2> at,
                                           double db) {
            played.push_back({std::string(name), at, db});
        };
    }
    void fx(const Json& body) { push("ABILITY_FX", body); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (Label* l : floats())
            out.push_back(l->text());
        return out;
    }
    // How far the camera strays from its rest offset over the next 200 ms.
    float shake_reach() {
        float most = 0.0f;
        for (int k = 0; k < 20; ++k) {
            loop.frame(10);
            const Vec2 d = w->camera()->offset() - w->_camera_offset;
            // The larger axis counts, not the length of the vector: a stray of (2, -2.5) gives
            // 2.5. That makes the result comparable with a shake strength applied to each axis.
            most = std::max({most, std::abs(d.x), std::abs(d.y)});
        }
        return most;
    }
    void settle() {
        // Three seconds of manual time also let the floating texts go, and later checks for an
        // empty floats() rely on that.
        loop.run_for(3000, 20);
        played.clear();
        ran.clear();
    }

    std::vector<Played> played;
    std::vector<std::string> ran;
};

}  // namespace

TEST_F(AbilityEventsTest, AThrownItemSoundsAndShakesWhenItLandsAndMarksTheBlast) {
    enter_listening();
    struct Case {
        const char* item;
        Vec2i tile;
        const char* sound;
        float shake;
    };
    // The two "granada" rows differ only in distance: three tiles off allows a shake of up to 2.5,
    // seven tiles off allows none, while the sound stays the same.
    for (const Case& c :
         std::vector<Case>{{"granada", rel(3, 0), "explosion", 2.5f},
                           {"granada_termobarica", rel(0, 3), "explosion_big", 4.0f},
                           {"bomba_pregos", rel(0, -2), "explosion", 2.5f},
                           {"molotov", rel(2, 2), "explosion", 0.0f},
                           {"gas_lacrimogeneo", rel(2, 0), "spit", 0.0f},
                           {"boleadeira", rel(1, 0), "spit", 0.0f},
                           // Seven tiles off or more: heard, but no shake.
                           {"granada", rel(7, 0), "explosion", 0.0f}}) {
        SCOPED_TRACE(c.item);
        // The clock is read before the push, because the flight time below is the landing moment
        // minus this one.
        const int64_t now = Clock::ticks_ms();
        fx(Json{{"item", c.item}, {"i", my_i}, {"x", c.tile.x}, {"y", c.tile.y}});
        const Vec2 at = centre(c.tile);
        EXPECT_EQ(w->_blast_pos, at);
        const int64_t flight_ms = w->_blast_at_ms - now;
        // The millisecond of slack on both bounds covers rounding when seconds become whole
        // milliseconds.
        EXPECT_GE(flight_ms, int64_t(GrenadeFx::MIN_FLIGHT * 1000) - 1);
        EXPECT_LE(flight_ms, int64_t(GrenadeFx::MAX_FLIGHT * 1000) + 1);
        // Stops 20 ms short of the landing to prove silence and a still camera, and the next 30 ms
        // go 10 ms past it. With a 300 ms flight the checks fall at 280 and 310 ms, so a sound
        // played at the throw would fail here.
        loop.run_for(flight_ms - 20, 10);
        EXPECT_TRUE(played.empty());
        EXPECT_EQ(w->camera()->offset(), w->_camera_offset);
        loop.run_for(30, 10);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].name, c.sound);
        EXPECT_EQ(played[0].at, std::optional<Vec2>(at));
        EXPECT_EQ(played[0].db, 0.0);
        const float reach = shake_reach();
        // The listed strength is an upper bound only, since the sampled offset varies from frame
        // to frame. A row without shake must leave the offset exactly at rest.
        if (c.shake > 0.0f) {
            EXPECT_GT(reach, 0.0f);
            EXPECT_LE(reach, c.shake);
        } else {
            EXPECT_EQ(reach, 0.0f);
        }
        settle();
    }
}

TEST_F(AbilityEventsTest, AThrowAsksForNoMoreThanItsBoundsAndNeedsNoThrower) {
    enter_listening();
    // Without a thrower view the item starts at the centre itself: the shortest flight.
    const int64_t now = Clock::ticks_ms();
    // The oversized "r" and "s" must not carry through to the effect: a grenade node found below
    // may be no wider than the radius for MAX_TILES.
    fx(Json{{"item", "granada"},
            {"i", 424242},
            {"x", rel(2, 0).x},
            {"y", rel(2, 0).y},
            {"r", 1000000},
            {"s", 1000000}});
    // Start and end coincide, so the distance is zero and the flight must equal the minimum
    // exactly, with no slack.
    EXPECT_EQ(w->_blast_at_ms - now, int64_t(GrenadeFx::MIN_FLIGHT * 1000));
    // This run has to cover the shortest flight, so a MIN_FLIGHT raised to 0.3 s or more needs a
    // longer run here.
    loop.run_for(300, 10);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "explosion");
    for (const auto& c : w->players_root()->children()) {
        if (auto* g = dynamic_cast<GrenadeFx*>(c.get())) {
            EXPECT_LE(g->radius, GrenadeFx::radius_of(GrenadeFx::MAX_TILES));
        }
    }
}

TEST_F(AbilityEventsTest, AReloadSoundsAndFloatsOverItsShooterOnly) {
    enter_listening();
    fx(Json{{"reload", 1}, {"i", my_i}});
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "reload");
    EXPECT_EQ(played[0].at, std::optional<Vec2>(w->_me->position()));
    EXPECT_EQ(played[0].db, -4.0);
    // An assertion that stops the test, because the next line reads the first float and would
    // index an empty list.
    ASSERT_EQ(texts(), std::vector<std::string>{Lang::instance().t("Recarregando…")});
    EXPECT_EQ(floats()[0]->theme_color("font_color"), AbilityEvents::RELOAD_TEXT);
    settle();
    // No view belongs to this number, so there is no place to put a sound or a text and both must
    // stay out.
    fx(Json{{"reload", 1}, {"i", 31337}});
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(floats().empty());
}

TEST_F(AbilityEventsTest, ACalledOffTelegraphTakesItsMarksAndSaysSoEvenWithoutMarks) {
    enter_listening();
    creature(900, rel(4, 0));
    Node2D* floor = w->lot_layer();
    Node* a = floor->add<Node2D>("Mark");
    Node* b = floor->add<Node2D>("Mark");
    Node* other = floor->add<Node2D>("Mark");
    w->ability_events().keep_boss_marks(900, {a, b});
    w->ability_events().keep_boss_marks(901, {other});
    // One mark goes away on its own before the cancel. After the frame has freed it, the kept list
    // must no longer hold its pointer, or the cancel would touch a dead node.
    b->queue_free();
    loop.frame(10);
    EXPECT_EQ(w->ability_events().boss_marks(900), std::vector<Node*>{a});
    fx(Json{{"cancel", 1}, {"i", 900}});
    // The cancel only queues the mark for deletion and no frame has run since, so `a` can still be
    // read here. The mark kept under 901 must survive a cancel for 900.
    EXPECT_TRUE(a->is_queued_for_deletion());
    EXPECT_FALSE(other->is_queued_for_deletion());
    EXPECT_TRUE(w->ability_events().boss_marks(900).empty());
    EXPECT_EQ(texts(), std::vector<std::string>{Lang::instance().t("Interrompido!")});
    EXPECT_EQ(floats()[0]->theme_color("font_color"), AbilityEvents::CANCEL_TEXT);
    settle();
    // Again, with nothing left to take; then a boss without a view says nothing.
    fx(Json{{"cancel", 1}, {"i", 900}});
    EXPECT_EQ(texts(), std::vector<std::string>{Lang::instance().t("Interrompido!")});
    settle();
    fx(Json{{"cancel", 1}, {"i", 555}});
    EXPECT_TRUE(floats().empty());
}

TEST_F(AbilityEventsTest, AProfessionAbilityDrawsTheLastRecordOfItsIdOverTheKnownActors) {
    enter_listening();
    // "golpe" stands in two professions, and the later one, in "b", must win. The plain string,
    // the numeric id and the profession that is not a list have to be passed over without stopping
    // the search.
    GameData::instance().abilities = Json::parse(R"({"professions": {
        "a": [{"id": "golpe", "fx": {"type": "ring", "radius": 2}}, "broken", {"id": 3}],
        "b": [{"id": "golpe", "fx": {"type": "slash"}}, {"id": "nada"}],
        "c": "not a list"}})");
    EXPECT_EQ(AbilityEvents::fx_of("golpe"), Json::parse(R"({"type": "slash"})"));
    EXPECT_TRUE(AbilityEvents::fx_of("nada").empty());
    EXPECT_TRUE(AbilityEvents::fx_of("nenhuma").empty());

    CreatureView* wolf = creature(760, rel(2, 0));
    CreatureView* rat = creature(761, rel(-2, 1));
    // Unknown numbers and values that are no numbers are skipped, in the message's order.
    fx(Json{{"id", "golpe"},
            {"i", my_i},
            {"x", rel(2, 0).x},
            {"y", rel(2, 0).y},
            {"t", Json::array({761, 99999, "760", nullptr, 760})},
            {"al", Json::array({my_i})}});
    // Of the five targets only 761 and 760 count: 99999 has no view, "760" is a string and null is
    // no number.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_slash"), 2);
    // The caster swings at the first target with its own blow; the ability's cuts follow.
    std::vector<Vec2> slashed;
    for (const auto& c : w->players_root()->children()) {
        auto* n = dynamic_cast<FxNode*>(c.get());
        // Nodes within 12 px of the caster belong to its own swing. The creatures stand two tiles
        // or more away, so the cuts drawn on them pass this filter.
        if (n && n->position().distance_to(w->_me->position()) > 12.0f)
            slashed.push_back(n->position());
    }
    // The rat comes first because 761 precedes 760 in the message, although the wolf was created
    // earlier. Each cut sits 8 px above its creature's position.
    EXPECT_EQ(slashed,
              (std::vector<Vec2>{rat->position() + Vec2(0, -8), wolf->position() + Vec2(0, -8)}));
    settle();

    // Without a caster view the ability starts from its centre; an unknown id draws nothing.
    GameData::instance().abilities =
        Json::parse(R"({"professions": {"a": [{"id": "raio", "fx": {"type": "beam"}}]}})");
    fx(Json{{"id", "raio"}, {"i", 4242}, {"x", rel(3, 3).x}, {"y", rel(3, 3).y}});
    std::vector<Vec2> beams;
    for (const auto& c : w->players_root()->children())
        if (auto* n = dynamic_cast<FxNode*>(c.get())) beams.push_back(n->position());
    EXPECT_EQ(beams, std::vector<Vec2>{centre(rel(3, 3))});
    settle();
    fx(Json{{"id", "nenhuma"}, {"i", my_i}, {"t", Json::array({760})}});
    EXPECT_TRUE(ran.empty());
    // A list of a thousand numbers is looked up only as far as its bound.
    GameData::instance().abilities =
        Json::parse(R"({"professions": {"a": [{"id": "corte", "fx": {"type": "slash"}}]}})");
    fx(Json{{"id", "corte"}, {"i", my_i}, {"t", Json(std::vector<int64_t>(1000, 760))}});
    // Repeated numbers are not merged: the same creature is cut 16 times, which shows that the
    // bound applies to list entries and not to distinct targets.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_slash"), 16);
}

TEST_F(AbilityEventsTest, TheFirstKeyPresentChoosesTheShape) {
    enter_listening();
    Json warned, skilled;
    // Both callbacks refer to locals of this test, and setting them to null further down also
    // detaches them before those locals go out of scope.
    w->ability_events().on_boss_warn = [&](const Json& d) { warned = d; };
    w->ability_events().on_boss_skill = [&](const Json& d) { skilled = d; };
    // "item" before "reload": a throw, not a reload.
    fx(Json{{"reload", 1}, {"item", "granada"}, {"i", 4242}, {"x", 1}, {"y", 1}});
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(w->_blast_pos, centre({1, 1}));
    // The player has a view, so a reload would have floated its text. The empty list therefore
    // proves that "warn" was chosen.
    fx(Json{{"warn", 1}, {"reload", 1}, {"i", my_i}});
    EXPECT_EQ(jint(warned, "warn"), 1);
    EXPECT_TRUE(texts().empty());
    fx(Json{{"boss", "teia"}, {"i", 7}});
    EXPECT_EQ(jstr(skilled, "boss"), "teia");
    // Without the boss effects these shapes show nothing and break nothing.
    w->ability_events().on_boss_warn = nullptr;
    w->ability_events().on_boss_skill = nullptr;
    fx(Json{{"warn", 1}, {"i", 7}});
    fx(Json{{"boss", "teia"}, {"i", 7}});
}

namespace {

class StandinAbilityTest : public AbilityEventsTest {
  protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so the flag already holds its value while the fixture is
        // being built.
        with_zone_creatures = true;
        AbilityEventsTest::SetUp();
    }
    void before_install() override {
        AbilityEventsTest::before_install();
        // The combat inventory joins the bag's seed here, and the test later looks for its
        // "granada" row.
        local.bag().add_to_seed(StandinCombat::inventory());
    }
};

}  // namespace

TEST_F(StandinAbilityTest, TheStandInAnswersAnAbilityAndAGrenadeWithTheirEffectsAndHits) {
    enter_listening();
    std::vector<Json> effects, hits;
    net->ability_fx.connect([&](const Json& d) { effects.push_back(d); });
    net->hit.connect([&](const Json& d) { hits.push_back(d); });
    net->send_ability("bisturi");
    // The answers come over a real link, so this waits in real time, up to three seconds. Effect
    // and hit are separate messages, and both must be there before either is read.
    ASSERT_TRUE(loop.run_until_real([&] { return !effects.empty() && !hits.empty(); }, 3000));
    EXPECT_EQ(jstr(effects[0], "id"), "bisturi");
    EXPECT_EQ(jint(effects[0], "i"), my_i);
    EXPECT_EQ(jarr(effects[0], "al"), Json::array({my_i}));
    ASSERT_EQ(jarr(effects[0], "t").size(), 1u);
    const int64_t foe = jarr(effects[0], "t")[0].get<int64_t>();
    EXPECT_EQ(jint(hits[0], "t"), foe);
    EXPECT_EQ(jstr(hits[0], "ab"), "bisturi");
    // The scalpel's record is a single shot, drawn at the creature.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_shot"), 1);

    // A grenade of the bag is thrown at the creature, and its hit is an area hit.
    effects.clear();
    hits.clear();
    // Stays -1 when the bag holds no such row, and the assertion below then stops the test before
    // a use is sent.
    int64_t grenade = -1;
    for (const Json& row : net->inventory) {
        if (jstr(row, "item_id") == "granada") grenade = jint(row, "id");
    }
    ASSERT_GE(grenade, 0);
    net->send_use(grenade);
    ASSERT_TRUE(loop.run_until_real([&] { return !effects.empty() && !hits.empty(); }, 3000));
    EXPECT_EQ(jstr(effects[0], "item"), "granada");
    EXPECT_TRUE(jhas(hits[0], "area"));
    // In flight or already bursting, depending on how long the link took.
    bool shown = false;
    for (const auto& c : w->players_root()->children()) {
        if (auto* g = dynamic_cast<GrenadeFx*>(c.get()); g && g->style == "frag") shown = true;
    }
    EXPECT_TRUE(shown);
}
