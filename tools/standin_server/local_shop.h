#pragma once
#include <cstdint>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;
class StandinCharacters;

// The merchants of local runs: "npc_shop" answers every merchant with the same stock (every item
// of the item table that is not a story item, priced by its tier), the bag rows it takes as
// "offers" and the character's bank balance; "npc_buy" takes the price from the carried cash and
// puts one unit into the bag, "npc_sell" takes units out of the bag and pays half the price into
// the bank. The client fetches the bag and the money again after a purchase or a sale, so
// nothing is pushed. Safe to call from the server's thread.
class LocalShop {
  public:
    static constexpr const char* ITEMS_PATH = "shared/data/items.json";
    // What one unit costs per tier of its item.
    static constexpr int64_t PRICE_PER_TIER = 25;
    // The tier every merchant of the stand-in has.
    static constexpr int64_t SHOP_TIER = 1;

    LocalShop(LocalBag& bag, StandinCharacters& characters);

    // Whether merchants deal in the item at all.
    bool deals_in(const std::string& item_id) const;
    // The price of one unit at a merchant, and what a merchant pays for one (0 when it does not
    // deal in the item).
    int64_t price_of(const std::string& item_id) const;
    int64_t pays_for(const std::string& item_id) const;
    // The bag rows a merchant takes from the character, each with its unit price.
    Json offers(const std::string& user_id);

    // Registers "npc_shop", "npc_buy" and "npc_sell".
    void install(StandinServer& server);

    // An amount as the game writes it: "1.500 cash".
    static std::string cash_text(int64_t coins);

  private:
    Json _shop(const StandinServer::RpcCall& call);
    Json _buy(StandinServer& server, const StandinServer::RpcCall& call);
    Json _sell(StandinServer& server, const StandinServer::RpcCall& call);

    LocalBag& _bag;
    StandinCharacters& _characters;
    Json _items = Json::array();   // the table's entries, in file order
    Json _by_id = Json::object();  // id -> entry
};
