#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/json.h"

// What the stand-in knows of a zone's ground: its size and which cells block a step, read from
// the zone's map file and its tilesets the way the client reads them (a tile of the "ground" or
// "walls" layer whose tileset marks it "solid"). Enough to refuse steps into walls and to place
// arrivals on open ground; nothing of the drawing. Immutable once read, so any thread may ask.
class StandinZone {
  public:
    static constexpr int MAX_SIDE = 4096;

    // The zone's map under shared/maps of the data root; nullopt when there is none or it is
    // not a map.
    static std::optional<StandinZone> load(const std::string& zone_id);
    // The same from a parsed map document and its tilesets' documents by their "source".
    static StandinZone from_map(
        const std::string& zone_id, const Json& map,
        const std::function<std::optional<Json>(const std::string&)>& tileset_of);

    const std::string& id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Whether a player may stand on the cell (inside the map and not blocked).
    bool open(int64_t x, int64_t y) const;
    // Where arrivals stand: the open cell nearest the map's centre (the centre itself when it is
    // open); the centre when the map has no open cell at all.
    int64_t start_x() const { return _start_x; }
    int64_t start_y() const { return _start_y; }
    // The open cell nearest (x, y), for saved places that a changed map has since built over.
    // `also_free`, when given, must hold for the cell too (cells others stand on).
    std::pair<int64_t, int64_t> nearest_open(
        int64_t x, int64_t y,
        const std::function<bool(int64_t, int64_t)>& also_free = nullptr) const;

  private:
    std::string _id;
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _blocked;
    int64_t _start_x = 0;
    int64_t _start_y = 0;
};
