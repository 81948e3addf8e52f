#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

class Material;
class ZoneMap;

// The floor answering to whoever walks on it: footprints and dust on soft ground, splashes in
// water (and everywhere outdoors while it rains), green puffs in grass, the trees' soft
// shadows swinging with the sun, and the points the plant-sway shader bends around. Lies on
// the floor, under walls, actors and roofs. Main thread only.
class GroundFx : public Node2D {
  public:
    static constexpr int TILE = 32;
    static constexpr size_t MAX_PRINTS = 160;
    static constexpr double PRINT_S = 12.0;
    static constexpr double PUFF_S = 0.6;
    static constexpr int CHUNK_PX = 256;
    static constexpr float STEP_PX = 16.0f;
    static constexpr int PUSH_POINTS = 4;
    static constexpr Vec2 NO_PUSH{-9999.0f, -9999.0f};
    // Puffs alive at once, bounded for crowded maps.
    static constexpr size_t MAX_PUFFS = 400;
    // Walkers followed at once, bounded against a hostile crowd.
    static constexpr size_t MAX_WALKERS = 1000;

    using Walkers = std::function<std::vector<std::pair<std::string, Vec2>>()>;

    struct Print {
        Vec2 at;
        Vec2 dir;
        double time = 0.0;
    };
    enum PuffKind : int { DUST = 0, SPLASH = 1, GRASS = 2 };
    struct Puff {
        Vec2 at;
        double time = 0.0;
        int kind = DUST;
    };

    // The living ground of a map, not yet in the scene; nullptr at the level Off.
    static std::unique_ptr<GroundFx> create(std::shared_ptr<ZoneMap> map, Walkers walkers);

    GroundFx();

    const std::deque<Print>& prints() const { return _prints; }
    const std::deque<Puff>& puffs() const { return _puffs; }
    // The feet of the first walkers this frame; NO_PUSH where none stands.
    const std::vector<Vec2>& push_points() const { return _push; }
    // Trees of the chunks that the view touches (for tests and the benchmark).
    size_t trees_in_view() const;

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    int _floor_at(Vec2 foot) const;
    void _step(Vec2 foot, Vec2 dir, double now);
    Rect2 _view() const;

    std::shared_ptr<ZoneMap> _map;
    Walkers _walkers;
    std::shared_ptr<Material> _plants;
    std::map<std::string, Vec2> _seen;
    std::deque<Print> _prints;
    std::deque<Puff> _puffs;
    std::vector<Vec2> _push;
    std::map<std::pair<int, int>, std::vector<size_t>> _chunks;
};
