/*
 * Plays a timed script of boss attacks or a sand storm to each player who enters the matching
 * zone. Entering records a watcher and sets a first timer; from then on each boss step sends its
 * warning, schedules the strike or the cancel, and schedules the next step. Timers hold a shared
 * pointer to the object but only a reference to the server, which must outlive them. The mutex
 * covers the switches and the watchers, and is released before anything is pushed.
 */
#include "tools/standin_server/local_boss.h"

#include <array>
#include <optional>
#include <utility>

#include "engine/io/vfs.h"

namespace {

// The codes used when the protocol file can't be read or parsed, or lacks a name. These names are
// also the only ones _push can send.
constexpr std::array<std::pair<const char*, int64_t>, 3> OPS{
    {{"ABILITY_FX", 25}, {"HIT", 7}, {"WEATHER", 29}}};

// The skills the boss plays in turn, each with the shape of its warning.
struct Step {
    const char* skill;
    const char* form;  // "square", "line", "centers" or "cone"
    // Goes into the hit as "freeze_ms"; 0 leaves the field out.
    int64_t freeze_ms;
};
constexpr std::array<Step, 6> SCRIPT{{
    {"pisada_forte", "square", 0},
    {"onda_foice", "line", 0},
    {"chuva_acida", "centers", 0},
    {"tres_sopros", "cone", 1500},
    {"desabamento", "centers", 0},
    {"rajada_fogo", "square", 0},
}};
// Every fourth warning is called off.
bool cancelled(size_t k) {
    // k counts from 0, so steps 3, 7 and 11 are called off. The script has six skills, so these
    // fall on different ones: tres_sopros, onda_foice, rajada_fogo.
    return k % 4 == 3;
}

}  // namespace

std::shared_ptr<LocalBoss> LocalBoss::make(const std::string& protocol_path) {
    auto made = std::make_shared<LocalBoss>(protocol_path);
    // Has to be set once a shared_ptr owns the object. Without it the timers have nothing to hold,
    // and on_welcome returns before starting a script.
    made->_self = made;
    return made;
}

LocalBoss::LocalBoss(const std::string& protocol_path) {
    std::optional<Json> table;
    if (auto text = Vfs::instance().read_data(protocol_path)) table = JsonIo::parse_object(*text);
    for (const auto& [name, fallback] : OPS)
        _ops[name] = table ? jint(jobj(*table, "opcodes"), name, fallback) : fallback;
}

void LocalBoss::set_boss(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _boss = on;
}

void LocalBoss::set_storm(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _storm = on;
}

Json LocalBoss::creatures(const std::string& zone, int64_t start_x, int64_t start_y) const {
    std::lock_guard<std::mutex> lock(_m);
    Json out = Json::array();
    if (!_boss || zone != BOSS_ZONE) return out;
    out.push_back(Json{{"i", BOSS_I},
                       {"t", BOSS_TYPE},
                       {"x", start_x + BOSS_DX},
                       {"y", start_y},
                       {"d", "o"},
                       {"hp", BOSS_HP},
                       {"hp_max", BOSS_HP}});
    return out;
}

Json LocalBoss::warning(size_t k, int64_t x, int64_t y) {
    const Step& s = SCRIPT[k % SCRIPT.size()];
    const std::string form = s.form;
    Json w{{"warn", 1}, {"i", BOSS_I}, {"x", x}, {"y", y}, {"ms", WARN_MS}, {"r", 1}};
    // A "square" matches no branch and goes out with the base fields alone. The script wraps
    // round, so step 8 uses entry 2, chuva_acida.
    if (form == "line") {
        w["line"] = Json::array({x - 1, y});
        w["w"] = 1;
    } else if (form == "centers") {
        w["centers"] = Json::array({Json::array({x, y}), Json::array({x - 2, y + 1})});
        w["rs"] = Json::array({1});
    } else if (form == "cone") {
        w["cone"] = 4;
    }
    return w;
}

Json LocalBoss::skill(size_t k, int64_t x, int64_t y) {
    const Step& s = SCRIPT[k % SCRIPT.size()];
    const std::string form = s.form;
    Json b{{"boss", s.skill}, {"i", BOSS_I}, {"x", x}, {"y", y}, {"r", 1}};
    if (form == "line") b["line"] = Json::array({x - 1, y});
    // The centers are the ones warning() gives for the same tile, so the two must change together.
    // A cone is warned by its "cone" field but strikes through these centers.
    if (form == "centers" || form == "cone") {
        b["centers"] = Json::array({Json::array({x, y}), Json::array({x - 2, y + 1})});
        b["rs"] = Json::array({1});
    }
    // An empty list of elements: the client takes its own three.
    if (std::string(s.skill) == "tres_sopros") b["els"] = Json::array();
    return b;
}

void LocalBoss::on_welcome(StandinServer& server, const std::string& zone,
                           const std::string& match_id, const std::string& sid,
                           const std::string& user_id, int64_t i, int64_t x, int64_t y) {
    bool boss = false, storm = false;
    int64_t round = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        // Entering any zone drops the session's old entry, so a script left running from the zone
        // before ends at its next step.
        _watchers.erase(sid);
        boss = _boss && zone == BOSS_ZONE;
        storm = _storm && zone == STORM_ZONE;
        if (!boss && !storm) return;
        // A new number for each start. If the same session enters again, timers of its earlier
        // script carry the old round, no longer match the watcher and stop, so two scripts don't
        // run side by side.
        round = ++_rounds;
        _watchers[sid] = Watcher{match_id, user_id, i, x, y, round};
    }
    auto self = _self.lock();
    if (!self) return;
    if (boss) {
        server.after(FIRST_MS, [self, &server, sid, round] { self->_step(server, sid, round, 0); });
        return;
    }
    server.after(FIRST_MS, [self, &server, sid, round] {
        std::optional<Watcher> w;
        {
            std::lock_guard<std::mutex> lock(self->_m);
            auto it = self->_watchers.find(sid);
            if (it != self->_watchers.end() && it->second.round == round) w = it->second;
        }
        if (!w) return;
        self->_push(
            server, *w, "WEATHER",
            Json{{"kind", "sandstorm"}, {"dir", "l"}, {"phase", "warn"}, {"ms", STORM_WARN_MS}});
        server.after(STORM_WARN_MS, [self, &server, w] {
            self->_push(
                server, *w, "WEATHER",
                Json{{"kind", "sandstorm"}, {"dir", "l"}, {"phase", "storm"}, {"ms", STORM_MS}});
        });
    });
}

void LocalBoss::_step(StandinServer& server, const std::string& sid, int64_t round, size_t k) {
    std::optional<Watcher> w;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = _watchers.find(sid);
        if (it != _watchers.end() && it->second.round == round) w = it->second;
    }
    // With k going from 0 to 199 and a step every 3200 ms, the script lasts about 640 seconds.
    if (!w || static_cast<int64_t>(k) >= MAX_ROUNDS) return;
    _push(server, *w, "ABILITY_FX", warning(k, w->x, w->y));
    auto self = _self.lock();
    if (!self) return;
    if (cancelled(k)) {
        // Halfway through the warning, at 600 of its 1200 ms, before the strike would have come.
        server.after(WARN_MS / 2, [self, &server, w] {
            self->_push(server, *w, "ABILITY_FX", Json{{"cancel", 1}, {"i", BOSS_I}});
        });
    } else {
        server.after(WARN_MS, [self, &server, w, k] {
            self->_push(server, *w, "ABILITY_FX", skill(k, w->x, w->y));
            const Step& s = SCRIPT[k % SCRIPT.size()];
            // Fixed figures: the player's health isn't tracked, so each hit reports 90 of 100.
            Json hit{{"t", w->i}, {"a", BOSS_I}, {"dmg", 4}, {"hp", 90}, {"hp_max", 100}};
            if (s.freeze_ms > 0) hit["freeze_ms"] = s.freeze_ms;
            // The hit follows the skill's flight.
            server.after(500, [self, &server, w, hit] { self->_push(server, *w, "HIT", hit); });
        });
    }
    // Counted from this step's warning: the strike comes at 1200 ms and the hit at 1700, so both
    // are out before the next warning at 3200.
    server.after(EVERY_MS,
                 [self, &server, sid, round, k] { self->_step(server, sid, round, k + 1); });
}

void LocalBoss::_push(StandinServer& server, const Watcher& w, const char* op,
                      const Json& body) const {
    auto it = _ops.find(op);
    if (it == _ops.end()) return;
    server.push_match_data(w.match_id, it->second, JsonIo::dump(body), std::nullopt, w.user_id);
}
