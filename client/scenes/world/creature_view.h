#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/tween.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class Label;
class Sprite;
class SoftShadow;
class Texture;

// One creature of the zone: its body (strips of the creature art, or a drawn round body when
// the type has none), its name coloured by tier, a small hit-point bar, a gold ring under
// elites, flames on burning bodies and a soft shadow. It walks, dashes and snaps between tile
// centres as the server moves it, turns, lunges, plays its attack, skill and death strips,
// shoots, strikes, flinches, dodges and leaves a corpse that falls over and fades.
//
// `info` is the very record that Net keeps for the creature: hit points and moves that Net
// writes into it show through the view, and the facing the view writes is seen by every
// reader of the record.
class CreatureView : public Node2D {
  public:
    static constexpr int TILE = 32;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    struct TierColor {
        std::string_view tier;
        Color color;
    };
    // Name colour by tier; white for any other.
    static constexpr std::array<TierColor, 6> TIER_COLORS{{
        {"1", Color::from_rgba8(0xe8, 0xe4, 0xdc)},
        {"2", Color::from_rgba8(0xe0, 0xa9, 0x3a)},
        {"3", Color::from_rgba8(0x7f, 0xc8, 0xe8)},
        {"4", Color::from_rgba8(0xc8, 0x90, 0xe8)},
        {"5", Color::from_rgba8(0xf0, 0x78, 0x50)},
        {"boss", Color::from_rgba8(0xe0, 0x60, 0x50)},
    }};
    static constexpr Color ELITE_COLOR = Color::from_rgba8(0xff, 0xd2, 0x4a);
    static constexpr float ELITE_SCALE = 1.2f;
    // Frame rate of long walk strips.
    static constexpr double WALK_FPS = 10.0;
    static constexpr Color BAR_COLOR = Color::from_rgba8(0x5f, 0xbf, 0x4a);
    static constexpr float BAR_W = 20.0f;
    static constexpr float BAR_H = 3.0f;
    // The flame strip of burning bodies, its shader and its frame rate.
    static constexpr std::string_view FLAME_STRIP = "amb_chama_pequena.png";
    static constexpr std::string_view FLAME_SHADER = "anim_strip_lit";
    static constexpr float FLAME_FPS = 13.0f;
    // Where the flames of a body sit, as fractions of its frame; at most this many.
    static constexpr std::array<Vec2, 6> FLAME_SPOTS{
        {{0.4f, 0.42f}, {0.6f, 0.45f}, {0.5f, 0.3f}, {0.5f, 0.58f}, {0.36f, 0.62f}, {0.64f, 0.6f}}};

    // One strip of the creature art: a row of square frames.
    struct Strip {
        std::string dir;
        std::shared_ptr<Texture> texture;
        int size = 32;
        int frames = 1;
    };

    // A view of a creature record (CreatureEntry), named "Creature_<i>", at the centre of its
    // tile.
    static std::unique_ptr<CreatureView> create(std::shared_ptr<Json> data);

    // The tile the creature stands on or is moving to.
    Vec2i tile;
    // The creature's record, shared with Net.
    std::shared_ptr<Json> info;
    // The creature type's entry (empty for a type missing from the data).
    Json _def = Json::object();

    // "el" of the record is 1.
    bool is_elite() const;
    // The type's name, in "%s de elite" for elites.
    std::string display_name() const;
    // The type's step time in seconds (0.3 by default).
    double step_sec() const;
    // The bar at hp of hp_max (a max below 1 counts as 1).
    void set_hp(int64_t hp, int64_t hp_max);

    // At the tile's centre at once, the running move stopped.
    void snap_to(Vec2i t);
    // Walks to the tile's centre over the seconds facing `dir` (written into the record); a
    // jump beyond the eight neighbouring tiles snaps.
    void walk_to(Vec2i t, const std::string& dir, double duration_sec);
    // Moves to the tile's centre in 0.22 s whatever the distance; the facing stays.
    void dash_to(Vec2i t);

    // Plays the action strip once over the seconds; nothing without a body or that strip.
    void play_action(const std::string& act, double secs);
    // Turns toward a point (unless moving) and jabs 4 px toward it.
    void lunge(Vec2 target_pos);
    // The type's "range" is above 1.
    bool ranged() const;
    // A ranged attack with its effects on fx_parent; the flight time in seconds.
    double shoot_at(Vec2 target_pos, Node* fx_parent, bool did_hit = true,
                    const std::string& kind = "");
    // A melee attack with its effects on fx_parent and ground.
    void attack_at(Vec2 target_pos, Node* fx_parent, Node* ground);
    // The reactions to a hit and to a miss, coming from a point; nothing without a body.
    void hit_react(Vec2 from_pos, bool crit = false);
    void dodge(Vec2 from_pos);
    // The type's "blood" ("red" by default).
    std::string blood_kind() const;
    // A dying copy of the body on the ground layer, which plays out and removes itself;
    // nothing without a body picture.
    void leave_corpse(Node* ground);

    // The type's tier as text ("1" by default).
    std::string tier() const;
    // The body sprite, or nullptr for a drawn body.
    Sprite* body() const { return _body; }
    // The shadow under the body, or nullptr (a drawn body, or the scene-effect level Off).
    SoftShadow* shadow() const { return _shadow; }
    // The name above the body.
    Label* name_label() const { return _label; }
    // Width of the hit-point bar in pixels.
    float hp_bar_width() const { return _hp_w; }
    // The top-left corner of the hit-point bar.
    Vec2 hp_bar_position() const;
    // Whether the creature counts as moving now.
    bool is_moving() const { return _clock <= _moving_until; }
    // The action under way ("" for none), its frame, the walk counter and the idle frame.
    const std::string& action() const { return _action; }
    int action_frame() const { return _action_frame; }
    int walk_counter() const { return _walk_counter; }
    int idle_frame() const { return _idle_frame; }
    // The strip shown, or nullptr for a drawn body.
    const Strip* shown_strip() const { return _shown; }
    // Seconds since the view was made.
    double clock() const { return _clock; }
    // The random phase of the idle and bob rhythms, in [0, 2pi).
    double phase() const { return _phase; }
    // Sets the phase (tests that need a known rhythm).
    void _set_phase(double phase) { _phase = phase; }
    // The body's resting corner, and the bob laid over it.
    Vec2 base_position() const { return _base; }
    float bob() const { return _bob; }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    // The strip direction of the facing, and whether the picture is mirrored.
    std::pair<std::string, bool> _dir_key() const;
    const std::vector<Strip>* _action_strips(const std::string& act) const;
    void _update_sprite();
    void _add_flames();
    std::string _facing() const;
    void _set_facing(const std::string& d);
    float _scale() const;
    bool _flying() const;
    void _move_to(Vec2 to, double secs);

    Sprite* _body = nullptr;
    SoftShadow* _shadow = nullptr;
    Label* _label = nullptr;
    Node2D* _bar = nullptr;
    float _hp_w = BAR_W;
    float _label_top = -24.0f;

    std::vector<Strip> _walk;
    std::vector<Strip> _idle;
    std::map<std::string, std::vector<Strip>> _actions;
    const Strip* _shown = nullptr;

    std::string _action;
    double _action_start = 0.0;
    double _action_len = 0.0;
    int _action_frame = 0;
    int _walk_counter = 0;
    int _idle_frame = -1;
    Vec2 _base;
    float _bob = 0.0f;
    double _moving_until = -1.0;
    double _phase = 0.0;
    double _clock = 0.0;
    TweenPtr _move;
    TweenPtr _lunge;
};
