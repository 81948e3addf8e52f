/*
 * Plays AudioPlayer nodes through the global AudioServer into a RecordingDevice, which notes each
 * play and each voice's state so the tests can read levels, pitch and offsets as numbers. The
 * fixture installs a new device before a test and resets the server after it, since the server is
 * shared by the whole process. A test puts players in the scene tree, starts them and moves time
 * on with the loop; the end of a stream is noticed while the loop runs, not inside play().
 */
#include "engine/audio/audio_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/ogg_stream.h"
#include "engine/audio/recording_device.h"
#include "engine/core/scene_tree.h"
#include "tests/support/ogg_maker.h"
#include "tests/support/test_loop.h"

namespace {

class AudioPlayerTest : public testing::Test {
  protected:
    void SetUp() override {
        auto dev = std::make_unique<RecordingDevice>();
        // Taken before the move, because dev is null once the server owns the device.
        rec = dev.get();
        AudioServer::instance().reset();
        AudioServer::instance().set_device(std::move(dev));
        // 1 s of tone, made once for the suite.
        static const std::string bytes = OggMaker::tone(1.0);
        // Only the encoded bytes are shared between tests. Each test gets its own stream object,
        // so a setting such as set_loop does not carry over.
        tone = OggStream::from_bytes(bytes, "tone.ogg");
    }
    // Runs before the fixture's members are destroyed, so the server is reset while the loop still
    // exists.
    void TearDown() override { AudioServer::instance().reset(); }

    // The tree owns the player; the pointer returned is borrowed and ends with the node.
    AudioPlayer* make(const char* name = "P") {
        return SceneTree::instance().root()->add<AudioPlayer>(name);
    }

    TestLoop loop;
    // Borrowed from the server. A test that installs another device must point this at the new one
    // before using it again.
    RecordingDevice* rec = nullptr;
    std::shared_ptr<OggStream> tone;
};

}  // namespace

TEST_F(AudioPlayerTest, RecordsLevelPitchAndOffsetAndFinishesAfterItsLength) {
    AudioPlayer* p = make();
    p->set_stream(tone);
    p->set_volume_db(-12.0);
    p->set_pitch_scale(2.0);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->play(0.2);
    ASSERT_EQ(rec->plays().size(), 1u);
    const auto e = rec->plays()[0];
    EXPECT_EQ(e.stream, "tone.ogg");
    EXPECT_NEAR(e.gain_db, -12.0, 1e-9);
    EXPECT_DOUBLE_EQ(e.pitch, 2.0);
    EXPECT_DOUBLE_EQ(e.from_s, 0.2);
    // 0.8 s left at double speed: 0.4 s.
    loop.run_for(384);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(p->is_playing());
    // 384 ms was short of the 400 ms end and 384 + 32 = 416 ms is past it, so the two checks
    // bracket the moment of finishing.
    loop.run_for(32);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->is_playing());
    loop.run_for(200);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioPlayerTest, StopAndLoopingNeverEmitFinished) {
    AudioPlayer* a = make("A");
    a->set_stream(tone);
    AudioPlayer* b = make("B");
    auto looped = OggStream::from_bytes(OggMaker::tone(0.25), "loop.ogg");
    looped->set_loop(true);
    b->set_stream(looped);
    int finished = 0;
    a->finished.connect([&] { ++finished; });
    b->finished.connect([&] { ++finished; });
    a->play();
    b->play();
    loop.run_for(160);
    a->stop();
    // Over eight lengths of the 0.25 s loop, and long past the point where the stopped 1 s tone
    // would have ended by itself.
    loop.run_for(2000);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(a->is_playing());
    EXPECT_TRUE(b->is_playing());
    // The position wraps with the loop instead of counting all the time played.
    EXPECT_LT(b->playback_position(), 0.25);
}

TEST_F(AudioPlayerTest, VolumeIsASetterThatReachesThePlayingVoice) {
    AudioPlayer* p = make();
    p->set_stream(tone);
    p->play();
    const int id = rec->plays().back().voice;
    for (double db : {-60.0, -30.0, -12.0, 0.0}) {
        p->set_volume_db(db);
        EXPECT_NEAR(rec->voice(id).gain_db, db, 1e-9);
    }
    // NaN must not get into the gain: the volume still reads 0 dB, the last value the loop above
    // set.
    p->set_volume_db(std::nan(""));
    EXPECT_DOUBLE_EQ(p->volume_db(), 0.0);
}

TEST_F(AudioPlayerTest, BusesAndTheMasterMute) {
    AudioServer& s = AudioServer::instance();
    s.add_bus("Music");
    AudioPlayer* p = make();
    p->set_stream(tone);
    p->set_bus("Music");
    p->set_volume_db(-6.0);
    p->play();
    const int id = rec->plays().back().voice;
    s.set_bus_volume_db("Music", -10.0);
    // Decibels of player and bus add up: -6 + -10 = -16.
    EXPECT_NEAR(rec->voice(id).gain_db, -16.0, 1e-9);
    s.set_bus_mute("Music", true);
    // A muted bus shows as a very low gain on the voice, so unmuting needs no new play().
    EXPECT_LE(rec->voice(id).gain_db, -150.0);
    s.set_bus_mute("Music", false);
    // The master mute silences the output as a whole; the player goes on playing.
    s.set_bus_mute(AudioServer::MASTER, true);
    EXPECT_EQ(rec->master_gain(), 0.0);
    EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(rec->voice(id).gain_db, -16.0, 1e-9);
    s.set_bus_mute(AudioServer::MASTER, false);
    EXPECT_EQ(rec->master_gain(), 1.0);
    // An unknown bus is the master bus.
    p->set_bus("Nowhere");
    // Music's -10 dB no longer counts, which leaves the player's own -6.
    EXPECT_NEAR(rec->voice(id).gain_db, -6.0, 1e-9);
}

TEST_F(AudioPlayerTest, PausedTreeHoldsPlayersUnlessTheyRunWhilePaused) {
    Node* holder = SceneTree::instance().root()->add<Node>("Holder");
    // Set on the parent only: the player below it takes the mode over from there.
    holder->set_process_mode(Node::ProcessMode::ALWAYS);
    auto* keeps = holder->add<AudioPlayer>("Keeps");
    AudioPlayer* holds = make("Holds");
    int kept = 0, held = 0;
    keeps->finished.connect([&] { ++kept; });
    holds->finished.connect([&] { ++held; });
    for (AudioPlayer* p : {keeps, holds}) {
        p->set_stream(tone);
        p->play();
    }
    loop.frame();
    SceneTree::instance().set_paused(true);
    loop.run_for(1200);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(held, 0);
    EXPECT_TRUE(holds->is_playing());
    SceneTree::instance().set_paused(false);
    // The held player goes on from where the pause caught it, so at most the tone's 1 s is left
    // and 1100 ms covers it.
    loop.run_for(1100);
    EXPECT_EQ(held, 1);
}

TEST_F(AudioPlayerTest, PlaysOnlyInsideTheTreeAndStopsOnLeaving) {
    auto loose = std::make_unique<AudioPlayer>("Loose");
    loose->set_stream(tone);
    loose->play();
    EXPECT_FALSE(loose->is_playing());
    EXPECT_TRUE(rec->plays().empty());

    AudioPlayer* p = make();
    p->play();  // no stream yet
    EXPECT_FALSE(p->is_playing());
    p->set_stream(tone);
    p->play();
    EXPECT_TRUE(p->is_playing());
    // Keeps the removed node alive, as p is still read below.
    auto taken = SceneTree::instance().root()->remove_child(p);
    EXPECT_FALSE(p->is_playing());
    EXPECT_FALSE(rec->voice(rec->plays().back().voice).playing);
}

TEST_F(AudioPlayerTest, FinishedHandlerMayFreePlayersAndMakeAnother) {
    AudioPlayer* p = make("Once");
    p->set_stream(tone);
    AudioPlayer* q = make("Also");
    q->set_stream(tone);
    AudioPlayer* made = nullptr;
    p->finished.connect([&] {
        p->queue_free();
        // Destroys q at once, in the middle of the emit, while p is only queued and goes at the
        // end of the frame.
        SceneTree::instance().root()->remove_child(q).reset();
        made = make("Next");
    });
    p->play();
    // Same stream, started together: q is due to end along with p, just when p's handler destroys
    // it.
    q->play();
    loop.run_for(1100);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(SceneTree::instance().root()->find_child("Once"), nullptr);
    EXPECT_EQ(SceneTree::instance().root()->find_child("Also"), nullptr);
}

TEST_F(AudioPlayerTest, ANewDeviceGivesPlayersFreshVoicesWithTheirSettings) {
    AudioPlayer* p = make();
    p->set_stream(tone);
    p->set_volume_db(-3.0);
    p->play();
    auto dev = std::make_unique<RecordingDevice>();
    RecordingDevice* next = dev.get();
    AudioServer::instance().set_device(std::move(dev));
    rec = next;
    // Settings move to the new device but playback does not; the player has to be started again.
    EXPECT_FALSE(p->is_playing());
    ASSERT_EQ(next->voice_count(), 1);
    EXPECT_NEAR(next->voice(0).gain_db, -3.0, 1e-9);
    p->play();
    EXPECT_TRUE(next->voice(0).playing);
}
