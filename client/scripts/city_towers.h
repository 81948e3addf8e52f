#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/zone_map.h"
#include "engine/core/vec2i.h"

// Redraws the city's watch towers for the city's tier with tile pieces from the pieces file.
// The map's own tower cells are saved on the first call, so every call starts again from the
// map's own towers. Class-level only; the pieces are read once per run.
class CityTowers {
  public:
    // The piece of city tier 1, 2, 3 and 4.
    static constexpr std::array<std::string_view, 4> TIER_PIECES{"mt_torre_reparada", "mt_torre",
                                                                 "mt_bunker", "mt_torre_canto"};
    // Width in tiles of the tower that the map itself draws.
    static constexpr int MAP_PIECE_W = 2;
    static constexpr std::string_view PIECES_PATH = "shared/maps/tilesets/interior_pecas.json";
    // Columns of the tileset picture that piece ids count in.
    static constexpr int IMAGE_COLS = 64;
    // Side of the square of cells saved per tower; no piece is larger.
    static constexpr int AREA = 3;

    // A tower piece: `h` rows of `w` tile ids, the first `top` rows drawn over the actors.
    struct Piece {
        int w = 0;
        int h = 0;
        int top = 0;
        std::vector<std::vector<int>> ids;
        bool empty() const { return w <= 0 || h <= 0; }
    };

    // Redraws every tower of the map with the tier's piece (tiers clamped to 1 to 4).
    static void apply(ZoneMap& map, int tier);

    // The named tier piece, or an empty piece.
    static Piece _piece(std::string_view name);
    // The cells saved for a tower: the three rows up to its tile, and three columns from its
    // tile to the right (or to the left for a left-side tower).
    static std::vector<Vec2i> _area(const ZoneMap::Tower& tower);
    // Forgets the pieces read (tests).
    static void _forget();

  private:
    static inline std::map<std::string, Piece, std::less<>> _pieces;
};
