#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/vec2i.h"

// Which cells of one zone a character has seen: kept in a per-user file per character and zone
// and mirrored on the game server so it follows the character to other devices. Main thread.
class Exploration {
  public:
    static constexpr int HALF_W = 10;
    static constexpr int HALF_H = 6;
    static constexpr int REMOTE_EVERY_MS = 15000;
    // Zones beyond this many cells are not recorded (a hostile map must not exhaust memory).
    static constexpr size_t MAX_CELLS = size_t(4096) * 4096;

    // Creates the record and loads its file (a file of the wrong size is ignored).
    Exploration(std::string zone_id, int width, int height, std::string character_id);

    // Marks the window around the cell as seen; saves the file / the server copy when due.
    void reveal(Vec2i center);
    // The cell lies inside the zone and was seen.
    bool is_seen(int x, int y) const;
    // Seen cells over the cell count, 0 for a zone without cells.
    double fraction() const;
    // Writes the file when it is behind.
    void save();
    // Merges the server copy both ways; true when cells were added from the server.
    Task<bool> load_remote();
    // Sends the server copy when it is behind (the reply is not awaited).
    void save_remote();
    // The same, ending when the server has answered (or the call failed): for the last send
    // before the program closes. Ends at once when nothing is behind.
    Task<void> save_remote_awaited();

    // The server's packed form: two lowercase hex digits per byte, cell i at bit i mod 8 of
    // byte i div 8.
    static std::string pack(const std::vector<uint8_t>& cells);
    // All unseen when the text's length does not fit the count.
    static std::vector<uint8_t> unpack(std::string_view text, size_t count);
    // The per-user path of the record's file; "" when an id is unfit for a file name (the record
    // then lives in memory only).
    static std::string file_name(std::string_view zone_id, std::string_view character_id);

    std::string zone_id;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> seen;  // width x height, row-major; 0 unseen

  private:
    std::string _path;
    bool _dirty = false;
    long long _saved_ms = 0;
    bool _remote_dirty = false;
    long long _sent_ms = 0;
    // Lets a merge still waiting for the server notice that the record is gone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
