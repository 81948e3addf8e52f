// The committed zone maps of the source tree: every zone has one, each loads without a
// complaint, and what it places makes sense on its own grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "client/core/game_data.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "engine/scene/tile_layer.h"
#include "veldrun/build_settings.h"

namespace {

// Runs against the real data of the source tree. The data root, the log sink, the game data and
// the map cache are shared by the whole process, so SetUp saves or clears them and TearDown puts
// them back; otherwise later tests would go on reading the source tree.
class SampleMapsTest : public testing::Test {
  protected:
    void SetUp() override {
        _old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        _old_sink = Log::set_sink([this](Log::Level level, std::string_view line) {
            if (level >= Log::Level::WARN) lines.emplace_back(line);
        });
        // Comes after the sink is set, so warnings logged here land in lines as well. The zone
        // test therefore empties lines before each map.
        GameData::instance().load();
        MapLoader::_clear_cache();
        SceneFx::reset();
    }
    void TearDown() override {
        MapLoader::_clear_cache();
        GameData::instance().reset();
        // The sink's lambda holds this fixture's address, so it has to be replaced before the
        // fixture is destroyed.
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
    }
    std::vector<std::string> lines;

  private:
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
};

TEST_F(SampleMapsTest, EveryZoneHasAMapThatLoadsCleanly) {
    const Json& zones = jarr(GameData::instance().world, "zones");
    ASSERT_FALSE(zones.empty());
    std::set<std::string> ids;
    for (const auto& z : zones)
        ids.insert(jstr(z, "id"));
    // Every committed map is a zone of the table, too.
    for (const auto& name : Vfs::instance().list_data("shared/maps")) {
        // The length check comes first because size() is unsigned: for a name of 3 characters,
        // size() - 4 would wrap round and substr would throw. "cidade.tmj" yields the id "cidade".
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tmj") {
            EXPECT_TRUE(ids.count(name.substr(0, name.size() - 4))) << name;
        }
    }
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        lines.clear();
        ASSERT_TRUE(MapLoader::map_exists(id));
        auto map = MapLoader::load_zone(id);
        ASSERT_TRUE(map);
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_GE(map->width, 40);
        EXPECT_LE(map->width, 80);
        EXPECT_FALSE(map->name.empty());
        for (const char* layer : {"ground", "walls", "above"}) {
            ASSERT_NE(map->layer(layer), nullptr) << layer;
        }
        // Ground must have no holes: a map of 40 by 20 needs exactly 800 used cells.
        EXPECT_EQ(int(map->layer("ground")->used_cells().size()), map->width * map->height);
        ASSERT_FALSE(map->portals.empty());
        for (const auto& p : map->portals) {
            EXPECT_TRUE(ids.count(p.target_zone)) << p.target_zone;
            // Each exit is reached from every NPC without passing another exit first.
            for (const auto& npc : map->npcs) {
                EXPECT_FALSE(MapLoader::is_blocked(*map, npc.tile)) << npc.id;
                // The route is sought to the top left cell of the exit's rectangle, so that cell
                // has to be reachable, not just some cell of the exit.
                auto route = MapLoader::find_path(*map, npc.tile, {p.rect.x, p.rect.y});
                EXPECT_FALSE(route.empty()) << npc.id << " -> " << p.target_zone;
            }
        }
        for (const auto& npc : map->npcs) {
            EXPECT_FALSE(GameData::instance().npc_kind(npc.kind).empty()) << npc.kind;
        }
    }
}

TEST_F(SampleMapsTest, ExitsLeadBothWaysExceptFromTheIsland) {
    std::map<std::string, std::set<std::string>> exits;
    // Hidden zones other than house quarters (the island, the sample dunes) are left only.
    std::set<std::string> left_only;
    for (const auto& z : jarr(GameData::instance().world, "zones")) {
        auto map = MapLoader::load_zone(jstr(z, "id"));
        ASSERT_TRUE(map);
        for (const auto& p : map->portals)
            exits[map->id].insert(p.target_zone);
        if (jbool(z, "hidden") && jstr(z, "kind") != "house") left_only.insert(jstr(z, "id"));
    }
    // Makes sure the rule above still picks out the island, which the loop below then skips as a
    // starting zone.
    EXPECT_TRUE(left_only.contains("ilha_tutorial"));
    for (const auto& [from, targets] : exits) {
        for (const auto& to : targets) {
            if (left_only.contains(from)) continue;
            // exits[to] adds an empty set for a zone without exits, which then fails the check.
            // Inserting into a std::map leaves the iterators and references of the running loops
            // valid.
            EXPECT_TRUE(exits[to].count(from)) << from << " -> " << to;
        }
    }
}

}  // namespace

namespace {

// Every cell of every layer and the grids of one record, as text to compare records by.
std::string cells_of(const ZoneMap& map) {
    std::string out = std::to_string(map.width) + "x" + std::to_string(map.height) + ";";
    // The grids go in as raw characters, so a mismatch prints text that is not meant to be read.
    out.append(map.blocked.begin(), map.blocked.end());
    out.append(map.floor.begin(), map.floor.end());
    for (const std::string& name : map.layer_names()) {
        const TileLayer* layer = map.layer(name);
        out += name + ":";
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                const Vec2i atlas = layer->cell_atlas_coords({x, y});
                out += std::to_string(layer->cell_source({x, y})) + "," + std::to_string(atlas.x) +
                       "," + std::to_string(atlas.y) + "," +
                       std::to_string(layer->cell_alternative({x, y})) + ";";
            }
    }
    // These four enter as counts alone, without their positions.
    return out + std::to_string(map.signs.size()) + "/" + std::to_string(map.trees.size()) + "/" +
           std::to_string(map.doors.size()) + "/" + std::to_string(map.night_lights.size());
}

}  // namespace

TEST_F(SampleMapsTest, PackedLayerCellsBuildTheSameRecordAsListsOfValues) {
    for (const auto& z : jarr(GameData::instance().world, "zones")) {
        const std::string id = jstr(z, "id");
        SCOPED_TRACE(id);
        const auto text = Vfs::instance().read_data("shared/maps/" + id + ".tmj");
        // A zone without a map file is passed over here, because the loading test above already
        // fails for it.
        if (!text) continue;
        // The same text is read in two ways: _parse_map turns tile data into binary, while the
        // plain parser keeps it as lists. build_zone has to accept both.
        const auto packed = MapLoader::_parse_map(*text);
        const auto listed = JsonIo::parse(*text);
        ASSERT_TRUE(packed && listed);
        for (const auto& layer : jarr(*packed, "layers")) {
            if (jstr(layer, "type") == "tilelayer") {
                EXPECT_TRUE(jget(layer, "data").is_binary());
            }
        }
        MapLoader::_clear_cache();
        const auto a = MapLoader::build_zone(id, *packed);
        // Cleared between the builds so that the second record cannot come from what the first one
        // left in the cache.
        MapLoader::_clear_cache();
        const auto b = MapLoader::build_zone(id, *listed);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(cells_of(*a), cells_of(*b));
    }
}
