#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_cities.h"

// The stand-in's game-master calls that are remote calls rather than chat lines: the player
// list of three sample players and what the tools do to them ("gm_players", "gm_player_gm",
// "gm_player_teleport", "gm_player_restore", "gm_player_command"), the zone events
// ("gm_event") and the city tools ("gm_city", over the caller's home city in `LocalCities`).
// Only a game master (or, for events and the city, a tester) is answered. A command edits
// its player: the first one keeps a copy ("snapshot"), "/nivel" moves the level, and restoring
// brings the copy back. Calls arrive on the server's thread; the state is locked.
class LocalGmTools {
  public:
    static constexpr const char* REFUSED = "Sem permissão para comandos de GM.";
    static constexpr const char* FAILED_COMMAND = "Comando recusado pelo servidor.";
    static constexpr size_t MAX_LINE = 200;

    // The character of an account (its "gm_role" and "city_id" are read).
    using CharacterOf = std::function<std::optional<Json>(const std::string& user_id)>;

    LocalGmTools();

    // The remote calls this answers.
    static const std::vector<std::string>& calls();
    void set_characters(CharacterOf character_of);
    // Answers one of `calls()`.
    StandinServer::Reply handle(const std::string& id, const StandinServer::RpcCall& call);
    // The next "gm_player_command" fails (tests of a sequence that meets a refusal).
    void fail_next_command();
    // The commands carried out, in order, as "name: line" (tests).
    std::vector<std::string> commands();
    LocalCities& cities() { return _cities; }

  private:
    struct Player {
        std::string name, zone;
        bool online = false;
        int64_t level = 1;
        std::string role;
        bool temp_gm = false;
        std::optional<int64_t> snapshot_level;  // set while a copy is kept
    };

    std::string _role(const std::string& user_id) const;
    Player* _player(const Json& body);
    StandinServer::Reply _players(const StandinServer::RpcCall& call);
    StandinServer::Reply _set_gm(const StandinServer::RpcCall& call);
    StandinServer::Reply _teleport(const StandinServer::RpcCall& call);
    StandinServer::Reply _restore(const StandinServer::RpcCall& call);
    StandinServer::Reply _command(const StandinServer::RpcCall& call);
    StandinServer::Reply _event(const StandinServer::RpcCall& call);
    StandinServer::Reply _city(const StandinServer::RpcCall& call);

    mutable std::mutex _m;
    CharacterOf _character_of;
    std::vector<Player> _sample;
    std::vector<std::string> _done;
    bool _fail_next = false;
    LocalCities _cities;
};
