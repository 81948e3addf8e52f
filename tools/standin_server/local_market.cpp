/*
 * Keeps the players' market in one locked book and answers its six calls from there. A call enters
 * through answer(), which picks the handler by call id, and the handler takes the lock itself.
 * Buying, selling and cancelling keep that lock while they move cash or bag rows, so the bag and
 * the characters must not call back into the market. Goods and payment are settled before a
 * listing is changed or added, so a refusal leaves the book as it was. Listings are never erased,
 * only marked sold or cancelled.
 */
#include "tools/standin_server/local_market.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "tests/standin/standin_characters.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/local_shop.h"
#include "tools/standin_server/rpc_json.h"

namespace {

// The bag changes without a push: the client fetches the bag again after these calls.
const std::string NO_MATCH;

}  // namespace

// Seeds the book without the lock, since no handler can be registered before the constructor ends.
// The two listings get ids 1 and 2.
LocalMarket::LocalMarket(LocalBag& bag, StandinCharacters& characters, const LocalShop& shop)
    : _bag(bag), _characters(characters), _shop(shop) {
    const auto seed = [this](const char* seller, const char* item_id, int64_t qty, int64_t rarity,
                             int64_t price) {
        // seller_user stays empty here, which is how _buy later knows that there is no account to
        // pay.
        Listing l;
        l.id = _next_id++;
        l.seller_name = seller;
        l.item_id = item_id;
        l.qty = qty;
        l.rarity = rarity;
        l.unit_price = price;
        _book.push_back(std::move(l));
    };
    seed("Rosa Ferro", "bandagem", 5, 0, 18);
    seed("Tião Sucata", "barra_ferro", 2, 1, 140);
    // Oldest first, so the history has an answer before the first purchase. Eight more sales fill
    // it to HISTORY (10), and the ninth drops the 20.
    _sales["bandagem"] = {20, 16};
}

// Returns a copy made under the lock, so the caller can read it while the server's thread goes on
// trading.
std::vector<LocalMarket::Listing> LocalMarket::book() const {
    std::lock_guard<std::mutex> lock(_m);
    return _book;
}

// The status is added for the seller's own list; the search leaves it out because it returns open
// listings only.
Json LocalMarket::_row(const Listing& l, bool with_status) {
    Json row{{"id", l.id},
             {"item_id", l.item_id},
             {"qty", l.qty},
             {"rarity", l.rarity},
             {"upgrade", l.upgrade},
             {"seller_name", l.seller_name},
             {"unit_price_coins", l.unit_price}};
    if (with_status) row["status"] = l.status;
    return row;
}

void LocalMarket::install(StandinServer& server) {
    for (const char* id : {"market_search", "market_buy", "market_sell", "market_price_history",
                           "market_my_listings", "market_cancel"}) {
        // The handler refers to this market and to the server, so both must outlive the
        // registration. The loop's id is not captured, because answer() reads it from the call.
        server.on_rpc(id, [this, &server](const StandinServer::RpcCall& c) {
            return RpcJson::reply(answer(server, c));
        });
    }
}

// Must be called without _m held: each handler locks it, and the mutex is not recursive.
Json LocalMarket::answer(StandinServer& server, const StandinServer::RpcCall& call) {
    if (call.id == "market_search") return _search(call);
    if (call.id == "market_buy") return _buy(server, call);
    if (call.id == "market_sell") return _sell(server, call);
    if (call.id == "market_price_history") return _history(call);
    if (call.id == "market_my_listings") return _mine(call);
    if (call.id == "market_cancel") return _cancel(server, call);
    return RpcJson::failure("Chamada desconhecida.");
}

// An empty item id matches the whole book. The lock covers only the walk over the listings, and
// the shop is asked after it is released.
Json LocalMarket::_search(const StandinServer::RpcCall& call) {
    const std::string item_id = jstr(RpcJson::body(call), "item_id");
    Json listings = Json::array();
    {
        std::lock_guard<std::mutex> lock(_m);
        for (const Listing& l : _book) {
            if (l.status != "open" || l.qty <= 0) continue;
            if (!item_id.empty() && l.item_id != item_id) continue;
            listings.push_back(_row(l, false));
        }
    }
    Json reply{{"ok", true}, {"tax_pct", TAX_PCT}, {"listings", std::move(listings)}};
    // The shop's prices are for one item, so a search without an item id, or for something the
    // shop does not deal in, carries no reference.
    if (!item_id.empty() && _shop.deals_in(item_id)) {
        reply["reference"] = Json{{"value_coins", _shop.price_of(item_id)},
                                  {"npc", Json{{"buy_coins", _shop.pays_for(item_id)}}}};
    }
    return reply;
}

// Sells exactly one unit per call, whatever quantity is listed. The lock is held throughout, so
// two buyers cannot both take the last unit.
Json LocalMarket::_buy(StandinServer& server, const StandinServer::RpcCall& call) {
    const int64_t id = jint(RpcJson::body(call), "listing_id", -1);
    std::lock_guard<std::mutex> lock(_m);
    auto it =
        std::find_if(_book.begin(), _book.end(), [id](const Listing& l) { return l.id == id; });
    if (it == _book.end() || it->status != "open" || it->qty <= 0)
        return RpcJson::failure("Esse anúncio não está mais à venda.");
    if (it->seller_user == call.user_id) return RpcJson::failure("Esse anúncio é seu.");
    const int64_t price = it->unit_price;
    // The cash is taken first, because a failed payment then needs nothing undone; if the bag
    // turns out full, the same price is given back below.
    if (!_characters.move_cash(call.user_id, -price, 0))
        return RpcJson::failure("Dinheiro insuficiente.");
    bool placed = false;
    const Listing l = *it;
    _bag.change(
        server, NO_MATCH, call.user_id,
        [&](Json& rows, int64_t& next_id) -> std::pair<bool, std::string> {
            // Two limits apply: BAG_SLOTS counts only the rows carried in the bag, while MAX_ROWS
            // counts the stored ones too. The unit gets a row of its own and is never stacked, so
            // five purchases take five slots.
            const auto loose = std::count_if(rows.begin(), rows.end(), [](const Json& r) {
                return jstr(r, "location") == "bag";
            });
            if (loose >= LocalBag::BAG_SLOTS || rows.size() >= LocalBag::MAX_ROWS)
                return {false, ""};
            // The id is drawn after the checks, so a refused purchase uses none up. Rarity and
            // upgrade are written only above 0.
            Json row{{"id", next_id++}, {"item_id", l.item_id}, {"qty", 1}, {"location", "bag"}};
            if (l.rarity > 0) row["rarity"] = l.rarity;
            if (l.upgrade > 0) row["upgrade"] = l.upgrade;
            rows.push_back(std::move(row));
            placed = true;
            return {true, ""};
        });
    // placed is set inside the callback, so it also stays false if the bag never runs it, and the
    // buyer is refunded in that case too.
    if (!placed) {
        _characters.move_cash(call.user_id, price, 0);
        return RpcJson::failure("Mochila cheia.");
    }
    if (--it->qty <= 0) it->status = "sold";
    // The tax is rounded down by the integer division: a sale at 140 pays the seller 133, while
    // one at 18 is taxed 0 and pays the full 18. The money goes to the bank, not to the carried
    // cash.
    if (!l.seller_user.empty())
        _characters.move_cash(l.seller_user, 0, price - price * TAX_PCT / 100);
    std::vector<int64_t>& sales = _sales[l.item_id];
    sales.push_back(price);
    if (sales.size() > HISTORY) sales.erase(sales.begin());
    return Json{{"ok", true}, {"paid_coins", price}};
}

// The book's limit is checked before take_units, since units taken out of the bag for a full book
// would have to be put back. Sold and cancelled listings still count towards MAX_LISTINGS.
Json LocalMarket::_sell(StandinServer& server, const StandinServer::RpcCall& call) {
    const Json body = RpcJson::body(call);
    const int64_t inventory_id = jint(body, "inventory_id", -1);
    const int64_t qty = jint(body, "qty", 0);
    const int64_t price = jint(body, "unit_price_coins", 0);
    if (qty <= 0 || price <= 0) return RpcJson::failure("Informe a quantidade e o preço.");
    const auto character = _characters.character(call.user_id);
    if (!character) return RpcJson::failure("Sem personagem.");
    std::lock_guard<std::mutex> lock(_m);
    if (_book.size() >= MAX_LISTINGS) return RpcJson::failure("O mercado está cheio.");
    Listing l;
    std::string refusal;
    const auto taken = _bag.take_units(server, NO_MATCH, call.user_id, inventory_id, qty, refusal);
    if (!taken) return RpcJson::failure(refusal);
    // Item, rarity and upgrade come from the row that was really taken, not from the request, so a
    // client cannot list something other than what it gave up.
    l.item_id = taken->item_id;
    l.rarity = taken->rarity;
    l.upgrade = taken->upgrade;
    l.id = _next_id++;
    l.seller_user = call.user_id;
    l.seller_name = jstr(*character, "name");
    l.qty = qty;
    l.unit_price = price;
    _book.push_back(l);
    return Json{{"ok", true}, {"listing_id", l.id}};
}

Json LocalMarket::_history(const StandinServer::RpcCall& call) {
    const std::string item_id = jstr(RpcJson::body(call), "item_id");
    Json last = Json::array();
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = _sales.find(item_id);
        if (it != _sales.end())
            for (int64_t p : it->second)
                last.push_back(Json{{"unit_price_coins", p}});
    }
    return Json{
        {"ok", true}, {"reference_coins", _shop.price_of(item_id)}, {"last", std::move(last)}};
}

// Gives the user's listings in every state, sold and cancelled ones included. Nothing expires, so
// the number returned to storage is fixed at 0.
Json LocalMarket::_mine(const StandinServer::RpcCall& call) {
    Json listings = Json::array();
    std::lock_guard<std::mutex> lock(_m);
    for (const Listing& l : _book)
        if (l.seller_user == call.user_id) listings.push_back(_row(l, true));
    return Json{{"ok", true}, {"returned_to_storage", 0}, {"listings", std::move(listings)}};
}

Json LocalMarket::_cancel(StandinServer& server, const StandinServer::RpcCall& call) {
    const int64_t id = jint(RpcJson::body(call), "listing_id", -1);
    std::lock_guard<std::mutex> lock(_m);
    auto it =
        std::find_if(_book.begin(), _book.end(), [id](const Listing& l) { return l.id == id; });
    // A listing of someone else gets the same answer as one that does not exist.
    if (it == _book.end() || it->seller_user != call.user_id)
        return RpcJson::failure("Anúncio não encontrado.");
    if (it->status != "open") return RpcJson::failure("Esse anúncio já saiu do mercado.");
    bool placed = false;
    const Listing l = *it;
    _bag.change(
        server, NO_MATCH, call.user_id,
        [&](Json& rows, int64_t& next_id) -> std::pair<bool, std::string> {
            // Only the row limit applies, since the units go to the storage and not to a bag slot.
            // What is left comes back as one row: a listing of 5 with 2 sold returns 3.
            if (rows.size() >= LocalBag::MAX_ROWS) return {false, ""};
            Json row{
                {"id", next_id++}, {"item_id", l.item_id}, {"qty", l.qty}, {"location", "storage"}};
            if (l.rarity > 0) row["rarity"] = l.rarity;
            if (l.upgrade > 0) row["upgrade"] = l.upgrade;
            rows.push_back(std::move(row));
            placed = true;
            return {true, ""};
        });
    if (!placed) return RpcJson::failure("O armazém está cheio.");
    // Marked only once the units are stored, so with a full storage the listing stays open and can
    // be bought or cancelled later.
    it->status = "cancelled";
    return Json{{"ok", true}};
}
