#pragma once
#include <array>
#include <string_view>

#include "client/scripts/fx_node.h"
#include "engine/core/vec2.h"

class Node;

// A creature's melee blow drawn on its target in the creature's own manner (a bite, claws, a
// peck, a sting, pincers, a gore, a slam, a tongue, wisps, a reap, a zap, shards, a club), as
// its strip when the art exists or as a drawing; big attackers draw 1.5 times larger.
// Everything goes on the actors layer and frees itself; no sound. Class-level only.
class CreatureFx {
  public:
    CreatureFx() = delete;

    static constexpr int Z = 8;
    // From an actor's standing point up to its body.
    static constexpr Vec2 BODY = Vec2(0.0f, -8.0f);
    static constexpr float BIG = 1.5f;

    // Where a style's strip goes: on the target's body, 6 px out of the attacker toward the
    // target (turned to it), or on the target's body turned along the blow.
    enum class Placement { TARGET, AIM, TARGET_AIM };
    struct Strip {
        std::string_view style;
        std::string_view file;
        Placement placement;
    };
    static constexpr std::array<Strip, 13> STRIPS{{
        {"bite", "creature_bite.png", Placement::TARGET},
        {"claw", "creature_claw.png", Placement::TARGET},
        {"peck", "creature_peck.png", Placement::AIM},
        {"sting", "creature_sting.png", Placement::AIM},
        {"pinch", "creature_pinch.png", Placement::TARGET},
        {"gore", "creature_gore.png", Placement::TARGET},
        {"slam", "creature_slam.png", Placement::TARGET},
        {"tongue", "creature_tongue.png", Placement::AIM},
        {"ghost", "creature_ghost.png", Placement::TARGET},
        {"reap", "creature_reap.png", Placement::TARGET_AIM},
        {"zap", "attack_eletrico.png", Placement::TARGET},
        {"crystal", "creature_crystal.png", Placement::TARGET},
        {"bat", "attack_contundente.png", Placement::AIM},
    }};

    // The strip row of a style; a style not listed takes the bite's.
    static const Strip& strip_of(std::string_view style);
    // The blow of a creature standing at `from` on a target standing at `to`. `ground` is the
    // floor layer, on which no style draws. Nothing without a parent.
    static void attack(Node* parent, Node* ground, std::string_view style, Vec2 from, Vec2 to,
                       bool big = false);
    // Fills the creature-attack slot of the actor views.
    static void install_hooks();

  private:
    static void _node(Node* parent, Vec2 pos, double seconds, FxNode::Painter painter,
                      double delay = 0.0);
    static void _draw(Node* parent, std::string_view style, Vec2 from, Vec2 to, float k);
};
