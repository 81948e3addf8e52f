#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec2.h"

class Node;
class Node2D;
class Texture;

// The combat effects that the world screen and the actor views call: strips of "fx" art played
// once or in a loop, the melee swing, the shot tracer, the flinch and the sidestep of a struck
// body, and the blood, misses and deaths handed on to FxBlood. Every effect adds itself to the
// layer it is given and frees itself when it ends; none plays a sound. Class-level only; main
// thread.
class CombatFx {
  public:
    CombatFx() = delete;

    // Frames a second of strips played once; loops play at LOOP_FPS.
    static constexpr double FPS = 14.0;
    static constexpr double LOOP_FPS = 12.0;
    // The longest a looping strip may be asked to show (data asks for its time).
    static constexpr double MAX_LOOP_S = 30.0;
    // The most frames a strip is cut into, whatever its shape.
    static constexpr int MAX_FRAMES = 120;

    // The swing strip of a melee weapon family; any other family swings "slash_swing.png".
    struct AttackStrip {
        std::string_view family;
        std::string_view file;
    };
    static constexpr std::array<AttackStrip, 5> ATTACK_STRIPS{{
        {"faca", "attack_faca.png"},
        {"machado", "attack_machado.png"},
        {"contundente", "attack_contundente.png"},
        {"lanca", "attack_lanca.png"},
        {"", "attack_soco.png"},
    }};
    static constexpr std::string_view SLASH_STRIP = "slash_swing.png";

    // The swing strip of a weapon family.
    static std::string_view attack_strip(std::string_view family);
    // The frame count of a strip: its width over its height, at least 1.
    static int frames_of(const Texture& strip);

    // Plays the "fx" strip `file` once at `pos` in drawing order z; a non-zero `toward` turns
    // it that way (mirrored, never upside down, when it points left). Nothing without the art.
    static void play(Node* parent, std::string_view file, Vec2 pos, int z = 5, Vec2 toward = {},
                     float scale = 1.0f);
    // Shows the "fx" strip `file` cycling at `pos` for `seconds` (at least 0.65 s in all),
    // fading in and out. Nothing without the art.
    static void play_loop(Node* parent, std::string_view file, Vec2 pos, double seconds, int z = 0,
                          float scale = 1.0f);
    // Blood of a kind thrown off a body at `pos` by a blow from `from` (8 px to its left when
    // not given); stains go on `ground`.
    static void blood(Node* parent, Node* ground, Vec2 pos, std::optional<Vec2> from = {},
                      std::string_view kind = "red", bool crit = false);
    // A blow from `from` that missed the body at `pos`: the miss puff and the swish.
    static void miss(Node* parent, Vec2 pos, std::optional<Vec2> from = {});
    // A straight shot line; "firearm" is a thin yellow flash, anything else a brown streak.
    static void tracer(Node* parent, Vec2 from, Vec2 to, std::string_view kind);
    // The melee swing from `from` toward `to` of the held item ("" for bare hands).
    static void slash(Node* parent, Vec2 from, Vec2 to, const std::string& item_id = "");
    // Jolts the body away from `from` through its displacement `prop` ("position", or
    // "offset" of a sprite) and brightens it; the body ends at rest in its first colour.
    static void flinch(Node2D* body, Vec2 from, std::string_view prop = "position",
                       bool crit = false);
    // Sidesteps the body across the line from `from` and back, through `prop` as above.
    static void dodge(Node2D* body, Vec2 from, std::string_view prop = "position");
    // The blood of a body of a kind that died at `pos`.
    static void death_burst(Node* parent, Node* ground, Vec2 pos, std::string_view kind = "red");

    // Fills the effect slots of the actor views with these effects and the particle bursts.
    static void install_hooks();

    // The colour a body had before any flinch or dodge touched it, once one has.
    static std::optional<Color> base_colour(const Node2D* body);
    // Forgets every body's remembered colour and motion (tests).
    static void _forget_bodies();
};
