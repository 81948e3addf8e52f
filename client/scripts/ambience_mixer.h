#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec2.h"

class AmbienceLoop;
#include "engine/io/json.h"
class Node;
class ZoneMap;

// The background loops of a zone, faded as day turns to night, as rain starts and stops and as
// the camera nears fire. Set up with the day-night node, stepped at the end of its frames and
// stopped when it leaves. Runs at every effect level. Main thread only.
class AmbienceMixer {
  public:
    static constexpr double SLEW_PER_S = 0.35;
    static constexpr double FIRE_CHECK_S = 0.5;
    static constexpr double AUDIBLE = 0.01;
    static constexpr int TILE = 32;
    // Loops a preset may name; the rest of a hostile table is left out.
    static constexpr size_t MAX_LOOPS = 32;

    // The "presets" key of a map: a few named realms, space, else the biome.
    static std::string preset_key(const ZoneMap& map);
    // The level each loop should reach for the "ambience" section, a preset, the darkness, the
    // weather and the fire nearness (0..1).
    static std::map<std::string, double> wanted(const Json& section, const std::string& preset,
                                                double darkness, const std::string& weather,
                                                double fire_near);

    // `parent` holds the players; it outlives the mixer's use until stop().
    AmbienceMixer(std::shared_ptr<ZoneMap> map, Node* parent);
    ~AmbienceMixer();

    // One step: the frame time and the view centre in pixels.
    void step(double delta, Vec2 centre, double darkness, const std::string& weather);
    // Frees every player.
    void stop();

    // The current level of a loop (0 when it has no player).
    double level(const std::string& name) const;
    double fire_nearness() const { return _near; }
    AmbienceLoop* player(const std::string& name) const;

  private:
    std::shared_ptr<ZoneMap> _map;
    Node* _parent = nullptr;
    std::string _preset;
    std::vector<Vec2> _fires;
    struct Loop {
        AmbienceLoop* player = nullptr;
        double v = 0.0;
    };
    std::map<std::string, Loop> _loops;
    double _fire_left = 0.0;
    double _near = 0.0;
};
