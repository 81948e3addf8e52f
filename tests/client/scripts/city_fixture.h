#pragma once

#include <filesystem>
#include <array>
#include <cmath>
#include <vector>
#include <memory>
#include <string>
#include <string_view>

#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/recording_device.h"
#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/ogg_maker.h"
#include "tests/support/test_loop.h"

// A data root of its own, a running tree, a recording sound device, and zone map records
// built by hand: a size with an
// open "blocked" grid, and tile layers by name on one tile set whose source 0 is a picture of
// 64 x 8 tiles.
class CityFixture : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        Vfs::instance().remove_user(Sound::CFG);
        AudioServer::instance().reset();
        auto dev = std::make_unique<RecordingDevice>();
        rec = dev.get();
        AudioServer::instance().set_device(std::move(dev));
        Sound::reset();
        loop = std::make_unique<TestLoop>();
    }
    void TearDown() override {
        loop.reset();
        Sound::reset();
        AudioServer::instance().reset();
        DataRootFixture::TearDown();
    }

    // A short sound file for the effect name.
    void sfx(const std::string& name) {
        static const std::string tone = OggMaker::tone(0.2);
        write_file(std::string(Sound::SFX_DIR) + name + "_1.ogg", tone);
    }
    // The starts of the effect name so far, with their levels in dB.
    std::vector<double> plays_of(const std::string& name) const {
        std::vector<double> out;
        for (const auto& e : rec->plays())
            if (e.stream.find("/" + name + "_") != std::string::npos) out.push_back(e.gain_db);
        return out;
    }
    // Whether the starts of the effect name so far had these levels (louder by dB than the
    // default effects volume).
    bool played_at(const std::string& name, std::initializer_list<double> dbs) const {
        const auto got = plays_of(name);
        if (got.size() != dbs.size()) return false;
        size_t i = 0;
        for (double db : dbs)
            if (std::abs(got[i++] - level(db)) > 1e-6) return false;
        return true;
    }
    // The end-of-frame work, where sounds asked for before the sound players exist start.
    static void settle() { SceneTree::instance().flush(); }
    // The level of an effect `db` louder than the default effects volume.
    static double level(double db) { return db + 20.0 * std::log10(0.8); }

    // A picture under the data root (rel from the root), filled with one colour.
    void picture(std::string_view rel, int w, int h) {
        Image img(w, h);
        img.fill(Color(0.5f, 0.5f, 0.5f, 1));
        const auto path = root() / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(img.save_png(path.string()));
    }

    static std::shared_ptr<ZoneMap> zone(int w, int h, std::string id = "cidade") {
        auto m = std::make_shared<ZoneMap>();
        m->id = std::move(id);
        m->width = w;
        m->height = h;
        m->blocked.assign(size_t(w) * size_t(h), 0);
        return m;
    }
    // Adds empty layers of these names on the fixture's tile set.
    void layers(ZoneMap& m, std::initializer_list<const char*> names) {
        if (!tiles) {
            tiles = std::make_shared<TileSet>();
            source = tiles->add_source(Texture::create(Image(64 * 32, 8 * 32)));
        }
        for (const char* n : names)
            m.put_layer(n, std::make_unique<TileLayer>(tiles));
    }
    // A layer's cell as (source, atlas x, atlas y, alternative), source -1 when empty.
    static std::array<int, 4> cell(const ZoneMap& m, const char* layer, Vec2i c) {
        const TileLayer* l = m.layer(layer);
        if (!l || l->cell_source(c) < 0) return {-1, 0, 0, 0};
        const Vec2i a = l->cell_atlas_coords(c);
        return {l->cell_source(c), a.x, a.y, l->cell_alternative(c)};
    }

    static Node* tree_root() { return SceneTree::instance().root(); }

    std::unique_ptr<TestLoop> loop;
    RecordingDevice* rec = nullptr;
    std::shared_ptr<TileSet> tiles;
    int source = -1;
};
