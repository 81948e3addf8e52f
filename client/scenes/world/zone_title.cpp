/*
 * Writes the title line of the player's zone, with name, tier and level range, and colours it by
 * the zone's band or safety. A caller can ask needs_refresh whether the player's tile now lies in
 * another part of a city or on another tower floor; _refresh_zone_title then works the line out
 * again and records the part and floor shown. The static helpers read the game data by zone id.
 * The label is not owned here and may be freed first, so its watch is tested before each use.
 */
#include "client/scenes/world/zone_title.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/zone_pvp.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/label.h"

namespace {

// The result refers into the loaded world data, or to an empty value for an unknown id, so callers
// can read fields with defaults and need no separate test.
const Json& world_entry(const std::string& id) {
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (jstr(z, "id") == id) return z;
    }
    return jempty();
}

// [min, max] of a level list of the level table, or none when it is not two numbers.
std::optional<std::pair<int64_t, int64_t>> level_pair(const Json& list) {
    if (!list.is_array() || list.size() < 2 || !list[0].is_number() || !list[1].is_number())
        return std::nullopt;
    return std::pair<int64_t, int64_t>{as_int(list[0]), as_int(list[1])};
}

}  // namespace

ZoneTitle::ZoneTitle(std::shared_ptr<ZoneMap> map, Label* label,
                     std::function<std::optional<Vec2i>()> own_tile, std::function<int()> city_tier,
                     std::function<void(bool, const std::string&)> post_system)
    : _map(std::move(map)),
      _label(label),
      _label_life(label ? label->lifetime().watch() : std::weak_ptr<void>()),
      _own_tile(std::move(own_tile)),
      _city_tier(std::move(city_tier)),
      _post(std::move(post_system)) {}

// The character's own zone stands in while the map is absent or has no id.
std::string ZoneTitle::_zone_id() const {
    if (_map && !_map->id.empty()) return _map->id;
    return jstr(Account::instance().character, "zone_id");
}

void ZoneTitle::show_no_map(const std::string& zone_id) {
    if (!_label || _label_life.expired()) return;
    _label->set_text(TextFormat::fill(Lang::instance().t("Zona sem mapa: %s"), zone_id));
}

bool ZoneTitle::needs_refresh() const {
    const std::optional<Vec2i> tile = _own_tile ? _own_tile() : std::nullopt;
    const std::string id = _zone_id();
    // No known tile gives part -1 and floor 0, as in _refresh_zone_title. Both must work these
    // values out alike, or the title would seem outdated right after a refresh.
    return _city_part(id, tile) != _city_part_shown ||
           (tile ? _tower_floor(id, *tile) : 0) != _tower_floor_shown;
}

void ZoneTitle::_refresh_zone_title() {
    if (!_label || _label_life.expired() || !_map) return;
    const Lang& lang = Lang::instance();
    const GameData& data = GameData::instance();
    const std::string id = _zone_id();
    const Json& entry = world_entry(id);
    // The world entry's name goes first, then the map's, then the bare id.
    std::string name = jstr(entry, "name", _map->name.empty() ? id : _map->name);
    std::optional<std::pair<int64_t, int64_t>> range;
    if (const std::vector<int64_t> levels = data.zone_levels(id); levels.size() >= 2)
        range = std::pair<int64_t, int64_t>{levels[0], levels[1]};
    int64_t tier = _zone_tier(id);

    const std::optional<Vec2i> tile = _own_tile ? _own_tile() : std::nullopt;
    // Stored before the early return below, so needs_refresh settles even when only the short
    // title is written.
    _city_part_shown = _city_part(id, tile);
    _tower_floor_shown = tile ? _tower_floor(id, *tile) : 0;

    if (_tower_floor_shown > 0)
        name = TextFormat::fill(lang.t("Torre dos 100 Andares · Andar %d"),
                                static_cast<int64_t>(_tower_floor_shown));
    // Part 1 is the city core, 0 its outskirts and -1 neither. A missing or malformed level pair
    // leaves the zone's own range in place.
    if (_city_part_shown == 1) {
        if (auto core = level_pair(jget(data.area_levels, "cidade"))) range = core;
        const int city_tier = _city_tier ? _city_tier() : 0;
        if (city_tier > 0) tier = city_tier;
    } else if (_city_part_shown == 0) {
        const std::string outskirts = jstr(_city_zone(id), "outskirts");
        name = outskirts.empty() ? TextFormat::fill(lang.t("Arredores de %s"), name)
                                 : lang.t(outskirts);
        if (auto around = level_pair(jget(data.area_levels, "arredores"))) range = around;
        tier = 1;
    }

    // Without a usable range there is no level to show, and the warning below is skipped too.
    if (!range || range->second <= 0) {
        _label->set_text(TextFormat::fill(lang.t("%s · Tier %d"), name, tier));
        return;
    }
    const int64_t solo = _zone_solo(id);
    std::string text = TextFormat::fill(lang.t("%s · Tier %d · Level %d–%d"), name, tier,
                                        range->first, range->second);
    if (solo > 0) text += TextFormat::fill(lang.t(" · Solo %d+"), solo);
    _label->set_text(text);

    // The warning comes once per zone on this screen, not on every walk between its parts.
    const Net& net = Net::instance();
    int64_t level = jint(net.my_stats, "level", 0);
    if (level <= 0) level = jint(Account::instance().character, "level", 1);
    if (level <= 0) level = 1;
    // The higher of the two counts: with a range of 20–30 and solo 25, a level 22 player is warned
    // although 22 lies within the range.
    const int64_t needed = std::max(range->first, solo);
    if (level < needed && _level_warned != id) {
        _level_warned = id;
        if (_post)
            _post(false,
                  TextFormat::fill(lang.t("Perigo: monstros level %d–%d (solo %d+; você %d)."),
                                   range->first, range->second, needed, level));
    }
}

void ZoneTitle::apply_colors(Label* safety_line) {
    const std::string safety = _map ? _map->safety : "";
    const Color color = _zone_color(_zone_id(), safety);
    if (_label && !_label_life.expired()) _label->set_color(color);
    if (!safety_line) return;
    safety_line->set_color(color);
    safety_line->set_text(ZonePvp::safety_line(safety));
}

Color ZoneTitle::_zone_color(const std::string& zone_id, const std::string& safety) {
    const std::string band = jstr(world_entry(zone_id), "band");
    for (const Band& b : BAND_COLORS) {
        // A zone without a band falls through to its safety colour, as does one whose band is not
        // in the table.
        if (!band.empty() && b.name == band) return b.color;
    }
    return _safety_color(safety);
}

Color ZoneTitle::_safety_color(const std::string& safety) {
    if (safety == "safe") return UiKit::GREEN;
    if (safety == "risk") return RISK_COLOR;
    if (safety == "pvp") return PVP_COLOR;
    return UiKit::TEXT;
}

// Gives the entry only for a city, so an empty result tells the callers that the zone is none.
const Json& ZoneTitle::_city_zone(const std::string& zone_id) {
    const Json& entry = world_entry(zone_id);
    return jstr(entry, "kind") == "city" ? entry : jempty();
}

int ZoneTitle::_city_part(const std::string& zone_id, std::optional<Vec2i> tile) {
    if (!tile || _city_zone(zone_id).empty()) return -1;
    const Json& core = jget(GameData::instance().area_levels, "city_core");
    if (!core.is_array() || core.size() < 4) return -1;
    const int64_t x = as_int(core[0]), y = as_int(core[1]);
    const int64_t w = as_int(core[2]), h = as_int(core[3]);
    // The far edges are outside: x 10 with width 5 covers columns 10 to 14.
    const bool inside = tile->x >= x && tile->x < x + w && tile->y >= y && tile->y < y + h;
    return inside ? 1 : 0;
}

int ZoneTitle::_tower_floor(const std::string& zone_id, Vec2i tile) {
    // The id must be the prefix followed by nothing but a number from 1 to 1000; anything else
    // gives 0, which stands for no tower floor.
    if (zone_id.rfind(TOWER_PREFIX, 0) != 0) return 0;
    const std::string_view rest = std::string_view(zone_id).substr(TOWER_PREFIX.size());
    int n = 0;
    const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The bound only keeps the floor number far from overflowing.
    if (err != std::errc() || end != rest.data() + rest.size() || n < 1 || n > 1000) return 0;
    // Whole division rounds toward zero; a tile left of or above the map counts as the first
    // column or row.
    const int col = std::clamp(tile.x / TOWER_FLOOR_W, 0, TOWER_COLS - 1);
    const int row = std::clamp(tile.y / TOWER_FLOOR_H, 0, TOWER_ROWS - 1);
    // Floors wind back and forth: even rows count left to right, odd rows right to left, so
    // consecutive floors are neighbours. With 4 columns and 3 rows, for instance, column 0 of row
    // 1 has index 4 + 3 = 7, which for n = 2 is floor 12 + 7 + 1 = 20.
    const int index = row * TOWER_COLS + (row % 2 == 0 ? col : TOWER_COLS - 1 - col);
    return (n - 1) * TOWER_COLS * TOWER_ROWS + index + 1;
}

int64_t ZoneTitle::_zone_solo(const std::string& zone_id) {
    return jint(world_entry(zone_id), "solo_level", 0);
}

int64_t ZoneTitle::_zone_tier(const std::string& zone_id) {
    return jint(world_entry(zone_id), "tier", 1);
}
