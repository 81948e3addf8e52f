/*
 * Lays out a block of made-up players and creatures, lists them in a "WELCOME" body and moves them
 * to and fro from a background thread. The constructor fixes who exists; after that only positions
 * and the round counter change, both under `_m`, because the walking thread writes them while
 * add_to_welcome may be reading. walk() starts the thread, which sends what tick() returns, and
 * stop() ends it.
 */
#include "tools/standin_server/standin_crowd.h"

#include <algorithm>
#include <chrono>

namespace {
// Creature kinds of the sample table, taken in turn.
const char* const KINDS[] = {"lobo", "bandido", "rato_mutante", "aranha_gigante"};
// The crowd fills a block about one screen wide around the centre.
constexpr int64_t HALF_W = 11;
constexpr int64_t HALF_H = 6;
}  // namespace

StandinCrowd::StandinCrowd(Options options) : _options(options) {
    _options.players = std::clamp(_options.players, 0, MAX_PLAYERS);
    _options.creatures = std::clamp(_options.creatures, 0, MAX_CREATURES);
    _options.step_ms = std::clamp(_options.step_ms, 16, 60000);
    const int total = _options.players + _options.creatures;
    const int64_t w = 2 * HALF_W + 1, h = 2 * HALF_H + 1;
    _members.reserve(static_cast<size_t>(total));
    // Players take the first numbers, creatures the rest. The block is 23 by 13 cells: with the
    // centre at 12, 9, member 0 stands at 1, 3, member 23 starts the next row at 1, 4, and member
    // 299 shares member 0's cell.
    for (int k = 0; k < total; ++k) {
        Member m;
        m.i = FIRST_NUMBER + k;
        // Spread over the block cell by cell, so that nobody stands alone off screen.
        m.x = std::max<int64_t>(0, _options.centre_x - HALF_W + k % w);
        m.y = std::max<int64_t>(0, _options.centre_y - HALF_H + (k / w) % h);
        m.creature = k >= _options.players;
        _members.push_back(m);
    }
}

StandinCrowd::~StandinCrowd() {
    stop();
}

void StandinCrowd::stop() {
    // The flag must be set before the join, or the loop would never end. A second call finds
    // nothing to join, so the destructor may follow an explicit stop().
    _stop = true;
    if (_walker.joinable()) _walker.join();
}

void StandinCrowd::add_to_welcome(Json& body) const {
    if (!body["players"].is_array()) body["players"] = Json::array();
    if (!body["creatures"].is_array()) body["creatures"] = Json::array();
    std::lock_guard<std::mutex> lock(_m);
    for (const Member& m : _members) {
        Json e = Json::object();
        e["i"] = m.i;
        e["x"] = m.x;
        e["y"] = m.y;
        e["d"] = "s";
        if (m.creature) {
            e["t"] = KINDS[m.i % (sizeof KINDS / sizeof *KINDS)];
            body["creatures"].push_back(std::move(e));
        } else {
            const std::string n = std::to_string(m.i - FIRST_NUMBER);
            e["session_id"] = "crowd-" + n;
            e["user_id"] = "crowd-" + n;
            e["name"] = "Passante " + n;
            body["players"].push_back(std::move(e));
        }
    }
}

Json StandinCrowd::tick() {
    Json moves = Json::array();
    {
        std::lock_guard<std::mutex> lock(_m);
        // Rounds 0 to 2 go east and 3 to 5 west, so number 1000002 steps east in round 0 and back
        // in round 3.
        const int64_t third = _round % 3;
        // East on the way out, west on the way back: the crowd stays where it was put.
        const bool back = (_round / 3) % 2 == 1;
        for (Member& m : _members) {
            if (m.i % 3 != third) continue;
            m.x += back ? -1 : 1;
            Json move = Json::object();
            move["i"] = m.i;
            move["x"] = m.x;
            move["y"] = m.y;
            move["d"] = back ? "w" : "e";
            moves.push_back(std::move(move));
        }
        ++_round;
    }
    Json body = Json::object();
    body["moves"] = std::move(moves);
    return body;
}

void StandinCrowd::walk(StandinServer& server, const std::string& match_id, int64_t moved_op) {
    if (_walker.joinable() || _members.empty()) return;
    _walker = std::thread([this, &server, match_id, moved_op] {
        auto next = std::chrono::steady_clock::now();
        while (!_stop) {
            // Adding to the last due time, not to now, keeps the time spent sending from
            // stretching the pace.
            next += std::chrono::milliseconds(_options.step_ms);
            // Short sleeps, so that stopping never waits a whole tick.
            while (!_stop && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (_stop) break;
            server.push_match_data(match_id, moved_op, JsonIo::dump(tick()));
        }
    });
}
