#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "client/scripts/fx_node.h"
#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/io/json.h"

class Node;

// The catalogue of named looks of profession abilities: 45 styles, each a fixed mix of drawn
// routines, thrown items and projectiles placed at the caster, the ability's centre, its
// targets or its allies. play() draws the style of a name and answers whether it knew it, so
// that the caller can fall back to a generic shape. The drawing routines are shared with the
// boss effects. Class-level only; everything frees itself; no sound. Main thread.
class AbilityStyles {
  public:
    AbilityStyles() = delete;

    // From an actor's standing point up to the middle of its body.
    static constexpr Vec2 BODY = Vec2(0.0f, -8.0f);
    static constexpr float TILE = 32.0f;
    static constexpr int Z = 7;
    // What a record may ask for, cut to this before it drives a loop: shots of a volley,
    // insects of a swarm, tiles of a raw radius, and points of a target or ally list.
    static constexpr int64_t MAX_SHOTS = 24;
    static constexpr int MAX_INSECTS = 64;
    static constexpr int64_t MAX_TILES = 8;
    static constexpr size_t MAX_POINTS = 16;

    // The catalogue in its ten groups; names are matched exactly.
    static constexpr std::array<std::string_view, 45> NAMES{
        "bullets",   "flashbang", "shield",     "cover_fire",   "reload",     "riot_shield",
        "execution", "riot_wall", "heavy_chop", "water_jet",    "shout",      "water_wall",
        "wrench",    "quake",     "magnet",     "repair",       "steel",      "scalpel",
        "sedative",  "bandage",   "heal_area",  "light_pillar", "acid_flask", "poison_cloud",
        "vaccine",   "mutagen",   "cleaver",    "hot_oil",      "coffee",     "spice",
        "feast",     "scythe",    "swarm",      "roots",        "harvest",    "plague",
        "stun_hit",  "bola",      "trap",       "stitch",       "forge",      "dash",
        "tendon",    "parry",     "rage"};

    // What a style is drawn from: the record and the positions of one use.
    struct Cast {
        Node* parent = nullptr;
        Node* ground = nullptr;
        const Json* fx = nullptr;
        Color color;
        bool big = false;
        // The area radius in px.
        float radius = TILE;
        Vec2 from;
        Vec2 center;
        // The targets, or the centre alone; the allies, or the caster alone.
        std::vector<Vec2> t;
        std::vector<Vec2> f;
    };

    // Draws the style `style` and returns true, or returns false (nothing drawn) for a name
    // that is not in the catalogue, the empty one included.
    static bool play(Node* parent, Node* ground, std::string_view style, const Json& fx,
                     Color color, bool big, float radius, Vec2 from, Vec2 center,
                     const std::vector<Vec2>& targets, const std::vector<Vec2>& allies);

    // A record's raw "radius" as whole tiles (its whole part), held to 0..MAX_TILES.
    static int64_t whole_tiles(const Json& fx, int64_t def);
    // A record's "seconds", made safe, with a default.
    static double seconds_of(const Json& fx, double def);

    // Painter nodes and guarded delays of every routine.
    static FxNode* _node(Node* parent, Vec2 pos, double life, FxNode::Painter painter, int z = Z,
                         double delay = 0.0);
    static void _later(Node* parent, double seconds, std::function<void()> fn);

    // Each routine and shape tells this hook its name as it starts (tests follow which ran).
    static std::function<void(std::string_view)>& trace();
    static void _ran(std::string_view routine);

    // ---- Shared routines (the boss effects use the first three) ----------------------------

    static void _quake(Node* parent, Node* ground, Vec2 at, float radius, Color color);
    static void _bubbles(Node* parent, Vec2 at, float radius, Color color, double life);
    static void _ring_soft(Node* parent, Vec2 at, float radius, Color color);
    static void _rising(Node* parent, const std::vector<Vec2>& points, std::string_view icon,
                        Color color, int count);
    static void _icon(FxNode& canvas, Vec2 p, std::string_view icon, Color color);
    static void _star(FxNode& canvas, Vec2 p, float r, Color color);
    static void _stars(Node* parent, Vec2 at, Color color, double life);
    static void _glow(Node* parent, const std::vector<Vec2>& points, Color color, double life);
    static void _steam(Node* parent, Vec2 at, double life);
    static void _steam_on(Node* parent, const std::vector<Vec2>& points);
    static void _embers(Node* parent, Vec2 at, double life);
    static void _swarm(Node* parent, Vec2 at, Color color, double life, int count,
                       float spread = 14.0f);
    static void _impact_icons(Node* parent, Vec2 at, Color color, std::string_view icon);
    static void _dome(Node* parent, Vec2 at, Color color, bool big);
    static void _wall(Node* parent, Vec2 at, float radius, Color color, bool water);
    static void _heavy_chop(Node* parent, Node* ground, Vec2 at, Color color, bool cracks = true);
    // The points of the seeded cracks, as drawn in their node (tests compare repaints).
    static std::vector<std::vector<Vec2>> _quake_cracks(float radius);
    static std::vector<std::vector<Vec2>> _chop_cracks();

    // ---- Routines of one style each ---------------------------------------------------------

    static void _bullets(Node* parent, Vec2 from, const std::vector<Vec2>& targets, int64_t shots,
                         std::string_view kind, double gap);
    static void _cover_fire(Node* parent, Vec2 from, float radius, Color color);
    static void _reload(Node* parent, Vec2 at, Color color);
    static void _riot_shield(Node* parent, Vec2 at, Color color);
    static void _execution(Node* parent, Vec2 from, Vec2 to, Color color);
    static void _water_jet(Node* parent, Vec2 from, Vec2 to, Color color);
    static void _shout(Node* parent, Vec2 at, float radius, Color color);
    static void _magnet(Node* parent, Vec2 at, float radius, Color color);
    static void _steel(Node* parent, Vec2 at, Color color);
    static void _multi_slash(Node* parent, Vec2 at, Color color, int cuts);
    static void _zzz(Node* parent, Vec2 at, Color color);
    static void _light_pillar(Node* parent, Vec2 at, Color color);
    static void _spin_slash(Node* parent, Vec2 at, float radius, Color color);
    static void _roots(Node* parent, Vec2 at, float radius, Color color);
    static void _trap(Node* parent, Vec2 at, Color color);
    static void _dash(Node* parent, Vec2 from, Vec2 to, Color color);
    static void _low_slash(Node* parent, Vec2 at, Color color);
    static void _parry(Node* parent, Vec2 at);
    static void _rage(Node* parent, Vec2 at, Color color);
};
