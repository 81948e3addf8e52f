#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/tween.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/animated_sprite.h"

class Sprite;

// Every human figure of the client (players, NPCs, passers-by, house workers, the cards of the
// character selection): an appearance dictionary turned into an animated picture. The look picks
// a costume (by vocation, or the one it names), a body sex and four colour choices drawn through
// the palette swap; each action and facing has its own strip, and a table of hand positions per
// frame places the held item's icon. Callers only say what the figure does (face, walk a step,
// strike, gather, shoot, craft, die) and the figure picks the animation, its speed, its
// mirroring and where the held item goes.
//
// The caller creates a figure with create(), adds it under its own view node and frees it with
// the view. Frame sets and hand tables are built once per costume and sex and shared by every
// figure for the whole run.
class CharacterSprite : public AnimatedSprite {
  public:
    // File direction of each facing; west is east mirrored unless a west strip exists.
    struct DirFile {
        std::string_view dir;
        std::string_view file;
    };
    static constexpr std::array<DirFile, 4> DIR_FILES{
        {{"s", "south"}, {"n", "north"}, {"e", "east"}, {"w", "east"}}};
    // Default frames per second of every action; the base of the walk-speed fit.
    static constexpr float WALK_FPS = 8.0f;
    // Height, and frame width, of high-resolution strips.
    static constexpr int HIRES_PX = 64;
    // Actions that play once; all others loop.
    static constexpr std::array<std::string_view, 4> ONE_SHOT{"attack", "gather", "shoot", "die"};
    // Degrees added to the aim angle of the held item while shooting.
    static constexpr float ICON_TILT = 22.0f;
    // Item families drawn at the long-weapon scale.
    static constexpr std::array<std::string_view, 6> LONG_FAMILIES{
        "fuzil", "espingarda", "precisao", "arco", "besta", "lanca"};
    // Rotation of the held item in degrees on frames 0, 1, 2 of a swing; later frames keep the
    // third value. Actions without a swing hold the item level.
    struct Swing {
        std::string_view action;
        std::array<float, 3> degrees;
    };
    static constexpr std::array<Swing, 2> SWING{
        {{"attack", {-55.0f, 40.0f, 0.0f}}, {"gather", {-65.0f, 55.0f, 0.0f}}}};

    // The file direction of a facing; any other facing counts as south.
    static std::string_view dir_file(std::string_view dir);

    // The costume entry that the look wears.
    static Json costume_of(const Json& appearance);
    // The frame set of a costume entry and a sex ("male" or "female"), built once and shared.
    static std::shared_ptr<SpriteFrames> frames_for(const Json& costume, std::string_view sex);
    // Whether a frame set holds high-resolution strips: the first animation by name with a
    // frame decides, by a first frame at least HIRES_PX high.
    static bool _is_hires(const SpriteFrames& frames);
    // The hand table of a costume and sex (an object of animation name -> list of [x, y] per
    // frame); empty when there is none. Built once and shared.
    static std::shared_ptr<const Json> hands_for(const Json& costume, std::string_view sex);
    // The "file" of the default costume entry; "survivor" when there is none.
    static std::string _default_file();
    // A new figure standing idle, facing south.
    static std::unique_ptr<CharacterSprite> create(const Json& appearance);
    // Forgets the shared frame sets and hand tables (tests, and a data root read anew).
    static void _forget_caches();

    CharacterSprite();
    ~CharacterSprite() override;

    // Facing: "s", "n", "e" or "w". Set directly only on a corpse figure, before die().
    std::string dir = "s";

    // Holds an item ("" = none): its icon shows in the hand where the costume table says so.
    void set_held(const std::string& item_id);
    const std::string& held() const { return _held; }
    // Takes the facing and shows the pose of the moment in it; ignored for "", the present
    // facing, and while walking.
    void face(const std::string& d);
    // Whether a step is under way.
    bool is_walking() const { return _clock <= _walk_until; }
    // Walks one step of that duration in that direction ("" keeps the facing), the animation
    // paced to show two frames per step.
    void walk(const std::string& d, double duration_sec);
    // Strikes toward a point (pixels from the figure to it), then jabs toward it.
    void attack(Vec2 toward);
    void gather(Vec2 toward);
    void shoot(Vec2 toward);
    // Shows the craft pose while on (never on a dead figure).
    void set_crafting(bool on);
    // The death pose, held on its final frame until reset_pose().
    void die();
    // Back to the pose of the moment: alive, no one-shot, normal speed.
    void reset_pose();
    bool is_dead() const { return _dead; }
    // A short jab of the drawn figure toward a point, 4 pixels on screen.
    void lunge(Vec2 toward);
    // The hand, relative to the figure's origin in its holder's units; (0, -4) when the frame
    // shown has no hand spot.
    Vec2 hand_position() const;
    // Where a shot leaves the held item, in the same units; the hand when no item shows.
    Vec2 muzzle_position() const;

    // The one-shot action under way, "" for none.
    const std::string& one_shot() const { return _one_shot; }
    bool is_crafting() const { return _crafting; }
    // The resting drawing offset.
    Vec2 base_offset() const { return _base; }
    // The picture of the held item (a child of the figure).
    Sprite* held_picture() const { return _weapon; }

    void process(double delta) override;

  private:
    std::string _pose() const;
    void _play(const std::string& action);
    void _play_pose() { _play(_pose()); }
    void _one_shot_toward(const std::string& action, Vec2 toward);
    void _on_finished();
    // The hand's pixel in the 32 x 32 grid for the frame shown, if the table has one.
    std::optional<Vec2i> _hand_spot() const;
    // The hand point H of the frame shown (no lunge), if there is a spot.
    std::optional<Vec2> _hand_point() const;
    void _place_item();

    double _clock = 0.0;
    double _walk_until = -1.0;
    std::string _one_shot;
    bool _crafting = false;
    bool _dead = false;
    std::shared_ptr<const Json> _hands;
    std::string _held;
    Sprite* _weapon = nullptr;
    Vec2 _base;
    float _res = 1.0f;
    TweenPtr _lunge;
};
