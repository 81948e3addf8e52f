#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// A shot in flight from a shooter to a point, and what it leaves where it lands: bullets,
// pellets, arrows, bolts, darts, stones, nails, shock bolts and lasers, each with its speed,
// arc and spin. fire() returns the flight time, and the caller shows the hit after it. One node
// per projectile in flight or stuck in something; made only by fire(). Plays no sound.
class ProjectileFx : public Node2D {
  public:
    static constexpr int Z = 7;
    // A missed arrow lies on the ground, under the actors.
    static constexpr int Z_GROUND = 1;
    static constexpr int Z_TRAIL = 6;
    static constexpr double MIN_FLIGHT = 0.04;
    static constexpr double MAX_FLIGHT = 0.6;
    // Stuck arrows kept at once; a new one beyond that frees the oldest, as stains do.
    static constexpr size_t MAX_STUCK = 64;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);

    // Speed in px/s; arc = the peak's height over the distance flown; spin = radians turned
    // over the whole flight (a kind without spin points along its path).
    struct Kind {
        std::string_view name;
        float speed;
        float arc;
        std::optional<float> spin;
    };
    static constexpr std::array<Kind, 11> KINDS{{
        {"bullet", 900.0f, 0.0f, std::nullopt},
        {"rifle", 1150.0f, 0.0f, std::nullopt},
        {"pellet", 800.0f, 0.0f, std::nullopt},
        {"sniper", 1600.0f, 0.0f, std::nullopt},
        {"arrow", 380.0f, 0.1f, std::nullopt},
        {"bolt", 540.0f, 0.04f, std::nullopt},
        {"dart", 470.0f, 0.05f, std::nullopt},
        {"stone", 330.0f, 0.16f, 18.0f},
        {"nail", 640.0f, 0.02f, 30.0f},
        {"shock", 560.0f, 0.0f, std::nullopt},
        {"laser", 1500.0f, 0.0f, std::nullopt},
    }};
    struct ByName {
        std::string_view key;
        std::string_view kind;
    };
    // The kind by a weapon's ammunition, then by its family.
    static constexpr std::array<ByName, 5> BY_AMMO{{
        {"flecha", "arrow"},
        {"pedra", "stone"},
        {"dardo", "dart"},
        {"prego", "nail"},
        {"celula", "shock"},
    }};
    static constexpr std::array<ByName, 6> BY_FAMILY{{
        {"pistola", "bullet"},
        {"fuzil", "rifle"},
        {"espingarda", "pellet"},
        {"precisao", "sniper"},
        {"besta", "bolt"},
        {"arco", "arrow"},
    }};

    // Where one pellet of a shotgun shot flies and how long it takes.
    struct Pellet {
        Vec2 to;
        double seconds = 0.0;
    };

    ProjectileFx() = default;

    // The row of a kind, or nullptr for a kind that is not one.
    static const Kind* kind_of(std::string_view kind);
    // The projectile kind of a held weapon: "" for no item or a weapon that shoots none.
    static std::string kind_for_weapon(const std::string& item_id);
    // Seconds a projectile of a known kind takes over a distance.
    static double flight_time(const Kind& kind, float distance);
    // The five pellets of a shotgun shot fanned across its line around `to`; the middle one
    // is the main shot.
    static std::array<Pellet, 5> pellet_fan(Vec2 from, Vec2 to, double seconds, Random& rng);
    // Launches a shot of a kind from `from` to `to` on the layer and returns its flight time;
    // 0, with nothing drawn, without a layer or for a kind it does not know.
    static double fire(Node* parent, Vec2 from, Vec2 to, std::string_view kind,
                       bool did_hit = true);
    // Fills the shot slots of the actor views.
    static void install_hooks();
    // The stuck arrows, bolts and darts now (tests).
    static size_t stuck_count();

    const std::string& kind() const { return _kind; }
    Vec2 from() const { return _from; }
    Vec2 to() const { return _to; }
    bool hit() const { return _hit; }
    bool is_main() const { return _main; }
    bool is_stuck() const { return _stuck; }
    float arc() const { return _arc; }
    float progress() const { return _p; }
    // Places the projectile at progress v of its flight, turned along it (or by its spin).
    void set_progress(float v);

  protected:
    void draw() override;

  private:
    static ProjectileFx* _launch(Node* parent, const Kind& kind, Vec2 from, Vec2 to, bool did_hit,
                                 double seconds, bool main);
    static void _impact(Node* parent, const ProjectileFx& shot);
    static void _stick(Node* parent, const ProjectileFx& shot);
    static void _beam(Node* parent, Vec2 from, Vec2 to);
    static void _trail(Node* parent, Vec2 from, Vec2 to);
    static std::deque<std::pair<std::weak_ptr<void>, ProjectileFx*>>& _stuck_list();
    void _draw_arrow(float length, Color shaft, Color head, Color feathers);

    std::string _kind;
    Vec2 _from;
    Vec2 _to;
    bool _hit = true;
    bool _main = true;
    bool _stuck = false;
    float _arc = 0.0f;
    float _spin = 0.0f;
    bool _spins = false;
    float _p = 0.0f;
    uint64_t _seed = 0;
};
