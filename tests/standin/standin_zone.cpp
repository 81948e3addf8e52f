/*
 * Turns a tile map document into a grid of one byte per cell, 1 where a step is blocked. load()
 * checks the id, parses the file and hands from_map() a callback that fetches outside tilesets.
 * from_map() gathers the solid tile numbers, marks the cells that use them, and picks the start
 * cell last, since nearest_open() needs the finished grid.
 */
#include "tests/standin/standin_zone.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <set>

#include "engine/io/vfs.h"

namespace {

// Clears the top four bits of a cell value, so 0x80000005 is looked up as tile 5.
constexpr uint32_t GID_MASK = 0x0FFFFFFFu;
constexpr std::array<const char*, 2> SOLID_LAYERS{"ground", "walls"};
// More tile kinds than any tileset holds: a bad "firstgid" or tile id cannot grow the set.
constexpr int64_t MAX_GID = int64_t(1) << 24;

// The first property with the name decides. Boolean true and the exact text "true" count; a number
// or "True" reads as false.
bool prop_true(const Json& props, const char* name) {
    if (!props.is_array()) return false;
    for (const Json& p : props) {
        if (jstr(p, "name") != name) continue;
        const Json& v = jget(p, "value");
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_string()) return v.get<std::string>() == "true";
        return false;
    }
    return false;
}

// The directory part of a path inside the data root, with its slash.
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::optional<StandinZone> StandinZone::load(const std::string& zone_id) {
    // Zone ids come from characters and calls: nothing but a plain name reaches the path.
    if (zone_id.empty() || zone_id.size() > 64 ||
        !std::all_of(zone_id.begin(), zone_id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        }))
        return std::nullopt;
    const std::string path = "shared/maps/" + zone_id + ".tmj";
    const auto text = Vfs::instance().read_data(path);
    if (!text) return std::nullopt;
    const auto doc = JsonIo::parse_object(*text);
    if (!doc) return std::nullopt;
    const std::string base = folder_of(path);
    // from_map() calls this only before it returns, so holding base by reference is enough. An
    // empty result drops that one tileset, and its tiles then block nothing.
    return from_map(zone_id, *doc, [&base](const std::string& source) -> std::optional<Json> {
        if (source.find("..") != std::string::npos) return std::nullopt;
        const auto ts = Vfs::instance().read_data(base + source);
        if (!ts) return std::nullopt;
        return JsonIo::parse_object(*ts);
    });
}

StandinZone StandinZone::from_map(
    const std::string& zone_id, const Json& map,
    const std::function<std::optional<Json>(const std::string&)>& tileset_of) {
    StandinZone z;
    z._id = zone_id;
    // Clamped as 64-bit before the cast to int, so a huge or negative size cannot wrap; the grid
    // holds at most 4096 x 4096 bytes.
    z._width = int(std::clamp<int64_t>(jint(map, "width"), 0, MAX_SIDE));
    z._height = int(std::clamp<int64_t>(jint(map, "height"), 0, MAX_SIDE));
    const size_t cells = size_t(z._width) * size_t(z._height);
    z._blocked.assign(cells, 0);

    std::set<int64_t> solid;
    for (const Json& ref : jarr(map, "tilesets")) {
        const int64_t first = jint(ref, "firstgid", 1);
        if (first < 1 || first >= MAX_GID) continue;
        std::optional<Json> ts;
        if (jhas(ref, "source")) {
            ts = tileset_of(jstr(ref, "source"));
        } else {
            ts = ref;
        }
        if (!ts) continue;
        for (const Json& tile : jarr(*ts, "tiles")) {
            const int64_t id = jint(tile, "id", -1);
            if (id < 0 || id >= MAX_GID) continue;
            // Ids are relative to their tileset and layers store them shifted by firstgid:
            // firstgid 101 and id 4 give 105.
            if (prop_true(jget(tile, "properties"), "solid")) solid.insert(first + id);
        }
    }

    for (const Json& layer : jarr(map, "layers")) {
        if (jstr(layer, "type") != "tilelayer") continue;
        const std::string name = jstr(layer, "name");
        if (std::find(SOLID_LAYERS.begin(), SOLID_LAYERS.end(), name) == SOLID_LAYERS.end())
            continue;
        const Json& data = jarr(layer, "data");
        const int64_t lw = jint(layer, "width", z._width);
        if (lw <= 0) continue;
        for (size_t i = 0; i < data.size(); ++i) {
            // Cells run row by row in the layer's own width: with lw 10, index 23 is x 3, y 2.
            // Those past the map's edge are dropped, so a wider layer is cropped, not skewed.
            const int64_t x = int64_t(i) % lw, y = int64_t(i) / lw;
            if (x >= z._width || y >= z._height) continue;
            const Json& v = data[i];
            if (!v.is_number_integer() && !v.is_number_unsigned()) continue;
            const int64_t gid = int64_t(uint32_t(v.get<int64_t>()) & GID_MASK);
            if (gid != 0 && solid.count(gid))
                z._blocked[size_t(y) * size_t(z._width) + size_t(x)] = 1;
        }
    }

    const auto [sx, sy] = z.nearest_open(z._width / 2, z._height / 2);
    z._start_x = sx;
    z._start_y = sy;
    return z;
}

bool StandinZone::open(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return false;
    return _blocked[size_t(y) * size_t(_width) + size_t(x)] == 0;
}

// Distance is counted in rings, so a diagonal neighbour is as near as a straight one. From (5, 5)
// the first ring starts at (4, 4), runs along that row, then goes on to larger y.
std::pair<int64_t, int64_t> StandinZone::nearest_open(
    int64_t x, int64_t y, const std::function<bool(int64_t, int64_t)>& also_free) const {
    auto fits = [&](int64_t cx, int64_t cy) {
        return open(cx, cy) && (!also_free || also_free(cx, cy));
    };
    if (fits(x, y)) return {x, y};
    // Rings of growing size around the cell, each walked in one fixed order, so the same map
    // always gives the same cell.
    const int64_t reach = std::max(_width, _height);
    for (int64_t r = 1; r <= reach; ++r) {
        for (int64_t dy = -r; dy <= r; ++dy) {
            // The ring's cells only: its top and bottom rows whole, the two ends of the others.
            const bool edge_row = dy == -r || dy == r;
            // For r = 2 a middle row visits just dx -2 and 2, one step of 4.
            for (int64_t dx = -r; dx <= r; dx += edge_row ? 1 : 2 * r) {
                if (fits(x + dx, y + dy)) return {x + dx, y + dy};
            }
        }
    }
    // Nothing fits: the cell asked for comes back as it is, even when blocked or taken.
    return {x, y};
}
