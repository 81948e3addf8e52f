#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/scenes/world/auto_play_host.h"
#include "engine/core/lifetime.h"
#include "engine/core/signal.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

// Automatic play: hunting (the nearest creature that may be hunted is attacked and followed,
// the zone roamed when there is none), exploring (the zone walked until everything reachable
// without a portal has been seen) and gathering (the nearest node of the chosen kinds walked to
// and gathered, node after node). It decides a few times a second and acts only through its
// host, the world screen; the only messages it sends itself are the gathering ones. Made with
// the world screen's HUD and ended with it, so every mode is off in a new zone.
class AutoPlay {
  public:
    // The tuning of "autoplay.json"; a missing or unfit value keeps its default.
    struct Tuning {
        int64_t tick_ms = 250;
        int64_t stop_hp_pct = 25;
        int64_t chase = 12;
        int64_t stuck_ms = 6000;
        int64_t skip_ms = 30000;
        int64_t max_search = 40000;
        int64_t give_up_ms = 7000;
        static Tuning read(const Json& table);
    };
    // How long the own player stands still after the latest step before a gathering is sent,
    // on top of the step time.
    static constexpr int64_t SETTLE_MS = 150;
    static constexpr std::string_view LOW_HP = "Vida baixa (%d%%): automações desligadas.";
    static constexpr std::string_view NO_NODES =
        "Coleta: não há mais pontos desses tipos para coletar aqui agora.";
    static constexpr std::string_view ALL_SEEN =
        "Exploração: mapa 100% descoberto (o que dá para alcançar sem passar por portais).";
    static constexpr std::string_view KIND_OFF = "Coleta automática: %s %s desligado.";

    // Reads the tuning from GameData and listens to Net's gathering answers for its lifetime.
    explicit AutoPlay(AutoPlayHost& host);
    AutoPlay(AutoPlayHost& host, const Tuning& tuning);

    bool hunting = false;
    bool exploring = false;
    bool gathering = false;
    // The node kinds to gather; the gather menu writes them.
    std::set<std::string> gather_kinds;

    void set_hunting(bool on);
    void set_exploring(bool on);
    void set_gathering(bool on);
    // Every mode off; a non-empty reason becomes a red notice.
    void stop_all(const std::string& reason = "");
    // One decision, at most once per tick_ms; called every frame without a manual direction.
    void tick();
    // The node kinds of the current map, each with its number of nodes not used up.
    std::map<std::string, int> kinds_here() const;
    bool any() const { return hunting || exploring || gathering; }

    // Emitted by each switch, and by stop_all when it turned something off.
    Signal<> changed;

    const Tuning& tuning() const { return _tuning; }
    // The node being gathered, if any, and the waypoints of exploring still to walk.
    std::optional<Vec2i> current_node() const { return _node; }
    const std::deque<Vec2i>& rings() const { return _rings; }
    const std::set<Vec2i>& visited_cells() const { return _visited; }

  private:
    enum class Refusal { SETTLE, EXHAUSTED, OTHER };
    static Refusal _classify(std::string_view text);

    void _listen();
    void _stop_gathering();
    void _drop_node();
    void _skip_node();
    void _gather_step(int64_t now, Vec2i me);
    std::optional<Vec2i> _nearest_node(Vec2i me) const;
    void _on_refusal(const std::string& shown, const std::string& raw);

    bool _hunt_step(int64_t now, Vec2i me);
    const AutoPlayHost::Creature* _nearest_creature(
        const std::vector<AutoPlayHost::Creature>& creatures, Vec2i me, int64_t limit,
        bool within_reach, int reach, int64_t now);
    void _choose(const AutoPlayHost::Creature& c, Vec2i me, int64_t now);

    void _plan_rings();
    void _explore_step(Vec2i me);
    void _roam_step(Vec2i me);
    void _mark_visited(Vec2i me);

    AutoPlayHost& _host;
    Tuning _tuning;
    int64_t _next_ms = 0;

    // Gathering.
    std::optional<Vec2i> _node;
    std::string _node_kind;
    int64_t _chosen_ms = 0;
    bool _arrived = false;  // the gathering after arrival was sent
    int64_t _result_ms = 0;
    std::set<Vec2i> _skip;

    // Hunting: creatures ignored until a time, and the progress toward the target.
    std::map<int64_t, int64_t> _unreachable;
    int64_t _closest = 0;
    int64_t _progress_ms = 0;

    // Exploring and roaming.
    std::deque<Vec2i> _rings;
    std::set<Vec2i> _visited;
    std::string _roamed_zone;

    Lifetime _life;
};
