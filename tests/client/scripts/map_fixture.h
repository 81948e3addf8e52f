/*
 * Gives a test its own data folder under the system's temporary directory and points the global
 * services at it, so that MapLoader reads small files made by the test. The constructor swaps in
 * the folder and a log sink, clears shared state and writes the standard files; the destructor
 * puts the old root and sink back. A test builds a document with map_doc, fills it through
 * add_layer and add_objects, and hands it to load, which goes through the disk and MapLoader.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"

// A data root of its own with one small tileset ("tilesets/t.json", 8 x 8 tiles of 32 px), a
// transitions table and flame spots, plus a builder of map documents. Log lines are kept.
class MapFixture : public testing::Test {
  protected:
    // Local tile numbers of the fixture's tileset.
    enum Tile : int {
        GRASS = 0,
        WALL = 1,
        WATER = 2,
        SIGN = 3,
        DOOR = 4,
        DOOR_OPEN = 5,
        TEXT_PT = 6,
        TEXT_EN = 7,
        EARTH = 8,
        LANTERN = 9,
        LAMP_POST = 10,
        BRAZIER = 11,
        STONE_WALL = 12,  // wall edges from the transitions
        VARIED = 13,      // variants of the tileset's own variants picture
        SWAPPED = 14,     // tileset variants replaced by those of the transitions
        LAVA = 15,
        TREE = 20,  // nat_arvore_<c>_<r> is TREE + r * 3 + c (3 x 4 tiles)
    };
    // The tileset starts at gid 1 and 0 in layer data means an empty cell, so a local number moves
    // up by one: GRASS 0 becomes 1 and LAVA 15 becomes 16.
    static uint32_t gid(int local) { return uint32_t(local + 1); }

    MapFixture() {
        _old_root = Vfs::instance().data_root();
        // The process id keeps parallel test processes apart, the counter the tests within one
        // process. Whatever an earlier process with the same id left there is removed first.
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-maps-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
        Vfs::instance().set_data_root(_root);
        // The sink captures this and appends to lines, so it must be taken out before the fixture
        // dies. Only warnings and worse are kept: an empty lines means a load without complaint.
        _old_sink = Log::set_sink([this](Log::Level level, std::string_view line) {
            if (level >= Log::Level::WARN) lines.emplace_back(line);
        });
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        Lang::instance().reset();
        MapLoader::_clear_cache();
        // LAMP_POST becomes a night light through this word, as its type "poste_rua" contains
        // "poste".
        GameData::instance().atmosphere = Json::parse(R"({"day": {"night_lights": ["poste"]}})");
        write_standard_files();
    }
    // The clean-up calls run before the old data root returns, so they see the same root as the
    // test did. With an error_code, remove_all reports a failed delete instead of throwing it out
    // of a destructor.
    ~MapFixture() override {
        MapLoader::_clear_cache();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        Lang::instance().reset();
        GameData::instance().atmosphere = Json::object();
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    void write(const std::string& path, std::string_view bytes) {
        auto file = _root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    void write_png(const std::string& path, int columns, int rows) {
        Image img(columns * 32, rows * 32);
        img.fill(Color(0.5f, 0.4f, 0.3f, 1.0f));
        std::filesystem::create_directories((_root / path).parent_path());
        ASSERT_TRUE(img.save_png((_root / path).string()));
    }
    static std::string gzip(std::string_view text) {
        z_stream z{};
        // Window bits of 31 are 15 plus 16, which makes zlib write a gzip header and trailer
        // instead of its own wrapper.
        EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = uInt(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        // One call has to finish the whole stream, hence the buffer sized by deflateBound with
        // some bytes to spare. Without the cut to total_out the result would end in unused zeros.
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    static Json prop(std::string name, Json value) { return {{"name", name}, {"value", value}}; }
    static Json tile(int id, std::string type, Json props = Json::array()) {
        return {{"id", id}, {"type", type}, {"properties", props}};
    }

    // The fixture's tileset entries.
    static Json standard_tiles() {
        // Properties such as door_open and en name other tiles by local number. The variants lists
        // count through the variants picture instead: with its 8 columns, 9 is column 1, row 1.
        Json tiles = Json::array({
            tile(GRASS, "grama_baixa"),
            tile(WALL, "parede", Json::array({prop("solid", true)})),
            tile(WATER, "agua_doce"),
            tile(SIGN, "placa_rua", Json::array({prop("sign", true)})),
            tile(DOOR, "porta", Json::array({prop("door_open", DOOR_OPEN)})),
            tile(TEXT_PT, "letreiro", Json::array({prop("en", TEXT_EN)})),
            tile(EARTH, "terra_seca"),
            tile(LANTERN, "lanterna_rua"),
            tile(LAMP_POST, "poste_rua"),
            tile(BRAZIER, "braseiro"),
            tile(STONE_WALL, "muro_pedra", Json::array({prop("solid", true)})),
            tile(VARIED, "piso_var", Json::array({prop("variants", "0,9")})),
            tile(SWAPPED, "piso_troca", Json::array({prop("variants", "1,2")})),
            tile(LAVA, "lava_viva"),
        });
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                tiles.push_back(tile(TREE + r * 3 + c,
                                     "nat_arvore_" + std::to_string(c) + "_" + std::to_string(r)));
        return tiles;
    }
    void write_tileset(const std::string& path, const Json& tiles, std::string image = "t.png") {
        Json ts = {{"columns", 8},
                   {"tilecount", 64},
                   {"image", image},
                   {"properties", Json::array({prop("variants_image", "t_var.png")})},
                   {"tiles", tiles}};
        write(path, JsonIo::dump(ts));
    }
    void write_standard_files() {
        write_png("shared/maps/tilesets/t.png", 8, 8);
        write_png("shared/maps/tilesets/t_var.png", 8, 2);
        write_tileset("shared/maps/tilesets/t.json", standard_tiles());
        write_png("client/assets/tiles/transicoes.png", 16, 4);
        write("shared/data/transicoes.json", R"({"columns": 16, "versions": 2, "tiles": {
            "muro_pedra": {"edge_first": 0, "edge_solid": true},
            "piso_troca": {"variants": [3, 4]}}})");
        write("client/assets/fx/flame_spots.json", R"({"braseiro": [[5, 10, 12]]})");
    }

    // A map document of that size with the fixture's tileset at gid 1.
    static Json map_doc(int w, int h) {
        return {{"width", w},
                {"height", h},
                {"tilesets", Json::array({{{"firstgid", 1}, {"source", "tilesets/t.json"}}})},
                {"layers", Json::array()},
                {"properties", Json::array()}};
    }
    // A tile layer of the map's size holding the given raw cell numbers (others empty).
    static Json& add_layer(Json& doc, std::string name,
                           std::vector<std::pair<Vec2i, uint32_t>> cells) {
        const int w = int(doc["width"]), h = int(doc["height"]);
        Json data = Json::array();
        for (int i = 0; i < w * h; ++i)
            data.push_back(0);
        // Entries run row by row: (1, 2) in a map 6 wide is entry 13. Cells must lie inside the
        // map, and a cell given twice keeps the later number.
        for (auto [c, raw] : cells)
            data[size_t(c.y * w + c.x)] = raw;
        doc["layers"].push_back(
            {{"type", "tilelayer"}, {"name", name}, {"width", w}, {"height", h}, {"data", data}});
        return doc["layers"].back();
    }
    static void add_objects(Json& doc, Json objects) {
        doc["layers"].push_back(
            {{"type", "objectgroup"}, {"name", "logic"}, {"objects", std::move(objects)}});
    }
    // Writes the document as shared/maps/<id>.tmj and loads it.
    std::shared_ptr<ZoneMap> load(const Json& doc, const std::string& id = "z") {
        write("shared/maps/" + id + ".tmj", JsonIo::dump(doc));
        return MapLoader::load_zone(id);
    }
    void set_level(int level) {
        // Tables already cached hold the materials and flames of the former level, so they are
        // dropped and the next load builds new ones.
        SceneFx::set_level(level);
        MapLoader::_clear_cache();
    }
    bool logged(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;
    std::filesystem::path _root;

  private:
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
    static inline int _count = 0;
};
