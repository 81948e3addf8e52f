#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;
class StandinCharacters;

// The auction house of local runs: one in-memory auction list, seeded with sellers who are not
// players (one auction without bids, others with bids, their ends spread over every time-left
// form), served through "auction_list", "auction_bid" and "auction_create". A bid takes its
// coins from the bidder's carried cash and gives the outbid player's coins back; an auction
// that ends puts the item into the winner's storage and pays the seller's bank less the city's
// tax, or returns an item without bids to its seller's storage. Safe to call from the server's
// thread.
class LocalAuction {
  public:
    static constexpr int64_t DAYS = 5;
    static constexpr int64_t TAX_PCT = 5;
    // Most auctions the list keeps; further ones are refused.
    static constexpr size_t MAX_AUCTIONS = 300;
    // A bid must beat the highest one by this share, in percent, and by at least 1.
    static constexpr int64_t STEP_PCT = 5;

    using Clock = std::chrono::steady_clock;

    struct Auction {
        int64_t id = 0;
        std::string seller_user;  // "" for the seeded sellers
        std::string seller_name;
        std::string item_id;
        int64_t qty = 1;
        int64_t rarity = 0;
        int64_t upgrade = 0;
        std::string status = "open";
        Clock::time_point ends;
        int64_t start_coins = 0;
        int64_t bid_coins = 0;  // 0 without a bid
        std::string bidder_user;
        std::string bidder_name;
        int64_t bids = 0;
        std::set<std::string> bidders;
    };

    LocalAuction(LocalBag& bag, StandinCharacters& characters);

    // Registers the auction calls.
    void install(StandinServer& server);
    // The reply to one auction call of a user; an id that is no auction call is refused.
    Json answer(StandinServer& server, const StandinServer::RpcCall& call);
    // The smallest bid that beats the auction's current one.
    static int64_t min_bid(const Auction& a);
    // The list as it stands (tests).
    std::vector<Auction> auctions() const;

  private:
    Json _list(const std::string& user_id, Json reply);
    Json _bid(const StandinServer::RpcCall& call);
    Json _create(StandinServer& server, const StandinServer::RpcCall& call);
    void _settle(StandinServer& server);
    Json _row(const Auction& a, const std::string& user_id, Clock::time_point now) const;

    LocalBag& _bag;
    StandinCharacters& _characters;
    mutable std::mutex _m;
    std::vector<Auction> _auctions;
    int64_t _next_id = 1;
};
