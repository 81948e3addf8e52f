/*
 * Answers the three merchant calls from an item table that is read once, when the shop is built.
 * Prices are worked out from an item's tier on demand, and deals_in decides for the stock, the
 * offers, purchases and sales alike. A purchase takes the carried cash first, then tries the bag,
 * and gives the cash back if no row could be placed. A sale goes the other way: units leave the
 * bag first, and the bank is credited for the number that really left.
 */
#include "tools/standin_server/local_shop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/io/vfs.h"
#include "tests/standin/standin_characters.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/rpc_json.h"

namespace {

// The bag changes without a push: the client fetches the bag again after these calls.
const std::string NO_MATCH;

// Items whose units pile up in one bag row.
bool stacks(const Json& item) {
    // An item with no category, or one not listed here, takes a new bag row for every unit bought.
    const std::string c = jstr(item, "category");
    return c == "ammo" || c == "food" || c == "consumable" || c == "raw" || c == "refined" ||
           c == "component" || c == "ingredient" || c == "construction";
}

}  // namespace

// Keeps references to the bag and the characters, so both must outlive the shop. If the table
// can't be read or parsed, both containers stay empty and every item is refused.
LocalShop::LocalShop(LocalBag& bag, StandinCharacters& characters)
    : _bag(bag), _characters(characters) {
    if (auto text = Vfs::instance().read_data(ITEMS_PATH)) {
        if (auto file = JsonIo::parse_object(*text)) {
            for (const Json& e : jarr(*file, "items")) {
                const std::string id = jstr(e, "id");
                // The first entry of a repeated id wins, which keeps _items and _by_id describing
                // the same items.
                if (id.empty() || _by_id.contains(id)) continue;
                _items.push_back(e);
                _by_id[id] = e;
            }
        }
    }
}

// Puts a dot wherever a multiple of three digits remains: for 1500, at i = 1 three digits are
// left, giving "1.500 cash".
std::string LocalShop::cash_text(int64_t coins) {
    const bool negative = coins < 0;
    std::string digits = std::to_string(coins);
    // The sign must go before grouping, or -100 would count as four characters and come out as
    // "-.100".
    if (negative) digits.erase(0, 1);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return (negative ? "-" : "") + out + " cash";
}

bool LocalShop::deals_in(const std::string& item_id) const {
    const Json& item = jobj(_by_id, item_id);
    // Either mark is enough to keep an item out of trade: the "quest" category or the "quest"
    // flag. An unknown id ends here too, as an empty entry.
    return !item.empty() && jstr(item, "category") != "quest" && !jbool(item, "quest");
}

int64_t LocalShop::price_of(const std::string& item_id) const {
    if (!deals_in(item_id)) return 0;
    // A missing tier counts as 1 and others are held within 1 to 5, so prices run from 25 to 125;
    // tier 9 costs as much as tier 5.
    return PRICE_PER_TIER * std::clamp<int64_t>(jint(jobj(_by_id, item_id), "tier", 1), 1, 5);
}

int64_t LocalShop::pays_for(const std::string& item_id) const {
    // The division drops the remainder: tier 1 costs 25 and pays 12, tier 3 costs 75 and pays 37.
    return deals_in(item_id) ? std::max<int64_t>(1, price_of(item_id) / 2) : 0;
}

Json LocalShop::offers(const std::string& user_id) {
    Json out = Json::array();
    for (const Json& r : _bag.rows(user_id)) {
        const std::string item_id = jstr(r, "item_id");
        // These are the same two conditions _sell checks, so a row listed here is not refused
        // there for its place or its kind.
        if (jstr(r, "location") != "bag" || !deals_in(item_id)) continue;
        out.push_back(Json{{"inventory_id", jint(r, "id", -1)},
                           {"item_id", item_id},
                           {"qty", jint(r, "qty", 1)},
                           {"price_coins", pays_for(item_id)},
                           {"rarity", jint(r, "rarity", 0)}});
    }
    return out;
}

void LocalShop::install(StandinServer& server) {
    // The handlers keep this object and, for buying and selling, the server by reference; both
    // must live as long as the calls can arrive.
    server.on_rpc("npc_shop",
                  [this](const StandinServer::RpcCall& c) { return RpcJson::reply(_shop(c)); });
    server.on_rpc("npc_buy", [this, &server](const StandinServer::RpcCall& c) {
        return RpcJson::reply(_buy(server, c));
    });
    server.on_rpc("npc_sell", [this, &server](const StandinServer::RpcCall& c) {
        return RpcJson::reply(_sell(server, c));
    });
}

Json LocalShop::_shop(const StandinServer::RpcCall& call) {
    const auto wallet = _characters.wallet(call.user_id);
    if (!wallet) return RpcJson::failure("Sem personagem.");
    Json stock = Json::array();
    for (const Json& e : _items) {
        const std::string id = jstr(e, "id");
        if (deals_in(id)) stock.push_back(Json{{"item_id", id}, {"price_coins", price_of(id)}});
    }
    // The merchant's id is only echoed back; it has no influence on stock or prices.
    const std::string npc_id = jstr(RpcJson::body(call), "npc_id");
    const auto character = _characters.character(call.user_id);
    return Json{{"ok", true},
                {"npc", Json{{"id", npc_id}, {"label", "Mercador"}}},
                {"realm", character ? jstr(*character, "realm", "world") : "world"},
                {"bank_coins", wallet->bank},
                {"tier", SHOP_TIER},
                {"stock", std::move(stock)},
                {"offers", offers(call.user_id)}};
}

Json LocalShop::_buy(StandinServer& server, const StandinServer::RpcCall& call) {
    const Json body = RpcJson::body(call);
    const std::string item_id = jstr(body, "item_id");
    // Must come before the price is used: price_of gives 0 for an item not dealt in, which would
    // make it free.
    if (!deals_in(item_id)) return RpcJson::failure("O mercador não vende isso.");
    const int64_t price = price_of(item_id);
    if (!_characters.move_cash(call.user_id, -price, 0))
        return RpcJson::failure("Dinheiro insuficiente.");
    const Json& item = jobj(_by_id, item_id);
    bool placed = false;
    _bag.change(server, NO_MATCH, call.user_id,
                [&](Json& rows, int64_t& next_id) -> std::pair<bool, std::string> {
                    // A bought unit is plain, so it joins only a row without rarity or upgrade.
                    // This runs ahead of the slot check because a full bag can still take one more
                    // unit of a row it already holds.
                    if (stacks(item)) {
                        for (Json& r : rows) {
                            if (jstr(r, "location") != "bag" || jstr(r, "item_id") != item_id ||
                                jint(r, "rarity", 0) != 0 || jint(r, "upgrade", 0) != 0)
                                continue;
                            r["qty"] = jint(r, "qty", 1) + 1;
                            placed = true;
                            return {true, ""};
                        }
                    }
                    const auto loose = std::count_if(rows.begin(), rows.end(), [](const Json& r) {
                        return jstr(r, "location") == "bag";
                    });
                    // Two separate limits: loose rows against the bag's slots, and all rows,
                    // wherever they are located, against the row maximum.
                    if (loose >= LocalBag::BAG_SLOTS || rows.size() >= LocalBag::MAX_ROWS)
                        return {false, ""};
                    rows.push_back(Json{
                        {"id", next_id++}, {"item_id", item_id}, {"qty", 1}, {"location", "bag"}});
                    placed = true;
                    return {true, ""};
                });
    // The cash was taken before the bag was tried, so the same amount goes back when nothing was
    // placed.
    if (!placed) {
        _characters.move_cash(call.user_id, price, 0);
        return RpcJson::failure("Mochila cheia.");
    }
    return Json{
        {"ok", true},
        {"text", "Comprou " + jstr(item, "name", item_id) + " por " + cash_text(price) + "."}};
}

Json LocalShop::_sell(StandinServer& server, const StandinServer::RpcCall& call) {
    const Json body = RpcJson::body(call);
    const int64_t inventory_id = jint(body, "inventory_id", -1);
    const int64_t wanted = jint(body, "qty", 1);
    // A negative amount must not reach the row: with 5 held, -3 would leave 5 + 3 = 8 units.
    if (wanted <= 0) return RpcJson::failure("Quantidade inválida.");
    std::string item_id;
    int64_t sold = 0;
    std::string refusal = "Item não encontrado.";
    _bag.change(server, NO_MATCH, call.user_id,
                [&](Json& rows, int64_t&) -> std::pair<bool, std::string> {
                    for (auto it = rows.begin(); it != rows.end(); ++it) {
                        if (jint(*it, "id", -1) != inventory_id) continue;
                        if (jstr(*it, "location") != "bag") return {false, ""};
                        if (!deals_in(jstr(*it, "item_id"))) {
                            refusal = "O mercador não compra isso.";
                            return {false, ""};
                        }
                        item_id = jstr(*it, "item_id");
                        const int64_t have = jint(*it, "qty", 1);
                        // Asking for more than the row holds sells the whole row: of 5 units, a
                        // request for 8 sells 5 and erases the row, a request for 2 leaves 3.
                        sold = std::min(wanted, have);
                        if (sold >= have) {
                            rows.erase(it);
                        } else {
                            (*it)["qty"] = have - sold;
                        }
                        return {true, ""};
                    }
                    return {false, ""};
                });
    if (sold <= 0) return RpcJson::failure(refusal);
    // Uses the item id copied out of the row, since the row itself may be erased by now. Five tier
    // 1 units pay 12 * 5 = 60.
    const int64_t paid = pays_for(item_id) * sold;
    _characters.move_cash(call.user_id, 0, paid);
    const std::string name = jstr(jobj(_by_id, item_id), "name", item_id);
    return Json{{"ok", true},
                {"text", "Vendeu " + std::to_string(sold) + "× " + name + " por " +
                             cash_text(paid) + " (no banco)."}};
}
