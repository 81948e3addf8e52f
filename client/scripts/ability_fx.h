#pragma once
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/io/json.h"

class Node;

// A profession ability being used, drawn from its effect record: an art strip at the caster,
// the centre, the targets or the allies; a named style of AbilityStyles; or one of eight
// generic shapes (shot, beam, slash, burst, ring, aura, heal, cloud); and a closing flash at the
// caster for a big ability. Class-level only; every shape is a painter node that frees itself;
// no server call and no sound (the world screen plays the ability's sound). Main thread.
class AbilityFx {
  public:
    AbilityFx() = delete;

    static constexpr float TILE = 32.0f;
    static constexpr int Z = 7;
    // What a record may ask for, cut to this before it drives a loop or a size: shots of a
    // volley, tiles of a radius, and points of a target or ally list.
    static constexpr int64_t MAX_SHOTS = 24;
    static constexpr double MAX_TILES = 8.0;
    static constexpr size_t MAX_POINTS = 16;
    // How far a strip may be lifted or lowered from its spot, in px.
    static constexpr double MAX_STRIP_Y = 64.0;

    // Draws the ability of the record `fx` cast from `from` on the tile centre `center`, with
    // the positions of the actors it hit and of the allies it touched; floor marks go on
    // `ground`. Nothing without a parent or with an empty record.
    static void play(Node* parent, const Json& fx, Vec2 from, Vec2 center,
                     const std::vector<Vec2>& targets, const std::vector<Vec2>& allies,
                     Node* ground = nullptr);

    // The shapes, each adding painter nodes to parent.
    static void _shot(Node* parent, Vec2 from, Vec2 to, Color color, double delay, bool big);
    static void _beam(Node* parent, Vec2 from, Vec2 to, Color color);
    static void _slash(Node* parent, Vec2 at, Color color, bool big);
    static void _burst(Node* parent, Vec2 at, Color color, float radius, bool big);
    static void _ring(Node* parent, Vec2 at, Color color, float radius, bool big);
    static void _aura(Node* parent, Vec2 at, Color color, bool big, double life = 1.1);
    static void _heal(Node* parent, Vec2 at, Color color);
    static void _cloud(Node* parent, Vec2 at, Color color, float radius, double life);
    static void _flash(Node* parent, Vec2 at, Color color);
};
