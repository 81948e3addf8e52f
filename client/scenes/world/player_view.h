#pragma once
#include <memory>
#include <string>

#include "engine/core/tween.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class CharacterSprite;
class CraftRing;
class Label;
class SoftShadow;
class TextureRect;

// One player of the zone, the own player included: the character figure drawn from the
// player's look with a soft shadow under it, the name above it, a skull for players marked
// with one, and a craft ring over the own player while crafting. It glides and snaps between
// tile centres as the world screen tells it, strikes, shoots, gathers, crafts, flinches and
// dodges, changes costume with the vocation and leaves a dying copy of itself on the ground.
// The node is named "Player_" + the session id, by which the world screen finds its entry.
class PlayerView : public Node2D {
  public:
    static constexpr int TILE = 32;
    static constexpr Color LABEL_OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // How long a corpse lies before it fades, and how long the fade takes.
    static constexpr double CORPSE_REST_S = 4.0;
    static constexpr double CORPSE_FADE_S = 1.0;

    // A view of a player entry (PlayerEntry), facing "d", holding "w", with the skull when
    // "sk" is 1, placed at the centre of ("x", "y"); the name is gold for the own player.
    static std::unique_ptr<PlayerView> create(const Json& info, bool is_me);

    // The tile the player stands on or is moving to.
    Vec2i tile;
    // The entry's look with "vocation" added.
    Json appearance = Json::object();

    // At the tile's centre at once, the running glide stopped; a figure that changes tile or
    // lies dead stands up again.
    void snap_to(Vec2i t);
    // Glides to the tile's centre over the seconds, facing `dir` (from the step when "");
    // a jump beyond the eight neighbouring tiles snaps; the same tile does nothing at all.
    void walk_to(Vec2i t, double duration_sec, const std::string& dir = "");

    // A strike toward a point; with `slash` also the melee swing of the held item.
    void attack_towards(Vec2 target_pos, bool slash = true);
    // A shot toward a point with the effects on fx_parent; the flight time in seconds after
    // which the hit shows (0 = at once).
    double shoot_towards(Vec2 target_pos, Node* fx_parent, bool did_hit = true);
    // The gathering motion toward a point.
    void gather_at(Vec2 target_pos);
    // The reactions to a hit and to a miss, coming from a point.
    void hit_react(Vec2 from_pos, bool crit = false);
    void dodge(Vec2 from_pos);
    // The blood a hit on a player draws: always "red".
    std::string blood_kind() const { return "red"; }

    // The item shown in the hand ("" for none).
    void set_held(const std::string& item_id);
    // The held item's "family"; "" with empty hands.
    std::string held_family() const;
    // "firearm" or "bow" when the costume table lists the held family under that kind, else "".
    std::string ranged_kind() const;

    // The crafting pose on or off.
    void set_crafting(bool on);
    // The craft ring at that progress; a negative time left removes it.
    void show_craft(int64_t left_ms, int64_t total_ms);
    // The skull mark above the name on or off.
    void set_skull(bool on);
    // A new figure for the vocation, with the same facing and held item, in the old one's place.
    void set_vocation(const std::string& vocation);

    // A dying copy of the figure on the ground layer that fades out and removes itself.
    void leave_corpse(Node* ground);

    // Whether this is the own player's view.
    bool is_me() const { return _is_me; }
    // The character figure shown now (a new one after set_vocation).
    CharacterSprite* sprite() const { return _sprite; }
    // The shadow under the feet, or nullptr at the scene-effect level Off.
    SoftShadow* shadow() const { return _shadow; }
    // The name above the figure.
    Label* name_label() const { return _label; }
    // The skull mark, or nullptr.
    TextureRect* skull() const { return _skull; }
    // The craft ring, or nullptr.
    CraftRing* craft_ring() const { return _ring; }
    // Whether a glide is under way.
    bool is_gliding() const;

  private:
    // The figure's vertical drawing offset, from which the overhead marks are placed.
    float _offset_y() const;

    bool _is_me = false;
    CharacterSprite* _sprite = nullptr;
    SoftShadow* _shadow = nullptr;
    Label* _label = nullptr;
    TextureRect* _skull = nullptr;
    CraftRing* _ring = nullptr;
    TweenPtr _move;
};
