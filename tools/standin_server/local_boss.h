#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// A scripted boss and a scripted sand storm for local runs and drive roads. With the boss on,
// the boss test zone holds one boss near the arrivals' start; a moment after a player enters,
// it warns ("ABILITY_FX" with "warn") and then strikes ("ABILITY_FX" with "boss"), one skill
// after another, each with a "HIT" on the player when it lands; every fourth warning is called
// off instead. With the storm on, a player entering the desert sample zone hears of a sand
// storm ("WEATHER" phase "warn"), which then blows. No game rules. Runs on the server's thread.
class LocalBoss {
  public:
    static constexpr const char* BOSS_ZONE = "ruinas_do_norte";
    static constexpr const char* STORM_ZONE = "deserto_amostra";
    static constexpr const char* BOSS_TYPE = "guardiao";
    static constexpr int64_t BOSS_I = 9100;
    static constexpr int64_t BOSS_HP = 500;
    // The boss stands this far east of the arrivals' start.
    static constexpr int64_t BOSS_DX = 3;
    static constexpr int64_t FIRST_MS = 1500;
    static constexpr int64_t WARN_MS = 1200;
    static constexpr int64_t EVERY_MS = 3200;
    static constexpr int64_t STORM_WARN_MS = 4000;
    static constexpr int64_t STORM_MS = 8000;
    // How long the script plays to one player before the boss rests.
    static constexpr int64_t MAX_ROUNDS = 200;

    static std::shared_ptr<LocalBoss> make(const std::string& protocol_path);
    explicit LocalBoss(const std::string& protocol_path);

    void set_boss(bool on);
    void set_storm(bool on);
    // The boss of the zone as the welcome lists it (none elsewhere or when off).
    Json creatures(const std::string& zone, int64_t start_x, int64_t start_y) const;
    // A player entered `zone` standing on (x, y): the script starts for it there.
    void on_welcome(StandinServer& server, const std::string& zone, const std::string& match_id,
                    const std::string& sid, const std::string& user_id, int64_t i, int64_t x,
                    int64_t y);

    // The warning and the skill of the script's k-th step, aimed at the tile (x, y) (tests).
    static Json warning(size_t k, int64_t x, int64_t y);
    static Json skill(size_t k, int64_t x, int64_t y);

  private:
    struct Watcher {
        std::string match_id;
        std::string user_id;
        int64_t i = 0;
        int64_t x = 0;
        int64_t y = 0;
        int64_t round = 0;
    };
    void _step(StandinServer& server, const std::string& sid, int64_t round, size_t k);
    void _push(StandinServer& server, const Watcher& w, const char* op, const Json& body) const;

    mutable std::mutex _m;
    std::map<std::string, int64_t> _ops;
    std::map<std::string, Watcher> _watchers;
    int64_t _rounds = 0;
    bool _boss = false;
    bool _storm = false;
    std::weak_ptr<LocalBoss> _self;
};
