#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

class StandinServer;

// The game side of the stand-in that the entry screens talk to: each account's characters (at
// most MAX_CHARACTERS, one of them selected) and the name it reserved at sign-up, served through
// "reserve_name", "get_character", "character_list", "character_select", "character_delete",
// "check_name", "list_cities" and "create_character". The cities come from the sample table
// (shared/data/cities.json). An account that has neither a character nor a reserved name is
// given the character of the server's canned "get_character" reply when one is loaded (local
// runs may give every guest a character). Handlers run on the server's thread; the scripting
// calls are thread-safe.
class StandinCharacters {
  public:
    static constexpr int SHORTEST_NAME = 3;
    static constexpr int LONGEST_NAME = 16;
    static constexpr int MAX_CHARACTERS = 3;
    static constexpr int64_t ARRIVAL_BONUS_CASH = 500;
    // Where a new character starts when its city names no zone.
    static constexpr const char* START_ZONE = "cidade";

    // Whether a name (already trimmed) is one the game takes: SHORTEST_NAME to LONGEST_NAME
    // letters, words separated by single blanks.
    static bool name_allowed(const std::string& name);

    // Reads the sample cities and vocations of the data root.
    StandinCharacters();

    // Registers the calls on the server. The server must outlive this object's use; the
    // handlers share its state.
    void install(StandinServer& server);
    // Gives an account this one character, selected ("get_character" then answers with it).
    void set_character(const std::string& user_id, Json record);
    // Adds a character to an account (selected when it is the first).
    void add_character(const std::string& user_id, Json record);
    // Where the account's selected character stands when its session ends (kept for the next).
    void set_place(const std::string& user_id, const std::string& zone_id, int64_t x, int64_t y,
                   const std::string& facing);
    // Makes the vocation that of the account's selected character; false without one.
    bool set_vocation(const std::string& user_id, const std::string& vocation);
    // Adds coins (at least 0) to the carried cash of the account's selected character; the new
    // amount, or nothing without a character.
    std::optional<int64_t> add_cash(const std::string& user_id, int64_t coins);
    // The selected character's money: carried cash and the bank balance.
    struct Wallet {
        int64_t carried = 0;
        int64_t bank = 0;
    };
    // Moves coins into (positive) or out of (negative) the selected character's carried cash and
    // bank at once, as one purchase, deposit or payment does. Nothing, and no change, without a
    // character or when either amount would fall below 0 or overflow.
    std::optional<Wallet> move_cash(const std::string& user_id, int64_t carried_delta,
                                    int64_t bank_delta);
    // The selected character's money, if the account has a character.
    std::optional<Wallet> wallet(const std::string& user_id) const;
    // The account's selected character, if it has one.
    std::optional<Json> character(const std::string& user_id) const;
    // Every character of the account, in the order they were made.
    std::vector<Json> characters(const std::string& user_id) const;
    // Replaces the city cards that "list_cities" answers with (tests); null goes back to the
    // sample cities.
    void set_cities(Json cards);
    // The zone new characters start in; false (and unchanged) for an id unfit for a map name.
    bool set_start_zone(const std::string& zone_id);
    // The next character created on this server is a game master ("gm_role" "gm"); the ones
    // after it are not.
    void set_first_game_master(bool on);

  private:
    struct Roster {
        std::vector<Json> list;
        std::string active;
        bool seeded = false;
    };
    struct State {
        mutable std::mutex m;
        std::map<std::string, Roster> rosters;  // by user id
        Json cities = Json::array();            // the sample table's entries
        Json cards;                             // scripted cards; null: built from `cities`
        std::vector<std::string> vocations;     // ids, in table order
        std::map<std::string, std::string> region_names;  // by region id
        std::string start_zone;                           // "" = each new character's city's zone
        std::string survivor = "sobrevivente";  // the vocation every new character starts with
        int64_t next_id = 1;
        bool first_game_master = false;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};
