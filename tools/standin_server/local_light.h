#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The light each welcomed player holds on local runs: a "PROFILE" with a charged lantern right
// after the welcome, and another with the charge at 0 when it runs out, so that a dark map's
// light can be seen to shrink. Also the zone new characters start in.
class LocalLight {
  public:
    static constexpr int64_t RADIUS = 5;
    static constexpr int64_t CHARGE_S = 90;

    LocalLight();
    ~LocalLight();
    LocalLight(const LocalLight&) = delete;
    LocalLight& operator=(const LocalLight&) = delete;

    // The profile pushed after a welcome: the held light at `charge_s` seconds.
    static Json profile(int64_t charge_s);
    // The profile the light's pushes carry besides it (the welcome's one without it); called
    // without the light's lock held.
    void set_base(std::function<Json(const std::string&)> base);
    // The user's light as it is now: the charge left and whether it is switched on.
    Json light_of(const std::string& user_id);
    // Switches the user's light off or on again.
    void toggle(const std::string& user_id);
    // Fills the user's light up again and schedules its running out anew.
    void recharge(const std::string& user_id);

    // Pushes the charged light to the user on match and schedules its running out.
    void welcomed(StandinServer& server, const std::string& match_id, const std::string& user_id);
    // The charge every later welcome starts with (tests shorten it).
    void set_charge_s(int64_t seconds);

  private:
    void _run();
    Json _profile_for(const std::string& user_id, int64_t charge_s);

    struct Held {
        StandinServer* server = nullptr;
        std::string match_id;
        std::chrono::steady_clock::time_point out_at;
    };
    int64_t _profile_op = -1;
    int64_t _charge_s = CHARGE_S;
    std::mutex _m;
    std::condition_variable _wake;
    bool _stop = false;
    std::map<std::string, Held> _held;  // by user id
    std::map<std::string, Held> _last;  // every welcomed user's latest light, by user id
    std::set<std::string> _off;         // users who switched their light off
    std::function<Json(const std::string&)> _base;
    std::thread _worker;
};
