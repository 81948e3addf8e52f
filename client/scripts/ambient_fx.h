#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/scene/node_2d.h"

class Light2D;
class Particles;
class Sprite;
class Texture;
class ZoneMap;

// The small moving things that make a zone feel alive: a field of particles over the view
// chosen by the zone (embers, ash, sand, leaves, drips, dust), animated strips on the map's
// ambient spots, animated flames at its flame spots and, on dark maps, a few flickering
// fire-glow lights moved to the glowing tiles nearest the camera. Built whole at zone load;
// afterwards only the fields' centres and the lights change. Main thread only.
class AmbientFx : public Node2D {
  public:
    struct Strip {
        std::string_view kind;
        Vec2 offset;  // where the frame's centre goes, from the cell's top-left corner
        float fps = 0.0f;
        bool lit = false;  // drawn with the fire variant of the strip shader
        float alpha = 1.0f;
    };
    static constexpr int TILE = 32;
    static constexpr int Z = 2;
    static constexpr double LIGHT_RADIUS_TILES = 4.5;
    static constexpr double LIGHT_REACH_TILES = 10.0;
    static constexpr double LIGHT_PICK_S = 0.3;
    // Fields are born over the view and this margin.
    static constexpr float MARGIN = 64.0f;
    // Strip and flame sprites on one map are bounded whatever the map holds.
    static constexpr size_t MAX_SPRITES = 6000;
    static constexpr std::array<Strip, 6> STRIPS{{
        {"agua", {16, 18}, 8.0f, false, 0.55f},
        {"vapor", {16, 4}, 10.0f, false, 0.6f},
        {"chama", {16, 2}, 12.0f, true, 1.0f},
        {"fumaca", {32, -40}, 9.0f, false, 0.85f},
        {"folhas", {16, 30}, 9.0f, false, 1.0f},
        {"areia", {0, 0}, 12.0f, false, 0.7f},
    }};

    // The particle preset of a zone ("inferno", "embers", "sand", "drips", "dust", "leaves"),
    // or "" for none.
    static std::string preset_for(std::string_view zone_id, std::string_view biome,
                                  std::string_view band);
    // The zone's ambient effects, not yet in the scene; empty at the level Off. `dark` = the
    // map is lit as a dark map; the light image may be absent.
    static std::unique_ptr<AmbientFx> create(std::shared_ptr<ZoneMap> map, const std::string& band,
                                             bool dark, std::shared_ptr<Texture> light_texture);
    // The cells of the blowing-sand strips of a desert map of w x h tiles at a count factor.
    static std::vector<Vec2i> sand_grid(int width, int height, double mult);

    AmbientFx();

    // Parts, for the world screen and tests.
    const std::vector<Particles*>& fields() const { return _fields; }
    Node2D* strips() const { return _holder; }
    const std::vector<Light2D*>& lights() const { return _lights; }
    const std::vector<Vec2i>& glows() const { return _glows; }

    void process(double delta) override;

  private:
    Particles* _field(const std::string& kind, int count);
    void _add_strips(const ZoneMap& map, double mult);
    void _add_flames(const ZoneMap& map);
    Sprite* _sprite(std::shared_ptr<Texture> tex, int frames);

    std::vector<Particles*> _fields;
    Node2D* _holder = nullptr;
    std::vector<Light2D*> _lights;
    std::vector<Vec2i> _glows;
    double _light_left = 0.0;
    size_t _sprites = 0;
};
