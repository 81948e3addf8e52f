#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/scene/node_2d.h"

class AmbienceMixer;
class Camera2D;
class CanvasModulate;
class Light2D;
class Particles;
class Sprite;
class Texture;
class ZoneMap;

// The outdoor atmosphere of a zone: the time of day, the local weather and what shows them.
// Day and weather come from the wall clock and the map alone, so every client shows the same
// sky at the same moment. On outdoor maps it tints the scene, lights lamps and a light around
// the camera at night, shows rain, storms with lightning and fog, and turns the sun of the soft
// shadows. It publishes how dark it is, the weather and whether the map is outdoor for the
// rest of the program. Only one lives at a time. Main thread only.
class Atmosphere : public Node2D {
  public:
    static constexpr int TILE = 32;
    // Draw orders: the night halos just above the world, the splashes on the floor, the rain
    // above the actors and the lightning flash over everything but the screen grade.
    static constexpr int HALO_Z = 1;
    static constexpr int SPLASH_Z = 1;
    static constexpr int RAIN_Z = 60;
    static constexpr int FLASH_Z = 4000;
    // Night lights closer than this many tiles are candidates for the lamps.
    static constexpr double LAMP_REACH_TILES = 11.0;
    static constexpr double LAMP_PICK_S = 0.4;
    // Rain drops alive at once are bounded whatever the settings ask.
    static constexpr int MAX_RAIN_DROPS = 2000;

    // From 0 (full day) to 1 (full night); 0 whenever no atmosphere exists, which is why it is
    // reset when one is made and when it goes.
    static inline double darkness = 0.0;
    // "" (clear), "rain", "storm" or "fog"; "" off outdoor maps and at the level Off.
    static inline std::string weather;
    // Whether the current map has day, night and weather.
    static inline bool outdoor = false;
    // A day fraction used instead of the clock when 0 or more (tools and tests).
    static inline double force_time = -1.0;
    // A weather used instead of the pick when not "-" ("" forces clear).
    static inline std::string force_weather = "-";
    // Screenshots of test roads are compared by colour, which the wall clock's day and weather
    // would tint: VELDRUN_SKY="FRACTION[,WEATHER]" holds both still. A bad value is logged and
    // leaves the sky to the clock.
    static void pin_from_environment();

    // Makes the fog clouds over a map of w x h tiles: (w, h, count, colour). Set by whoever
    // provides the cloud layer; without it fog shows only as its tint.
    using FogMaker = std::function<std::unique_ptr<Node>(int, int, int, Color)>;
    static inline FogMaker fog_maker;

    // The atmosphere of a zone, not yet in the scene: `dark` = the map is lit as a dark map,
    // `has_modulate` = another global tint already covers it; the light image (256 px across)
    // and the camera may be absent. The sky is brought up to date before it returns.
    static std::unique_ptr<Atmosphere> create(std::shared_ptr<ZoneMap> map, bool dark,
                                              bool has_modulate,
                                              std::shared_ptr<Texture> light_texture,
                                              Camera2D* camera);

    explicit Atmosphere(std::string name = "Atmosphere");
    ~Atmosphere() override;

    // Where the day-night cycle stands now, in [0, 1).
    double day_fraction() const;
    // The sky colour of a day fraction, before any weather tint.
    Color sky_color(double f) const;
    // The weather the clock and the map's biome give now (ignores the level).
    std::string pick_weather() const;

    // Parts, for the world screen and tests; null where the map or the level left them out.
    CanvasModulate* tint() const { return _tint; }
    Node2D* halos() const { return _halo_group; }
    Light2D* camera_light() const { return _camera_light; }
    const std::vector<Light2D*>& lamps() const { return _lamps; }
    const std::vector<Vec2i>& light_spots() const { return _spots; }
    Particles* rain() const { return _rain; }
    Particles* splash() const { return _splash; }
    Node* fog_clouds() const { return _fog; }
    float flash_alpha() const { return _flash_alpha; }
    // Seconds to the next lightning flash while it storms.
    double flash_left() const { return _flash_left; }
    // The background loops of the zone.
    AmbienceMixer* ambience() const { return _mixer.get(); }
    // The view around the camera (empty without a camera).
    Rect2 view_rect() const;

    void process(double delta) override;
    void exit_tree() override;

  private:
    struct Stop {
        double f = 0.0;
        Color color;
    };
    void _read_settings();
    void _build_night(int level, std::shared_ptr<Texture> light);
    void _build_weather(int level);
    void _sky_update(bool force_change);
    void _apply_weather(const std::string& w);
    void _set_sun(double f) const;
    void _lightning(double delta);
    void _lamps_step(double delta, Vec2 centre);
    Camera2D* _cam() const;

    std::shared_ptr<ZoneMap> _map;
    bool _outdoor = false;
    double _cycle_s = 120.0 * 60.0;
    double _block_s = 20.0 * 60.0;
    std::vector<Stop> _stops;
    double _ref = 0.0;
    double _player_light_tiles = 4.0;
    int _rain_drops = 200;
    double _flash_min = 7.0, _flash_max = 18.0;

    CanvasModulate* _tint = nullptr;
    Node2D* _halo_group = nullptr;
    std::vector<Sprite*> _halo_sprites;
    Light2D* _camera_light = nullptr;
    std::vector<Light2D*> _lamps;
    std::vector<Vec2i> _spots;
    double _lamp_left = 0.0;
    Particles* _rain = nullptr;
    Particles* _splash = nullptr;
    Node* _fog = nullptr;
    Node2D* _flash = nullptr;
    float _flash_alpha = 0.0f;
    double _flash_left = 0.0;
    std::vector<double> _thunder;  // seconds left to each clap already scheduled
    bool _weather_setup = false;
    Camera2D* _camera = nullptr;
    std::weak_ptr<void> _camera_life;
    std::unique_ptr<AmbienceMixer> _mixer;
};
