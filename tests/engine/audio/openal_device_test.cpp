#include "engine/audio/openal_device.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/generated_stream.h"
#include "engine/audio/ogg_stream.h"
#include "engine/core/scene_tree.h"
#include "tests/support/ogg_maker.h"
#include "tests/support/test_loop.h"

// The real output on OpenAL Soft's null driver (the test main sets ALSOFT_DRIVERS=null): the
// mixer runs in real time without a sound card.
TEST(OpenAlDevice, PlaysAGeneratedOggFileToItsEnd) {
    auto dev = OpenAlDevice::open();
    ASSERT_TRUE(dev) << "OpenAL Soft should open its null driver";
    TestLoop loop;
    AudioServer::instance().set_device(std::move(dev));

    auto* p = SceneTree::instance().root()->add<AudioPlayer>("Tone");
    p->set_stream(OggStream::from_bytes(OggMaker::tone(0.3), "tone.ogg"));
    p->set_volume_db(-6.0);
    p->set_pitch_scale(1.5);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    const auto t0 = std::chrono::steady_clock::now();
    p->play();
    EXPECT_TRUE(p->is_playing());
    EXPECT_TRUE(loop.run_until_real([&] { return finished > 0; }, 5000));
    // 0.3 s at 1.5 times the speed: the end comes when the mixer has played it, not at once.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->is_playing());

    // From an offset near the end it is over sooner; a looping stream goes on past its length.
    auto looped = OggStream::from_bytes(OggMaker::tone(0.2, 44100, 2), "loop.ogg");
    looped->set_loop(true);
    auto* l = SceneTree::instance().root()->add<AudioPlayer>("Loop");
    l->set_stream(looped);
    l->play(0.1);
    loop.run_until_real([] { return false; }, 600);
    EXPECT_TRUE(l->is_playing());
    EXPECT_GE(l->playback_position(), 0.0);
    EXPECT_LT(l->playback_position(), 0.2 + 1e-6);

    // A generated stream plays as long as it is fed.
    auto gen = std::make_shared<GeneratedStream>();
    auto* g = SceneTree::instance().root()->add<AudioPlayer>("Gen");
    g->set_stream(gen);
    g->play();
    for (int i = 0; i < 20; ++i) {
        while (gen->push_frame(0.1f)) {
        }
        loop.run_until_real([] { return false; }, 20);
    }
    EXPECT_TRUE(g->is_playing());
    AudioServer::instance().reset();
}
