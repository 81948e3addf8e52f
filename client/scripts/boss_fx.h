#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"

class FxNode;
class Node;
class Node2D;

// What a boss's skill looks like: 24 skills, each from its strips when the art is there and
// drawn with shapes when it is not, so every skill shows something with no art at all. play()
// answers the seconds until the skill lands, which the world screen waits before its sound
// and shake. The warning marks and the ice of a freeze are here too. Class-level only;
// everything frees itself; no sound. Main thread.
class BossFx {
  public:
    BossFx() = delete;

    static constexpr float TILE = 32.0f;
    static constexpr Vec2 BODY = Vec2(0.0f, -8.0f);
    // Points of "centers" and entries of "els" and "rs" that a skill reads.
    static constexpr size_t MAX_POINTS = 16;
    // A radius from outside is held to this many tiles before it sizes anything.
    static constexpr int64_t MAX_TILES = 32;
    // Puddles and rocks, whose pieces grow with the radius, are held to the widest blast.
    static constexpr int64_t MAX_PIECE_TILES = 8;

    static constexpr std::array<std::string_view, 24> SKILLS{"mordida_pesada",
                                                             "rajada_bolhas",
                                                             "rajada_fogo",
                                                             "chuva_fogo",
                                                             "inferno_general",
                                                             "pisada_forte",
                                                             "explosao_escuridao",
                                                             "lanca_chamas",
                                                             "onda_foice",
                                                             "misseis",
                                                             "nuvem_toxica",
                                                             "chuva_acida",
                                                             "investida_venenosa",
                                                             "broca_perfurante",
                                                             "teia",
                                                             "bote_sombras",
                                                             "pele_pedra",
                                                             "desabamento",
                                                             "prensa_hidraulica",
                                                             "rajada_fuzil",
                                                             "granadas_nevoa",
                                                             "investida_escudo",
                                                             "tres_sopros",
                                                             "fenda_outro_lado"};

    // The optional parts of a skill.
    struct Opts {
        std::optional<Vec2> end;
        std::optional<Vec2> to;
        std::vector<Vec2> centers;
        // Element names; an empty list counts as none.
        std::vector<std::string> els;
        std::vector<int64_t> rs;
        std::optional<Color> color;
        Node2D* boss_node = nullptr;
    };

    // Draws the skill `id` of a boss at `from` aimed at `center` with radius R tiles and the
    // positions it hit; returns the seconds until it lands (0 at once, and 0 with nothing
    // drawn for an unknown id or without the actors layer).
    static double play(Node* parent, Node* ground, std::string_view id, Vec2 from, Vec2 center,
                       int64_t radius_tiles, const std::vector<Vec2>& targets, double linger_s,
                       const Opts& opts);
    static double play(Node* parent, Node* ground, std::string_view id, Vec2 from, Vec2 center,
                       int64_t radius_tiles, const std::vector<Vec2>& targets,
                       double linger_s = 0.0);

    // The telegraphs (see BossMarks).
    static FxNode* warn(Node* ground, Vec2 center, int64_t radius_tiles, double ms);
    static FxNode* warn_line(Node* ground, Vec2i from_tile, Vec2i end_tile, int64_t w, double ms,
                             const std::vector<Vec2i>& path = {});
    static FxNode* warn_cone(Node* ground, Vec2 from, Vec2 to, int64_t range_tiles, double ms);
    // An actor at `pos` encased in ice for ms.
    static void freeze(Node* parent, Vec2 pos, int64_t ms);
    // The frame rate of the ice strip that makes it last ms - 100 (at least 400) ms.
    static double freeze_fps(int64_t ms);

    // The strip player and the whole-number scale (see BossStrips).
    static bool _fx(Node* parent, std::string_view name, Vec2 pos, double fps = 16.0,
                    Vec2 toward = {}, float scale = 1.0f, float alpha = 1.0f, int z = 6,
                    double delay = 0.0);
    static float _k(float r, float px);

    // The colour of an element of "tres_sopros" (white for an unknown one).
    static Color element_color(std::string_view element);
    // The at-right-angles unit of d, (1, 0) for a zero d.
    static Vec2 normal(Vec2 d);

    // Each drawn piece tells this hook its name as it starts (tests follow which ran).
    static std::function<void(std::string_view)>& trace();

    // ---- Drawn pieces ------------------------------------------------------------------------
    static void _bubble(Node* parent, Vec2 src, Vec2 dst, double delay);
    static void _breath(Node* parent, Vec2 src, Vec2 dst, float spread, double seconds);
    static void _fire_breath(Node* parent, Vec2 src, Vec2 dst, float spread, double seconds);
    static void _meteor(Node* parent, Vec2 spot, double delay);
    static void _stomp(Node* parent, Node* ground, Vec2 at, float radius);
    static void _dark_ring(Node* parent, Vec2 at, float radius);
    static double _scythe_wave(Node* parent, Vec2 src, Vec2 dst, Color color);
    static void _crescent(FxNode& c, Vec2 at, float a, float r, Color color, float span);
    static void _missile(Node* parent, Node* ground, Vec2 src, Vec2 dst, int64_t tiles,
                         double delay);
    // Returns the blobs of the puddle it will lay.
    static int _glob(Node* parent, Node* ground, Vec2 src, Vec2 dst, double seconds, double delay,
                     int64_t tiles = 0);
    static void _charge_trail(Node* parent, Node* ground, Vec2 src, Vec2 dst, Color color);
    static void _web(Node* parent, Node* ground, Vec2 src, Vec2 center, float radius);
    static void _shadow_puff(Node* parent, Vec2 at);
    static void _stone_shell(Node2D* boss, double seconds);
    static void _falling_rock(Node* parent, Node* ground, Vec2 spot, int64_t tiles, double delay);
    // Returns the spark points along the way.
    static int _press_wave(Node* parent, Node* ground, Vec2 src, Vec2 dst);
    // Returns the tracers it fires.
    static int _bullet_spray(Node* parent, Vec2 src, Vec2 dst, float reach, double seconds);
    static void _grenade_arc(Node* parent, Node* ground, Vec2 src, Vec2 dst, int64_t tiles,
                             double delay);
    static void _element_breath(Node* parent, Vec2 src, Vec2 dst, Color color, double delay);

    static void _ran(std::string_view piece);
};
