#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

// The map layer of the items lying on the zone's floor, as `ground` of Net lists them: on each
// tile the top item with its count and up to two older ones peeking out beneath it. It follows
// Net by itself once shown and tells the world screen which item lies on top of a tile. Main
// thread only.
class GroundItems : public Node2D {
  public:
    static constexpr int TILE = 32;
    // The icon's side in pixels.
    static constexpr float ICON = 24.0f;
    // How many older entries peek out beneath the top one, and how strongly.
    static constexpr size_t PEEK = 2;
    static constexpr float PEEK_ALPHA = 0.75f;
    // The count of a stack: size, outline and colours.
    static constexpr float COUNT_SIZE = 8.0f;
    static constexpr int COUNT_OUTLINE = 3;
    static constexpr Color COUNT_OUTLINE_COLOR = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr Color COUNT_COLOR = Color::from_rgba8(0xf2, 0xea, 0xd8);

    GroundItems();

    // Reads `ground` of Net again and redraws.
    void refresh();
    // The top entry (GroundItemEntry) on the tile, or an empty record when nothing lies there.
    Json top_at(Vec2i tile) const;
    // The tiles with items, in the order they were first met in `ground`.
    const std::vector<Vec2i>& tiles() const { return _order; }
    // The entries drawn on a tile, oldest first, the top one last (at most PEEK + 1).
    const std::vector<Json>& entries_at(Vec2i tile) const;

    void ready() override;

  protected:
    void draw() override;

  private:
    // Per tile only what is drawn or asked for: the top entry and the ones peeking beneath.
    std::map<Vec2i, std::vector<Json>> _by_tile;
    std::vector<Vec2i> _order;
};
