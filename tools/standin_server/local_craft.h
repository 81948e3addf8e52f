#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;

// Crafting, repair and upgrade on local runs, over the characters' bags: a craft order is
// answered with its progress, and after a short wait the whole order is made at once (the
// materials taken, the items added, a finished-item notice, the new bag and a system line);
// a cancel drops the order. A repair fills the row's durability, an upgrade raises its level
// by one, each followed by the new bag and a line. No chances, prices or skills are checked.
// Safe to call from the server's thread.
class LocalCraft {
  public:
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    static constexpr const char* RECIPES_PATH = "shared/data/recipes.json";
    static constexpr const char* ITEMS_PATH = "shared/data/items.json";
    // How long every craft of the stand-in takes, whatever the recipe says.
    static constexpr int64_t CRAFT_MS = 700;
    // Most crafts one order makes.
    static constexpr int64_t MAX_COUNT = 99;

    explicit LocalCraft(LocalBag& bag);

    // Whether the message is a "CRAFT", "REPAIR" or "UPGRADE".
    bool handles(int64_t op_code) const;
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body);

  private:
    void _craft(StandinServer& server, const std::string& match_id, const std::string& user,
                const Json& body);
    void _finish(StandinServer& server, const std::string& match_id, const std::string& user,
                 const std::string& recipe_id, int64_t count, uint64_t order);
    void _push(StandinServer& server, const std::string& match_id, const std::string& user,
               int64_t op, const Json& body) const;

    LocalBag& _bag;
    std::string _name(const std::string& item_id) const;

    Json _recipes = Json::object();  // id -> recipe
    Json _names = Json::object();    // item id -> name
    struct Ops {
        int64_t craft = -1, repair = -1, upgrade = -1, state = -1, crafted = -1;
    } _op;
    std::mutex _m;
    // The running order of each user; a newer order or a cancel makes an older one stale.
    std::map<std::string, uint64_t> _orders;
    uint64_t _next_order = 1;
};
