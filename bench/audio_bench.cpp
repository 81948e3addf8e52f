// Costs on the main thread: decoding Ogg Vorbis (done every frame for playing streams) and
// starting effects on the voice pool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "client/scripts/sound.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/ogg_stream.h"
#include "engine/audio/recording_device.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "tests/support/ogg_maker.h"

namespace {

// The tone is encoded once, before the loop; each pass opens a new decoder on the same stream and
// reads it to the end, so opening is timed too.
void BM_OggDecodeOneSecond(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    auto s = OggStream::from_bytes(OggMaker::tone(1.0, rate, channels));
    // Sized in samples, while read() is asked for and counts frames: 4096 stereo frames need 8192
    // entries.
    std::vector<int16_t> buf(4096 * channels);
    int64_t frames = 0;
    for (auto _ : state) {
        auto d = s->open();
        while (!d->at_end())
            frames += d->read(buf.data(), 4096);
    }
    if (frames == 0) state.SkipWithError("nothing was decoded");
    // Seconds of audio decoded per second of run time: 100 passes over 22050 frames at 22050 Hz
    // make 100 s, which kIsRate divides by the time taken.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeOneSecond)->Args({22050, 1})->Args({44100, 2});

void BM_SoundPlayBurst(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("veldrun-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / Sound::SFX_DIR);
    const std::string bytes = OggMaker::tone(0.2);
    for (int i = 1; i <= 3; ++i)
        std::ofstream(dir / Sound::SFX_DIR / ("hit_" + std::to_string(i) + ".ogg"),
                      std::ios::binary)
            << bytes;
    const auto old_root = Vfs::instance().data_root();
    Vfs::instance().set_data_root(dir);
    Clock::set_manual(0);
    AudioServer::instance().set_device(std::make_unique<RecordingDevice>());
    Sound::reset();
    Sound::listener = Vec2{0, 0};
    // One play and a flush before the loop keep the work of the first use out of the timing.
    Sound::play("hit");
    SceneTree::instance().flush();
    for (auto _ : state) {
        // Time moves only here, so successive plays are 60 ms apart however fast the loop runs.
        Clock::advance(60);
        Sound::play("hit", Vec2{100, 50});
    }
    Sound::reset();
    AudioServer::instance().reset();
    // Restored before the folder is deleted, so the Vfs is not left pointing at a missing root.
    Vfs::instance().set_data_root(old_root);
    Clock::set_real();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SoundPlayBurst);

}  // namespace
