#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/vec2.h"

class Node;

// The player of boss strips: sheets of square frames in one or more rows, timed by the table
// client/assets/fx/boss_fx.json ({strip: [frames, columns]}). The table is read the first time a
// strip with art plays and kept for the run; a missing or broken file leaves it empty, and it
// is read again at the next strip. Class-level only; main thread.
class BossStrips {
  public:
    BossStrips() = delete;

    static constexpr std::string_view TABLE = "client/assets/fx/boss_fx.json";
    // Sheets larger than this in frames or columns are not believed.
    static constexpr int MAX_FRAMES = 256;

    struct Entry {
        int frames = 0;
        int columns = 0;
    };
    // How a sheet is cut: the frame side in px, the grid and the frames played.
    struct Layout {
        int side = 0;
        int columns = 1;
        int rows = 1;
        int frames = 1;
    };

    // Plays the "fx" art `name` + ".png" at `pos` on `parent` after `delay` seconds: frames
    // 0..n-1 over (n-1)/fps s, the last held 1/fps s, then the sprite goes. A non-zero
    // `toward` turns it (drawn facing east; mirrored when it points west). True when the art
    // and the layer exist (the sprite may show later), else false and nothing is drawn.
    static bool play(Node* parent, std::string_view name, Vec2 pos, double fps = 16.0,
                     Vec2 toward = {}, float scale = 1.0f, float alpha = 1.0f, int z = 6,
                     double delay = 0.0);

    // The cut of a sheet of w x h px: one row of square frames without an entry.
    static Layout layout_of(std::optional<Entry> entry, int width, int height);
    // The whole-number scale at which a strip drawn for a radius of px covers r: the nearest
    // whole number (halves away from zero), at least 1.
    static float k(float r, float px);

    // The table entry of a strip, reading the table when it is still empty.
    static std::optional<Entry> entry(std::string_view name);
    // Where the table text comes from (the data folder unless a test gives it).
    static std::function<std::optional<std::string>()>& source();
    // Forgets the table, so that the next strip reads it again (tests).
    static void reset();
    // How many times the table has been read (tests).
    static int reads();

  private:
    static void _load();
    static std::unordered_map<std::string, Entry>& _table();
};
