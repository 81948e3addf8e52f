#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// A thrown item (grenade, bomb, bottle, flask, spray, bola) flying in an arc, and what happens
// where it lands by style: a flash, smoke, fire, a shock, foam, a fragmentation blast, acid,
// pepper or gas, or a bola's snare. One class for the item in flight, the explosion and the
// scorch mark it leaves on the floor layer; made only by throw_item() and blast(). Strip art
// comes first, a drawing when it is missing; no sound.
class GrenadeFx : public Node2D {
  public:
    static constexpr float TILE = 32.0f;
    static constexpr int Z_FLIGHT = 7;
    static constexpr int Z_STRIP = 9;
    static constexpr int Z_LOOP = 1;
    static constexpr double MIN_FLIGHT = 0.28;
    static constexpr double MAX_FLIGHT = 0.7;
    static constexpr double MIN_LINGER = 1.5;
    static constexpr double MAX_LINGER = 9.0;
    // The widest blast drawn, in tiles: a radius from data beyond it is cut to it.
    static constexpr double MAX_TILES = 8.0;
    static constexpr double SCORCH_LIFE = 4.0;
    static constexpr double SCORCH_FADE = 1.5;
    // Scorch marks kept at once; a new one beyond that frees the oldest, as stains do.
    static constexpr size_t MAX_SCORCH = 64;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);

    struct Prefix {
        std::string_view prefix;
        std::string_view style;
    };
    // Tried in order: the first prefix the item id begins with names its style.
    static constexpr std::array<Prefix, 28> STYLES{{
        {"flashbang", "flash"},
        {"granada_fumaca", "smoke"},
        {"granada_incendiaria", "fire"},
        {"granada_choque", "shock"},
        {"granada_eletrica", "shock"},
        {"granada_tesla", "shock"},
        {"granada_pulso", "shock"},
        {"granada_plasma", "shock"},
        {"granada_espuma", "foam"},
        {"granada_termobarica", "frag_big"},
        {"bomba_titanio", "frag_big"},
        {"granada", "frag"},
        {"bomba_pregos", "frag"},
        {"bomba_estilhacos", "frag"},
        {"bomba_engrenagens", "frag"},
        {"bomba_rebites", "frag"},
        {"molotov", "fire"},
        {"frasco_acido", "acid"},
        {"bomba_cloro", "acid"},
        {"bomba_acido", "acid"},
        {"bomba_corrosiva", "acid"},
        {"bomba_biologica", "acid"},
        {"bomba_pimenta", "pepper"},
        {"bomba_malagueta", "pepper"},
        {"bomba_capsaicina", "pepper"},
        {"spray_pimenta", "pepper"},
        {"gas_lacrimogeneo", "gas"},
        {"boleadeira", "bola"},
    }};
    // An explosion's life in seconds (a lingering style lives its linger time) and its z.
    struct Style {
        std::string_view style;
        double life;
        bool lingers;
        int z;
    };
    static constexpr std::array<Style, 11> EXPLOSIONS{{
        {"frag", 0.9, false, 8},
        {"frag_big", 1.2, false, 8},
        {"shock", 0.6, false, 8},
        {"bola", 0.5, false, 8},
        {"flash", 0.5, false, 8},
        {"fire", 0.0, true, -1},
        {"acid", 0.0, true, -1},
        {"foam", 0.0, true, -1},
        {"gas", 0.0, true, 8},
        {"smoke", 0.0, true, 8},
        {"pepper", 0.0, true, 8},
    }};

    GrenadeFx() = default;

    // The style of an item: the first matching prefix's, "frag" when none matches.
    static std::string style_of(std::string_view item_id);
    // A linger time from outside held to 1.5..9 s.
    static double linger_of(double seconds);
    // An explosion's radius in px for a radius in tiles (0 or less counts as one tile).
    static float radius_of(double tiles);
    // Puffs of a cloud of a radius in px.
    static int puff_count(float radius);
    // The scale of a looping ground strip for a radius in tiles.
    static float loop_scale(double tiles);

    // Throws the item from `from` to `to` on the actors layer `parent`; where it lands it
    // explodes (marks on `ground`). Returns the flight time, 0 when nothing flies.
    static double throw_item(Node* parent, Node* ground, Vec2 from, Vec2 to,
                             std::string_view item_id, double radius_tiles, double linger);
    // An explosion of a style at once, without a throw; returns its node, or nullptr when the
    // strip art took its place or there is no layer. A tint with opacity 0 is none.
    static GrenadeFx* blast(Node* parent, Node* ground, Vec2 pos, std::string_view style,
                            double radius_tiles, double linger, Color tint = Color(0, 0, 0, 0));
    // The scorch marks on the floor now (tests).
    static size_t scorch_count();

    std::string style;
    float radius = 0.0f;
    double life = 0.9;
    Color tint = Color(0, 0, 0, 0);

    double elapsed() const { return _t; }
    bool flying() const { return _flying; }
    float arc() const { return _arc; }
    uint64_t seed() const { return _seed; }
    // Places the item at progress v of its flight, turning as it goes.
    void set_flight(float v);

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    static GrenadeFx* _explode(Node* parent, Node* ground, Vec2 pos, const std::string& style,
                               double radius_tiles, double linger, Color tint);
    static void _scorch(Node* ground, Vec2 pos, float r, Color color);
    static std::deque<std::pair<std::weak_ptr<void>, GrenadeFx*>>& _scorches();
    void _draw_flight();
    void _draw_scorch();
    void _draw_frag(float r);
    void _draw_fire();
    void _draw_acid();
    void _draw_cloud(Color c, float alpha, float size);
    void _draw_flash();
    void _draw_foam();
    void _draw_shock();
    void _draw_bola();

    double _t = 0.0;
    uint64_t _seed = 0;
    bool _flying = false;
    bool _exploding = false;
    Vec2 _from;
    Vec2 _to;
    float _arc = 0.0f;
};
