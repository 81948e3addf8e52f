#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/records/lot_info.h"
#include "client/scripts/zone_map.h"
#include "engine/core/color.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

class Texture;

// The picture and caption of one city lot in its stage: materials being collected, a building
// site, or the finished building. `swap_ground` turns the ground of a finished lot into the
// ground around it and puts the map's own tiles back once the lot is no longer finished. The
// world screen makes a new view for every lot on each reload of the lots.
class LotView : public Node2D {
  public:
    static constexpr int TILE = 32;
    // Art group of the lot pieces (client/assets/lots/<piece>.png).
    static constexpr std::string_view PIECE_GROUP = "lots";
    // Lots larger than this (in tiles, either way) are drawn at this size.
    static constexpr int MAX_SIDE = 64;
    static constexpr float CAPTION_SIZE = 8.0f;
    static constexpr Color CAPTION_COLOR{0xe8 / 255.0f, 0xe4 / 255.0f, 0xdc / 255.0f};
    static constexpr Color CAPTION_DONE_COLOR{0xe0 / 255.0f, 0xa9 / 255.0f, 0x3a / 255.0f};
    static constexpr Color CAPTION_OUTLINE{0x1b / 255.0f, 0x1a / 255.0f, 0x1f / 255.0f};

    // The pieces of a drawn finished building; "" for none.
    struct BuildingParts {
        std::string_view wall, window, door, roof, feature;
    };
    // The drawn buildings by project id.
    static const std::map<std::string_view, BuildingParts>& buildings();

    // How a piece is drawn: at its own size, as its left half (a two-tile piece cut at a
    // range's end), or stretched over the whole lot.
    enum class Fit { OWN, LEFT_HALF, WHOLE_LOT };
    // One piece drawn at a tile of the lot.
    struct Placement {
        std::string piece;
        Vec2i tile;
        Fit fit = Fit::OWN;
        bool operator==(const Placement&) const = default;
    };

    // A map cell as `swap_ground` saved it: source -1 for an empty cell.
    struct SavedCell {
        int source = -1;
        Vec2i atlas;
        int alternative = 0;
    };
    // Saved cells by "<layer>:<x>,<y>"; kept by the world screen for the life of the zone.
    using SavedCells = std::map<std::string, SavedCell>;

    // The view of a lot (its rectangle in tiles) in the stage the info gives.
    static std::unique_ptr<LotView> create(Rect2i rect, const LotInfo& info);

    // With done, saves the lot's "ground" and "walls" cells (once) and fills the ground with
    // the most common ground tile around the lot, walls erased; without, puts the saved cells
    // back. A lot with no ground tile around it keeps its tiles.
    static void swap_ground(ZoneMap& map, Rect2i rect, bool done, SavedCells& saved);

    // The caption of a lot in the info's stage.
    static std::string caption_of(const LotInfo& info);
    // The pieces of a stage for a lot of that size, in drawing order; `whole_picture` tells
    // whether the finished project has a picture of its own.
    static std::vector<Placement> layout(Vec2i size, std::string_view status,
                                         std::string_view project, bool whole_picture);

    const std::string& caption() const { return _caption; }
    // Top-left corner of the caption's line, from the lot's top-left corner.
    Vec2 caption_position() const { return _caption_pos; }
    Color caption_color() const { return _caption_color; }
    Rect2i rect() const { return _rect; }

    LotView(Rect2i rect, const LotInfo& info);

  protected:
    void draw() override;

  private:
    const std::shared_ptr<Texture>& _texture(const std::string& piece);

    Rect2i _rect;
    std::string _status;
    std::string _project;
    std::string _caption;
    Vec2 _caption_pos;
    Color _caption_color = CAPTION_COLOR;
    std::map<std::string, std::shared_ptr<Texture>> _textures;  // a missing picture as nullptr
};
