#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class Label;
class ZoneMap;

// The zone title of the header: the zone's name (or the part of the city, or the floor of the
// tower the player is on) with its tier, level range and solo level, in the colour of the
// zone's danger band, and the one warning per zone when the player is below that range. The
// title keeps its colour while its text follows the player through the city or the tower.
class ZoneTitle {
  public:
    struct Band {
        std::string_view name;
        Color color;
    };
    static constexpr std::array<Band, 4> BAND_COLORS{{
        {"verde", Color::from_rgba8(0x5f, 0xbf, 0x4a)},
        {"amarela", Color::from_rgba8(0xe0, 0xc0, 0x40)},
        {"vermelha", Color::from_rgba8(0xd0, 0x40, 0x40)},
        {"dead_land", Color::from_rgba8(0xa0, 0x60, 0xd0)},
    }};
    static constexpr Color RISK_COLOR = Color::from_rgba8(0xe0, 0x8a, 0x3a);
    static constexpr Color PVP_COLOR = Color::from_rgba8(0xd0, 0x40, 0x40);
    static constexpr std::string_view TOWER_PREFIX = "torre_";
    // A tower map holds 20 floors: 5 columns of 32 tiles by 4 rows of 26 tiles.
    static constexpr int TOWER_COLS = 5, TOWER_ROWS = 4, TOWER_FLOOR_W = 32, TOWER_FLOOR_H = 26;

    // The map (null for a zone without one), the title label, the own tile (none without an
    // own view), the city's tier from the plots reply (0 before) and where a warning goes.
    ZoneTitle(std::shared_ptr<ZoneMap> map, Label* label,
              std::function<std::optional<Vec2i>()> own_tile, std::function<int()> city_tier,
              std::function<void(bool, const std::string&)> post_system);

    // Writes the title again (and posts the danger line once per zone).
    void _refresh_zone_title();
    // "Zona sem mapa: %s" for a zone whose map is missing.
    void show_no_map(const std::string& zone_id);
    // Colours the title and the safety line and writes the safety line.
    void apply_colors(Label* safety_line);
    // Whether the player has walked into another part of the city or floor of the tower.
    bool needs_refresh() const;

    // The band's colour when the zone has a known band, else the colour of the safety.
    static Color _zone_color(const std::string& zone_id, const std::string& safety);
    static Color _safety_color(const std::string& safety);
    // -1 outside a city zone (or without a tile), 1 in the city core, 0 in its outskirts.
    static int _city_part(const std::string& zone_id, std::optional<Vec2i> tile);
    // The tower floor at the tile; 0 outside the tower.
    static int _tower_floor(const std::string& zone_id, Vec2i tile);
    // The world entry of the zone when it is a city, else an empty record.
    static const Json& _city_zone(const std::string& zone_id);
    static int64_t _zone_solo(const std::string& zone_id);
    static int64_t _zone_tier(const std::string& zone_id);

    int city_part_shown() const { return _city_part_shown; }
    int tower_floor_shown() const { return _tower_floor_shown; }
    const std::string& level_warned() const { return _level_warned; }

  private:
    std::string _zone_id() const;

    std::shared_ptr<ZoneMap> _map;
    Label* _label = nullptr;
    std::weak_ptr<void> _label_life;
    std::function<std::optional<Vec2i>()> _own_tile;
    std::function<int()> _city_tier;
    std::function<void(bool, const std::string&)> _post;
    int _city_part_shown = -2;
    int _tower_floor_shown = 0;
    std::string _level_warned;
};
