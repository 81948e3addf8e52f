// The catalogue of boss skills: which strips, drawn pieces, area effects and quakes each one
// places, and when it lands.
#include "client/scripts/boss_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "client/core/game_data.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/boss_marks.h"
#include "client/scripts/boss_strips.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/creature_fx.h"
#include "client/scripts/fx_blood.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/grenade_fx.h"
#include "engine/core/random.h"
#include "engine/scene/node_2d.h"

namespace {

using B = BossFx;
constexpr float PI = std::numbers::pi_v<float>;
constexpr Vec2 BODY = BossFx::BODY;

float rnd(float lo, float hi) {
    return static_cast<float>(Random::shared().range(lo, hi));
}
Color hex(const char* text) {
    return Color::from_hex(text);
}
bool has_art(std::string_view file) {
    return GameData::instance().art("fx", file) != nullptr;
}
double at_least(double lo, double v) {
    return std::max(lo, FxNode::safe_seconds(v));
}
Vec2 unit(Vec2 d) {
    const float l = d.length();
    return l > 1e-6f ? d / l : Vec2(1, 0);
}

// What one skill is drawn from.
struct Cast {
    Node* parent;
    Node* ground;
    Vec2 from;
    Vec2 center;
    int64_t R;
    float r;
    const std::vector<Vec2>& targets;
    double linger;
    const BossFx::Opts& opts;
    // The points of "centers", else the centre alone.
    std::vector<Vec2> points() const {
        if (opts.centers.empty()) return {center};
        std::vector<Vec2> out(
            opts.centers.begin(),
            opts.centers.begin() + static_cast<long>(std::min(opts.centers.size(), B::MAX_POINTS)));
        return out;
    }
    Vec2 end() const { return opts.end.value_or(center); }
    double tiles() const { return static_cast<double>(R); }
    double tiles1() const { return static_cast<double>(std::max<int64_t>(1, R)); }
};

void blast(const Cast& c, Vec2 at, std::string_view style, double tiles, double linger,
           Color tint = Color(0, 0, 0, 0)) {
    GrenadeFx::blast(c.parent, c.ground, at, style, tiles, linger, tint);
}

double mordida_pesada(const Cast& c) {
    for (Vec2 t : c.targets) {
        if (!B::_fx(c.parent, "boss_mordida", t + BODY, 20))
            CreatureFx::attack(c.parent, c.ground, "bite", c.from, t, true);
    }
    Node* parent = c.parent;
    Node* ground = c.ground;
    const Vec2 from = c.from;
    for (Vec2 t : c.targets) {
        FxNode::later(parent, 0.12, [parent, ground, t, from] {
            FxBlood::hit(parent, ground, t, from, "red", true, 1.6f);
        });
    }
    return 0.12;
}

double rajada_bolhas(const Cast& c) {
    const Vec2 aim = c.targets.empty() ? c.center : c.targets.front();
    for (int k = 0; k < 5; ++k)
        B::_bubble(c.parent, c.from + BODY, aim + BODY + Vec2(rnd(-6, 6), rnd(-5, 3)), 0.08 * k);
    B::_fx(c.parent, "boss_bolhas", aim, 16, {}, 1, 1, 6, 0.4);
    return 0.67;
}

double rajada_fogo(const Cast& c) {
    B::_breath(c.parent, c.from + BODY, c.center + BODY, c.r, 0.45);
    B::_fx(c.parent, "boss_explosao_fogo", c.center, 14, {}, B::_k(c.r, 50), 1, 6, 0.3);
    Node* parent = c.parent;
    Node* ground = c.ground;
    const Vec2 at = c.center;
    const double tiles = c.tiles1();
    FxNode::later(parent, 0.3, [parent, ground, at, tiles] {
        GrenadeFx::blast(parent, ground, at, "fire", tiles, 1.5);
    });
    return 0.3;
}

double chuva_fogo(const Cast& c) {
    B::_breath(c.parent, c.from + BODY, c.center + BODY, 0.4f * c.r, 0.5);
    for (int k = 0; k < 7; ++k) {
        Vec2 off = Vec2::from_angle(rnd(0, 2 * PI)) * (rnd(0, 1) * c.r);
        off.y *= 0.6f;
        const Vec2 spot = c.center + off;
        if (!B::_fx(c.parent, "boss_meteoro", spot, 22, {}, 1, 1, 6, 0.07 * k))
            B::_meteor(c.parent, spot, 0.25 + 0.07 * k);
    }
    Node* parent = c.parent;
    Node* ground = c.ground;
    const Vec2 at = c.center;
    const double tiles = c.tiles();
    const double linger = std::max(2.0, c.linger);
    FxNode::later(parent, 0.45, [parent, ground, at, tiles, linger] {
        GrenadeFx::blast(parent, ground, at, "fire", tiles, linger);
    });
    return 0.45;
}

double inferno_general(const Cast& c) {
    B::_stomp(c.parent, c.ground, c.center + BODY, c.r);
    B::_fx(c.ground, "boss_anel_fogo", c.center, 12, {}, B::_k(c.r, 62), 1, 5);
    for (int k = 0; k < 6; ++k) {
        Vec2 off = Vec2::from_angle(2 * PI * k / 6 + rnd(0, 0.4f)) * (0.8f * c.r);
        off.y *= 0.6f;
        const Vec2 spot = c.center + off;
        if (!B::_fx(c.parent, "boss_meteoro", spot, 22, {}, 1, 1, 6, 0.06 * k))
            B::_meteor(c.parent, spot, 0.15 + 0.06 * k);
    }
    Node* parent = c.parent;
    Node* ground = c.ground;
    const Vec2 at = c.center;
    const double tiles = c.tiles1();
    const double linger = std::max(2.0, c.linger);
    FxNode::later(parent, 0.3, [parent, ground, at, tiles, linger] {
        GrenadeFx::blast(parent, ground, at, "fire", tiles, linger);
    });
    return 0.3;
}

double pisada_forte(const Cast& c) {
    const Color dust = hex("c8b080");
    if (B::_fx(c.ground, "boss_pisada", c.from + Vec2(0, 12), 18, {}, B::_k(c.r, 50))) {
        AbilityStyles::_quake(c.parent, c.ground, c.from, c.r, dust);
    } else if (has_art("boss_stomp.png")) {
        CombatFx::play(c.parent, "boss_stomp.png", c.from + Vec2(0, 12), 8, {},
                       std::max(1.0f, std::round(2 * c.r / 107)));
        AbilityStyles::_quake(c.parent, c.ground, c.from, c.r, dust);
    } else {
        B::_stomp(c.parent, c.ground, c.from, c.r);
    }
    return 0.15;
}

double explosao_escuridao(const Cast& c) {
    if (B::_fx(c.ground, "boss_escuridao", c.from + Vec2(0, 8), 16, {}, B::_k(c.r, 72))) {
    } else if (has_art("boss_dark_burst.png")) {
        CombatFx::play(c.parent, "boss_dark_burst.png", c.from + Vec2(0, 4), 9, {},
                       std::max(1.0f, std::round(2 * c.r / 89)));
    } else {
        B::_dark_ring(c.parent, c.from, c.r);
    }
    return 0.25;
}

double lanca_chamas(const Cast& c) {
    const double s = at_least(0.6, c.linger);
    const Vec2 src = c.from + BODY;
    const Vec2 tip = src + unit(c.center - c.from) * c.r;
    B::_fire_breath(c.parent, src, tip, 0.9f * c.r, s);
    Node* parent = c.parent;
    const float r = c.r;
    const int n = static_cast<int>(std::ceil(s / 0.45));
    for (int k = 0; k < n; ++k) {
        FxNode::later(parent, 0.45 * k, [parent, src, tip, r] {
            B::_breath(parent, src, tip, r, 0.5);
            FxSparks::burst(parent, tip, hex("ffb040"), 4, 40, 0.3f);
        });
    }
    return 0.0;
}

double onda_foice(const Cast& c) {
    const Vec2 end = c.end();
    const Color color = c.opts.color.value_or(hex("b8ffd8"));
    if (B::_fx(c.parent, "boss_onda_foice", c.from + BODY, 18, end - c.from))
        return std::clamp(static_cast<double>((end - c.from).length()) / 180.0, 0.1, 0.6);
    return B::_scythe_wave(c.parent, c.from + BODY, end + BODY, color);
}

double misseis(const Cast& c) {
    const std::vector<Vec2> pts = c.points();
    for (size_t k = 0; k < pts.size(); ++k) {
        B::_missile(c.parent, c.ground, c.from + Vec2(0, -22), pts[k], std::max<int64_t>(1, c.R),
                    0.12 * k);
        B::_fx(c.parent, "boss_explosao_fogo", pts[k], 14, {}, 1, 1, 7, 0.12 * k + 0.5);
    }
    return 0.62;
}

double nuvem_toxica(const Cast& c) {
    const Color green = hex("8ee04a");
    blast(c, c.from, "gas", c.tiles(), 3.0, Color(0.45f, 0.8f, 0.25f));
    B::_fx(c.parent, "boss_nuvem_toxica", c.from + Vec2(0, 12), 12, {}, B::_k(c.r, 60), 0.5f, 7);
    AbilityStyles::_bubbles(c.parent, c.from, 0.6f * c.r, green, 3.0);
    AbilityStyles::_ring_soft(c.parent, c.from, c.r, green);
    return 0.25;
}

double chuva_acida(const Cast& c) {
    const std::vector<Vec2> pts = c.points();
    for (size_t k = 0; k < pts.size(); ++k) {
        B::_glob(c.parent, c.ground, c.from + BODY, pts[k], at_least(1.0, c.linger), 0.1 * k, c.R);
        B::_fx(c.parent, "boss_acido", pts[k], 16, {}, 1, 1, 6, 0.1 * k + 0.45);
    }
    return 0.55;
}

double investida_venenosa(const Cast& c) {
    const Vec2 end = c.end();
    B::_charge_trail(c.parent, c.ground, c.from, end, hex("9be04a"));
    B::_fx(c.parent, "boss_acido", end, 16, {}, 1, 1, 6, 0.2);
    return 0.15;
}

double broca_perfurante(const Cast& c) {
    const Vec2 end = c.end();
    AbilityStyles::_quake(c.parent, c.ground, c.from, 48, hex("a09888"));
    B::_charge_trail(c.parent, c.ground, c.from, end, hex("c8a070"));
    B::_fx(c.parent, "boss_espinhos_pedra", c.from + Vec2(0, 8));
    B::_fx(c.parent, "boss_espinhos_pedra", end + Vec2(0, 8), 16, {}, 1, 1, 6, 0.2);
    return 0.15;
}

double teia(const Cast& c) {
    B::_web(c.parent, c.ground, c.from + BODY, c.center,
            (static_cast<float>(c.R) + 0.5f) * B::TILE * 1.1f);
    return 0.3;
}

double bote_sombras(const Cast& c) {
    const Vec2 to = c.opts.to.value_or(c.center);
    if (B::_fx(c.parent, "boss_fumaca_sombra", c.from + BODY, 14)) {
        B::_fx(c.parent, "boss_fumaca_sombra", to + BODY, 14, {}, 1, 1, 6, 0.12);
    } else {
        B::_shadow_puff(c.parent, c.from);
        Node* parent = c.parent;
        FxNode::later(parent, 0.12, [parent, to] { B::_shadow_puff(parent, to); });
    }
    Node* parent = c.parent;
    Node* ground = c.ground;
    for (Vec2 t : c.targets) {
        FxNode::later(parent, 0.18, [parent, ground, to, t] {
            CreatureFx::attack(parent, ground, "claw", to, t, true);
            FxBlood::hit(parent, ground, t, to, "red", true, 1.6f);
        });
    }
    return 0.2;
}

double pele_pedra(const Cast& c) {
    if (!B::_fx(c.parent, "boss_espinhos_pedra", c.from + Vec2(0, 8), 16, {}, B::_k(c.r, 50)))
        B::_stomp(c.parent, c.ground, c.from, c.r);
    if (c.opts.boss_node) B::_stone_shell(c.opts.boss_node, at_least(1.0, c.linger));
    return 0.15;
}

double desabamento(const Cast& c) {
    const std::vector<Vec2> pts = c.points();
    for (size_t k = 0; k < pts.size(); ++k) {
        if (!B::_fx(c.parent, "boss_pedra_caindo", pts[k], 22, {}, 1, 1, 6, 0.08 * k))
            B::_falling_rock(c.parent, c.ground, pts[k], std::max<int64_t>(1, c.R), 0.08 * k);
    }
    AbilityStyles::_quake(c.parent, c.ground, c.from, 2 * c.r, hex("a09888"));
    return 0.5;
}

double prensa_hidraulica(const Cast& c) {
    B::_press_wave(c.parent, c.ground, c.from, c.end());
    B::_fx(c.parent, "boss_prensa", c.from + Vec2(0, 10));
    return 0.2;
}

double rajada_fuzil(const Cast& c) {
    const double s = at_least(0.6, c.linger);
    B::_bullet_spray(c.parent, c.from + BODY, c.center + BODY, c.r, s);
    // One burst for each second the spray has begun, so a 2.5 s spray bursts at 0, 1 and 2 s.
    const int bursts = std::max(1, static_cast<int>(std::ceil(s - 1e-9)));
    for (int b = 0; b < bursts; ++b)
        B::_fx(c.parent, "boss_rajada_fuzil", c.from + BODY, 30, c.center - c.from, 2, 1, 7, b);
    return 0.0;
}

double granadas_nevoa(const Cast& c) {
    const std::vector<Vec2> pts = c.points();
    const float scale = B::_k((static_cast<float>(c.R) + 0.5f) * B::TILE, 45);
    for (size_t k = 0; k < pts.size(); ++k) {
        B::_grenade_arc(c.parent, c.ground, c.from + Vec2(0, -18), pts[k],
                        std::max<int64_t>(1, c.R), 0.15 * k);
        B::_fx(c.parent, "boss_granada_nevoa", pts[k], 12, {}, scale, 0.9f, 7, 0.15 * k + 0.45);
    }
    return 0.55;
}

double investida_escudo(const Cast& c) {
    const Vec2 end = c.end();
    AbilityStyles::_quake(c.parent, c.ground, c.from, 38.4f, hex("9ab0c8"));
    B::_charge_trail(c.parent, c.ground, c.from, end, hex("8ad8ff"));
    FxSparks::burst(c.parent, end + BODY, hex("d8f0ff"), 10, 90, 0.35f);
    B::_fx(c.parent, "boss_impacto_escudo", end + BODY, 16, {}, 1, 1, 7, 0.15);
    return 0.15;
}

double tres_sopros(const Cast& c) {
    static const std::vector<std::string> DEFAULT{"fogo", "veneno", "gelo"};
    const std::vector<Vec2> pts = c.points();
    // An empty list is taken like a missing one, so the modulo below always has a count.
    const std::vector<std::string>& els = c.opts.els.empty() ? DEFAULT : c.opts.els;
    for (size_t k = 0; k < pts.size(); ++k) {
        const std::string& e = els[k % els.size()];
        const int64_t rt =
            k < c.opts.rs.size() ? std::clamp<int64_t>(c.opts.rs[k], 0, B::MAX_TILES) : c.R;
        const double d = 0.35 + 0.12 * k;
        const Vec2 p = pts[k];
        B::_element_breath(c.parent, c.from + BODY, p + BODY, B::element_color(e), 0.12 * k);
        const float rpx = (static_cast<float>(rt) + 0.5f) * B::TILE;
        if (e == "fogo") {
            if (!B::_fx(c.parent, "boss_quimera_fogo", p, 14, {}, B::_k(rpx, 58), 1, 6, d))
                B::_fx(c.parent, "boss_explosao_fogo", p, 16, {}, 1, 1, 6, d);
            Node* parent = c.parent;
            Node* ground = c.ground;
            const double tiles = static_cast<double>(std::max<int64_t>(1, rt));
            FxNode::later(parent, d, [parent, ground, p, tiles] {
                GrenadeFx::blast(parent, ground, p, "fire", tiles, 1.2, hex("ff8030"));
            });
        } else if (e == "veneno") {
            if (!B::_fx(c.parent, "boss_quimera_veneno", p, 8, {}, B::_k(rpx, 52), 0.9f, 6, d))
                B::_fx(c.parent, "boss_acido", p, 16, {}, 1, 1, 6, d);
        } else {
            B::_fx(c.parent, "boss_gelo", p, 16, {}, 1, 1, 6, d);
        }
    }
    return 0.5;
}

double fenda_outro_lado(const Cast& c) {
    if (!B::_fx(c.parent, "boss_fenda", c.from + BODY, 10, {}, B::_k(c.r, 100), 1, 7))
        B::_dark_ring(c.parent, c.from, c.r);
    AbilityStyles::_quake(c.parent, c.ground, c.from, c.r, hex("8a5ad8"));
    Node* parent = c.parent;
    Node* ground = c.ground;
    const Vec2 at = c.from;
    const double tiles = c.tiles1();
    const double linger = std::max(2.0, c.linger);
    FxNode::later(parent, 0.2, [parent, ground, at, tiles, linger] {
        GrenadeFx::blast(parent, ground, at, "fire", tiles, linger, Color(0.6f, 0.3f, 0.95f));
    });
    return 0.25;
}

using SkillFn = double (*)(const Cast&);
struct Skill {
    std::string_view id;
    SkillFn fn;
};
constexpr std::array<Skill, 24> CATALOGUE{{
    {"mordida_pesada", mordida_pesada},
    {"rajada_bolhas", rajada_bolhas},
    {"rajada_fogo", rajada_fogo},
    {"chuva_fogo", chuva_fogo},
    {"inferno_general", inferno_general},
    {"pisada_forte", pisada_forte},
    {"explosao_escuridao", explosao_escuridao},
    {"lanca_chamas", lanca_chamas},
    {"onda_foice", onda_foice},
    {"misseis", misseis},
    {"nuvem_toxica", nuvem_toxica},
    {"chuva_acida", chuva_acida},
    {"investida_venenosa", investida_venenosa},
    {"broca_perfurante", broca_perfurante},
    {"teia", teia},
    {"bote_sombras", bote_sombras},
    {"pele_pedra", pele_pedra},
    {"desabamento", desabamento},
    {"prensa_hidraulica", prensa_hidraulica},
    {"rajada_fuzil", rajada_fuzil},
    {"granadas_nevoa", granadas_nevoa},
    {"investida_escudo", investida_escudo},
    {"tres_sopros", tres_sopros},
    {"fenda_outro_lado", fenda_outro_lado},
}};

}  // namespace

double BossFx::play(Node* parent, Node* ground, std::string_view id, Vec2 from, Vec2 center,
                    int64_t radius_tiles, const std::vector<Vec2>& targets, double linger_s,
                    const Opts& opts) {
    if (!parent) return 0.0;
    const auto it = std::find_if(CATALOGUE.begin(), CATALOGUE.end(),
                                 [id](const Skill& s) { return s.id == id; });
    if (it == CATALOGUE.end()) return 0.0;
    const int64_t R = std::clamp<int64_t>(radius_tiles, 0, MAX_TILES);
    const std::vector<Vec2> hit(
        targets.begin(), targets.begin() + static_cast<long>(std::min(targets.size(), MAX_POINTS)));
    const Cast cast{parent, ground,
                    from,   center,
                    R,      std::max(0.5f, static_cast<float>(R)) * TILE,
                    hit,    FxNode::safe_seconds(linger_s),
                    opts};
    return it->fn(cast);
}

double BossFx::play(Node* parent, Node* ground, std::string_view id, Vec2 from, Vec2 center,
                    int64_t radius_tiles, const std::vector<Vec2>& targets, double linger_s) {
    return play(parent, ground, id, from, center, radius_tiles, targets, linger_s, Opts{});
}

FxNode* BossFx::warn(Node* ground, Vec2 center, int64_t radius_tiles, double ms) {
    return BossMarks::warn(ground, center, radius_tiles, ms);
}

FxNode* BossFx::warn_line(Node* ground, Vec2i from_tile, Vec2i end_tile, int64_t w, double ms,
                          const std::vector<Vec2i>& path) {
    return BossMarks::warn_line(ground, from_tile, end_tile, w, ms, path);
}

FxNode* BossFx::warn_cone(Node* ground, Vec2 from, Vec2 to, int64_t range_tiles, double ms) {
    return BossMarks::warn_cone(ground, from, to, range_tiles, ms);
}

double BossFx::freeze_fps(int64_t ms) {
    return 12.0 * 1900.0 / static_cast<double>(std::max<int64_t>(400, ms - 100));
}

void BossFx::freeze(Node* parent, Vec2 pos, int64_t ms) {
    if (!parent) return;
    if (!_fx(parent, "boss_quimera_gelo", pos + Vec2(0, 2), freeze_fps(ms), {}, 1, 0.92f, 7))
        FxSparks::burst(parent, pos, hex("9ad8ff"), 10, 40, 0.5f);
}

bool BossFx::_fx(Node* parent, std::string_view name, Vec2 pos, double fps, Vec2 toward,
                 float scale, float alpha, int z, double delay) {
    return BossStrips::play(parent, name, pos, fps, toward, scale, alpha, z, delay);
}

float BossFx::_k(float r, float px) {
    return BossStrips::k(r, px);
}

Color BossFx::element_color(std::string_view element) {
    if (element == "fogo") return hex("ff8030");
    if (element == "veneno") return hex("9be04a");
    if (element == "gelo") return hex("9ad8ff");
    return Color(1, 1, 1);
}

Vec2 BossFx::normal(Vec2 d) {
    const float l = d.length();
    if (!(l > 1e-6f)) return {1, 0};
    return Vec2(d.y, -d.x) / l;
}

std::function<void(std::string_view)>& BossFx::trace() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void BossFx::_ran(std::string_view piece) {
    if (trace()) trace()(piece);
}
