/*
 * Stages creatures around a position and has them strike registered players in turn from a
 * background thread. creatures_at and hit_of both number creatures by their place in SCRIPTED, so
 * a hit names a creature the client was shown. target adds players, install starts the thread, and
 * stop ends it; _m guards the target set and the stop flag.
 */
#include "tools/standin_server/standin_combat.h"

#include <array>
#include <chrono>
#include <utility>

#include "engine/io/vfs.h"
#include "tests/standin/standin_server.h"

namespace {

// The offsets are in tiles from the position passed to creatures_at.
struct Scripted {
    const char* type;  // a creature type of the shared tables
    int dx;
    int dy;
};
// A biter, a stinger, a big zapping machine and a gunman, a few tiles around the player.
constexpr std::array<Scripted, 4> SCRIPTED{{
    {"lobo", 2, 0},
    {"aranha_gigante", 2, 2},
    {"guardiao", -2, 3},
    {"bandido", 4, -2},
}};

}  // namespace

StandinCombat::StandinCombat() {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text))
            _hit_op = jint(jobj(*table, "opcodes"), "HIT", _hit_op);
    }
}

StandinCombat::~StandinCombat() {
    // A std::thread destroyed while still joinable ends the whole program, so it is joined first.
    stop();
}

void StandinCombat::stop() {
    {
        std::lock_guard<std::mutex> lock(_m);
        _stop = true;
    }
    _wake.notify_all();
    // Joined without the lock, which the thread needs to wake up and see the flag.
    if (_thread.joinable()) _thread.join();
}

Json StandinCombat::inventory() {
    Json items = Json::array();
    int64_t id = 1;
    auto add = [&items, &id](const char* item_id, int64_t qty) {
        Json row = Json::object();
        row["id"] = id++;
        row["item_id"] = item_id;
        row["qty"] = qty;
        row["location"] = "bag";
        items.push_back(std::move(row));
    };
    add("pistola_9mm", 1);
    add("espingarda_cano_curto", 1);
    add("arco_simples", 1);
    add("flecha", 30);
    add("granada", 3);
    return items;
}

Json StandinCombat::creatures_at(int64_t x, int64_t y) {
    Json out = Json::array();
    for (size_t n = 0; n < SCRIPTED.size(); ++n) {
        Json c = Json::object();
        c["i"] = FIRST_CREATURE_I + static_cast<int64_t>(n);
        c["t"] = SCRIPTED[n].type;
        c["x"] = x + SCRIPTED[n].dx;
        c["y"] = y + SCRIPTED[n].dy;
        c["d"] = "s";
        c["hp"] = 50;
        c["hp_max"] = 50;
        // Never hunted automatically nor followed on a tap: they are scenery that fights.
        c["p"] = 1;
        out.push_back(std::move(c));
    }
    return out;
}

Json StandinCombat::hit_of(int64_t turn, int64_t player_i) {
    // Turns wrap around the table: turn 5 of four creatures gives index 1, the spider.
    const size_t n = static_cast<size_t>(turn) % SCRIPTED.size();
    Json hit = Json::object();
    hit["t"] = player_i;
    hit["a"] = FIRST_CREATURE_I + static_cast<int64_t>(n);
    hit["dmg"] = 1;
    hit["hp"] = 99;
    hit["hp_max"] = 100;
    if (std::string_view(SCRIPTED[n].type) == "bandido") hit["proj"] = "bullet";
    return hit;
}

void StandinCombat::target(int64_t player_i) {
    std::lock_guard<std::mutex> lock(_m);
    _targets.insert(player_i);
}

void StandinCombat::install(StandinServer& server, const std::string& zone_match_id) {
    std::lock_guard<std::mutex> lock(_m);
    // Starts one thread at most, and none after stop.
    if (_thread.joinable() || _stop) return;
    _thread = std::thread([this, &server, zone_match_id] { _run(server, zone_match_id); });
}

void StandinCombat::_run(StandinServer& server, std::string match_id) {
    int64_t turn = 0;
    std::unique_lock<std::mutex> lock(_m);
    // The wait comes first, so no blow falls before one full interval, and stop cuts it short.
    while (!_wake.wait_for(lock, std::chrono::milliseconds(ATTACK_EVERY_MS),
                           [this] { return _stop; })) {
        const std::set<int64_t> targets = _targets;
        const int64_t op = _hit_op;
        // Pushing from a copy without the lock lets target and stop proceed meanwhile.
        lock.unlock();
        for (int64_t player : targets)
            server.push_match_data(match_id, op, JsonIo::dump(hit_of(turn, player)));
        ++turn;
        lock.lock();
    }
}
