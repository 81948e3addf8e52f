/*
 * Runs character figures against small costume tables and strips written to disk, then reads back
 * the animation, frame, offset and hand they show. Tables and pictures must exist before a figure
 * or frame set is made, because the loaded tables decide the costume, the costume decides the
 * strips, and frame sets are cached. Figures live under the scene tree's root, and the test loop
 * advances their time in milliseconds. Most expectations therefore rest on arithmetic between
 * frame counts, frames per second and step durations. A closing test walks the real art with the
 * sample table instead of written files.
 */
#include "client/scripts/character_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "client/scripts/appearance_palette.h"
#include "engine/core/scene_tree.h"
#include "engine/render/material.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

constexpr const char* ALL_ACTIONS = R"({"idle": {"fps": 4}, "walk": {"fps": 8},
    "attack": {"fps": 12}, "gather": {"fps": 8}, "shoot": {"fps": 10}, "craft": {"fps": 6},
    "die": {"fps": 6}})";

// The extra text is spliced in right after the actions object, so it must be empty or start with a
// comma.
std::string costume_table(std::string extra = "") {
    return std::string(R"({"costumes": [{"id": "survivor", "file": "survivor"}],
        "default": "survivor", "frame": 32, "actions": )") +
           ALL_ACTIONS + extra + "}";
}

class CharacterSpriteTest : public CharArtFixture {
  protected:
    // A figure of the look, under the tree's root so that it runs with the frames.
    CharacterSprite* figure(const Json& look = Json::object()) {
        // The tree takes ownership here; the pointer handed back does not own the figure and is
        // good only while the tree keeps it.
        auto s = CharacterSprite::create(look);
        return static_cast<CharacterSprite*>(SceneTree::instance().root()->add_child(std::move(s)));
    }
    // Every action of the survivor in the south, north and east, three frames each.
    void full_survivor() {
        // At the table's frame width of 32, 96 columns give three frames. West is left out, so a
        // figure facing west has to show the east strips mirrored.
        strips("survivor", "male", {"idle", "walk", "attack", "gather", "shoot", "craft", "die"},
               {"south", "north", "east"}, 96, 32);
    }
};

// The animation and the index are not checked, so callers assert the frame count before asking for
// a region.
Rect2 region(const SpriteFrames& f, const std::string& anim, int i) {
    return f.animation(anim)->frames[size_t(i)].region;
}

}  // namespace

// The frame width is settled in order: a strip 64 high gets 64 wide frames, then the costume's own
// "frame" counts, then the table's. Leftover columns are dropped, but a strip narrower than two
// frames still gives one.
TEST_F(CharacterSpriteTest, StripsAreCutByHeightCostumeAndTableWithTheDefaultCostumeAsFallback) {
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"},
                             {"id": "mecanico", "file": "mecanico", "frame": 48},
                             {"id": "plain", "file": "plain"}],
               "default": "survivor", "frame": 24,
               "actions": {"idle": {"fps": 4}, "walk": {}, "die": {"fps": 6}},
               "directions": ["south", "east"]})");
    picture("chars/mecanico_male_idle_south.png", 100, 32);  // costume width 48: 2 frames
    picture("chars/mecanico_male_idle_east.png", 256, 64);   // exactly 64 high: 64 wide frames
    picture("chars/survivor_male_walk_south.png", 96, 32);   // stands in, cut at the table's 24
    picture("chars/mecanico_male_die_south.png", 50, 32);    // narrower than two frames: one
    picture("chars/plain_male_idle_south.png", 72, 30);      // no own width: the table's

    const Json mec = CharacterSprite::costume_of({{"costume", "mecanico"}});
    auto f = CharacterSprite::frames_for(mec, "male");
    ASSERT_EQ(f->frame_count("idle_south"), 2);
    EXPECT_EQ(region(*f, "idle_south", 1), Rect2(48, 0, 48, 32));  // 4 columns left over
    EXPECT_FLOAT_EQ(f->animation("idle_south")->fps, 4.0f);
    EXPECT_TRUE(f->animation("idle_south")->loop);
    ASSERT_EQ(f->frame_count("idle_east"), 4);
    EXPECT_EQ(region(*f, "idle_east", 3), Rect2(192, 0, 64, 64));
    // The strip belongs to the default costume, which has no width of its own, so mecanico's 48
    // does not apply: 96 / 24 = 4 frames, the final one starting at 3 x 24 = 72.
    ASSERT_EQ(f->frame_count("walk_south"), 4);
    EXPECT_EQ(region(*f, "walk_south", 3), Rect2(72, 0, 24, 32));
    // The table's walk entry is empty, so the rate comes from the built-in constant.
    EXPECT_FLOAT_EQ(f->animation("walk_south")->fps, CharacterSprite::WALK_FPS);
    ASSERT_EQ(f->frame_count("die_south"), 1);
    EXPECT_FALSE(f->animation("die_south")->loop);
    // Neither costume has these: no animation at all.
    EXPECT_FALSE(f->has_animation("walk_east"));
    EXPECT_FALSE(f->has_animation("idle_west"));
    // The set is shared by everyone of that costume and sex.
    EXPECT_EQ(CharacterSprite::frames_for(mec, "male"), f);

    auto plain =
        CharacterSprite::frames_for(CharacterSprite::costume_of({{"costume", "plain"}}), "male");
    ASSERT_EQ(plain->frame_count("idle_south"), 3);
    EXPECT_EQ(region(*plain, "idle_south", 2), Rect2(48, 0, 24, 30));
}

TEST_F(CharacterSpriteTest, WithoutAnyFrameWidthStripsAreCutAt32) {
    // Neither the costume nor the table names a "frame" here, and "default" and "directions" are
    // absent too.
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"}], "actions": {"idle": {}}})");
    picture("chars/survivor_female_idle_north.png", 100, 40);
    auto f = CharacterSprite::frames_for(CharacterSprite::costume_of({}), "female");
    // 100 / 32 gives 3 whole frames, with 4 columns left over. The height of 40 goes into the
    // region unchanged.
    ASSERT_EQ(f->frame_count("idle_north"), 3);
    EXPECT_EQ(region(*f, "idle_north", 2), Rect2(64, 0, 32, 40));
    // The male set is another set: it has no strips.
    EXPECT_FALSE(CharacterSprite::frames_for(CharacterSprite::costume_of({}), "male")
                     ->has_animation("idle_north"));
}

TEST_F(CharacterSpriteTest, ACostumeWithoutStripsShowsThePlaceholderAndNothingBreaksWithoutIt) {
    tables(costume_table());
    picture("chars/survivor_test.png", 32, 32);
    auto f = CharacterSprite::frames_for(CharacterSprite::costume_of({}), "male");
    EXPECT_EQ(f->animation_names(), std::vector<std::string>{"idle_south"});
    ASSERT_EQ(f->frame_count("idle_south"), 1);
    EXPECT_EQ(f->animation("idle_south")->frames[0].texture->width(), 32);

    // With no placeholder either, the figure still takes every request.
    std::filesystem::remove(root() / "client/assets/chars/survivor_test.png");
    // Frame sets are cached, so without this the figure would still get the placeholder from the
    // set built above, although its file is gone.
    CharacterSprite::_forget_caches();
    GameData::instance().load();
    CharacterSprite* s = figure();
    s->walk("w", 0.3);
    s->attack({4, 0});
    s->die();
    loop->run_for(500);
    EXPECT_EQ(s->animation(), "idle_south");
    // This is the fallback point reported whenever the current frame has no hand entry.
    EXPECT_EQ(s->hand_position(), Vec2(0, -4));
}

TEST_F(CharacterSpriteTest, CostumeChoiceByPreviewDefaultAndVocation) {
    const char* list = R"([{"id": "survivor", "file": "survivor"},
        {"id": "mecanico", "file": "mecanico", "vocation": "mecanico"},
        {"id": "mec_b", "file": "mec_b", "vocation": "mecanico"},
        {"id": "cientista", "file": "cientista", "vocation": "cientista"}])";
    struct Case {
        const char* preview;
        const char* look;
        const char* id;
    };
    // The rows fix the order of choice: the preview costume first, unless the look is an NPC's,
    // then the look's own costume, then its vocation, then the default. A vocation no costume
    // carries, or an unknown costume id, ends at the default.
    for (Case c : std::initializer_list<Case>{
             {"", "{}", "survivor"},
             {"", R"({"vocation": "mecanico"})", "mec_b"},  // the final match wins
             {"", R"({"vocation": "medico"})", "survivor"},
             {"", R"({"costume": "cientista", "vocation": "mecanico"})", "cientista"},
             {"", R"({"costume": "nope"})", "survivor"},
             {"cientista", R"({"vocation": "mecanico"})", "cientista"},
             {"cientista", R"({"costume": "mecanico"})", "cientista"},
             {"cientista", R"({"npc": true, "vocation": "mecanico"})", "mec_b"},
             {"cientista", R"({"npc": true, "costume": "mecanico"})", "mecanico"},
         }) {
        SCOPED_TRACE(testing::Message() << c.preview << " " << c.look);
        // The tables are loaded again for each row because the preview costume is part of the
        // table, not of the look.
        tables(std::string(R"({"default": "survivor", "preview_costume": ")") + c.preview +
               R"(", "costumes": )" + list + "}");
        EXPECT_EQ(jstr(CharacterSprite::costume_of(Json::parse(c.look)), "id"), c.id);
    }

    // An unknown costume takes the default's final entry; a default that is missing from the
    // list gives the built-in survivor.
    tables(R"({"default": "survivor", "costumes": [{"id": "survivor", "file": "a"},
                                                    {"id": "survivor", "file": "b"}]})");
    EXPECT_EQ(jstr(CharacterSprite::costume_of({{"costume", "nope"}}), "file"), "b");
    // Without a costume in the look the first entry of the default id is taken. With a duplicated
    // id the two paths therefore differ: "b" above for the unknown costume, "a" here.
    EXPECT_EQ(jstr(CharacterSprite::costume_of(Json::object()), "file"), "a");
    EXPECT_EQ(CharacterSprite::_default_file(), "a");
    tables(R"({"default": "ghost", "costumes": [{"id": "mecanico", "file": "mecanico"}]})");
    // The comparison covers the whole entry, so the built-in survivor must also carry "palette":
    // true, which keeps its recolouring on.
    EXPECT_EQ(CharacterSprite::costume_of({{"costume", "nope"}}),
              Json::parse(R"({"id": "survivor", "file": "survivor", "palette": true})"));
    EXPECT_EQ(CharacterSprite::_default_file(), "survivor");
}

TEST_F(CharacterSpriteTest,
       HighResolutionStripsDrawAtHalfScaleWithoutPaletteAndWithTheirOwnOffset) {
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"},
                             {"id": "cientista", "file": "cientista"},
                             {"id": "largo", "file": "largo", "frame": 48, "palette": false}],
               "default": "survivor", "frame": 32, "hires_scale": 0.5,
               "show_held_item": true, "actions": {"idle": {}}})",
           "{}",
           R"({"items": [{"id": "faca", "family": "faca"}, {"id": "fuzil", "family": "fuzil"}]})");
    // The height of 64 is what marks this strip as high resolution: 128 columns make two 64 px
    // frames, although the table says 32.
    picture("chars/cientista_male_idle_south.png", 128, 64);
    picture("chars/survivor_male_idle_south.png", 64, 32);
    picture("chars/largo_male_idle_south.png", 96, 48);
    picture("items/faca.png", 16, 16);
    picture("items/fuzil.png", 16, 16);
    // Both figures get the same hand points, given on the 32 px grid whatever the resolution of
    // the strip.
    for (const char* file : {"cientista", "survivor"})
        write_file(std::string("client/assets/chars/") + file + "_male_hands.json",
                   R"({"idle_south": [[20, 20], [20, 20]]})");

    CharacterSprite* hi = figure({{"costume", "cientista"}});
    EXPECT_TRUE(CharacterSprite::_is_hires(*hi->sprite_frames()));
    EXPECT_EQ(hi->scale(), Vec2(0.5f, 0.5f));
    // Half of 64 px at scale 0.5 is 16, so the frame's bottom already lies 16 px below the origin
    // and needs no lift.
    EXPECT_EQ(hi->offset(), Vec2(0, 0));
    // The costume's entry does not set "palette" to false; being high resolution is enough to go
    // without the material.
    EXPECT_EQ(hi->material(), nullptr);
    hi->set_held("faca");
    EXPECT_TRUE(hi->held_picture()->is_visible());
    EXPECT_FLOAT_EQ(hi->held_picture()->scale().x, 0.68f);
    // The hand of the 32-pixel grid lands at the same place on screen: (20.5 - 16) x 2 x 0.5.
    EXPECT_EQ(hi->hand_position(), Vec2(4.5f, 4.5f));

    CharacterSprite* lo = figure();
    EXPECT_FALSE(CharacterSprite::_is_hires(*lo->sprite_frames()));
    EXPECT_EQ(lo->scale(), Vec2(1, 1));
    ASSERT_NE(lo->material(), nullptr);
    EXPECT_EQ(lo->material()->shader(), "palette_swap");

    // A wider ordinary costume is lifted so that its frame's bottom stays 16 px below the
    // origin; "palette" false leaves it in its own colours.
    CharacterSprite* wide = figure({{"costume", "largo"}});
    // A frame 48 high reaches 24 px below its centre, and 24 - 8 = 16.
    EXPECT_EQ(wide->offset(), Vec2(0, -8));
    EXPECT_EQ(wide->material(), nullptr);

    // A long weapon is drawn bigger, and the same size on screen on both kinds of figure.
    hi->set_held("fuzil");
    lo->set_held("fuzil");
    // The figure's own scale applies on top of the picture's: 1.0 x 0.5 here equals 0.5 x 1 on the
    // ordinary figure.
    EXPECT_FLOAT_EQ(hi->held_picture()->scale().x, 1.0f);
    EXPECT_FLOAT_EQ(lo->held_picture()->scale().x, 0.5f);
}

TEST_F(CharacterSpriteTest, PosePrecedenceDieOneShotWalkCraftIdle) {
    tables(costume_table());
    full_survivor();
    CharacterSprite* s = figure();
    EXPECT_EQ(s->animation(), "idle_south");

    s->set_crafting(true);
    EXPECT_EQ(s->animation(), "craft_south");
    s->walk("s", 0.3);  // walking clears the craft flag...
    EXPECT_EQ(s->animation(), "walk_south");
    s->set_crafting(true);  // ...and outranks it
    EXPECT_EQ(s->animation(), "walk_south");
    s->attack({0, 5});  // a one-shot outranks the walk
    EXPECT_EQ(s->animation(), "attack_south");
    EXPECT_EQ(s->one_shot(), "attack");
    s->set_crafting(false);  // no pose change while a one-shot is under way
    EXPECT_EQ(s->animation(), "attack_south");
    s->die();  // death outranks everything
    EXPECT_EQ(s->animation(), "die_south");
    EXPECT_TRUE(s->is_dead());
    s->walk("e", 0.3);  // a step clears the dead flag but the death pose stays
    EXPECT_FALSE(s->is_dead());
    EXPECT_EQ(s->animation(), "die_south");
    // Three frames at 6 per second take 500 ms, so 700 ms is well past the end. The walk's 0.36 s
    // has run out by then too.
    loop->run_for(700);  // "die" finishes and holds its final frame
    EXPECT_EQ(s->animation(), "die_south");
    EXPECT_EQ(s->frame(), 2);
    s->reset_pose();
    // The step taken during the death pose still set the direction, which shows only now that the
    // pose is released.
    EXPECT_EQ(s->animation(), "idle_east");
    s->set_crafting(true);
    EXPECT_EQ(s->animation(), "craft_east");
    s->die();
    // The flag was set just before the death, so it is die() that clears it.
    EXPECT_FALSE(s->is_crafting());
    s->set_crafting(true);  // never on a dead figure
    EXPECT_FALSE(s->is_crafting());
}

TEST_F(CharacterSpriteTest, AOneShotEndsBackInThePoseOfTheMoment) {
    tables(costume_table());
    full_survivor();
    CharacterSprite* s = figure();
    s->gather({-6, 1});
    EXPECT_EQ(s->dir, "w");
    // With no west strips, the direction stays "w" while the east animation is shown flipped.
    EXPECT_EQ(s->animation(), "gather_east");
    EXPECT_TRUE(s->is_flipped_h());
    loop->run_for(500);  // three frames at 8 per second
    EXPECT_EQ(s->one_shot(), "");
    EXPECT_EQ(s->animation(), "idle_east");
    EXPECT_TRUE(s->is_flipped_h());
}

TEST_F(CharacterSpriteTest, WalkSpeedFitsTwoFramesPerStepWithinItsClamp) {
    tables(costume_table());
    full_survivor();
    struct Case {
        double duration;
        float speed;
    };
    // The speed is 2 frames / duration / 8 fps, held within 0.3 to 3. A step of 0.25 s needs 8
    // fps, hence 1.0; 0.02 s would need 12.5 times and 5 s only 0.05 times. Zero, negative and NaN
    // durations count as the fastest; NaN needs care because ordered comparisons with it are
    // false.
    for (Case c : std::initializer_list<Case>{{0.3, 2.0f / 0.3f / 8.0f},
                                              {0.25, 1.0f},
                                              {0.02, 3.0f},  // faster than the clamp
                                              {0.0, 3.0f},
                                              {-1.0, 3.0f},
                                              {5.0, 0.3f},  // slower than the clamp
                                              {std::nan(""), 3.0f}}) {
        SCOPED_TRACE(c.duration);
        CharacterSprite* s = figure();
        s->walk("s", c.duration);
        EXPECT_NEAR(s->speed_scale(), c.speed, 1e-4);
        s->queue_free();
    }
}

TEST_F(CharacterSpriteTest, StepsInARowNeverFallBackToIdle) {
    tables(costume_table());
    full_survivor();
    CharacterSprite* s = figure();
    std::vector<std::string> shown;
    // Connected after the figure exists and before the first step, so the list holds only changes
    // made by walking, not the starting idle.
    s->animation_changed.connect([&] { shown.push_back(s->animation()); });
    s->walk("e", 0.3);
    loop->run_for(336);  // inside the 0.06 s margin after the step
    EXPECT_TRUE(s->is_walking());
    s->walk("e", 0.3);
    loop->run_for(336);
    s->walk("s", 0.3);
    // The second step east adds no entry, since its animation was already running, and no idle
    // appears between the steps. An idle shown for even one frame would be listed here.
    EXPECT_EQ(shown, (std::vector<std::string>{"walk_east", "walk_south"}));
    // The step lasts 0.3 s and its margin 0.06 s, so 400 ms is past both.
    loop->run_for(400);  // past the last step's margin
    EXPECT_EQ(s->animation(), "idle_south");
    // The walk's speed factor must not carry over, or the idle animation would run at the pace of
    // the final step.
    EXPECT_FLOAT_EQ(s->speed_scale(), 1.0f);
}

TEST_F(CharacterSpriteTest, TurningMidWalkKeepsTheStepPhase) {
    tables(costume_table());
    strips("survivor", "male", {"idle"}, {"south"}, 32, 32);
    strips("survivor", "male", {"walk"}, {"south", "east"}, 128, 32);  // four frames
    strips("survivor", "male", {"walk"}, {"north"}, 64, 32);           // two frames
    CharacterSprite* s = figure();
    // Two frames in 4 s would be a factor of 0.0625, which the clamp raises to 0.3; 0.3 x 8 gives
    // the 2.4. After 1.3 s that makes 3.12 frames, so frame 3 is showing.
    s->walk("s", 4.0);  // speed 0.3: 2.4 frames per second
    loop->run_for(1300);
    ASSERT_EQ(s->frame(), 3);
    s->walk("n", 4.0);  // shorter strip: its final frame
    EXPECT_EQ(s->animation(), "walk_north");
    EXPECT_EQ(s->frame(), 1);
    // The phase is taken from the frame now shown, so it stays at 1 and does not return to the 3
    // reached before the short strip.
    s->walk("e", 4.0);
    EXPECT_EQ(s->animation(), "walk_east");
    EXPECT_EQ(s->frame(), 1);
    s->walk("w", 4.0);  // the same animation mirrored: keeps running
    EXPECT_EQ(s->animation(), "walk_east");
    EXPECT_TRUE(s->is_flipped_h());
    EXPECT_EQ(s->frame(), 1);
}

TEST_F(CharacterSpriteTest, OneShotsTurnTowardTheTargetUnlessWalkingAndFaceWaitsForTheStep) {
    tables(costume_table());
    full_survivor();
    CharacterSprite* s = figure();
    struct Case {
        Vec2 toward;
        const char* dir;
    };
    for (Case c : std::initializer_list<Case>{{{3, -3}, "n"},  // equal: vertical
                                              {{3, 2}, "e"},
                                              {{-4, 1}, "w"},
                                              {{1, 5}, "s"},
                                              {{0.05f, 0.05f}, "s"}}) {  // too short: no turn
        SCOPED_TRACE(testing::Message() << c.toward.x << "," << c.toward.y);
        // Each row starts without a one-shot under way, and facing south, so the direction read
        // afterwards comes from this shot alone. South is also what the row with the too short
        // vector must keep.
        s->reset_pose();
        s->dir = "s";
        s->shoot(c.toward);
        EXPECT_EQ(s->dir, c.dir);
        EXPECT_EQ(s->one_shot(), "shoot");
    }
    s->reset_pose();
    s->walk("s", 1.0);
    // The target lies to the east, but a walking figure keeps the direction of its step.
    s->attack({5, 0});
    EXPECT_EQ(s->dir, "s");
    s->face("e");
    EXPECT_EQ(s->dir, "s");
    // This outlasts the 1 s step and its 0.06 s margin, after which turning is allowed again.
    loop->run_for(1200);
    s->face("e");
    EXPECT_EQ(s->dir, "e");
    EXPECT_EQ(s->animation(), "idle_east");
}

TEST_F(CharacterSpriteTest, AnAttackOnADeadFigureOnlyLunges) {
    tables(costume_table());
    full_survivor();
    CharacterSprite* s = figure();
    s->die();
    // The death animation takes 500 ms, so the figure is already holding its last frame when the
    // attack comes.
    loop->run_for(600);
    const std::string anim = s->animation();
    const int frame = s->frame();
    s->attack({10, 0});
    EXPECT_EQ(s->animation(), anim);
    EXPECT_EQ(s->frame(), frame);
    EXPECT_EQ(s->one_shot(), "die");
    float furthest = 0;
    // Twenty frames of 10 ms cover the whole lunge, out and back; the loop keeps the largest
    // offset seen on the way.
    for (int i = 0; i < 20; ++i) {
        loop->frame(10);
        furthest = std::max(furthest, s->offset().x);
    }
    // The lunge is about 4 px although the target is 10 away. The tolerance allows for the peak
    // falling between two sampled frames.
    EXPECT_NEAR(furthest, 4.0f, 0.6f);
    EXPECT_EQ(s->offset(), s->base_offset());
}

TEST_F(CharacterSpriteTest, OnlyIdleStripsShowIdleSouthMirroredWhenFacingWest) {
    tables(costume_table());
    strips("survivor", "male", {"idle"}, {"south", "east"}, 64, 32);
    CharacterSprite* s = figure();
    s->walk("w", 0.3);
    // An idle_east strip exists, yet a missing walk falls back to the south idle, so mirroring is
    // the only sign of the direction.
    EXPECT_EQ(s->animation(), "idle_south");
    EXPECT_TRUE(s->is_flipped_h());
    s->walk("e", 0.3);
    EXPECT_EQ(s->animation(), "idle_south");
    EXPECT_FALSE(s->is_flipped_h());
}

TEST_F(CharacterSpriteTest, HandsMirrorWithTheFigureAndOwnWestStripsMirrorTheEastList) {
    tables(costume_table(R"(, "show_held_item": true)"), "{}",
           R"({"items": [{"id": "faca", "family": "faca"}]})");
    strips("survivor", "male", {"idle", "walk"}, {"south", "east"}, 64, 32);
    strips("survivor", "male", {"attack"}, {"east", "west"}, 96, 32);
    picture("items/faca.png", 16, 16);
    // Only east lists are given, and each has two entries, while the attack strips have three
    // frames.
    write_file("client/assets/chars/survivor_male_hands.json",
               R"({"walk_east": [[20, 18], [22, 19]], "attack_east": [[24, 10], [25, 12]]})");
    CharacterSprite* s = figure();
    s->set_held("faca");

    s->walk("e", 1.0);
    // A hand point is the centre of its pixel measured from the middle of the 32 px frame: 20 +
    // 0.5 - 16 = 4.5 and 18 + 0.5 - 16 = 2.5.
    EXPECT_EQ(s->hand_position(), Vec2(4.5f, 2.5f));
    EXPECT_TRUE(s->held_picture()->is_visible());
    // The knife's picture sits 3 px above the hand point: 2.5 - 3 = -0.5.
    EXPECT_EQ(s->held_picture()->position(), Vec2(4.5f, -0.5f));
    EXPECT_FALSE(s->held_picture()->is_flipped_h());

    s->walk("w", 1.0);  // walk_east drawn mirrored: the hand goes with it
    EXPECT_EQ(s->animation(), "walk_east");
    EXPECT_TRUE(s->is_flipped_h());
    EXPECT_EQ(s->hand_position(), Vec2(-4.5f, 2.5f));
    EXPECT_TRUE(s->held_picture()->is_flipped_h());

    loop->run_for(1200);
    s->attack({-5, 0});  // an own west strip, no west list: the east list with x mirrored
    EXPECT_EQ(s->animation(), "attack_west");
    EXPECT_FALSE(s->is_flipped_h());
    // The strip itself is not flipped, so the point is mirrored within the frame instead: column
    // 24 becomes 31 - 24 = 7, whose centre is 7.5. The row stays at 10.
    EXPECT_EQ(s->hand_position(), Vec2(7.5f - 16.0f, 10.5f - 16.0f));
    // Swing angle of frame 0, unmirrored.
    EXPECT_NEAR(s->held_picture()->rotation(), -55.0f * std::numbers::pi_v<float> / 180.0f, 1e-5);

    // Two hand entries on a three-frame strip: no hand on the third.
    s->set_frame(2);
    // Setting the frame moves the hand at once, without waiting for the loop to run.
    EXPECT_FALSE(s->held_picture()->is_visible());
    EXPECT_EQ(s->hand_position(), Vec2(0, -4));

    // South has no list at all.
    loop->run_for(600);
    // The attack's three frames at 12 per second take 250 ms, so it is over and the idle pose
    // follows the new direction.
    s->face("s");
    EXPECT_EQ(s->animation(), "idle_south");
    EXPECT_FALSE(s->held_picture()->is_visible());
    EXPECT_EQ(s->hand_position(), Vec2(0, -4));
}

TEST_F(CharacterSpriteTest, WeaponOnAttackShowsOnlyWhileAttackingOrShooting) {
    tables(costume_table(R"(, "show_held_item": false, "show_weapon_on_attack": true)"), "{}",
           R"({"items": [{"id": "pistola", "family": "pistola"}]})");
    full_survivor();
    picture("items/pistola.png", 20, 10);
    const std::string every_frame = R"([[20, 18], [21, 18], [22, 18]])";
    std::string hands = "{";
    // While the text is only the opening brace its size is 1, which keeps the comma away from the
    // first entry.
    for (const char* a : {"idle", "walk", "attack", "gather", "shoot", "craft"})
        hands += std::string(hands.size() > 1 ? "," : "") + "\"" + a + "_east\": " + every_frame;
    write_file("client/assets/chars/survivor_male_hands.json", hands + "}");
    CharacterSprite* s = figure();
    s->dir = "e";
    s->set_held("pistola");
    s->reset_pose();
    // The idle strip does have a hand entry, so it is the table's switch that hides the pistol,
    // not a missing hand. The same holds for gather below.
    EXPECT_FALSE(s->held_picture()->is_visible());
    s->gather({5, 0});
    EXPECT_FALSE(s->held_picture()->is_visible());
    loop->run_for(600);
    s->attack({5, 0});
    EXPECT_TRUE(s->held_picture()->is_visible());
    loop->run_for(600);
    EXPECT_FALSE(s->held_picture()->is_visible());  // back to idle

    s->shoot({5, 0});
    ASSERT_TRUE(s->held_picture()->is_visible());
    EXPECT_NEAR(s->held_picture()->rotation(), 22.0f * std::numbers::pi_v<float> / 180.0f, 1e-5);
    // The direction decides which side of the hand the muzzle lies on; the shot to the west below
    // expects the opposite order.
    EXPECT_GT(s->muzzle_position().x, s->hand_position().x);  // the barrel points forward
    s->reset_pose();
    s->dir = "w";
    s->shoot({-5, 0});
    EXPECT_TRUE(s->held_picture()->is_flipped_h());
    EXPECT_LT(s->muzzle_position().x, s->hand_position().x);

    // With neither switch the item never gets a picture.
    CharacterSprite::_forget_caches();
    tables(costume_table(), "{}", R"({"items": [{"id": "pistola", "family": "pistola"}]})");
    CharacterSprite* plain = figure();
    plain->set_held("pistola");
    plain->shoot({5, 0});
    // The item is still remembered as held; only its picture is left out, although the file
    // exists.
    EXPECT_EQ(plain->held(), "pistola");
    EXPECT_EQ(plain->held_picture()->texture(), nullptr);
    EXPECT_FALSE(plain->held_picture()->is_visible());
}

TEST_F(CharacterSpriteTest, BrokenHandFilesAndHostileTablesGiveEmptyHandsAndDefaults) {
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"},
                             {"id": "bad", "file": "../etc"}, {"id": "x", "frame": -5}],
               "frame": "wide", "hires_scale": 0, "actions": [1, 2], "directions": 7})");
    write_file("client/assets/chars/survivor_male_hands.json", "[1, 2");
    // A well-formed hand list lies where the "../etc" name would lead, so the empty result below
    // shows that it was not used.
    write_file("client/assets/chars/../etc_male_hands.json", R"({"idle_south": [[1, 1]]})");
    auto hands = CharacterSprite::hands_for(CharacterSprite::costume_of({{"costume", "bad"}}), "male");
    EXPECT_TRUE(hands->is_object());
    EXPECT_TRUE(hands->empty());
    // "actions" not an object and "directions" not a list: the defaults.
    strips("survivor", "male", {"idle", "walk", "attack"}, {"south", "north", "east", "west"}, 64,
           32);
    auto f = CharacterSprite::frames_for(CharacterSprite::costume_of({{"costume", "x"}}), "male");
    // Three actions in four directions have strips, which makes 12. The costume names no file, so
    // these come from the default survivor.
    EXPECT_EQ(f->animation_names().size(), 12u);
    // Neither -5 nor "wide" is a usable width, so the cut falls back to 32: 64 / 32 = 2.
    EXPECT_EQ(f->frame_count("walk_west"), 2);
}

// Uses no fixture, so the loop, the caches and the loaded tables are handled by hand, and the
// pictures are those of the project and not of a temporary root.
TEST(CharacterSpriteArt, TheGeneratedArtCoversEveryActionAndDirectionOfTheSampleTable) {
    TestLoop loop;
    CharacterSprite::_forget_caches();
    GameData::instance().load();
    const Json& t = GameData::instance().costumes;
    for (const char* sex : {"male", "female"}) {
        for (const Json& costume : jarr(t, "costumes")) {
            SCOPED_TRACE(jstr(costume, "id") + " " + sex);
            auto f = CharacterSprite::frames_for(costume, sex);
            // In the sample table cientista is the one costume drawn at high resolution, for both
            // sexes.
            EXPECT_EQ(CharacterSprite::_is_hires(*f), jstr(costume, "id") == "cientista");
            const Json& hands = *CharacterSprite::hands_for(costume, sex);
            EXPECT_FALSE(hands.empty());
            for (auto it = jobj(t, "actions").begin(); it != jobj(t, "actions").end(); ++it) {
                for (const Json& d : jarr(t, "directions")) {
                    const std::string anim = it.key() + "_" + as_str(d);
                    ASSERT_TRUE(f->has_animation(anim)) << anim;
                    EXPECT_GE(f->frame_count(anim), 3) << anim;
                    // A list may be shorter than its strip, since frames without an entry simply
                    // have no hand, but a longer one would name frames that do not exist.
                    EXPECT_LE(jarr(hands, anim).size(), size_t(f->frame_count(anim))) << anim;
                }
            }
        }
    }
    // The caches and tables are shared by the whole process, so they are emptied to keep this art
    // out of the tests that follow.
    CharacterSprite::_forget_caches();
    GameData::instance().reset();
}
