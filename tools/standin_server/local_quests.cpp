/*
 * Runs contracts, missions, the journal and the GPS from records held in memory for each user.
 * install ties the RPCs to the public methods, which return the whole reply as JSON; board and
 * missions apply the requested change first and then rebuild the full listing. A delivery calls
 * _take to get items out of LocalBag, and a finished one is paid through StandinCharacters. _m
 * guards the records but is let go around _take, so the code there works from copies and looks the
 * record up again afterwards.
 */
#include "tools/standin_server/local_quests.h"

#include <algorithm>
#include <vector>

#include "tests/standin/standin_characters.h"
#include "tools/standin_server/local_bag.h"

namespace {

// One row of the board. On accepting, qty becomes the contract's needed count and reward its
// coins; id is the key under which offers_taken remembers it.
struct Offer {
    const char* id;
    const char* kind;
    const char* target;
    int64_t qty;
    int64_t reward;
    const char* title;
};
// The day's offers of the board: more than can be taken at once.
constexpr Offer OFFERS[]{{"o_ratos", "kill", "rato_mutante", 5, 120, "Ratos no porão"},
                         {"o_couro", "deliver", "couro", 3, 80, "Couro para o abrigo"},
                         {"o_sal", "deliver", "sal", 2, 60, "Sal para a cozinha"},
                         {"o_lobos", "kill", "lobo", 4, 150, "Lobos na estrada"}};

StandinServer::Reply reply(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

Json fail(const char* text) {
    return Json{{"ok", false}, {"error", text}};
}

const Offer* offer_of(const std::string& id) {
    for (const Offer& o : OFFERS)
        if (id == o.id) return &o;
    return nullptr;
}

// Strips the city prefix, so that cidade_ferreiro and ferreiro get the same mission lines; other
// ids pass unchanged.
std::string npc_kind(const std::string& npc_id) {
    const std::string prefix = "cidade_";
    return npc_id.starts_with(prefix) ? npc_id.substr(prefix.size()) : npc_id;
}

}  // namespace

LocalQuests::LocalQuests(StandinCharacters& characters, LocalBag& bag)
    : _characters(characters), _bag(bag) {}

// Must run before a turn-in, since _take needs the server and match id stored here to change the
// bag. The handlers capture this, so the object must outlive their use by the server.
void LocalQuests::install(StandinServer& server, const std::string& match_id) {
    _server = &server;
    _match_id = match_id;
    // A payload that does not parse as an object counts as an empty one, so the calls see missing
    // fields rather than a parse error.
    auto body_of = [](const StandinServer::RpcCall& call) {
        auto body = JsonIo::parse_object(call.payload);
        return body ? *body : Json::object();
    };
    server.on_rpc("quest_log", [this](const StandinServer::RpcCall& call) {
        return reply(quest_log(call.user_id));
    });
    server.on_rpc("gps", [this, body_of](const StandinServer::RpcCall& call) {
        return reply(gps(body_of(call)));
    });
    // One handler body serves the four calls. The name is written to _call after parsing, so it
    // replaces a _call sent by the client.
    for (const char* id : {"quest_board", "quest_accept", "quest_turn_in", "quest_abandon"}) {
        server.on_rpc(id, [this, body_of, id](const StandinServer::RpcCall& call) {
            Json body = body_of(call);
            body["_call"] = id;
            return reply(board(call.user_id, body));
        });
    }
    for (const char* id :
         {"mission_list", "mission_accept", "mission_turn_in", "mission_abandon"}) {
        server.on_rpc(id, [this, body_of, id](const StandinServer::RpcCall& call) {
            Json body = body_of(call);
            body["_call"] = id;
            return reply(missions(call.user_id, body));
        });
    }
}

// The nowhere target is tested before the kind, so it wins even for a hunt. A kind that is neither
// gather nor kill, or is missing, ends at the square.
Json LocalQuests::gps(const Json& body) const {
    Json step = Json::object();
    // A quest the GPS cannot place: a success that names no place (clients must not move).
    if (jstr(body, "target") == GPS_NOWHERE) return Json{{"ok", true}};
    if (jstr(body, "kind") == "gather") {
        step = Json{{"kind", "node"}, {"x", GPS_NODE_X}, {"y", GPS_NODE_Y}, {"label", "Rocha"}};
    } else if (jstr(body, "kind") == "kill") {
        step = Json{{"kind", "npc"},
                    {"npc_id", GPS_NPC},
                    {"x", GPS_NPC_X},
                    {"y", GPS_NPC_Y},
                    {"label", "Ferreiro"}};
    } else {
        step = Json{{"kind", "tile"}, {"x", GPS_TILE_X}, {"y", GPS_TILE_Y}, {"label", "Praça"}};
    }
    return Json{{"ok", true}, {"step", step}};
}

// Contracts come first, by id, then active missions by NPC and line id, as the maps sort them.
// This reads the mission lines that are already there and creates none, so a user who has talked
// to no NPC gets contracts alone.
Json LocalQuests::quest_log(const std::string& user) {
    std::lock_guard<std::mutex> lock(_m);
    Character& c = _by_user[user];
    Json quests = Json::array();
    for (const auto& [id, k] : c.active) {
        Json q = Json::object();
        // The prefix keeps contract numbers and mission line ids apart in the one list.
        q["id"] = "contrato:" + std::to_string(id);
        q["group"] = "Contratos do quadro";
        q["title"] = k.title;
        q["goal"] = k.kind == "kill" ? "Cace as criaturas pedidas." : "Leve os itens ao Guia.";
        q["where"] = "Guia da Cidade";
        q["kind"] = k.kind;
        q["target"] = k.target;
        q["gps"] = true;
        if (k.kind == "kill") {
            q["progress"] = k.progress;
            q["needed"] = k.needed;
        } else {
            // A delivery contract has no running count, because board takes its items all at once:
            // progress is null and needed is left out.
            q["progress"] = nullptr;
        }
        q["reward"] = Json{{"coins", k.reward}};
        quests.push_back(std::move(q));
    }
    for (auto& [npc, lines] : c.lines) {
        for (const auto& [id, l] : lines) {
            if (!l.active) continue;
            Json q = Json::object();
            q["id"] = "missao:" + id;
            q["group"] = "Missões";
            q["title"] = l.name;
            q["goal"] = "Entregue o pedido do NPC.";
            q["kind"] = l.kind;
            q["target"] = l.target;
            q["gps"] = true;
            q["progress"] = l.progress;
            q["needed"] = l.needed;
            q["reward"] = Json{{"coins", l.coins}, {"prosperity", 5}};
            quests.push_back(std::move(q));
        }
    }
    return Json{{"ok", true}, {"quests", quests}};
}

Json LocalQuests::_board_reply(const Character& c) const {
    Json active = Json::array();
    for (const auto& [id, k] : c.active)
        active.push_back(Json{{"id", id},
                              {"kind", k.kind},
                              {"target", k.target},
                              {"needed", k.needed},
                              {"progress", k.progress},
                              {"reward_coins", k.reward}});
    Json offers = Json::array();
    for (const Offer& o : OFFERS) {
        // Uses find because c is const. An abandoned contract leaves an entry of false and its
        // offer shows again; a delivered one stays true and hidden.
        auto taken = c.offers_taken.find(o.id);
        if (taken != c.offers_taken.end() && taken->second) continue;
        offers.push_back(Json{{"id", o.id},
                              {"kind", o.kind},
                              {"target", o.target},
                              {"qty", o.qty},
                              {"reward_coins", o.reward}});
    }
    return Json{{"ok", true}, {"active", active}, {"offers", offers}, {"max_active", MAX_ACTIVE}};
}

// Handles accept, turn-in and abandon; another call, such as quest_board, changes nothing and gets
// the plain listing without a text. A refusal returns at once with only ok and error.
Json LocalQuests::board(const std::string& user, const Json& body) {
    const std::string call = jstr(body, "_call");
    std::string text;
    std::unique_lock<std::mutex> lock(_m);
    Character& c = _by_user[user];
    if (call == "quest_accept") {
        const Offer* o = offer_of(jstr(body, "offer_id"));
        if (!o || c.offers_taken[o->id]) return fail("Contrato indisponível.");
        if (int64_t(c.active.size()) >= MAX_ACTIVE) return fail("Você já tem 3 contratos.");
        // next_id only grows, so an id is not used again: accepting o_ratos first, dropping it and
        // accepting it again gives ids 1 and 2.
        Contract k{c.next_id++, o->id, o->kind, o->target, o->qty, 0, o->reward, o->title};
        c.offers_taken[o->id] = true;
        c.active[k.id] = k;
        text = "Contrato aceito.";
    } else if (call == "quest_turn_in" || call == "quest_abandon") {
        auto it = c.active.find(jint(body, "quest_id", -1));
        if (it == c.active.end()) return fail("Contrato não encontrado.");
        // Copied because the entry is erased below and, for a delivery, the lock is released in
        // between.
        const Contract k = it->second;
        if (call == "quest_abandon") {
            c.active.erase(it);
            c.offers_taken[k.offer_id] = false;
            text = "Contrato abandonado.";
        } else {
            if (k.kind == "kill" && k.progress < k.needed) return fail("Ainda falta caçar.");
            if (k.kind != "kill") {
                // The bag has its own lock; ours is let go meanwhile.
                lock.unlock();
                // Counts first, with most 0, and takes only if that covers the need, so a short
                // bag loses nothing: 2 couro against a need of 3 is refused with both left in
                // place. The refusal may return without the lock, since unique_lock unlocks only
                // what it holds.
                const int64_t have = _take(user, k.target, 0);
                if (have < k.needed) return fail("Faltam itens na mochila.");
                _take(user, k.target, k.needed);
                lock.lock();
            }
            _characters.add_cash(user, k.reward);
            Character& again = _by_user[user];
            again.active.erase(k.id);
            text = "Contrato entregue.";
        }
    }
    Json out = _board_reply(_by_user[user]);
    if (!text.empty()) out["text"] = text;
    return out;
}

// Creates an NPC's lines on first use; once there, they are returned as they are, which keeps
// their progress. The caller must hold _m. An id that is neither smith nor chef, even an empty
// one, gets the rat hunt.
std::map<std::string, LocalQuests::Line>& LocalQuests::_lines_of(Character& c,
                                                                 const std::string& npc_id) {
    auto& lines = c.lines[npc_id];
    if (!lines.empty()) return lines;
    const std::string kind = npc_kind(npc_id);
    auto add = [&](const char* id, const char* name, const char* k, const char* target, int64_t qty,
                   int64_t coins) {
        Line l;
        l.id = id;
        l.name = name;
        l.kind = k;
        l.target = target;
        l.qty = qty;
        l.coins = coins;
        lines[id] = l;
    };
    if (kind == "ferreiro") {
        add("forja_tabuas", "Forja de tábuas", "craft", "tabua", 10, 200);
        add("couro_curtido", "Couro curtido", "deliver", "couro", 2, 90);
    } else if (kind == "chef") {
        add("carne_fresca", "Carne fresca", "deliver", "carne_crua", 2, 70);
    } else {
        add("ratos_esgoto", "Ratos do esgoto", "kill", "rato_mutante", 6, 110);
    }
    return lines;
}

Json LocalQuests::_mission_reply(const std::string& npc_id, Character& c) {
    auto& lines = _lines_of(c, npc_id);
    int64_t active = 0;
    // The limit covers the user's active lines at every NPC, so the count runs over c.lines and
    // not just the lines listed here.
    for (auto& [npc, ls] : c.lines)
        for (auto& [id, l] : ls)
            active += l.active ? 1 : 0;
    Json out_lines = Json::array();
    for (const auto& [id, l] : lines) {
        Json j = Json::object();
        j["line_id"] = id;
        j["name"] = l.name;
        j["kind"] = l.kind;
        j["target"] = l.target;
        j["done"] = l.done;
        j["levels"] = LEVELS;
        j["active"] = l.active;
        j["needed"] = l.needed;
        j["progress"] = l.progress;
        // A finished ladder has no next step, so the key is left out once done is 10.
        if (l.done < LEVELS)
            j["next"] = Json{{"items", Json::array({Json::array({"bandagem", 1})})},
                             {"coins", l.coins},
                             {"prosperity", 5},
                             {"qty", l.qty}};
        if (l.kind == "craft") {
            // Two levels make a stage: done 0 and 1 give stage 1, done 9 gives 1 + 4 = 5, and done
            // 10 gives 6, the last.
            j["stage"] = 1 + l.done / 2;
            j["stages"] = 6;
            j["bonus"] = 0;
            j["title"] = "Mestre das tábuas";
        }
        out_lines.push_back(std::move(j));
    }
    return Json{
        {"ok", true}, {"title", "Missões"}, {"active_count", active}, {"max_active", MAX_ACTIVE},
        {"tier", 2},  {"lines", out_lines}};
}

// mission_list goes straight to the reply. A call that is neither list, accept nor abandon is
// handled as a turn-in, so a new call name needs its own branch.
Json LocalQuests::missions(const std::string& user, const Json& body) {
    const std::string call = jstr(body, "_call");
    const std::string npc_id = jstr(body, "npc_id");
    const std::string line_id = jstr(body, "line_id");
    std::string text;
    std::unique_lock<std::mutex> lock(_m);
    Character& c = _by_user[user];
    auto& lines = _lines_of(c, npc_id);
    if (call != "mission_list") {
        auto it = lines.find(line_id);
        if (it == lines.end()) return fail("Missão não encontrada.");
        Line& l = it->second;
        if (call == "mission_accept") {
            int64_t active = 0;
            for (auto& [npc, ls] : c.lines)
                for (auto& [id, other] : ls)
                    active += other.active ? 1 : 0;
            if (l.active || l.done >= LEVELS) return fail("Missão indisponível.");
            if (active >= MAX_ACTIVE) return fail("Você já tem 3 missões ativas.");
            l.active = true;
            l.needed = l.qty;
            l.progress = 0;
            text = "Missão aceita.";
        } else if (call == "mission_abandon") {
            if (!l.active) return fail("Missão não está ativa.");
            // Items already handed over are not given back, while the levels in done stay.
            l.active = false;
            l.progress = 0;
            text = "Missão abandonada.";
        } else {
            if (!l.active) return fail("Missão não está ativa.");
            if (l.kind == "kill") return fail("Ainda falta caçar.");
            const std::string target = l.target;
            int64_t most = l.needed - l.progress;
            // A given qty can lower the amount still missing, but not below 1. At needed 10 and
            // progress 4 the limit is 6: qty 20 gives 6, qty 2 gives 2 and qty 0 gives 1. The
            // limit must stay positive, since _take with 0 would only count.
            if (jhas(body, "qty")) most = std::min(most, std::max<int64_t>(1, jint(body, "qty")));
            lock.unlock();
            // Unlike a contract, a mission accepts part deliveries: what the bag holds, up to
            // most, is added to the progress.
            const int64_t taken = _take(user, target, most);
            lock.lock();
            Line& again = _lines_of(_by_user[user], npc_id)[line_id];
            if (taken <= 0) return fail("Nada para entregar na mochila.");
            again.progress += taken;
            if (again.progress >= again.needed) {
                again.active = false;
                // Finishing a level makes the line inactive, so the next one must be accepted
                // anew, until done reaches LEVELS.
                again.done += 1;
                again.progress = 0;
                lock.unlock();
                _characters.add_cash(user, again.coins);
                lock.lock();
                text = "Level concluído!";
            } else {
                text = "Entrega registrada.";
            }
        }
    }
    Json out = _mission_reply(npc_id, _by_user[user]);
    if (!text.empty()) out["text"] = text;
    return out;
}

int64_t LocalQuests::_take(const std::string& user, const std::string& item_id, int64_t most) {
    // With most 0 it only counts.
    int64_t count = 0;
    // Sums over all stacks, leaving out rows whose location is not the bag. A row without qty
    // counts as 1, a negative one as 0.
    for (const Json& r : _bag.rows(user))
        if (jstr(r, "location") == "bag" && jstr(r, "item_id") == item_id)
            count += std::max<int64_t>(0, jint(r, "qty", 1));
    if (most <= 0 || count <= 0 || !_server) return count;
    int64_t taken = 0;
    _bag.change(*_server, _match_id, user, [&](Json& rows, int64_t&) {
        Json kept = Json::array();
        for (Json& r : rows) {
            if (taken < most && jstr(r, "location") == "bag" && jstr(r, "item_id") == item_id) {
                const int64_t qty = std::max<int64_t>(0, jint(r, "qty", 1));
                // Each stack gives what is still wanted: taking 3 from stacks of 2 and 5 drops the
                // first row and leaves 4 in the second. Once taken reaches most, further matching
                // rows are kept whole.
                const int64_t take = std::min(qty, most - taken);
                taken += take;
                if (qty - take > 0) {
                    r["qty"] = qty - take;
                    kept.push_back(r);
                }
                continue;
            }
            kept.push_back(r);
        }
        rows = std::move(kept);
        return std::pair<bool, std::string>{true, ""};
    });
    return taken;
}
