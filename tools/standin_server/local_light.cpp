/*
 * Counts down one light per welcomed user and pushes a profile message when the countdown starts
 * and when it ends. welcomed() stores the deadline in both _held, the pending expiries, and _last,
 * which outlives the expiry so that light_of() and recharge() still find the user. A single worker
 * thread sleeps until the earliest deadline in _held. The mutex _m is released before a push or
 * the base callback runs. Held keeps a plain pointer, so the server must outlive its pending
 * entries.
 */
#include "tools/standin_server/local_light.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_profile.h"

namespace {

constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
// A charge longer than a day is a mistake in the caller.
constexpr int64_t LONGEST_CHARGE_S = 24 * 3600;

}  // namespace

LocalLight::LocalLight() {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text))
            _profile_op = jint(jobj(*table, "opcodes"), "PROFILE", -1);
    }
    // Started last, so the opcode is already set when the worker reads it without further writes
    // to it.
    _worker = std::thread([this] { _run(); });
}

LocalLight::~LocalLight() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing _stop and going to sleep.
        std::lock_guard<std::mutex> lock(_m);
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

Json LocalLight::profile(int64_t charge_s) {
    Json light = Json::object();
    light["item_id"] = "lanterna";
    light["on"] = true;
    light["charge_s"] = charge_s;
    light["max_s"] = CHARGE_S;
    light["radius"] = RADIUS;
    // A profile push replaces the whole profile, so it carries the welcome's buffs as well.
    Json body = LocalProfile::welcome_profile();
    body["light"] = light;
    return body;
}

void LocalLight::set_base(std::function<Json(const std::string&)> base) {
    std::lock_guard<std::mutex> lock(_m);
    _base = std::move(base);
}

Json LocalLight::_profile_for(const std::string& user_id, int64_t charge_s) {
    std::function<Json(const std::string&)> base;
    {
        // The callback is copied out and run unlocked: a base that calls light_of() would
        // otherwise deadlock on _m.
        std::lock_guard<std::mutex> lock(_m);
        base = _base;
    }
    if (!base) return profile(charge_s);
    // The base says what is worn: a light taken off is not pushed back.
    return base(user_id);
}

Json LocalLight::light_of(const std::string& user_id) {
    Json light = jobj(profile(0), "light");
    std::lock_guard<std::mutex> lock(_m);
    auto it = _last.find(user_id);
    int64_t left = _charge_s;
    if (it != _last.end()) {
        const auto now = std::chrono::steady_clock::now();
        // Whole seconds, rounded down: 12.7 s left gives 12, and a deadline already past gives 0.
        // A user never welcomed gets the full configured charge.
        left = std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::seconds>(it->second.out_at - now).count());
    }
    light["charge_s"] = left;
    light["on"] = !_off.count(user_id);
    return light;
}

void LocalLight::toggle(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_m);
    if (!_off.erase(user_id)) _off.insert(user_id);
}

void LocalLight::recharge(const std::string& user_id) {
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = _last.find(user_id);
        if (it == _last.end()) return;
        it->second.out_at = std::chrono::steady_clock::now() + std::chrono::seconds(_charge_s);
        // The worker removes expired entries from _held, so a light that had run out must be put
        // back to expire again.
        _held[user_id] = it->second;
    }
    _wake.notify_all();
}

void LocalLight::set_charge_s(int64_t seconds) {
    std::lock_guard<std::mutex> lock(_m);
    _charge_s = std::clamp<int64_t>(seconds, 0, LONGEST_CHARGE_S);
}

void LocalLight::welcomed(StandinServer& server, const std::string& match_id,
                          const std::string& user_id) {
    int64_t charge = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        if (_profile_op < 0) return;
        charge = _charge_s;
        // Welcoming a user again overwrites the earlier deadline, so only the latest one fires.
        _held[user_id] = {&server, match_id,
                          std::chrono::steady_clock::now() + std::chrono::seconds(charge)};
        _last[user_id] = _held[user_id];
    }
    _wake.notify_all();
    server.push_match_data(match_id, _profile_op, JsonIo::dump(_profile_for(user_id, charge)),
                           std::nullopt, user_id);
}

void LocalLight::_run() {
    std::unique_lock<std::mutex> lock(_m);
    while (!_stop) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::pair<std::string, Held>> due;
        auto earliest = std::chrono::steady_clock::time_point::max();
        for (auto it = _held.begin(); it != _held.end();) {
            if (it->second.out_at <= now) {
                due.emplace_back(it->first, it->second);
                // Taken out before the push, so each deadline is announced once.
                it = _held.erase(it);
            } else {
                earliest = std::min(earliest, it->second.out_at);
                ++it;
            }
        }
        if (!due.empty()) {
            const int64_t op = _profile_op;
            // _profile_for() locks _m itself, so the lock must be dropped here.
            lock.unlock();
            for (const auto& [user, held] : due)
                held.server->push_match_data(held.match_id, op, JsonIo::dump(_profile_for(user, 0)),
                                             std::nullopt, user);
            lock.lock();
            // _held may have changed while unlocked, so the deadlines are scanned afresh.
            continue;
        }
        // A new welcome or the end wakes it early; either way it looks again.
        if (earliest == std::chrono::steady_clock::time_point::max())
            _wake.wait(lock);
        else
            _wake.wait_until(lock, earliest);
    }
}
