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

// The stand-in's side of the game-master tools, kept small: "gm_status" gives the role of the
// calling account's character ("gm_role" "gm" or "tester"; anything else is "none"), its
// realm and the command list, one command announced for later; chat lines beginning with "/"
// get a system message that echoes them, green for a game master or tester and red for anyone
// else; "/item" also puts the item in the sender's bag and pushes the bag as "INVENTORY";
// "/tp ZONE" moves the sender to that zone through the transfer given (red when it refuses).
// "inventory_get" answers with the starting bag (the one given at install, else a canned
// reply's) and what was given. No game rules beyond
// that. Calls and messages arrive on the server's thread; the state is locked.
class LocalGm {
  public:
    // The commands of the chat vocabulary, and the one announced for a later version.
    static const std::vector<std::string>& commands();
    static constexpr const char* LATER_COMMAND = "spawn";
    static constexpr const char* LATER_TEXT = "próxima versão";
    // The refusal a player without the role gets.
    static constexpr const char* REFUSED = "Sem permissão para comandos de GM.";
    // Most rows one bag keeps, and the largest quantity one "/item" gives.
    static constexpr size_t MAX_BAG_ROWS = 200;
    static constexpr int64_t MAX_QTY = 1000;
    // Longest chat line read as a command.
    static constexpr size_t MAX_LINE = 200;

    using CharacterOf = std::function<std::optional<Json>(const std::string& user_id)>;
    // The bag "/item" fills: the account's rows, and an add that is false when the bag is full.
    struct Bag {
        std::function<Json(const std::string& user_id)> rows;
        std::function<bool(const std::string& user_id, Json row)> add;
    };

    LocalGm();

    // Moves the sender of a chat line to a zone; false when the zone or the sender is unknown.
    using Transfer =
        std::function<bool(const StandinServer::MatchData& data, const std::string& zone_id)>;
    void set_transfer(Transfer transfer);

    // Registers "gm_status"; "/item" puts its rows into `bag`. The handler keeps `gm` alive.
    static void install(const std::shared_ptr<LocalGm>& gm, StandinServer& server,
                        CharacterOf character_of, Bag bag);
    // Answers a "SAY" beginning with "/" (true when the message was one).
    bool on_data(StandinServer& server, const StandinServer::MatchData& data, const Json& body);

  private:
    std::optional<Json> _character(const std::string& user_id) const;
    // The role an account's character holds: "gm", "tester" or "none".
    std::string _role(const std::string& user_id) const;
    std::string _item_command(const std::string& user_id, const std::vector<std::string>& words,
                              bool& ok);

    struct Ops {
        int64_t say = 4, system = 16, inventory = 27;
    } _op;
    mutable std::mutex _m;
    CharacterOf _character_of;
    Bag _bag;
    Transfer _transfer;
};
