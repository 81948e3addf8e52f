#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/io/json.h"

class Node;
class Node2D;
class World;

// How the world screen shows the pushed "ABILITY_FX": a thrown item in flight with its
// explosion sound and shake when it lands, a shooter reloading, a boss telegraph called off,
// and a profession ability with its sound, the caster's blow and its effect. It records when
// and where the latest thrown item explodes, which area hits wait for, and keeps the warning
// marks of each boss until they are called off.
class AbilityEvents {
  public:
    static constexpr Color RELOAD_TEXT = Color::from_rgba8(0xe0, 0xd8, 0xc0);
    static constexpr Color CANCEL_TEXT = Color::from_rgba8(0xe0, 0xd8, 0xc0);
    static constexpr float RELOAD_RISE = 40.0f;
    static constexpr float CANCEL_RISE = 44.0f;
    // A thrown item starts this far above its thrower.
    static constexpr float THROW_LIFT = 10.0f;
    // A fragmentation blast nearer the own player than this shakes the camera.
    static constexpr float FRAG_SHAKE_PX = 7.0f * 32.0f;
    static constexpr float SHAKE_FRAG = 2.5f;
    static constexpr float SHAKE_FRAG_BIG = 4.0f;
    // The most match numbers of a target or ally list that are looked up.
    static constexpr size_t MAX_ACTORS = 32;
    // The widest radius and the longest linger a throw may ask for.
    static constexpr int64_t MAX_THROW_TILES = 8;
    static constexpr int64_t MAX_THROW_S = 30;

    // Plays a sound by name at a point (none: full volume) with a volume offset in dB.
    using SoundFn = std::function<void(std::string_view, std::optional<Vec2>, double)>;

    explicit AbilityEvents(World& world);
    ~AbilityEvents();

    // A pushed "ABILITY_FX", handed to its shape by the first key present.
    void on_ability_fx(const Json& data);
    void on_throw(const Json& data);
    void on_reload(const Json& data);
    void on_ability(const Json& data);
    // Removes the boss's warning marks that still stand and floats "Interrompido!" over it.
    void cancel_boss_warn(int64_t i);
    // Removes the boss's marks without a word (it died or left the view).
    void drop_boss_marks(int64_t i);

    // The boss telegraph and skill (the world screen hands them to its boss events).
    std::function<void(const Json&)> on_boss_warn;
    std::function<void(const Json&)> on_boss_skill;

    // Files the warning marks of a boss, replacing its earlier list.
    void keep_boss_marks(int64_t i, const std::vector<Node*>& marks);
    // The marks filed for a boss that still stand (tests).
    std::vector<Node*> boss_marks(int64_t i) const;

    // The effect record of an ability id: the "fx" of the last entry of that id in the
    // professions lists, or an empty object.
    static const Json& fx_of(std::string_view id);
    // The sound of a blast by its grenade style.
    static std::string_view blast_sound(std::string_view style);
    // The centre of a tile in pixels.
    static Vec2 tile_centre(int64_t x, int64_t y);

    // Where sounds go (the sound player unless a test listens).
    SoundFn sound;

  private:
    // The positions of the views of a list of match numbers; unknown numbers are skipped.
    std::vector<Vec2> _positions(const Json& list) const;

    World& _world;
    struct Mark {
        Node* node = nullptr;
        std::weak_ptr<void> life;
    };
    std::map<int64_t, std::vector<Mark>> _boss_marks;
};
