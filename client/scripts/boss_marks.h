#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"

class FxNode;
class Node;

// The blinking red warnings a boss's skill casts on the floor before it lands: a square
// around a tile, a band of tiles along a line or a path, and a cone ahead of the boss. Each
// returns its node, so that the world screen can remove a boss's marks when the skill is
// called off; otherwise a mark removes itself when its time is up. Class-level only.
class BossMarks {
  public:
    BossMarks() = delete;

    static constexpr float TILE = 32.0f;
    static constexpr int Z = 1;
    // Pushed sizes that drive the per-frame loops are held to this many tiles.
    static constexpr int64_t MAX_TILES = 32;
    // The most path tiles a band follows.
    static constexpr size_t MAX_PATH = 128;
    // A band never marks more tiles than the widest square does.
    static constexpr size_t MAX_BAND_TILES = (2 * MAX_TILES + 1) * (2 * MAX_TILES + 1);
    static constexpr double MAX_MS = 30000.0;
    static constexpr float CONE_HALF = 0.87f;

    // Pulses four times over a mark's life, whatever its length.
    static float blink(float t);

    // A square 2R+1 tiles wide on the middle tile at `center` (px), living ms.
    static FxNode* warn(Node* ground, Vec2 center, int64_t radius_tiles, double ms);
    // A band of half-width w tiles along the line from the boss's tile to `end_tile`, or along
    // `path` (tiles) when one is given.
    static FxNode* warn_line(Node* ground, Vec2i from_tile, Vec2i end_tile, int64_t w, double ms,
                             const std::vector<Vec2i>& path = {});
    // A cone of 1.74 rad from `from` toward `to` (px), `range_tiles` long.
    static FxNode* warn_cone(Node* ground, Vec2 from, Vec2 to, int64_t range_tiles, double ms);

    // The tiles a band marks, in the order they light up, each once.
    static std::vector<Vec2i> line_tiles(Vec2i from_tile, Vec2i end_tile, int64_t w,
                                         const std::vector<Vec2i>& path = {});
    // A life in ms from outside made safe (seconds).
    static double life_of(double ms);
};
