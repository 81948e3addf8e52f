#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/scenes/world/tile_context.h"
#include "engine/core/color.h"
#include "engine/core/vec2i.h"

class Label;
class Node;
class Node2D;
class Texture;
class World;

// The own tile's context beyond the map's tile rules, and the marks of the missions that make
// those contexts: the house exit or a house context, the dropship to pick up, the person to
// rescue and the story object lay themselves over the tile rules' answer (the most specific
// one last, so it wins), and the context press carries out whatever the result holds. The
// dropship, the fugitives of capture missions and the trapped person are drawn on the map.
class TileContextRules {
  public:
    // How far, by the larger coordinate difference, the player may stand from the dropship, the
    // person to rescue and a house exit to be offered them.
    static constexpr int NEAR_TILES = 1;
    static constexpr std::string_view DROPSHIP_ART = "client/assets/world/dropship.png";
    static constexpr float CARRIED_SCALE = 0.4f;
    static constexpr float CARRIED_RISE = 34.0f;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr Color FUGITIVE_RED = Color::from_rgba8(0xe0, 0x40, 0x40);
    // The field record is the server's; a list longer than this draws no further marks.
    static constexpr size_t MAX_FIELD_MARKS = 32;

    // What the tile update found beyond the tile rules, in the order the offers are laid on.
    struct Offers {
        bool house_exit = false;  // within reach of a house exit, in the house zone
        TileContext house;        // the house's own context of the tile (empty for none)
        bool dropship = false;    // the unpicked dropship lies within reach
        bool rescue = false;      // the person to rescue lies within reach
        std::string story;        // the story object's text within reach ("" for none)
    };
    // The tile rules' answer with the offers laid on it; a later offer replaces the whole
    // context, so a story object beats a rescue, a rescue the dropship, the dropship the house.
    static TileContext layered(TileContext base, const Offers& offers);

    explicit TileContextRules(World& world) : _world(world) {}

    // The own tile's full context (empty without an own view or a map); refreshes the dropship
    // marks when a picked-up dropship is not yet carried.
    TileContext context_here();
    // Carries out the screen's current context.
    void on_context_pressed();
    // Redraws the dropship on the map and on the own view from the latest dropship record.
    void refresh_dropship();
    // The tile of the first rescue mission known in this zone, (-1, -1) when none.
    Vec2i rescue_tile() const;
    // Redraws the fugitive labels and the trapped person from the latest field record.
    void refresh_field();

    // What is drawn now (tests).
    std::vector<Label*> field_labels() const;
    Node2D* rescue_figure() const;
    Node2D* dropship_mark() const;
    Node2D* carried_dropship() const;

  private:
    using Kept = std::pair<Node*, std::weak_ptr<void>>;
    static Node* _alive(const Kept& k) { return k.second.expired() ? nullptr : k.first; }
    static void _drop(Kept& k);
    std::shared_ptr<Texture> _dropship_texture();
    bool _near(Vec2i tile) const;

    World& _world;
    std::vector<Kept> _field_marks;
    Kept _rescue;
    Kept _ship;
    Kept _carried;
    bool _texture_tried = false;
    std::shared_ptr<Texture> _texture;
};
