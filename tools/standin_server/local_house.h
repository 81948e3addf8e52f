#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/io/json.h"
#include "tools/standin_server/local_bag.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

// The players' houses on local runs, in memory: the remote call "house" (the offer, buying a
// house in a layout of the housing table, adding rooms in order and the extra room, the house
// guide's seen flag) paid from the carried cash and then the bank, and the realtime "HOUSE"
// entry and exit: "enter" pushes the house record and moves the player into the housing zone by
// its house's exit, "leave" moves it back where it entered from. The other "HOUSE" actions
// (furniture, workshops and their pieces, the workers and their queues) change the record and
// the bag (a hire also pays the contract) and are answered with the record, the bag and a
// system line. Safe to call from the server's thread.
class LocalHouse {
  public:
    static constexpr const char* HOUSING_PATH = "shared/data/housing.json";
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    static constexpr int64_t HOUSE_PRICE = 300;
    static constexpr int64_t ROOM_PRICES[3] = {100, 150, 200};
    static constexpr int64_t JEWELER_PRICE = 250;
    static constexpr size_t MAX_LAYOUT_ID = 64;

    struct Place {
        std::string zone;
        int64_t x = 0, y = 0;
    };
    // Moves a player of a match to a zone and a tile; false when it cannot.
    using Transfer = std::function<bool(StandinServer&, const StandinServer::MatchData&,
                                        const std::string& zone, std::pair<int64_t, int64_t>)>;
    // Where the player of that session stands now.
    using Where = std::function<std::optional<Place>(const StandinServer::MatchData&)>;

    explicit LocalHouse(StandinCharacters& characters);

    static constexpr const char* RECIPES_PATH = "shared/data/recipes.json";
    static constexpr int64_t DAY_MS = 86400000;
    static constexpr int64_t ROOM_COUNT = 4;

    // The bag the actions take their materials from; without one they use none.
    void set_bag(LocalBag* bag) { _bag = bag; }
    // Every character owns a house from the start, its first room with a finished workshop.
    void set_ready(bool ready) { _ready = ready; }
    // What an action does to a record, with the bag rows it may take from (tests).
    struct Outcome {
        bool ok = false;
        std::string text;
    };
    Outcome apply(Json& house, const Json& body, Json& bag_rows, int64_t now_ms) const;

    void set_transfer(Transfer transfer, Where where) {
        _transfer = std::move(transfer);
        _where = std::move(where);
    }
    // Answers "house" on the server.
    void install(StandinServer& server);
    Json call(const std::string& user_id, const Json& body);
    // Whether the message is a "HOUSE" this class takes.
    bool handles(int64_t op_code) const { return op_code == _house_op && _house_op >= 0; }
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body);
    // The user's house record, {} without one (tests).
    Json house(const std::string& user_id) const;
    // The tile inside the house beside its exit, for a layout (tests).
    std::pair<int64_t, int64_t> entry_tile(const std::string& layout_id) const;

  private:
    void _ensure_ready(const std::string& user_id);
    Json _reply(const std::string& user_id, const std::string& text);
    bool _pay(const std::string& user_id, int64_t price);

    StandinCharacters& _characters;
    Json _housing = Json::object();
    Json _recipes = Json::array();
    LocalBag* _bag = nullptr;
    bool _ready = false;
    int64_t _house_op = -1;
    Transfer _transfer;
    Where _where;
    mutable std::mutex _m;
    std::map<std::string, Json> _houses;
    std::map<std::string, bool> _guide_seen;
    std::map<std::string, Place> _came_from;
};
