#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec2.h"

class Node;
class Node2D;

// The combat effects that the actor views set off (strikes, shots, flinches, sparks), reached
// through slots that the effects library fills when it starts. Until then every slot is empty
// and the views run without effects: nothing is drawn, and a shot flies for 0 s so that its hit
// shows at once. Each slot gets the layer the effect goes on and attaches the effect there.
// Class-level only; main thread.
class ActorFx {
  public:
    ActorFx() = delete;

    // Plays an "fx" strip once at a point on a layer, in drawing order z; a non-zero `toward`
    // turns it to point that way.
    static inline std::function<void(Node* parent, const std::string& file, Vec2 pos, int z,
                                     Vec2 toward, float scale)>
        play;
    // Pushes a body away from a point and brightens it for a moment, through its 2D property
    // `prop` ("position", or "offset" of a sprite); `crit` for a critical hit.
    static inline std::function<void(Node2D& body, Vec2 from, std::string_view prop, bool crit)>
        flinch;
    // Sidesteps a body to one side of the line from a point, through `prop` as above.
    static inline std::function<void(Node2D& body, Vec2 from, std::string_view prop)> dodge;
    // A melee swing from one point toward another with the held item's look.
    static inline std::function<void(Node* parent, Vec2 from, Vec2 to, const std::string& item)>
        slash;
    // A straight shot line of a ranged kind ("firearm", "bow").
    static inline std::function<void(Node* parent, Vec2 from, Vec2 to, const std::string& kind)>
        tracer;
    // A creature's attack of a style ("bite", "claw", ...), larger when big; `ground` is the
    // layer beneath the actors.
    static inline std::function<void(Node* parent, Node* ground, const std::string& style,
                                     Vec2 from, Vec2 to, bool big)>
        creature_attack;
    // n sparks of a colour flying out from a point.
    static inline std::function<void(Node* parent, Vec2 pos, Color color, int n, float speed,
                                     float life, bool dust)>
        burst;
    // Muzzle smoke leaving a point along a direction.
    static inline std::function<void(Node* parent, Vec2 pos, Vec2 toward)> smoke;
    // A shell casing thrown from a point, away from a shooting direction.
    static inline std::function<void(Node* parent, Vec2 pos, Vec2 toward)> casing;
    // Launches a projectile of a kind and returns its flight time in seconds (0 for a kind it
    // does not know).
    static inline std::function<double(Node* parent, Vec2 src, Vec2 dst, const std::string& kind,
                                       bool did_hit)>
        fire;
    // The projectile kind of a held weapon ("" for none, or a weapon that shoots none).
    static inline std::function<std::string(const std::string& item_id)> kind_for_weapon;

    // Empties every slot (tests, and the effects library going away).
    static void reset() {
        play = nullptr;
        flinch = nullptr;
        dodge = nullptr;
        slash = nullptr;
        tracer = nullptr;
        creature_attack = nullptr;
        burst = nullptr;
        smoke = nullptr;
        casing = nullptr;
        fire = nullptr;
        kind_for_weapon = nullptr;
    }
};
