#pragma once
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/zone_map.h"
#include "engine/core/random.h"
#include "engine/core/rect2i.h"
#include "engine/core/tween.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class CharacterSprite;
class Label;

// An ambient walker of the zone map: it wanders tile by tile inside its own area (on its rows
// when it has some), pausing and turning at random, never onto a blocked tile or a tile held by
// another passer-by. Every passer-by of a zone shares one table of held tiles; each holds one,
// the tile it stands on or walks to. Its draws come from its own generator seeded by its id, so
// the same surroundings and frames give the same walk on every run. Main thread only.
class PasserbyView : public Node2D {
  public:
    struct Dir {
        std::string_view name;
        Vec2i step;
    };
    // The tiles held by the zone's passers-by.
    using Taken = std::set<Vec2i>;

    static constexpr int TILE = 32;
    // Seconds per step, and the extra rest after each one.
    static constexpr double STEP_SEC = 0.55;
    static constexpr double STEP_REST_SEC = 0.05;
    static constexpr std::array<Dir, 4> DIRS{
        {{"n", {0, -1}}, {"s", {0, 1}}, {"e", {1, 0}}, {"w", {-1, 0}}}};
    // Chance per decision of a pause, its length, and the chance of keeping the facing.
    static constexpr double PAUSE_CHANCE = 0.18;
    static constexpr double PAUSE_MIN_SEC = 1.5;
    static constexpr double PAUSE_MAX_SEC = 4.0;
    static constexpr double KEEP_FACING_CHANCE = 0.75;
    // Wait before trying again when every way is shut.
    static constexpr double BOXED_IN_SEC = 1.0;
    // First wait: uniform in [0, this).
    static constexpr double FIRST_WAIT_MAX_SEC = 2.0;

    // The figure's look: hashed from its id, with the entry's sex and costume.
    static Json look_for(const ZoneMap::Passerby& data);
    // A walker at its start tile's centre, holding that tile in `taken`.
    static std::unique_ptr<PasserbyView> create(const ZoneMap::Passerby& data,
                                                std::shared_ptr<ZoneMap> map,
                                                std::shared_ptr<Taken> taken);

    // The tile it stands on, or walks to.
    Vec2i tile;

    const std::string& facing() const { return _facing; }
    // Seconds until its next decision.
    double wait() const { return _wait; }
    // Whether its latest decision was a pause.
    bool stopped() const { return _stopped; }
    const Rect2i& area() const { return _area; }
    // The rows it may walk on; empty for every row of the area.
    const std::vector<int>& rows() const { return _rows; }
    CharacterSprite* figure() const { return _figure; }
    Label* name_label() const { return _label; }

    // Whether a step onto the tile is allowed now: inside the area, on an allowed row, not
    // blocked on the map, not held by a passer-by.
    bool can_enter(Vec2i t) const;

    void process(double delta) override;

  private:
    bool _blocked(Vec2i t) const;
    void _step(const Dir& d);

    Rect2i _area;
    std::vector<int> _rows;
    std::shared_ptr<ZoneMap> _map;
    std::shared_ptr<Taken> _taken;
    CharacterSprite* _figure = nullptr;
    Label* _label = nullptr;
    std::string _facing = "s";
    double _wait = 0.0;
    Random _rng;
    TweenPtr _move;
    bool _stopped = false;
};
