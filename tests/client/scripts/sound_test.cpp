/*
 * Drives Sound through its static calls and reads the outcome from the recording device: which
 * voice started or stopped, with what level, pitch and file. Time moves only when a test runs
 * frames, so the 60 ms hold on a name and the 1.5 s music fade are checked to the millisecond. The
 * first sound of a test needs settle, because the players join the tree at the end of the frame;
 * later ones are recorded at once. Settings pass through a user file, and reset makes Sound read
 * it again.
 */
#include "client/scripts/sound.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

#include "client/core/game_data.h"
#include "engine/audio/audio_player.h"
#include "engine/core/clock.h"
#include "engine/io/settings.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

using SoundTest = SoundFixture;

}  // namespace

TEST_F(SoundTest, TwelveVoicesTakenInTurnAndTheThirteenthCutsOffTheFirst) {
    // At 2 s the tone outlasts the 12 x 60 ms needed to fill the voices, so none is free for the
    // thirteenth play.
    put_sfx("long", 1, 2.0);
    for (int i = 0; i < Sound::VOICES; ++i) {
        Sound::play("long");
        settle();
        // The same name is held back for 60 ms, so a shorter step would swallow plays.
        loop.frame(60);
    }
    auto all = plays();
    ASSERT_EQ(all.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)].voice, i);
    ASSERT_TRUE(rec->voice(0).playing);  // 2 s of sound, 720 ms in

    // Emptying the record leaves just the two events of the next call: voice 0 is stopped first,
    // then started again.
    rec->clear_events();
    Sound::play("long");
    ASSERT_EQ(rec->events().size(), 2u);
    EXPECT_FALSE(rec->events()[0].play);
    EXPECT_EQ(rec->events()[0].voice, 0);
    EXPECT_TRUE(rec->events()[1].play);
    EXPECT_EQ(rec->events()[1].voice, 0);
    // Reused, never made: 12 voices and 2 music players, whatever the number of sounds.
    for (int i = 0; i < 40; ++i) {
        loop.frame(60);
        Sound::play("long");
    }
    // The music players count as voices of the device too, hence 14 and not 12.
    EXPECT_EQ(rec->voice_count(), 14);
}

TEST_F(SoundTest, SameNameIsHeldBackFor60MsAndOtherNamesAreNot) {
    put_sfx("hurt", 1);
    put_sfx("miss", 1);
    Sound::play("hurt");
    settle();
    ASSERT_EQ(plays().size(), 1u);
    loop.frame(30);
    Sound::play("miss");  // another name is not held back
    // 30 + 29 ms since the first start, one short of the limit.
    loop.frame(29);
    Sound::play("hurt");  // 59 ms
    EXPECT_EQ(plays().size(), 2u);
    loop.frame(1);
    // The limit itself is enough: at exactly 60 ms the name may start again.
    Sound::play("hurt");  // 60 ms
    ASSERT_EQ(plays().size(), 3u);
    EXPECT_NE(plays().back().stream.find("hurt_1.ogg"), std::string::npos);
    // A sound that was held back does not move the start time.
    loop.frame(59);
    Sound::play("hurt");
    EXPECT_EQ(plays().size(), 3u);
    // This makes 60 ms since the last real start. Had the refused call a moment ago been counted,
    // only 1 ms would have passed and the play below would be refused as well.
    loop.frame(1);
    Sound::play("hurt");
    EXPECT_EQ(plays().size(), 4u);
}

TEST_F(SoundTest, VariantsAreNumberedFromOneAndStopAtTheFirstGap) {
    put_sfx("two", 1);
    put_sfx("two", 2);
    put_sfx("gap", 1);
    put_sfx("gap", 3);
    // Ten files are written, but the search ends at number 9, so the tenth must never be heard.
    for (int i = 1; i <= 10; ++i)
        put_sfx("many", i);
    put_sfx("late", 2);  // no number 1: no variant at all
    // Sixty random picks of nine would now and then miss one: the same picks on every run.
    Random::shared().seed(11);

    std::map<std::string, std::set<std::string>> seen;
    // With even picks, one given variant of nine stays unheard in sixty rounds with a chance of
    // (8/9)^60, about 0.09 percent.
    for (int i = 0; i < 60; ++i) {
        // All six names are played in the same frame, which works because the hold applies to each
        // name separately.
        for (const char* n : {"two", "gap", "many", "late", "none", ""}) {
            Sound::play(n);
            settle();
        }
        loop.frame(60);
    }
    // Groups the recorded files by sound name, the part between the last slash and the next
    // underscore: a path ending in /two_1.ogg goes under "two" as "two_1.ogg". The search for the
    // underscore begins at the last slash, so one in a folder name does no harm.
    for (const auto& e : plays())
        seen[e.stream.substr(e.stream.rfind('/') + 1,
                             e.stream.find('_', e.stream.rfind('/')) - e.stream.rfind('/') - 1)]
            .insert(e.stream.substr(e.stream.rfind('/') + 1));
    EXPECT_EQ(seen["two"], (std::set<std::string>{"two_1.ogg", "two_2.ogg"}));
    // Number 2 is missing, so the search stops there and number 3 is not found although the file
    // exists.
    EXPECT_EQ(seen["gap"], (std::set<std::string>{"gap_1.ogg"}));
    EXPECT_EQ(seen["many"].size(), 9u);
    EXPECT_FALSE(seen["many"].count("many_10.ogg"));
    // Uses count because the index operator would add an empty entry for the name.
    EXPECT_FALSE(seen.count("late"));
    EXPECT_FALSE(seen.count("none"));
    // An ability without a sound plays nothing.
    EXPECT_EQ(Sound::ability_sound("no_such_ability"), "");

    // Looked up once per run: a file added later is not seen.
    put_sfx("gap", 2);
    loop.frame(60);
    rec->clear_events();
    // If the new file were known, thirty even picks would miss it with a chance of about one in a
    // billion.
    for (int i = 0; i < 30; ++i) {
        Sound::play("gap");
        loop.frame(60);
    }
    for (const auto& e : plays())
        EXPECT_NE(e.stream.find("gap_1.ogg"), std::string::npos);
}

TEST_F(SoundTest, NamesThatAreNotPlainWordsNeverReachAPath) {
    put_sfx("ok", 1);
    // A real sound outside the effects folder, so that a name climbing out of it has a target.
    put_data("secret_1.ogg", OggMaker::tone(0.2));
    // Path separators, a space and a line break each rule a name out, even where it begins with
    // the existing "ok".
    for (const char* n : {"../../secret", "ok/../ok", "ok 1", "ok\n"}) {
        Sound::play(n);
        settle();
        loop.frame(60);
    }
    EXPECT_TRUE(plays().empty());
}

TEST_F(SoundTest, DistanceLowersTheLevelAndBeyondHearingNothingIsRecorded) {
    put_sfx("hit", 1);
    Sound::play("hit", Vec2{100, 100});  // no listener: full level
    settle();
    ASSERT_EQ(plays().size(), 1u);
    // Volume 0.8 is a factor, in decibels 20 x log10(0.8), or about -1.94.
    EXPECT_NEAR(plays().back().gain_db, sfx_db(0.8), 1e-6);

    Sound::listener = Vec2{1000, 500};
    struct Case {
        Vec2 at;
        double loss_db;
    };
    // The loss is 1.4 dB for every 32 px: 160 px gives 5 x 1.4 = 7, and 448 px, the last distance
    // still heard, gives 14 x 1.4 = 19.6. The final case is a diagonal: 192 and 256 make 320 px,
    // so 10 x 1.4.
    for (auto c : {Case{{1000, 500}, 0.0}, Case{{1000 + 160, 500}, 7.0},
                   Case{{1000, 500 - 448}, 19.6}, Case{{1000 + 192, 500 + 256}, 1.4 * 10}}) {
        loop.frame(60);
        // The -2 dB of the call is added to the volume level, and the distance loss is taken off
        // the sum.
        Sound::play("hit", c.at, -2.0);
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_NEAR(plays().back().gain_db, sfx_db(0.8, -2.0) - c.loss_db, 1e-4);
    }
    // 449 px: not played and not counted as started, so a nearer one plays at once.
    loop.frame(60);
    const size_t before = plays().size();
    Sound::play("hit", Vec2{1000 + 449, 500});
    EXPECT_EQ(plays().size(), before);
    // No frame is run since the refused call; had that one been noted as a start, the 60 ms hold
    // would block this one.
    Sound::play("hit", Vec2{1000 + 32, 500});
    ASSERT_EQ(plays().size(), before + 1);
    EXPECT_NEAR(plays().back().gain_db, sfx_db(0.8) - 1.4, 1e-4);
    // A sound without a position is never attenuated.
    loop.frame(60);
    // The listener is still set, so the full level comes from the missing position.
    Sound::play("hit");
    EXPECT_NEAR(plays().back().gain_db, sfx_db(0.8), 1e-6);
}

TEST_F(SoundTest, PitchStaysWithinTheJitter) {
    put_sfx("hit", 1);
    struct Case {
        double jitter;
    };
    for (auto c : {Case{0.08}, Case{0.3}, Case{0.0}}) {
        SCOPED_TRACE(c.jitter);
        // Each jitter is judged by its own plays, so those of the case before are dropped.
        rec->clear_events();
        // Both start beyond any pitch expected here, so the first play replaces them.
        double lo = 2, hi = 0;
        for (int i = 0; i < 200; ++i) {
            Sound::play("hit", std::nullopt, 0.0, c.jitter);
            settle();
            loop.frame(60);
        }
        for (const auto& e : plays()) {
            lo = std::min(lo, e.pitch);
            hi = std::max(hi, e.pitch);
        }
        // The small slack covers rounding. For jitter 0 the two bounds pin the pitch to 1.
        EXPECT_GE(lo, 1.0 - c.jitter - 1e-9);
        EXPECT_LE(hi, 1.0 + c.jitter + 1e-9);
        // It does vary: over 200 plays both halves of the range are reached.
        if (c.jitter > 0) {
            // For a jitter of 0.08 this asks for a pitch below 0.96 and one above 1.04, the outer
            // quarter at either end of 0.92 to 1.08.
            EXPECT_LT(lo, 1.0 - c.jitter / 2);
            EXPECT_GT(hi, 1.0 + c.jitter / 2);
        }
    }
}

TEST_F(SoundTest, EffectsVolumeZeroSilencesEffectsAndAmbienceButNotMusic) {
    put_sfx("hit", 1);
    put_music("city");
    Sound::set_volumes(0.0, 0.6);
    Sound::play("hit");
    Sound::music("city");
    settle();
    // Runs past the 1.5 s fade, so that the music level below is the final one.
    loop.run_for(1600, 50);
    // The single start is that of the music; the effect at volume 0 is not even started on a
    // voice.
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].voice, MUSIC_A);
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, music_db(0.6), 1e-6);
}

TEST_F(SoundTest, MusicForEachKindOfMapAndForNight) {
    // The last entry has no id on purpose: a map without a usable id matches it and so counts as a
    // city.
    GameData::instance().world = Json::parse(R"({"zones": [
        {"id": "porto", "kind": "city", "band": "verde"},
        {"id": "tut", "kind": "tutorial"}, {"id": "box", "kind": "sandbox"},
        {"id": "casa", "kind": "house"},
        {"id": "cripta", "kind": "dungeon", "band": "vermelha"},
        {"id": "alem", "kind": "other_space"},
        {"id": "ruina", "kind": "wild", "band": "vermelha"},
        {"id": "morta", "kind": "wild", "band": "dead_land"},
        {"id": "campo", "kind": "wild", "band": "amarela"},
        {"id": "fabrica", "kind": "wild", "band": "amarela"},
        {"id": "mata", "kind": "wild", "band": "verde"},
        {"kind": "city"}]})");
    struct Case {
        const char* map;
        const char* track;
    };
    // Many rows fit more than one rule and so fix the order. The biome or the light of the map can
    // override the kind of its zone, a dungeon wins over the red band, and the industrial biome
    // wins over the yellow band. An id that is not in the world gives "wild", while an id that is
    // not a text counts as none.
    for (auto c : std::initializer_list<Case>{
             {R"({"id": "porto"})", "city"},
             {R"({"id": "tut"})", "city"},
             {R"({"id": "box"})", "city"},
             {R"({"id": "casa"})", "city"},
             {R"({"id": "mata", "biome": "cidade"})", "city"},
             {R"({"id": "cripta"})", "dungeon"},  // dungeon comes before the red band
             {R"({"id": "mata", "biome": "caverna_funda"})", "dungeon"},
             {R"({"id": "mata", "biome": "esgoto"})", "dungeon"},
             {R"({"id": "mata", "light": "escura"})", "dungeon"},
             {R"({"id": "alem"})", "danger"},
             {R"({"id": "ruina"})", "danger"},
             {R"({"id": "morta"})", "danger"},
             {R"({"id": "fabrica", "biome": "industrial"})", "industrial"},
             {R"({"id": "campo"})", "risk"},
             {R"({"id": "mata"})", "wild"},
             {R"({"id": "nowhere"})", "wild"},
             {R"({})", "city"},  // no id matches the entry without one
             {R"({"id": 7, "biome": ["x"]})", "city"},
         }) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(Sound::music_for_map(Json::parse(c.map)), c.track);
    }
    const Json city = Json::parse(R"({"id": "porto"})");
    Atmosphere::darkness = 0.5;
    EXPECT_EQ(Sound::music_for_map(city), "city");
    // Night needs a darkness above 0.5; exactly 0.5 is still day.
    Atmosphere::darkness = 0.51;
    EXPECT_EQ(Sound::music_for_map(city), "city_night");
    // No atmosphere: darkness is 0.
    {
        // Darkness was 0.51 before this line, so the day track shows that a new Atmosphere sets it
        // back.
        Atmosphere a;
        EXPECT_EQ(Sound::music_for_map(city), "city");
        // Set high just before the object goes away, so that the 0 read after the block can come
        // only from its destruction.
        Atmosphere::darkness = 0.9;
    }
    EXPECT_EQ(Atmosphere::darkness, 0.0);
    // A map that is not a record has no id: it takes the entry without one.
    EXPECT_EQ(Sound::music_for_map(Json::array()), "city");
}

TEST_F(SoundTest, CrossFadeLevelsOverOneAndAHalfSeconds) {
    put_music("city");
    put_music("wild");
    const double full = music_db(0.6);
    Sound::music("city");
    EXPECT_TRUE(plays().empty());  // the players are attached at the end of the frame
    settle();
    ASSERT_EQ(plays(MUSIC_A).size(), 1u);
    // A fade starts at -60 dB, not at true silence, and moves evenly in decibels from there.
    EXPECT_DOUBLE_EQ(plays(MUSIC_A)[0].gain_db, -60.0);
    EXPECT_EQ(plays(MUSIC_A)[0].from_s, 0.0);
    loop.frame(50);  // a fade moves from the frame after it began
    // One frame of 0.05 s out of 1.5 s is a thirtieth of the way from -60 to the full level.
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, -60.0 + (full + 60.0) * 0.05 / 1.5, 1e-6);
    loop.run_for(700, 50);
    // 50 + 700 ms is half the fade, so the level is the mean of both ends.
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, (-60.0 + full) / 2, 1e-6);
    loop.run_for(750, 50);
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, full, 1e-6);

    Sound::music("wild");
    // No settle is needed now: the players are in the tree, so the second one starts within the
    // call.
    ASSERT_EQ(plays(MUSIC_B).size(), 1u);
    EXPECT_NE(plays(MUSIC_B)[0].stream.find("wild.ogg"), std::string::npos);
    loop.run_for(750, 50);
    // Halfway through, the falling and the rising track are at the same level.
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, (full - 60.0) / 2, 1e-6);
    EXPECT_NEAR(rec->voice(MUSIC_B).gain_db, (-60.0 + full) / 2, 1e-6);
    loop.run_for(750, 50);
    // A track that has faded out is stopped, not left running at -60 dB.
    EXPECT_FALSE(rec->voice(MUSIC_A).playing);
    EXPECT_TRUE(rec->voice(MUSIC_B).playing);
    EXPECT_NEAR(rec->voice(MUSIC_B).gain_db, full, 1e-6);
}

TEST_F(SoundTest, BossInAndOutWithinTheFadeEndsWithTheZoneTrackPlaying) {
    put_music("wild");
    put_music("boss");
    Sound::music("wild");
    settle();
    loop.run_for(2000, 50);
    Sound::music("boss");
    // A third of the fade: "wild" is on its way down and its player has not been stopped yet.
    loop.run_for(500, 50);
    Sound::music("wild");  // back on the player that is still fading "wild" out
    // Long enough for the first fade-out to have ended too. If its closing stop were still
    // pending, it would silence the player that "wild" has just taken back.
    loop.run_for(3000, 50);
    EXPECT_TRUE(rec->voice(MUSIC_A).playing);
    EXPECT_NE(rec->voice(MUSIC_A).stream.find("wild.ogg"), std::string::npos);
    EXPECT_NEAR(rec->voice(MUSIC_A).gain_db, music_db(0.6), 1e-6);
    EXPECT_FALSE(rec->voice(MUSIC_B).playing);

    // The same, this time within the very frame of the change.
    Sound::music("boss");
    // No time passes between the two changes, so which player ends up with the track is left open;
    // what counts is that one plays "wild" and the other is stopped.
    Sound::music("wild");
    loop.run_for(3000, 50);
    EXPECT_TRUE(rec->voice(MUSIC_A).playing || rec->voice(MUSIC_B).playing);
    const int on = rec->voice(MUSIC_A).playing ? MUSIC_A : MUSIC_B;
    EXPECT_NE(rec->voice(on).stream.find("wild.ogg"), std::string::npos);
    EXPECT_FALSE(rec->voice(on == MUSIC_A ? MUSIC_B : MUSIC_A).playing);
}

TEST_F(SoundTest, RepeatsMissingTracksAndFadingOut) {
    put_music("city");
    Sound::music("city");
    settle();
    loop.run_for(200, 50);
    Sound::music("city");  // the current name: nothing
    EXPECT_EQ(plays().size(), 1u);

    // The empty name means no music: the current track fades out and nothing takes its place.
    Sound::music("");
    loop.run_for(1600, 50);
    EXPECT_FALSE(rec->voice(MUSIC_A).playing);
    Sound::music("city");  // starts again from the beginning with a fade-in
    // The start is recorded without running a frame, and the old position in the track is not
    // resumed.
    ASSERT_EQ(plays().size(), 2u);
    EXPECT_EQ(plays().back().from_s, 0.0);
    EXPECT_DOUBLE_EQ(plays().back().gain_db, -60.0);
    loop.run_for(1600, 50);

    Sound::music("gone");  // missing: the old fades out, then silence
    loop.run_for(1600, 50);
    EXPECT_FALSE(rec->voice(MUSIC_A).playing);
    EXPECT_FALSE(rec->voice(MUSIC_B).playing);
    Sound::music("gone");
    loop.run_for(200, 50);
    // Asking again for a missing track starts nothing, so the count is still that of the two
    // "city" starts.
    EXPECT_EQ(plays().size(), 2u);
    // A missing track does not block the next one that exists.
    Sound::music("city");
    EXPECT_EQ(plays().size(), 3u);
}

TEST_F(SoundTest, SettingsRoundTripWithDefaults) {
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 0.8);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.6);
    EXPECT_FALSE(Sound::muted());
    EXPECT_FALSE(Vfs::instance().user_exists("audio.cfg"));  // reading writes nothing

    Sound::set_volumes(0.25, 0.5);
    Sound::set_muted(true);
    EXPECT_EQ(rec->master_gain(), 0.0);
    // Forgets the values in memory, so the reads below must come from the file.
    Sound::reset();
    // Lifts the mute behind Sound's back. The gain of 0 below then shows that reading the settings
    // applied the stored mute again.
    AudioServer::instance().set_bus_mute(AudioServer::MASTER, false);
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 0.25);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.5);
    EXPECT_TRUE(Sound::muted());
    EXPECT_EQ(rec->master_gain(), 0.0);  // applied at the first read
    Sound::set_muted(false);
    EXPECT_EQ(rec->master_gain(), 1.0);

    // The file as written: one section, three keys.
    Settings saved;
    ASSERT_TRUE(saved.load(Sound::CFG));
    EXPECT_EQ(saved.sections(), (std::vector<std::string>{"audio"}));
    EXPECT_EQ(saved.keys("audio"), (std::vector<std::string>{"sfx", "music", "muted"}));
    // The default passed is true, so a missing key would not be mistaken for the stored false.
    EXPECT_FALSE(saved.get_bool("audio", "muted", true));

    // A file without "music", with another section beside it.
    Settings cfg;
    // A key of the same name in another section must not be used: the music volume below is the
    // default 0.6, not 0.1.
    cfg.set("other", "music", 0.1);
    cfg.set("audio", "sfx", 0.3);
    cfg.set("audio", "muted", true);
    ASSERT_TRUE(cfg.save(Sound::CFG));
    Sound::reset();
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 0.3);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.6);
    EXPECT_TRUE(Sound::muted());
    // Out-of-range values and values of the wrong kind.
    cfg.clear();
    // A number out of range is held at the limit, 7 becoming 1.0, while a value of the wrong kind
    // gives the default for that key alone.
    cfg.set("audio", "sfx", 7);
    cfg.set("audio", "music", "loud");
    cfg.set("audio", "muted", "maybe");
    ASSERT_TRUE(cfg.save(Sound::CFG));
    Sound::reset();
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 1.0);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.6);
    EXPECT_FALSE(Sound::muted());
    // A damaged file: the defaults.
    Vfs::instance().write_user(Sound::CFG, "[audio\nsfx=0.1\n");
    // The section header is never closed, so the 0.1 after it must not be taken; the sfx default
    // of 0.8 shows that it was not.
    Sound::reset();
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 0.8);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.6);
    EXPECT_FALSE(Sound::muted());
}

TEST_F(SoundTest, SetVolumesClampsSavesAndMovesThePlayingTrackAtOnce) {
    put_music("city");
    Sound::music("city");
    settle();
    loop.run_for(400, 50);  // still fading in
    // Both values are out of range on opposite sides and are held to 1 and 0.
    Sound::set_volumes(1.5, -0.2);
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 1.0);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.0);
    // Volume 0 has no finite level in decibels, so -80 stands in for it. It is set within the
    // call, without waiting for a frame.
    EXPECT_DOUBLE_EQ(rec->voice(MUSIC_A).gain_db, -80.0);
    // Passes the end of the fade that was under way. Were it still aiming at the old level, it
    // would raise the track again.
    loop.run_for(1500, 50);
    EXPECT_DOUBLE_EQ(rec->voice(MUSIC_A).gain_db, -80.0);
    // Volume 0 silences the track but does not stop it.
    EXPECT_TRUE(rec->voice(MUSIC_A).playing);
    // Reading the file again shows that the limited values were saved, not the ones passed in.
    Sound::reset();
    EXPECT_DOUBLE_EQ(Sound::sfx_volume(), 1.0);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.0);
}

TEST_F(SoundTest, PlayersRunWhilePausedAndAreMadeAgainWhenFreed) {
    put_sfx("hit", 1, 0.3);
    Sound::play("hit");
    settle();
    Node* holder = SceneTree::instance().root()->find_child("SoundPlayers", false);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->child_count(), 14u);
    SceneTree::instance().set_paused(true);
    // 400 ms is more than the 0.3 s of the sound, so it must have run out despite the pause.
    loop.run_for(400, 50);
    EXPECT_FALSE(rec->voice(0).playing);  // it played to its end while paused
    SceneTree::instance().set_paused(false);

    holder->queue_free();
    // The holder is freed as this frame is run, and the 60 ms also let the same name start again.
    loop.frame(60);
    Sound::play("hit");
    settle();
    EXPECT_NE(SceneTree::instance().root()->find_child("SoundPlayers", false), nullptr);
    // A whole new set of 14 was made beside the 14 the device has already counted, so the first
    // effect voice is now number 14.
    EXPECT_EQ(rec->voice_count(), 28);
    EXPECT_EQ(plays().back().voice, 14);
}

TEST_F(SoundTest, NameTables) {
    // One pair serves three tables; the first field is in turn a weapon family, a creature record
    // as JSON and an ability id.
    struct W {
        const char* family;
        const char* sound;
    };
    // The empty family and an unknown one both end at the bare-handed "punch".
    for (auto w : std::initializer_list<W>{{"pistola", "shot"},
                                           {"precisao", "shot"},
                                           {"espingarda", "shot_heavy"},
                                           {"fuzil", "shot_heavy"},
                                           {"arco", "bow"},
                                           {"besta", "bow"},
                                           {"faca", "slash"},
                                           {"lamina", "slash"},
                                           {"machado", "slash"},
                                           {"lanca", "slash"},
                                           {"contundente", "blunt"},
                                           {"", "punch"},
                                           {"granada", "punch"}})
        EXPECT_EQ(Sound::weapon_sound(w.family), w.sound) << w.family;

    // The rows fix the order of the rules: a sound named in the record wins over everything, then
    // the machine flag, then the id, then attack_fx, and "beast" is what remains. The id
    // "cao_sarnento" makes a dog but "cao" alone does not. A flag or an effect of the wrong kind
    // is ignored, as the last row shows.
    for (auto c : std::initializer_list<W>{
             {R"({"sound": "dog", "machine": true})", "dog"},
             {R"({"id": "lobo_cinza", "attack_fx": "sting"})", "dog"},
             {R"({"id": "cao_sarnento"})", "dog"},
             {R"({"id": "cachorro"})", "dog"},
             {R"({"id": "cao"})", "beast"},
             {R"({"machine": true, "id": "lobo"})", "robot"},
             {R"({"attack_fx": "pinch"})", "bug"},
             {R"({"attack_fx": "peck"})", "bug"},
             {R"({"attack_fx": "reap"})", "alien"},
             {R"({"attack_fx": "ghost"})", "alien"},
             {R"({"attack_fx": "zap"})", "robot"},
             {R"({"attack_fx": "tongue"})", "slime"},
             {R"({"attack_fx": "crystal"})", "stone"},
             {R"({"attack_fx": "bat"})", "infected"},
             {R"({"attack_fx": "claw"})", "beast"},
             {R"({})", "beast"},
             {R"({"machine": "yes", "attack_fx": 3})", "beast"},
         })
        EXPECT_EQ(Sound::creature_voice(Json::parse(c.family)), c.sound) << c.family;

    // Names with a common beginning can differ in sound, as "golpe_pesado" and "golpe_de_foice"
    // do. The last two rows show that an empty id and a bare beginning such as "giro_" give no
    // sound.
    for (auto a : std::initializer_list<W>{{"golpe_pesado", "swing_heavy"},
                                           {"golpe_atordoante", "swing_heavy"},
                                           {"boleadeira", "swing"},
                                           {"golpe_de_foice", "spin"},
                                           {"remendo_coletivo", "bandage"},
                                           {"furtividade", "miss"},
                                           {"fuga", "dash"},
                                           {"granada_de_luz", "explosion"},
                                           {"martelada_sismica", "explosion_big"},
                                           {"aparar", "armor_up"},
                                           {"fogo_de_cobertura", "shot_heavy"},
                                           {"recarga_rapida", "reload"},
                                           {"jato_de_alta_pressao", "spray"},
                                           {"roupa_antichamas", "equip"},
                                           {"cafe_forte", "pour"},
                                           {"ima_de_sucata", "chain"},
                                           {"forja_de_guerra", "hammer"},
                                           {"mutagenico", "inject"},
                                           {"ultima_esperanca", "zap"},
                                           {"frasco_acido", "glass_break"},
                                           {"praga", "gas"},
                                           {"oleo_quente", "sizzle"},
                                           {"furia_do_cacador", "war_cry"},
                                           {"banquete_de_guerra", "bowl"},
                                           {"enxame", "bug"},
                                           {"raizes", "twigs"},
                                           {"colheita_farta", "herb"},
                                           {"armadilha_de_couro", "snap"},
                                           {"corte_de_tendao", "bow"},
                                           {"", ""},
                                           {"giro_", ""}})
        EXPECT_EQ(Sound::ability_sound(a.family), a.sound) << a.family;
}
