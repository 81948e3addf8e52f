#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The stand-in zone's creatures and fights, kept small: three creatures stand near the start;
// a player that attacks one ("ATTACK" {"i"}), or steps next to one, fights it: a blow every
// step time, the kinds of blow in turn (plain, critical, missed, over time, blinding, area),
// until it dies, vanishes and leaves loot (paid into the purse; the first kill of a session also
// raises the level: new stats, a level-up in the loot and a two-line system notice); "ATTACK"
// {"i": null} stops the fight. Stats, the
// dropship, field missions and the end of a duel are pushed when asked for. No game rules:
// every fight plays the same script. Runs on the server's thread.
class LocalFights {
  public:
    // The time between two blows: the zone's step time.
    static constexpr int64_t BLOW_MS = 300;
    static constexpr int64_t CREATURE_HP = 30;
    // The loot of every creature.
    static constexpr int64_t LOOT_XP = 25;
    static constexpr int64_t LOOT_COINS = 12;
    // What the blinding blow carries.
    static constexpr int64_t BLIND_MS = 1200;
    // The pause between two acts of the ability show, and before the first.
    static constexpr int64_t SHOW_EVERY_MS = 1500;
    // The show comes round this many times: a drive that falls behind on a loaded machine
    // still meets its short texts on a later round.
    static constexpr size_t SHOW_ROUNDS = 10;
    // The grenade of the ability show.
    static constexpr const char* SHOW_GRENADE = "granada";
    // The item every creature leaves, and the notice of the first kill's level-up.
    static constexpr const char* LOOT_ITEM = "couro";
    static constexpr const char* LEVEL_UP_TEXT =
        "Você subiu para o nível 2!\r\nGanhou 1 ponto de atributo.";

    // Pays a kill's coins to the account: the carried amount after it, or nothing.
    using Purse = std::function<std::optional<int64_t>(const std::string& user_id, int64_t coins)>;
    // An ability ("ABILITY" {"id"}): ready again after this, and what it strikes the creature
    // fought with.
    static constexpr int64_t ABILITY_READY_MS = 3000;
    static constexpr int64_t ABILITY_DAMAGE = 17;

    // The message numbers read from the shared protocol table at `protocol_path`.
    explicit LocalFights(const std::string& protocol_path);

    // The creatures standing now, as the welcome lists them (empty when turned off).
    Json creatures() const;
    // Whether the welcome has creatures at all (tests that place their own turn them off).
    void set_enabled(bool on);
    // Whether each welcomed player is told of field missions in the zone: two fugitives to
    // capture and a person to rescue near the tile two steps south of the start.
    void set_field_missions(bool on);
    // The field record pushed on welcome while field missions are on.
    static Json field_missions();
    // A player was welcomed: its match number, and where the fights of its session go.
    void on_welcome(StandinServer& server, const std::string& match_id, const std::string& sid,
                    const std::string& user_id, int64_t i);
    // A player's message: true when it was a fight's (or a request answered here).
    bool on_data(StandinServer& server, const StandinServer::MatchData& data);
    // Whether each welcomed player, a moment after its welcome, sees itself use every sample
    // ability on the nearest creature in turn, throw a grenade, reload, and a boss telegraph
    // called off (local runs and drive roads).
    void set_ability_show(bool on);
    // A player used the ability `id`: its effect goes to the zone ("ABILITY_FX" with the
    // caster, the creature's tile, the creature as target and the caster as ally) and the
    // creature is hit. Nothing without a standing creature.
    void use_ability(StandinServer& server, const std::string& sid, const std::string& id);
    // A player threw the item `item_id` at the nearest creature: the throw goes to the zone
    // and an area hit follows.
    void throw_item(StandinServer& server, const std::string& sid, const std::string& item_id);
    // Tells the zone the player reloads, or that the telegraph of a boss is called off.
    void push_reload(StandinServer& server, const std::string& sid);
    void push_cancel(StandinServer& server, const std::string& sid, int64_t boss_i);
    // The ids of the abilities of the shared table's professions, in table order.
    static std::vector<std::string> sample_abilities();
    // A player's step landed on (x, y): a creature next to it starts a fight.
    void on_step(StandinServer& server, const std::string& match_id, const std::string& sid,
                 int64_t x, int64_t y);

    // Pushes to one player: its stats, the dropship, the field missions, the end of a duel.
    void push_stats(StandinServer& server, const std::string& sid, const Json& stats) const;
    void push_dropship(StandinServer& server, const std::string& sid, const Json& ship) const;
    void push_field(StandinServer& server, const std::string& sid, const Json& field) const;
    void push_duel_end(StandinServer& server, const std::string& sid) const;
    // Where the coins of kills go (none: the loot names no carried amount).
    void set_purse(Purse purse);

  private:
    struct Creature {
        std::string type;
        int64_t x = 0;
        int64_t y = 0;
        int64_t hp = CREATURE_HP;
    };
    struct Fighter {
        std::string match_id;
        std::string user_id;
        int64_t i = 0;
        int64_t foe = -1;   // the creature fought, -1 for none
        int64_t round = 0;  // which fight this is, so that a stopped one's blows are dropped
        int64_t show = 0;   // which welcome's ability show plays; an earlier one stops
        int64_t blow = 0;
        // The latest tile its steps reached (-1 before the first).
        int64_t x = -1;
        int64_t y = -1;
        int64_t kills = 0;
    };
    // The creature nearest the session's latest tile (the first one before any step), or -1.
    int64_t _nearest(const std::string& sid) const;
    // Plays the ability show to a welcomed session, one act every SHOW_EVERY_MS, until a later
    // welcome starts its own.
    void _show(StandinServer& server, const std::string& sid, int64_t show, size_t act);
    // A creature died to the session: it vanishes, the loot is paid, the first kill levels up.
    void _loot(StandinServer& server, const std::string& sid, int64_t foe);
    // An ability used: its cooldown to the user, and a blow on the creature it fights.
    void _ability(StandinServer& server, const std::string& sid, const std::string& id);
    // Starts a fight of the session against the creature (nothing when it is not standing).
    void _engage(StandinServer& server, const std::string& sid, int64_t foe);
    // The next blow of the session's fight, when that fight still runs.
    void _blow(StandinServer& server, const std::string& sid, int64_t round);
    void _push(StandinServer& server, const std::string& sid, const char* op,
               const Json& body) const;
    int64_t _op(const char* name) const;

    mutable std::mutex _m;
    std::map<std::string, int64_t> _ops;
    std::map<int64_t, Creature> _creatures;
    std::map<std::string, Fighter> _fighters;
    bool _enabled = true;
    bool _field_missions = false;
    bool _ability_show = false;
    Purse _purse;
    // Shared with the server's timers, which may outlive a fight.
    std::weak_ptr<LocalFights> _self;

  public:
    // Made only shared, so that the timers can keep it.
    static std::shared_ptr<LocalFights> make(const std::string& protocol_path);
};
