// The catalogue of ability styles and its dispatch: each style is a short recipe of the drawing
// routines, thrown items and projectiles, placed over the targets (or the centre) and the
// allies (or the caster).
#include "client/scripts/ability_styles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/scripts/grenade_fx.h"
#include "client/scripts/projectile_fx.h"

namespace {

using Cast = AbilityStyles::Cast;
using S = AbilityStyles;
// Added to the caster's position for throws and the dart, and to the dart's target as well, so
// both ends of its flight are shifted alike.
constexpr Vec2 BODY = AbilityStyles::BODY;

Color hex(const char* text) {
    return Color::from_hex(text);
}

const Color WHITE(1, 1, 1, 1);

// The thrown items, blasts and shots of the styles, each told to the trace as it starts.
double thrown(Node* parent, Node* ground, Vec2 from, Vec2 to, std::string_view item, double tiles,
              double linger) {
    // The result is used as the flight time in seconds: flashbang passes it to _later so that its
    // stars wait for the landing.
    S::_ran("throw");
    return GrenadeFx::throw_item(parent, ground, from, to, item, tiles, linger);
}
void blast(Node* parent, Node* ground, Vec2 at, std::string_view style, double tiles, double linger,
           Color tint = Color(0, 0, 0, 0)) {
    S::_ran("blast");
    GrenadeFx::blast(parent, ground, at, style, tiles, linger, tint);
}
double shot(Node* parent, Vec2 from, Vec2 to, std::string_view kind, bool did_hit) {
    S::_ran("fire");
    return ProjectileFx::fire(parent, from, to, kind, did_hit);
}

// Calls fn before it returns, which is why the style lambdas may capture the cast by reference. A
// callback given to _later runs after the cast is gone and has to copy.
void each(const std::vector<Vec2>& points, const std::function<void(Vec2)>& fn) {
    for (Vec2 p : points)
        fn(p);
}

const Json& record(const Cast& c) {
    return c.fx ? *c.fx : jempty();
}

// Half of the whole radius, the remainder dropped, and never under one tile.
double half_tiles(const Cast& c, int64_t def) {
    // Integer division: 5 gives 2, 3 gives 1, and 1 gives 0, which the max raises back to 1.
    return static_cast<double>(std::max<int64_t>(1, S::whole_tiles(record(c), def) / 2));
}

void bullets(const Cast& c) {
    const int64_t n = std::clamp<int64_t>(jint(record(c), "count", 3), 0, S::MAX_SHOTS);
    // The kind and the last argument are chosen from the full count, while the routine receives
    // one less: the default 3 passes 2 with "rifle" and 0.09. Counts of 1 or 2 use "bullet", and
    // from 6 on the last argument drops to 0.05.
    S::_bullets(c.parent, c.from, c.t, n - 1, n <= 2 ? "bullet" : "rifle", n < 6 ? 0.09 : 0.05);
}

void flashbang(const Cast& c) {
    // The whole radius is used here, not the half that the gas styles take.
    const double tiles = static_cast<double>(S::whole_tiles(record(c), 2));
    const double flight =
        thrown(c.parent, c.ground, c.from + BODY, c.center, "flashbang", tiles, 0.0);
    // The parent and the points are copied out of the cast because the callback runs once the item
    // has landed, when play has returned and the cast no longer exists.
    Node* parent = c.parent;
    const std::vector<Vec2> t = c.t;
    S::_later(parent, flight, [parent, t] {
        for (Vec2 p : t)
            S::_stars(parent, p, hex("fff3a0"), 2.0);
    });
}

void sedative(const Cast& c) {
    // Only the first target is put to sleep. front() is valid because play fills the list with the
    // centre when there are no targets.
    const Vec2 first = c.t.front();
    const double flight = shot(c.parent, c.from + BODY, first + BODY, "dart", true);
    Node* parent = c.parent;
    const Color color = c.color;
    S::_later(parent, flight, [parent, first, color] { S::_zzz(parent, first, color); });
}

// The ring is drawn round the caster in the ability's own colour, while the icons rise over the
// allies in the colour passed in, so the two may differ, as they do for "coffee".
void rising_soft(const Cast& c, std::string_view icon, Color color, int count) {
    S::_ring_soft(c.parent, c.from, c.radius, c.color);
    S::_rising(c.parent, c.f, icon, color, count);
}

// With their defaults of 2 and 3 tiles, "poison_cloud" and "plague" both come to a one-tile blast
// after halving.
void gas(const Cast& c, int64_t def_tiles, double def_s, Color tint) {
    blast(c.parent, c.ground, c.center, "gas", half_tiles(c, def_tiles),
          S::seconds_of(record(c), def_s), tint);
}

struct Style {
    std::string_view name;
    // A plain function pointer, so a row can hold a named function or a lambda without captures;
    // whatever a style needs has to reach it through the Cast.
    void (*draw)(const Cast&);
};

// In the catalogue's order; each row draws what its style is made of.
constexpr std::array<Style, 45> STYLES{{
    // 1
    {"bullets", bullets},
    {"flashbang", flashbang},
    {"shield", [](const Cast& c) { S::_dome(c.parent, c.from, c.color, c.big); }},
    {"cover_fire", [](const Cast& c) { S::_cover_fire(c.parent, c.from, c.radius, c.color); }},
    // 2
    {"reload", [](const Cast& c) { S::_reload(c.parent, c.from, c.color); }},
    {"riot_shield", [](const Cast& c) { S::_riot_shield(c.parent, c.from, c.color); }},
    {"execution", [](const Cast& c) { S::_execution(c.parent, c.from, c.t.front(), c.color); }},
    {"riot_wall", [](const Cast& c) { S::_wall(c.parent, c.from, c.radius, c.color, false); }},
    // 3
    {"heavy_chop",
     [](const Cast& c) {
         each(c.t, [&](Vec2 p) { S::_heavy_chop(c.parent, c.ground, p, c.color, true); });
     }},
    {"water_jet", [](const Cast& c) { S::_water_jet(c.parent, c.from, c.t.front(), c.color); }},
    {"shout", [](const Cast& c) { S::_shout(c.parent, c.from, c.radius, c.color); }},
    {"water_wall", [](const Cast& c) { S::_wall(c.parent, c.from, c.radius, c.color, true); }},
    // 4
    {"wrench",
     [](const Cast& c) {
         each(c.t, [&](Vec2 p) { S::_impact_icons(c.parent, p, c.color, "bolt"); });
     }},
    {"quake", [](const Cast& c) { S::_quake(c.parent, c.ground, c.from, c.radius, c.color); }},
    {"magnet", [](const Cast& c) { S::_magnet(c.parent, c.from, c.radius, c.color); }},
    {"repair",
     [](const Cast& c) {
         // Two layers over the same allies: the gears keep a fixed grey and the plus signs take
         // the ability's colour.
         S::_rising(c.parent, c.f, "gear", hex("c8d0d8"), 4);
         S::_rising(c.parent, c.f, "plus", c.color, 3);
     }},
    {"steel", [](const Cast& c) { S::_steel(c.parent, c.from, c.color); }},
    // 5
    {"scalpel",
     [](const Cast& c) {
         each(c.t, [&](Vec2 p) { S::_multi_slash(c.parent, p, hex("e8f0f4"), 3); });
     }},
    {"sedative", sedative},
    {"bandage",
     [](const Cast& c) {
         S::_rising(c.parent, c.f, "plus", c.color, 5);
         S::_glow(c.parent, c.f, c.color, 0.8);
     }},
    {"heal_area",
     [](const Cast& c) {
         rising_soft(c, "plus", c.color, 4);
         S::_glow(c.parent, c.f, c.color, 0.9);
     }},
    {"light_pillar",
     [](const Cast& c) {
         S::_light_pillar(c.parent, c.from, c.color);
         rising_soft(c, "plus", c.color, 3);
     }},
    // 6
    {"acid_flask",
     [](const Cast& c) {
         // The size of one tile and the 2.5 s are fixed; "radius" and "seconds" in the record do
         // not change this style.
         thrown(c.parent, c.ground, c.from + BODY, c.center, "frasco_acido", 1.0, 2.5);
     }},
    {"poison_cloud",
     [](const Cast& c) {
         gas(c, 2, 5.0, Color(0.45f, 0.85f, 0.3f));
         // The 5.0 matches the default given to gas, so the cloud and its bubbles are asked to
         // last equally long; change both together. The gas takes its size from the record in
         // whole tiles, the bubbles from the cast's radius in pixels.
         S::_bubbles(c.parent, c.center, 0.5f * c.radius, c.color, S::seconds_of(record(c), 5.0));
     }},
    {"vaccine",
     [](const Cast& c) {
         rising_soft(c, "syringe", c.color, 2);
         S::_glow(c.parent, c.f, c.color, 0.8);
     }},
    {"mutagen",
     [](const Cast& c) {
         // One-point lists made from the caster's position keep this style on the caster, whatever
         // allies were passed in.
         S::_glow(c.parent, {c.from}, c.color, 1.6);
         S::_bubbles(c.parent, c.from, 14.0f, c.color, 1.6);
         S::_rising(c.parent, {c.from}, "dna", c.color, 3);
     }},
    // 7
    {"cleaver",
     [](const Cast& c) {
         // The same routine as "heavy_chop"; the two styles differ only in the last flag.
         each(c.t, [&](Vec2 p) { S::_heavy_chop(c.parent, c.ground, p, c.color, false); });
     }},
    {"hot_oil",
     [](const Cast& c) {
         // The fire's length follows the record, 5 s by default, but its one-tile size and the 3 s
         // of steam do not.
         blast(c.parent, c.ground, c.center, "fire", 1.0, S::seconds_of(record(c), 5.0));
         S::_steam(c.parent, c.center, 3.0);
     }},
    {"coffee",
     [](const Cast& c) {
         rising_soft(c, "cup", hex("e8dcc8"), 2);
         S::_steam_on(c.parent, c.f);
     }},
    {"spice", [](const Cast& c) { rising_soft(c, "chili", hex("e83a2a"), 3); }},
    {"feast",
     [](const Cast& c) {
         rising_soft(c, "meat", hex("c87a3a"), 3);
         S::_rising(c.parent, c.f, "plus", hex("70e070"), 2);
     }},
    // 8
    {"scythe", [](const Cast& c) { S::_spin_slash(c.parent, c.from, c.radius + 14.0f, c.color); }},
    {"swarm",
     [](const Cast& c) {
         // The swarm gathers on the first target only, where "plague" places its own on the centre
         // and scales it with the radius.
         S::_swarm(c.parent, c.t.front(), hex("e8c020"), S::seconds_of(record(c), 3.0), 14, 14.0f);
     }},
    {"roots", [](const Cast& c) { S::_roots(c.parent, c.from, c.radius, c.color); }},
    {"harvest", [](const Cast& c) { rising_soft(c, "leaf", c.color, 4); }},
    {"plague",
     [](const Cast& c) {
         gas(c, 3, 6.0, Color(0.55f, 0.3f, 0.7f));
         // Reads "seconds" with the same default of 6 as the gas above, so the two layers get one
         // duration.
         S::_swarm(c.parent, c.center, hex("2a1a30"), S::seconds_of(record(c), 6.0), 18,
                   0.5f * c.radius);
     }},
    // 9
    {"stun_hit",
     [](const Cast& c) {
         each(c.t, [&](Vec2 p) {
             S::_impact_icons(c.parent, p, c.color, "star");
             S::_stars(c.parent, p, c.color, 1.5);
         });
     }},
    {"bola",
     [](const Cast& c) {
         thrown(c.parent, c.ground, c.from + BODY, c.center, "boleadeira_sucata", 1.0, 0.0);
     }},
    {"trap", [](const Cast& c) { S::_trap(c.parent, c.from, c.color); }},
    {"stitch",
     [](const Cast& c) {
         rising_soft(c, "needle", hex("d8dce4"), 2);
         S::_glow(c.parent, c.f, c.color, 0.8);
     }},
    {"forge",
     [](const Cast& c) {
         // Written out instead of calling rising_soft because the embers go between the ring and
         // the icons.
         S::_ring_soft(c.parent, c.from, c.radius, c.color);
         S::_embers(c.parent, c.from, 2.0);
         S::_rising(c.parent, c.f, "hammer", hex("c8ccd2"), 2);
     }},
    // 10
    {"dash", [](const Cast& c) { S::_dash(c.parent, c.from, c.t.front(), c.color); }},
    {"tendon",
     [](const Cast& c) { each(c.t, [&](Vec2 p) { S::_low_slash(c.parent, p, c.color); }); }},
    {"parry", [](const Cast& c) { S::_parry(c.parent, c.from); }},
    {"rage", [](const Cast& c) { S::_rage(c.parent, c.from, c.color); }},
}};

// The published catalogue and the table that draws it name the same styles in one order.
constexpr bool same_names() {
    // Compares row by row, so two styles swapped in just one of the lists count as a difference as
    // well.
    for (size_t k = 0; k < STYLES.size(); ++k) {
        if (STYLES[k].name != AbilityStyles::NAMES[k]) return false;
    }
    return true;
}
// Renaming or moving a style in only one of the two lists stops the build here. A new row also
// needs the array size of 45 raised.
static_assert(same_names(), "the style table and NAMES differ");

// Keeps at most MAX_POINTS of a list, or the fallback alone when it is empty.
std::vector<Vec2> or_alone(const std::vector<Vec2>& list, Vec2 fallback) {
    // The result is never empty, and the styles that call t.front() without a check depend on
    // that.
    if (list.empty()) return {fallback};
    const size_t n = std::min(list.size(), S::MAX_POINTS);
    return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace

std::function<void(std::string_view)>& AbilityStyles::trace() {
    // One hook shared by the whole program, created on first use and so ready even during the
    // start-up of other files. It is returned by reference, so assigning to the result installs a
    // hook.
    static std::function<void(std::string_view)> hook;
    return hook;
}

void AbilityStyles::_ran(std::string_view routine) {
    // Calling an empty std::function throws, so nothing is called until a hook has been set.
    if (auto& hook = trace()) hook(routine);
}

int64_t AbilityStyles::whole_tiles(const Json& fx, int64_t def) {
    // The default goes through the clamp too, so callers get 0 to MAX_TILES either way. Zero is
    // possible, and half_tiles guards against it itself.
    return std::clamp<int64_t>(jint(fx, "radius", def), 0, MAX_TILES);
}

double AbilityStyles::seconds_of(const Json& fx, double def) {
    // Shared with the generic cloud in AbilityFx, so styles and shapes put a record's duration
    // through the same check.
    return FxNode::safe_seconds(jnum(fx, "seconds", def));
}

FxNode* AbilityStyles::_node(Node* parent, Vec2 pos, double life, FxNode::Painter painter, int z,
                             double delay) {
    return FxNode::spawn(parent, pos, life, std::move(painter), z, delay);
}

void AbilityStyles::_later(Node* parent, double seconds, std::function<void()> fn) {
    FxNode::later(parent, seconds, std::move(fn));
}

bool AbilityStyles::play(Node* parent, Node* ground, std::string_view style, const Json& fx,
                         Color color, bool big, float radius, Vec2 from, Vec2 center,
                         const std::vector<Vec2>& targets, const std::vector<Vec2>& allies) {
    // The name has to match exactly. On false nothing has been drawn or traced, and AbilityFx goes
    // on to its generic shapes.
    const auto it = std::find_if(STYLES.begin(), STYLES.end(),
                                 [style](const Style& s) { return s.name == style; });
    if (it == STYLES.end()) return false;
    // Tested after the lookup, so a known style still answers true without a parent and the caller
    // does not fall back to another shape.
    if (!parent) return true;
    Cast cast;
    cast.parent = parent;
    cast.ground = ground;
    // Points at the caller's record and is good only for the length of this call; delayed
    // callbacks must take what they need from it beforehand.
    cast.fx = &fx;
    cast.color = color;
    cast.big = big;
    // The radius is limited again here for callers other than AbilityFx; NaN or infinity becomes
    // one tile.
    cast.radius = std::isfinite(radius) ? std::clamp(radius, 0.0f, MAX_TILES * TILE) : TILE;
    cast.from = from;
    cast.center = center;
    cast.t = or_alone(targets, center);
    cast.f = or_alone(allies, from);
    // The style's name reaches the trace before the names of the routines it runs, so a trace
    // reads as a style followed by its parts.
    _ran(it->name);
    it->draw(cast);
    return true;
}
