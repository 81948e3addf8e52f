#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class World;
class ZoneMap;

// The world screen's answers to the small pushes about the character: what a gathering
// brought (feed lines, a rising text over the node and the sound of its kind), the loot of a
// kill (feed lines, the summary with its sound and level-up), new stats, the carried money
// and the automation switches with the screen kept awake while any of them runs. Made once
// per world screen; the screen connects the signals and forwards to it.
class WorldEvents {
  public:
    static constexpr int TILE = 32;
    static constexpr Color GATHER_GREEN = Color::from_rgba8(0x5f, 0xbf, 0x4a);
    static constexpr Color NOTHING_FOUND = Color::from_rgba8(0x9a, 0x96, 0x8e);
    // Rows of one push written out; the rest go into one "… +N" line, so that a push of
    // hundreds of rows does not flush the whole feed.
    static constexpr size_t MAX_ITEM_ROWS = 8;
    static constexpr double OWN_GATHER_DB = -4.0;
    static constexpr double OTHER_GATHER_DB = -8.0;
    static constexpr double COINS_DB = -6.0;

    // Where sounds go: by default the game's sound service (tests record instead).
    using SoundPlayer = std::function<void(std::string_view name, std::optional<Vec2> at, double db,
                                           double pitch_jitter)>;
    // The three automatic play modes.
    struct AutoModes {
        bool hunting = false;
        bool exploring = false;
        bool gathering = false;
        bool any() const { return hunting || exploring || gathering; }
    };

    explicit WorldEvents(World& world);

    // A gathering result: one "Coletou" feed line per item.
    void on_gathered_lines(const Json& event);
    // The same result over the node: its kind's sound and a rising text of what came.
    void on_gathered(const Json& event);
    // The gathering sound of the node kind on the tile: "chop", "mine", "scrap" or "herb".
    static std::string gather_sound(const ZoneMap* map, Vec2i tile);
    // Plays the tile's gathering sound at a world point.
    void play_gather_sound(Vec2i tile, Vec2 at, double db);

    // A loot: the experience, cash and item feed lines (also for a loot left on the ground).
    void on_loot_lines(const Json& event);
    // The loot's summary notice with its sound, the carried money and a level-up line.
    void on_loot(const Json& event);
    // New combat stats for the status display.
    void on_stats(const Json& stats);
    // Writes the money line from the character record's carried cash.
    void update_money();
    // The automation switches changed: the action bar shows them and the screen stays awake
    // while any runs.
    void on_auto_changed(AutoModes modes);
    // A plain notice in the feed's default colour.
    void notify(const std::string& text);

    // Digits grouped by "." in threes from the right, "-" before a negative amount.
    static std::string format_cash(int64_t amount);
    // The item's name, or its id when it has none.
    static std::string item_name(const std::string& id);
    // One text per [item id, quantity] row through the pattern, at most MAX_ITEM_ROWS of them
    // and then one "… +N" for the rest; malformed rows are skipped.
    static std::vector<std::string> item_rows(const Json& rows, const std::string& pattern,
                                              bool name_first);

    void set_sound_player(SoundPlayer player) { _play = std::move(player); }

  private:
    World& _w;
    SoundPlayer _play;
};
