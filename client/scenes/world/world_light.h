#pragma once
#include <memory>
#include <string>

#include "engine/core/color.h"

class Camera2D;
class CanvasModulate;
class Light2D;
class Node2D;
class ProfileRecord;
class Texture;
class ZoneMap;

// The light and scene dressing of a zone, placed once after the map's layers: poison gas, a
// space sky, the map's own fog, dimming, and either the day-night atmosphere or, on a dark map,
// a near-black tint with a light that travels with the camera and halos on glowing tiles. The
// carried light alone changes later, sized by the light the character holds. Main thread only.
class WorldLight {
  public:
    static constexpr int TILE = 32;
    static constexpr Color GAS_TINT{0.9f, 0.8f, 0.98f, 1.0f};
    static constexpr Color DARK_TINT{0.015f, 0.015f, 0.02f, 1.0f};
    static constexpr Color LIGHT_COLOR{1.0f, 0.95f, 0.85f, 1.0f};
    static constexpr Color GLOW_TINT{1.0f, 0.45f, 0.12f, 0.38f};
    static constexpr float CAVE_ENERGY = 1.6f;
    static constexpr double BASE_RADIUS = 2.0;
    // A held light wider than this many tiles is taken as this wide.
    static constexpr double MAX_RADIUS = 32.0;
    static constexpr double GLOW_TILES = 3.2;
    static constexpr float FOG_ALPHA = 0.3f;
    static constexpr int GAS_AREA = 60;
    static constexpr int FOG_AREA = 90;

    // The light image: warm white at the centre fading to clear at the rim, `side` px across.
    static std::shared_ptr<Texture> light_image(int side);
    // The colour band of a zone in the world table; "" when the table does not list it.
    static std::string zone_band(const std::string& zone_id);
    // The radius in tiles the carried light reaches for a profile.
    static double radius_tiles(const ProfileRecord& profile);

    // Adds the zone's light under `host` in its fixed order and sizes the carried light from
    // `profile`. The camera may be absent (no light follows it then).
    void apply(Node2D& host, std::shared_ptr<ZoneMap> map, Camera2D* camera,
               const ProfileRecord& profile);
    // Resizes the carried light for a new profile; nothing off dark maps.
    void update(const ProfileRecord& profile);

    // The dark map's carried light; null elsewhere or once it is gone.
    Light2D* cave_light() const;
    // The tint this placement made (gas, dim, dark, multiplied together); null when none.
    CanvasModulate* tint() const { return _tint; }

  private:
    void _add_tint(Node2D& host, Color color);
    void _add_atmosphere(Node2D& host, bool dark, bool tinted);
    void _add_glows(Node2D& host, const std::shared_ptr<Texture>& light);

    std::shared_ptr<ZoneMap> _map;
    std::string _band;
    Camera2D* _camera = nullptr;
    CanvasModulate* _tint = nullptr;
    Light2D* _cave_light = nullptr;
    std::weak_ptr<void> _cave_life;
};
