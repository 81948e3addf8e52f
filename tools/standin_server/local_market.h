#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;
class LocalShop;
class StandinCharacters;

// The players' market of local runs: one in-memory listing book, seeded with two sellers who
// are not players, served through "market_search", "market_buy", "market_sell",
// "market_price_history", "market_my_listings" and "market_cancel". A purchase takes the price
// from the buyer's carried cash, puts the unit into the buyer's bag and pays the seller's bank
// less the city's tax; a listing takes its units out of the bag or the storage, and a cancel
// puts them back into the storage. Listings never expire here. Safe to call from the server's
// thread.
class LocalMarket {
  public:
    // The city's share of every sale, in percent.
    static constexpr int64_t TAX_PCT = 5;
    // Most listings the book keeps; further ones are refused.
    static constexpr size_t MAX_LISTINGS = 500;
    // Most recent sales the price history gives.
    static constexpr size_t HISTORY = 10;

    struct Listing {
        int64_t id = 0;
        std::string seller_user;  // "" for the seeded sellers
        std::string seller_name;
        std::string item_id;
        int64_t qty = 0;
        int64_t rarity = 0;
        int64_t upgrade = 0;
        int64_t unit_price = 0;
        std::string status = "open";
    };

    LocalMarket(LocalBag& bag, StandinCharacters& characters, const LocalShop& shop);

    // Registers the market calls.
    void install(StandinServer& server);
    // The reply to one market call of a user (what the registered handlers answer); an id that
    // is no market call is refused.
    Json answer(StandinServer& server, const StandinServer::RpcCall& call);
    // The book as it stands (tests).
    std::vector<Listing> book() const;

  private:
    Json _search(const StandinServer::RpcCall& call);
    Json _buy(StandinServer& server, const StandinServer::RpcCall& call);
    Json _sell(StandinServer& server, const StandinServer::RpcCall& call);
    Json _history(const StandinServer::RpcCall& call);
    Json _mine(const StandinServer::RpcCall& call);
    Json _cancel(StandinServer& server, const StandinServer::RpcCall& call);
    static Json _row(const Listing& l, bool with_status);

    LocalBag& _bag;
    StandinCharacters& _characters;
    const LocalShop& _shop;
    mutable std::mutex _m;
    std::vector<Listing> _book;
    int64_t _next_id = 1;
    // Unit prices of past sales by item id, oldest first.
    std::map<std::string, std::vector<int64_t>> _sales;
};
