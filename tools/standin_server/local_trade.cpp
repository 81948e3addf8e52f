/*
 * Plays both sides of a trade between a player and a scripted partner. Offers, confirmations and
 * cancels come in through on_data, change the one Trade kept per user and go back as its full
 * state. A confirmation schedules partner_step, which runs twice: first it sets the partner's
 * confirmation, then it has carry_out swap cash and rows. The scheduled steps hold only a weak
 * pointer to the shared Inner and compare the trade's version, so a step whose trade has changed
 * or gone ends quietly. One mutex in Inner guards the trades and the flags.
 */
#include "tools/standin_server/local_trade.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_bag.h"

namespace {

// One user's open trade. Only the player's side is stored, since the partner's items and cash are
// constants; both confirmations start false and version starts at 0.
struct Trade {
    std::string match_id;
    Json mine = Json::array();  // {"inventory_id", "item_id", "qty", "upgrade"}
    int64_t coins = 0;
    bool mine_ok = false;
    bool theirs_ok = false;
    // Grows with every change, so that a scripted step of an older state does nothing.
    int64_t version = 0;
};

// Puts the number in place of the first "%d" and leaves a pattern without one as it is: with 8,
// "No máximo %d itens por troca." becomes "No máximo 8 itens por troca."
std::string with_number(const char* pattern, int64_t n) {
    std::string text = pattern;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

}  // namespace

// The state behind LocalTrade, held by a shared pointer so that a scheduled step can lock it while
// it runs, even as the owner goes away. The mutex m covers alive, demo and trades; the message
// numbers and max_rows are set in the constructor and only read afterwards.
struct LocalTrade::Inner {
    StandinCharacters* characters = nullptr;
    LocalBag* bag = nullptr;
    std::mutex m;
    bool alive = true;
    bool demo = false;
    std::map<std::string, Trade> trades;
    int64_t max_rows = 8;
    int64_t op_offer = 62, op_confirm = 63, op_cancel = 64, op_trade = 65, op_system = 16;

    static Json side(const Json& items, int64_t coins, bool ok) {
        return Json{{"items", items}, {"coins", coins}, {"ok", ok}};
    }
    // The inventory id here only labels the row in the trade window. The row that reaches the bag
    // gets its own id in carry_out.
    static Json theirs_items() {
        return Json::array({Json{{"inventory_id", 9001},
                                 {"item_id", PARTNER_ITEM},
                                 {"qty", PARTNER_QTY},
                                 {"upgrade", 0}}});
    }
    // Builds the whole trade as the client sees it, never a difference, so any push of it replaces
    // what the window showed before.
    static Json state(const Trade& t) {
        return Json{{"with", PARTNER},
                    {"mine", side(t.mine, t.coins, t.mine_ok)},
                    {"theirs", side(theirs_items(), PARTNER_COINS, t.theirs_ok)}};
    }
    void push(StandinServer& server, const std::string& match, const std::string& user, int64_t op,
              const Json& body) const {
        server.push_match_data(match, op, JsonIo::dump(body), std::nullopt, user);
    }
    void say(StandinServer& server, const std::string& match, const std::string& user, bool ok,
             const std::string& text) const {
        push(server, match, user, op_system, Json{{"ok", ok}, {"text", text}});
    }
    // The scripted partner: confirms a moment after the player, and a moment later the trade
    // is carried out, unless something changed meanwhile.
    static void partner_step(const std::weak_ptr<Inner>& weak, StandinServer& server,
                             const std::string& user, int64_t version, bool finish);
    // Carries the trade out under the lock; the closing body and the line to say.
    void carry_out(StandinServer& server, const std::string& user, Trade& t);
};

// Runs from the server's timer, first with finish false and then with finish true. It goes on only
// if the trade still exists, is still confirmed and has the version it was scheduled with: after a
// confirm at version 4, a new offer makes it 5 and the step for 4 returns.
void LocalTrade::Inner::partner_step(const std::weak_ptr<Inner>& weak, StandinServer& server,
                                     const std::string& user, int64_t version, bool finish) {
    auto in = weak.lock();
    if (!in) return;
    std::lock_guard<std::mutex> lock(in->m);
    if (!in->alive) return;
    auto it = in->trades.find(user);
    if (it == in->trades.end() || it->second.version != version || !it->second.mine_ok) return;
    Trade& t = it->second;
    if (!finish) {
        t.theirs_ok = true;
        in->push(server, t.match_id, user, in->op_trade, state(t));
        // The partner's confirmation leaves the version alone, so the second step can carry the
        // same number. With ACCEPT_MS at 1500, the swap comes 3000 ms after the player's confirm.
        server.after(ACCEPT_MS, [weak, &server, user, version] {
            partner_step(weak, server, user, version, true);
        });
        return;
    }
    in->carry_out(server, user, t);
    // The trade ends here whether carry_out succeeded or ran out of cash. The erase has to come
    // last, because t refers into the map.
    in->trades.erase(it);
}

// Expects the caller to hold m. Cash moves as one net sum: an offer of 200 against the partner's
// 50 moves -150, an offer of 0 moves +50.
void LocalTrade::Inner::carry_out(StandinServer& server, const std::string& user, Trade& t) {
    // The cash first: it is the one part that can still fail (spent meanwhile).
    const auto wallet = characters->move_cash(user, PARTNER_COINS - t.coins, 0);
    // Nothing has left the bag at this point, so a refused payment closes the trade with the
    // player's rows untouched.
    if (!wallet) {
        push(server, t.match_id, user, op_trade, Json{{"closed", 1}, {"done", 0}});
        say(server, t.match_id, user, false, NO_CASH);
        return;
    }
    const Json offered = t.mine;
    bag->change(server, t.match_id, user, [&offered](Json& rows, int64_t& next_id) {
        for (const Json& o : offered) {
            // The two defaults differ on purpose: an offer without an id reads -1 and a bag row
            // without one reads -2, so they never match each other.
            const int64_t id = jint(o, "inventory_id", -1);
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [id](const Json& r) { return jint(r, "id", -2) == id; }),
                       rows.end());
        }
        // The partner's item comes as a new row under the bag's next free id, not added to a stack
        // already there.
        rows.push_back(Json{{"id", next_id++},
                            {"item_id", PARTNER_ITEM},
                            {"qty", PARTNER_QTY},
                            {"location", "bag"}});
        return std::pair<bool, std::string>{true, ""};
    });
    push(server, t.match_id, user, op_trade, Json{{"closed", 1}, {"done", 1}});
    say(server, t.match_id, user, true, DONE);
}

// Reads the message numbers and the row limit from the protocol table. A missing file, table or
// entry leaves the defaults of Inner in force.
LocalTrade::LocalTrade(StandinCharacters& characters, LocalBag& bag)
    : _in(std::make_shared<Inner>()) {
    _in->characters = &characters;
    _in->bag = &bag;
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _in->op_offer = jint(ops, "TRADE_OFFER", _in->op_offer);
            _in->op_confirm = jint(ops, "TRADE_CONFIRM", _in->op_confirm);
            _in->op_cancel = jint(ops, "TRADE_CANCEL", _in->op_cancel);
            _in->op_trade = jint(ops, "TRADE", _in->op_trade);
            _in->op_system = jint(ops, "SYSTEM", _in->op_system);
            // The limit is held between 1 and 100, so a table value of 0 becomes 1 and 500 becomes
            // 100.
            _in->max_rows =
                std::clamp<int64_t>(jint(jobj(*table, "social"), "trade_max_rows", 8), 1, 100);
        }
    }
}

// Taking the lock waits for a step that is already running. A step that locked its weak pointer
// but has not yet got the mutex then sees alive as false and returns before it touches characters
// or the bag.
LocalTrade::~LocalTrade() {
    std::lock_guard<std::mutex> lock(_in->m);
    _in->alive = false;
}

void LocalTrade::set_demo(bool on) {
    std::lock_guard<std::mutex> lock(_in->m);
    _in->demo = on;
}

bool LocalTrade::trading(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_in->m);
    return _in->trades.count(user_id) > 0;
}

void LocalTrade::welcomed(StandinServer& server, const std::string& match_id,
                          const std::string& user_id) {
    bool demo = false;
    {
        std::lock_guard<std::mutex> lock(_in->m);
        // Dropped on every welcome, demo or not; steps still scheduled for the old trade then find
        // no entry.
        _in->trades.erase(user_id);
        demo = _in->demo;
    }
    if (!demo) return;
    // Tops the purse up to DEMO_CASH instead of adding a fixed sum: 1500 carried gets 500 more,
    // 2000 or above gets nothing.
    if (const auto wallet = _in->characters->wallet(user_id); wallet && wallet->carried < DEMO_CASH)
        _in->characters->add_cash(user_id, DEMO_CASH - wallet->carried);
    std::weak_ptr<Inner> weak = _in;
    server.after(DEMO_START_MS, [weak, &server, match_id, user_id] {
        auto in = weak.lock();
        if (!in) return;
        {
            std::lock_guard<std::mutex> lock(in->m);
            // A trade opened during the wait, by start or by the player's own message, is kept and
            // the demo opens none.
            if (!in->alive || in->trades.count(user_id)) return;
        }
        Trade t;
        t.match_id = match_id;
        std::lock_guard<std::mutex> lock(in->m);
        if (!in->alive) return;
        // The state is pushed before the move, which would leave t empty.
        in->push(server, match_id, user_id, in->op_trade, Inner::state(t));
        in->trades[user_id] = std::move(t);
    });
}

// Replaces any trade the user already has with an empty, unconfirmed one.
void LocalTrade::start(StandinServer& server, const std::string& match_id,
                       const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_in->m);
    Trade t;
    t.match_id = match_id;
    _in->push(server, match_id, user_id, _in->op_trade, Inner::state(t));
    _in->trades[user_id] = std::move(t);
}

// Handles one trade message from start to end under the lock. An offer is checked against a fresh
// list that replaces the stored one only when every row and the cash pass.
bool LocalTrade::on_data(StandinServer& server, const StandinServer::MatchData& data,
                         const Json& body) {
    Inner& in = *_in;
    const int64_t op = data.op_code;
    if (op != in.op_offer && op != in.op_confirm && op != in.op_cancel) return false;
    const std::string& user = data.from.user_id;
    // The rows the player holds loose in the bag, read before the trade's lock.
    const Json rows = op == in.op_offer ? in.bag->rows(user) : Json::array();
    // The purse matters for offers alone; confirms and cancels skip the lookup.
    const auto wallet = op == in.op_offer ? in.characters->wallet(user) : std::nullopt;

    std::lock_guard<std::mutex> lock(in.m);
    auto it = in.trades.find(user);
    if (it == in.trades.end()) {
        // A trade the partner's invitation opened elsewhere starts here with its first change;
        // a cancel of it closes the window all the same, so that no window waits for ever.
        if (op == in.op_cancel) {
            in.push(server, data.match_id, user, in.op_trade, Json{{"closed", 1}, {"done", 0}});
            return true;
        }
        Trade fresh;
        fresh.match_id = data.match_id;
        // No return here: the message that opened the trade is then handled like any other, on an
        // empty offer.
        it = in.trades.emplace(user, std::move(fresh)).first;
    }
    Trade& t = it->second;
    // Later pushes of the scripted partner go to the match the latest message came from.
    t.match_id = data.match_id;
    if (op == in.op_cancel) {
        in.push(server, data.match_id, user, in.op_trade, Json{{"closed", 1}, {"done", 0}});
        in.say(server, data.match_id, user, false, CANCELLED);
        in.trades.erase(it);
        return true;
    }
    // Counts confirms as well as offers. A second confirm therefore makes the first one's pending
    // step stale and starts the wait again.
    ++t.version;
    if (op == in.op_confirm) {
        t.mine_ok = true;
        in.push(server, data.match_id, user, in.op_trade, Inner::state(t));
        std::weak_ptr<Inner> weak = _in;
        const int64_t version = t.version;
        server.after(ACCEPT_MS, [weak, &server, user, version] {
            Inner::partner_step(weak, server, user, version, false);
        });
        return true;
    }
    // A new offer: every change clears both confirmations, a refused one included.
    t.mine_ok = false;
    t.theirs_ok = false;
    const Json& pairs = jarr(body, "items");
    std::string refusal;
    Json offer = Json::array();
    // With a limit of 8, a ninth row refuses the whole offer, and the loop below stops at its
    // first check.
    if (int64_t(pairs.size()) > in.max_rows) refusal = with_number(TOO_MANY, in.max_rows);
    for (const Json& p : pairs) {
        if (!refusal.empty()) break;
        // Reads the id out of a pair such as [42, 3], giving 42; the quantity is not looked at.
        // Anything malformed gives -1, which a row lacking an id (-2) cannot match.
        const int64_t id =
            p.is_array() && !p.empty() && p[0].is_number_integer() ? p[0].get<int64_t>() : -1;
        auto r = std::find_if(rows.begin(), rows.end(), [id](const Json& row) {
            return jint(row, "id", -2) == id && jstr(row, "location") == "bag" &&
                   jstr(row, "equip_slot").empty();
        });
        // The same row listed twice would otherwise count twice in the offer.
        const bool twice = std::any_of(offer.begin(), offer.end(), [id](const Json& o) {
            return jint(o, "inventory_id", -1) == id;
        });
        if (r == rows.end() || twice) {
            refusal = NOT_HELD;
            break;
        }
        // Whole stacks only.
        offer.push_back(Json{{"inventory_id", id},
                             {"item_id", jstr(*r, "item_id")},
                             {"qty", std::max<int64_t>(1, jint(*r, "qty", 1))},
                             {"upgrade", jint(*r, "upgrade", 0)}});
    }
    const int64_t coins = jint(body, "coins", 0);
    // Cash equal to the purse is allowed, one coin more is not. A user without a wallet counts as
    // carrying 0, so only an offer of 0 passes.
    if (refusal.empty() && (coins < 0 || coins > (wallet ? wallet->carried : 0))) refusal = NO_CASH;
    if (refusal.empty()) {
        t.mine = std::move(offer);
        t.coins = coins;
    } else {
        in.say(server, data.match_id, user, false, refusal);
    }
    // Sent after a refusal too, so that the window goes back to the stored offer and shows both
    // confirmations cleared.
    in.push(server, data.match_id, user, in.op_trade, Inner::state(t));
    return true;
}
