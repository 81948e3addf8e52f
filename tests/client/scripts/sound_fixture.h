#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/sound.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/recording_device.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "tests/support/ogg_maker.h"
#include "tests/support/test_loop.h"

// A data root of generated sound files, a recording device and a fresh Sound for each test.
// Sound makes its 12 effect voices and then its 2 music players first, so they are voices
// 0 to 11 and 12, 13 of the recording.
class SoundFixture : public testing::Test {
  protected:
    static constexpr int MUSIC_A = 12;
    static constexpr int MUSIC_B = 13;

    void SetUp() override {
        old_root = Vfs::instance().data_root();
        data_dir = std::filesystem::temp_directory_path() /
                   ("veldrun-sound-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_dir);
        Vfs::instance().set_data_root(data_dir);
        Vfs::instance().remove_user("audio.cfg");
        AudioServer::instance().reset();
        auto dev = std::make_unique<RecordingDevice>();
        rec = dev.get();
        AudioServer::instance().set_device(std::move(dev));
        Sound::reset();
        Atmosphere::darkness = 0.0;
    }
    void TearDown() override {
        Sound::reset();
        GameData::instance().reset();
        AudioServer::instance().reset();
        Vfs::instance().set_data_root(old_root);
        std::error_code ec;
        std::filesystem::remove_all(data_dir, ec);
    }

    void put_data(const std::string& path, const std::string& bytes) {
        const auto file = data_dir / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A tone of `secs` at `path` under the data root (tones are made once per length).
    void put_ogg(const std::string& path, double secs) {
        static std::map<double, std::string> made;
        auto it = made.find(secs);
        if (it == made.end()) it = made.emplace(secs, OggMaker::tone(secs)).first;
        put_data(path, it->second);
    }
    void put_sfx(const std::string& name, int variant, double secs = 0.3) {
        put_ogg(std::string(Sound::SFX_DIR) + name + "_" + std::to_string(variant) + ".ogg", secs);
    }
    void put_music(const std::string& name, double secs = 3.0) {
        put_ogg(std::string(Sound::MUSIC_DIR) + name + ".ogg", secs);
    }

    // The level of an effect at the effects volume `vol`, `db` added.
    static double sfx_db(double vol, double db = 0.0) { return db + 20.0 * std::log10(vol); }
    // The music level at music volume `vol`.
    static double music_db(double vol) { return Sound::MUSIC_DB + 20.0 * std::log10(vol); }

    // Starts on one voice, or on any (-1).
    std::vector<RecordingDevice::Event> plays(int voice = -1) const {
        std::vector<RecordingDevice::Event> out;
        for (const auto& e : rec->plays())
            if (voice < 0 || e.voice == voice) out.push_back(e);
        return out;
    }
    // The end-of-frame work, where a holder made in this frame is attached.
    void settle() { SceneTree::instance().flush(); }

    TestLoop loop;
    RecordingDevice* rec = nullptr;
    std::filesystem::path data_dir;
    std::filesystem::path old_root;
};
