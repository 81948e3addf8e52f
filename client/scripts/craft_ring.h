#pragma once
#include <cstdint>

#include "engine/core/color.h"
#include "engine/scene/node_2d.h"

// A small progress disc drawn above a figure while something is being made: one run that
// stops full (the player's own crafting, told how long is left), or a loop that starts over at
// every multiple of its length (a house worker on its recipe). Its origin is the disc's
// centre; it follows the monotonic clock and redraws itself every frame.
class CraftRing : public Node2D {
  public:
    static constexpr float RADIUS = 6.0f;
    static constexpr Color FILL = Color::from_rgba8(0x5f, 0xbf, 0x4a);
    static constexpr Color BACK = Color(0.04f, 0.04f, 0.05f, 0.92f);
    static constexpr Color EDGE = Color::from_rgba8(0x1b, 0x1a, 0x1f);

    CraftRing();

    // One run of total_ms (at least 1) with left_ms (0 to total) still to go.
    void set_progress(int64_t left_ms, int64_t total_ms);
    // A repeating run of total_ms (at least 1) of which elapsed_ms (at least 0) has passed.
    void set_cycle(int64_t elapsed_ms, int64_t total_ms);
    // The part of the run done now, 0 to 1.
    double fraction() const;
    // Whether the run starts over at every multiple of its length.
    bool looping() const { return _loop; }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    int64_t _start_ms = 0;
    int64_t _total_ms = 1;
    bool _loop = false;
};
