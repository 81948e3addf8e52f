// A boss at work as the world screen shows it: the telegraph's marks by the shape of the push,
// filed per boss and taken by a cancel or the boss's death; the skill's sound and shake after the
// effect's flight; and the pushed sand storm with its notice, hung on the own view.
#include "client/scenes/world/boss_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/scenes/world/ability_events.h"
#include "client/scenes/world/weather_events.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/sand_storm.h"
#include "client/ui/notify_feed.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

// Fixture that enters the world, records the sounds of the boss events and reads the marks from
// the scene. enter_listening() has to run before a test uses the world or pushes anything.
class BossEventsTest : public CombatFixture {
  protected:
    struct Played {
        std::string name;
        std::optional<Vec2> at;
    };
    void enter_listening() {
        enter();
        loop.frame(10);
        // The hook is set after enter(), when the world screen exists. It records name and place
        // in place of playing, and leaves the last argument unused.
        w->boss_events().sound = [this](std::string_view name, std::optional<Vec2> at, double) {
            played.push_back({std::string(name), at});
        };
    }
    void fx(const Json& body) { push("ABILITY_FX", body); }
    std::vector<FxNode*> marks() const {
        std::vector<FxNode*> out;
        // Reads the marks from the layer itself, independent of the list filed per boss. Nodes
        // waiting for deletion are skipped, so a mark that was called off counts as gone at once,
        // without a frame in between.
        for (const auto& c : w->lot_layer()->children())
            if (auto* n = dynamic_cast<FxNode*>(c.get()); n && !n->is_queued_for_deletion())
                out.push_back(n);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (Label* l : floats())
            out.push_back(l->text());
        return out;
    }
    CreatureView* boss(int64_t i, Vec2i at) { return creature(i, at, Json{{"t", "guardiao"}}); }
    std::vector<Played> played;
};

TEST_F(BossEventsTest, TelegraphMarksFollowTheShapeOfThePush) {
    enter_listening();
    boss(900, rel(4, 0));
    const Vec2i t = rel(1, 0);
    struct Case {
        const char* what;
        Json extra;
        int64_t i;
        size_t marks;
    };
    // The "centres" case has two usable points and the text "bad", which is skipped, so 2 marks
    // remain although "rs" gives a size for the first point alone. The boss 555 has no view, and
    // its mark is still filed under that number.
    const Case cases[] = {
        {"square", Json::object(), 900, 1},
        {"band", Json{{"line", Json::array({t.x, t.y})}, {"w", 1}}, 900, 1},
        // A band from a boss without a view falls back to the square.
        {"band without a boss", Json{{"line", Json::array({t.x, t.y})}}, 555, 1},
        {"centres",
         Json{{"centers", Json::array({Json::array({t.x, t.y}), Json::array({1, 2}), "bad"})},
              {"rs", Json::array({2})}},
         900, 2},
        {"cone", Json{{"cone", 4}}, 900, 1},
        // Sizes that would loop for ever are held.
        {"huge", Json{{"r", 1'000'000'000}, {"ms", 1'000'000'000}}, 900, 1},
        {"huge band", Json{{"line", Json::array({2'000'000'000, -5})}, {"w", 99999}}, 900, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra fields are laid over this common body, so the "huge" case replaces the 600 ms
        // with its own value.
        Json body{{"warn", 1}, {"i", c.i}, {"x", t.x}, {"y", t.y}, {"ms", 600}};
        for (const auto& [k, v] : c.extra.items())
            body[k] = v;
        fx(body);
        // Both counts matter: a mark that is drawn but not filed could not be taken away by a
        // cancel.
        EXPECT_EQ(w->ability_events().boss_marks(c.i).size(), c.marks);
        EXPECT_EQ(marks().size(), c.marks);
        // The marks would live on into the next case, so they are removed here and the frame after
        // the loop carries out the deletion.
        for (Node* n : w->ability_events().boss_marks(c.i))
            n->queue_free();
        loop.frame(10);
    }
}

TEST_F(BossEventsTest, TheBossNamesItsSkillAndItsMarksGoWhenCalledOffOrDead) {
    enter_listening();
    boss(900, rel(4, 0));
    // Sent without "ms" to get the default lifetime. The steps below look at about 900 ms, when
    // the mark must still stand, and at about 1100 ms, when it must be gone.
    fx(Json{{"warn", 1}, {"i", 900}, {"x", rel(1, 0).x}, {"y", rel(1, 0).y}});
    EXPECT_EQ(texts(), std::vector<std::string>{Lang::instance().t("Terremoto")});
    EXPECT_EQ(floats()[0]->theme_color("font_color"), BossEvents::NAME_TEXT);
    ASSERT_EQ(marks().size(), 1u);
    // A mark lives its default second, then goes by itself.
    loop.run_for(900, 20);
    EXPECT_EQ(marks().size(), 1u);
    loop.run_for(200, 20);
    EXPECT_TRUE(marks().empty());
    // Called off: the marks go at once, with the word.
    fx(Json{{"warn", 1}, {"i", 900}, {"x", rel(1, 0).x}, {"y", rel(1, 0).y}, {"ms", 5000}});
    // After 2 of 5 seconds the mark cannot have expired by itself, so its end below is the work of
    // the cancel.
    loop.run_for(2000, 20);
    fx(Json{{"cancel", 1}, {"i", 900}});
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(texts().back(), Lang::instance().t("Interrompido!"));
    // Dead: the marks go too.
    fx(Json{{"warn", 1}, {"i", 900}, {"x", rel(1, 0).x}, {"y", rel(1, 0).y}, {"ms", 5000}});
    ASSERT_EQ(marks().size(), 1u);
    // Again 5 seconds were asked for, so a mark missing after one 10 ms frame was taken by the
    // death and not by time.
    push("DIED", Json{{"i", 900}});
    loop.frame(10);
    EXPECT_TRUE(marks().empty());
}

TEST_F(BossEventsTest, ASkillSoundsAndShakesWhenItLands) {
    enter_listening();
    boss(900, rel(3, 0));
    struct Case {
        const char* skill;
        const char* sound;
        bool shake;
    };
    // "desconhecida" is a skill without a sound of its own and falls back to "explosion". The last
    // case is aimed 12 cells away, where the sound is still expected but no shake.
    for (const Case& c :
         {Case{"rajada_bolhas", "slime", true}, Case{"misseis", "explosion", true},
          Case{"lanca_chamas", "explosion", true}, Case{"desconhecida", "explosion", true},
          Case{"pisada_forte", "explosion_big", false}}) {
        SCOPED_TRACE(c.skill);
        played.clear();
        // Far targets are heard but do not shake the camera.
        const Vec2i at = c.shake ? rel(1, 0) : rel(12, 0);
        // Read before the push, so the flight computed below covers the whole wait from sending to
        // landing.
        const int64_t now = Clock::ticks_ms();
        fx(Json{{"boss", c.skill},
                {"i", 900},
                {"x", at.x},
                {"y", at.y},
                {"r", 1},
                {"t", Json::array({my_i})},
                {"els", Json::array()}});
        // The blast starts at the boss, three cells away, while the sound checked further down
        // belongs to the target cell.
        EXPECT_EQ(w->_blast_pos, centre(rel(3, 0)));
        const int64_t flight = w->_blast_at_ms - now;
        // Stops 30 ms before the landing to show that nothing was heard early. A flight of 30 ms
        // or less leaves no room for that check and goes straight on.
        if (flight > 30) {
            loop.run_for(flight - 30, 10);
            EXPECT_TRUE(played.empty());
        }
        // 60 ms carry the clock from 30 ms before the landing to 30 ms past it.
        loop.run_for(60, 10);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].name, c.sound);
        EXPECT_EQ(played[0].at, std::optional<Vec2>(centre(at)));
        float most = 0.0f;
        for (int k = 0; k < 20; ++k) {
            loop.frame(10);
            // The camera's resting offset is taken off, so what remains is the shake alone.
            const Vec2 d = w->camera()->offset() - w->_camera_offset;
            // A shake may pass through zero in a single frame, so the largest offset on either
            // axis over 20 frames is kept.
            most = std::max({most, std::abs(d.x), std::abs(d.y)});
        }
        EXPECT_EQ(most > 0.0f, c.shake);
        EXPECT_LE(most, BossEvents::SHAKE);
        // Gives sound, shake and effects time to end, so nothing of this skill reaches into the
        // next round.
        loop.run_for(3000, 20);
    }
    EXPECT_EQ(BossEvents::sound_of("tres_sopros"), "roar");
    EXPECT_EQ(BossEvents::sound_of("nada"), "explosion");
}

TEST_F(BossEventsTest, ASandStormIsAnnouncedAndHungOnTheOwnView) {
    enter_listening();
    // The feed is looked up by its group and may be absent, in which case the checks on the notice
    // are skipped.
    auto* feed = dynamic_cast<NotifyFeed*>(SceneTree::instance().first_in_group(NotifyFeed::GROUP));
    const size_t lines = feed ? feed->line_count() : 0;
    push("WEATHER", Json{{"kind", "chuva"}, {"dir", "n"}, {"phase", "warn"}});
    // Weather of another kind must not hang a storm on the view, even in its warning phase.
    EXPECT_EQ(w->weather_events().storm(), nullptr);
    push("WEATHER", Json{{"kind", "sandstorm"}, {"dir", "l"}, {"phase", "warn"}, {"ms", 4000}});
    SandStorm* first = w->weather_events().storm();
    ASSERT_NE(first, nullptr);
    // A weak handle to the node. The second push replaces the first storm, after which the raw
    // pointer must not be used, but this handle can still tell whether the node is gone.
    const auto first_life = first->lifetime().watch();
    EXPECT_EQ(first->parent(), w->_me);
    EXPECT_TRUE(first->warning());
    // The push gives milliseconds and the storm keeps seconds: 4000 becomes 4.0.
    EXPECT_DOUBLE_EQ(first->duration(), 4.0);
    if (feed) {
        ASSERT_EQ(feed->line_count(), lines + 1);
        EXPECT_NE(feed->line_text(lines).find(WeatherEvents::notice("l", 4000)), std::string::npos);
    }
    // The screens of these tests speak English.
    EXPECT_EQ(WeatherEvents::notice("l", 4000),
              "Sand storm coming from the east in 4 s! Get behind a rock.");
    // A direction without a wording gives an empty text.
    EXPECT_EQ(WeatherEvents::direction_words("ne"), "");
    // The storm itself replaces the announcement, with its default ten seconds.
    push("WEATHER", Json{{"kind", "sandstorm"}, {"dir", "zz"}});
    SandStorm* second = w->weather_events().storm();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->warning());
    EXPECT_DOUBLE_EQ(second->duration(), 10.0);
    // The replaced node is deleted during a frame, so its end can be checked after this one.
    loop.frame(10);
    EXPECT_TRUE(first_life.expired());
    // Half a second more than the ten seconds of the storm, after which storm() must return null
    // and not a dead node.
    loop.run_for(10500, 50);
    EXPECT_EQ(w->weather_events().storm(), nullptr);
}

}  // namespace
