/*
 * Runs auctions without a timer: each call first settles whatever has passed its end, then lists,
 * bids or creates. The auction list is guarded by _m, while coins move through _characters and
 * items through _bag. _bid and _create change the list under the lock and release it before they
 * build their reply with _list, which locks again. Settled auctions stay in the list with a new
 * status, so their sellers and bidders still see them.
 */
#include "tools/standin_server/local_auction.h"

#include <algorithm>
#include <utility>

#include "tests/standin/standin_characters.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/rpc_json.h"

namespace {

// The bag changes without a push: the client fetches the bag again after these calls.
const std::string NO_MATCH;

}  // namespace

LocalAuction::LocalAuction(LocalBag& bag, StandinCharacters& characters)
    : _bag(bag), _characters(characters) {
    const Clock::time_point now = Clock::now();
    // The returned reference points into the vector and holds only until the next push_back, so it
    // has to be used at once, as the nested bid calls do.
    const auto seed = [&](const char* seller, const char* item_id, int64_t qty, int64_t rarity,
                          int64_t ends_in_s, int64_t start) -> Auction& {
        Auction a;
        a.id = _next_id++;
        a.seller_name = seller;
        a.item_id = item_id;
        a.qty = qty;
        a.rarity = rarity;
        a.ends = now + std::chrono::seconds(ends_in_s);
        a.start_coins = start;
        _auctions.push_back(std::move(a));
        return _auctions.back();
    };
    // Leaves bidder_user empty, so outbidding one of these bidders refunds nobody.
    const auto bid = [](Auction& a, const char* bidder, int64_t coins, int64_t bids) {
        a.bid_coins = coins;
        a.bidder_name = bidder;
        a.bids = bids;
    };
    // Their ends show every time-left form: days, hours and minutes, minutes alone.
    seed("Rosa Ferro", "bandagem", 3, 0, 86400 + 3600 + 60, 120);
    bid(seed("Tião Sucata", "barra_ferro", 1, 2, 3599, 200), "Zé Lata", 260, 3);
    bid(seed("Rosa Ferro", "faca", 1, 1, 3630, 80), "Tião Sucata", 90, 1);
    seed("Tião Sucata", "sal", 4, 0, 59, 10);
}

// Without bids the start price itself is enough. With one, the step is at least 1, so a bid equal
// to the current one never passes.
int64_t LocalAuction::min_bid(const Auction& a) {
    if (a.bids == 0) return a.start_coins;
    return a.bid_coins + std::max<int64_t>(1, a.bid_coins / 100 * STEP_PCT);
}

std::vector<LocalAuction::Auction> LocalAuction::auctions() const {
    // Returns a copy, so the caller can walk it without holding the lock.
    std::lock_guard<std::mutex> lock(_m);
    return _auctions;
}

void LocalAuction::install(StandinServer& server) {
    for (const char* id : {"auction_list", "auction_bid", "auction_create"}) {
        // The handler keeps this object and the server by reference, so both must outlive the
        // registration.
        server.on_rpc(id, [this, &server](const StandinServer::RpcCall& c) {
            return RpcJson::reply(answer(server, c));
        });
    }
}

Json LocalAuction::answer(StandinServer& server, const StandinServer::RpcCall& call) {
    // Has to come first: otherwise the list could show, and a bid could win, an auction that ended
    // since the last call.
    _settle(server);
    if (call.id == "auction_list") return _list(call.user_id, Json{{"ok", true}});
    if (call.id == "auction_bid") return _bid(call);
    if (call.id == "auction_create") return _create(server, call);
    return RpcJson::failure("Chamada desconhecida.");
}

Json LocalAuction::_row(const Auction& a, const std::string& user_id, Clock::time_point now) const {
    // The caller passes one now for all rows of a reply, so their times agree. The difference can
    // be negative if an auction ran out just after settling, hence the clamp to 0 below.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(a.ends - now).count();
    // The user id must be non-empty for leading and mine, because the seeded auctions carry empty
    // ids that would match a caller without one. Without a bid, bid_coins is sent as null rather
    // than 0.
    Json row{{"id", a.id},
             {"item_id", a.item_id},
             {"qty", a.qty},
             {"rarity", a.rarity},
             {"upgrade", a.upgrade},
             {"status", a.status},
             {"ends_in_s", a.status == "open" ? std::max<int64_t>(0, left) : 0},
             {"leading", a.bids > 0 && a.bidder_user == user_id && !user_id.empty()},
             {"mine", a.seller_user == user_id && !user_id.empty()},
             {"min_bid", min_bid(a)},
             {"bid_coins", a.bids > 0 ? Json(a.bid_coins) : Json()},
             {"start_coins", a.start_coins},
             {"seller_name", a.seller_name},
             {"bidder_name", a.bidder_name},
             {"bids", a.bids}};
    return row;
}

// Completes a reply the caller has started, so that a bid or a new auction answers with its
// message and the fresh list together. Must be called without holding _m.
Json LocalAuction::_list(const std::string& user_id, Json reply) {
    const Clock::time_point now = Clock::now();
    Json open = Json::array();
    Json mine = Json::array();
    {
        std::lock_guard<std::mutex> lock(_m);
        for (const Auction& a : _auctions) {
            if (a.status == "open") open.push_back(_row(a, user_id, now));
            // Does not look at the status, so an auction stays here after it ends, and an open one
            // can appear in both lists. bidders also holds those who were outbid.
            if (a.seller_user == user_id || a.bidders.contains(user_id))
                mine.push_back(_row(a, user_id, now));
        }
    }
    reply["days"] = DAYS;
    reply["tax_pct"] = TAX_PCT;
    reply["open"] = std::move(open);
    reply["mine"] = std::move(mine);
    const auto wallet = _characters.wallet(user_id);
    reply["carried_coins"] = wallet ? wallet->carried : 0;
    reply["bank_coins"] = wallet ? wallet->bank : 0;
    return reply;
}

Json LocalAuction::_bid(const StandinServer::RpcCall& call) {
    const Json body = RpcJson::body(call);
    // Ids start at 1, so the default of -1 matches no auction.
    const int64_t id = jint(body, "auction_id", -1);
    const int64_t coins = jint(body, "coins", 0);
    const auto character = _characters.character(call.user_id);
    if (!character) return RpcJson::failure("Sem personagem.");
    {
        // Held from the checks to the last write, so two bids cannot both pass against the same
        // current bid.
        std::lock_guard<std::mutex> lock(_m);
        auto it = std::find_if(_auctions.begin(), _auctions.end(),
                               [id](const Auction& a) { return a.id == id; });
        if (it == _auctions.end() || it->status != "open")
            return RpcJson::failure("Esse leilão já terminou.");
        if (it->seller_user == call.user_id) return RpcJson::failure("Esse leilão é seu.");
        if (it->bids > 0 && it->bidder_user == call.user_id)
            return RpcJson::failure("Seu lance já lidera.");
        if (coins < min_bid(*it))
            return RpcJson::failure("O lance mínimo é " + std::to_string(min_bid(*it)) + " cash.");
        // The last check, because it already takes the coins: a bid refused for any earlier reason
        // costs nothing, and one refused here leaves the auction as it was.
        if (!_characters.move_cash(call.user_id, -coins, 0))
            return RpcJson::failure("Dinheiro insuficiente.");
        // The outbid player gets the coins back at once.
        if (it->bids > 0 && !it->bidder_user.empty())
            _characters.move_cash(it->bidder_user, it->bid_coins, 0);
        // Only now may the bid fields change; the refund above still needed the previous bidder
        // and amount.
        it->bid_coins = coins;
        it->bidder_user = call.user_id;
        it->bidder_name = jstr(*character, "name");
        ++it->bids;
        it->bidders.insert(call.user_id);
    }
    return _list(call.user_id,
                 Json{{"ok", true}, {"text", "Lance de " + std::to_string(coins) + " cash dado."}});
}

Json LocalAuction::_create(StandinServer& server, const StandinServer::RpcCall& call) {
    const Json body = RpcJson::body(call);
    const int64_t inventory_id = jint(body, "inventory_id", -1);
    const int64_t qty = jint(body, "qty", 0);
    const int64_t start = jint(body, "start_coins", 0);
    if (qty <= 0 || start <= 0) return RpcJson::failure("Informe a quantidade e o lance inicial.");
    const auto character = _characters.character(call.user_id);
    if (!character) return RpcJson::failure("Sem personagem.");
    {
        // The bag's own lock is taken inside this one, so code that runs under the bag's lock must
        // not call into the auctions.
        std::lock_guard<std::mutex> lock(_m);
        // Tested before the units are taken, so a full house leaves the item with its owner. Ended
        // auctions count too, since they are not removed.
        if (_auctions.size() >= MAX_AUCTIONS)
            return RpcJson::failure("A casa de leilões está cheia.");
        Auction a;
        std::string refusal;
        const auto taken =
            _bag.take_units(server, NO_MATCH, call.user_id, inventory_id, qty, refusal);
        // refusal carries a message for the user only when nothing was taken.
        if (!taken) return RpcJson::failure(refusal);
        a.item_id = taken->item_id;
        a.rarity = taken->rarity;
        a.upgrade = taken->upgrade;
        // Drawn after the last refusal, so a refused request uses up no id.
        a.id = _next_id++;
        a.seller_user = call.user_id;
        a.seller_name = jstr(*character, "name");
        a.qty = qty;
        a.start_coins = start;
        a.ends = Clock::now() + std::chrono::hours(24 * DAYS);
        _auctions.push_back(std::move(a));
    }
    return _list(call.user_id, Json{{"ok", true}, {"text", "Item posto em leilão."}});
}

// Works in two steps: it marks the ended auctions under the lock, then hands out items and coins
// from copies once the lock is released.
void LocalAuction::_settle(StandinServer& server) {
    std::vector<Auction> ended;
    {
        std::lock_guard<std::mutex> lock(_m);
        const Clock::time_point now = Clock::now();
        for (Auction& a : _auctions) {
            if (a.status != "open" || a.ends > now) continue;
            // Changing the status under the lock is what makes the handover happen once: a call on
            // another thread finds the auction no longer open and skips it.
            a.status = a.bids > 0 ? "sold" : "expired";
            ended.push_back(a);
        }
    }
    for (const Auction& a : ended) {
        // The item goes to the highest bidder, or back to the seller if nobody bid. An empty id
        // stands for a seeded person, who has no bag to fill.
        const std::string& to = a.bids > 0 ? a.bidder_user : a.seller_user;
        if (!to.empty()) {
            _bag.change(server, NO_MATCH, to,
                        [&](Json& rows, int64_t& next_id) -> std::pair<bool, std::string> {
                            if (rows.size() >= LocalBag::MAX_ROWS) return {false, ""};
                            Json row{{"id", next_id++},
                                     {"item_id", a.item_id},
                                     {"qty", a.qty},
                                     {"location", "storage"}};
                            // Written only above 0; readers treat a missing rarity or upgrade as
                            // 0.
                            if (a.rarity > 0) row["rarity"] = a.rarity;
                            if (a.upgrade > 0) row["upgrade"] = a.upgrade;
                            rows.push_back(std::move(row));
                            return {true, ""};
                        });
        }
        // The winner paid when bidding, so only the seller's share moves here. The tax is rounded
        // down: a bid of 260 costs 260 * 5 / 100 = 13 and pays 247, while a bid of 19 is taxed 0.
        if (a.bids > 0 && !a.seller_user.empty())
            _characters.move_cash(a.seller_user, 0, a.bid_coins - a.bid_coins * TAX_PCT / 100);
    }
}
