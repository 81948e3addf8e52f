/*
 * Keeps item rows in memory per user and storage place, and moves them between those stores and
 * the user's bag. Every request goes through call, which checks it, picks or creates the store,
 * and changes bag and store inside one bag edit. A successful request is answered with the whole
 * resulting state, so a plain look and a move give the same kind of reply.
 */
#include "tools/standin_server/local_storage.h"

#include <algorithm>
#include <cctype>

#include "tools/standin_server/local_bag.h"

namespace {

constexpr const char* IDS[] = {"storage_get", "storage_move", "storage_take_all",
                               "storage_deposit_all"};

StandinServer::Reply answer(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

// A refusal is still a successful call at the protocol level; the client learns of it from "ok"
// being false in the body.
StandinServer::Reply refused(const std::string& error) {
    return answer(Json{{"ok", false}, {"error", error}});
}

// A row without a location counts as being in the bag.
bool loose(const Json& row) {
    return jstr(row, "location", "bag") == "bag";
}

int64_t loose_count(const Json& rows) {
    return std::count_if(rows.begin(), rows.end(), [](const Json& r) { return loose(r); });
}

Json loose_rows(const Json& rows) {
    Json out = Json::array();
    for (const Json& r : rows)
        if (loose(r)) out.push_back(r);
    return out;
}

// The index of the row with that id in rows, or -1.
int64_t find_row(const Json& rows, int64_t id) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (jint(rows[i], "id", -1) == id) return static_cast<int64_t>(i);
    return -1;
}

// Rebuilds the array, so references to its rows no longer hold afterwards; copy a row out before
// erasing it.
void erase_at(Json& rows, int64_t at) {
    Json kept = Json::array();
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int64_t>(i) != at) kept.push_back(std::move(rows[i]));
    rows = std::move(kept);
}

}  // namespace

// Ordinary ids take letters, digits, "_" and "-". With the "house:" prefix only "main", "r0" to
// "r3" and "w0" to "w3" pass: "house:w3" is valid, "house:w4" is not.
bool LocalStorage::valid_id(const std::string& id) {
    if (id.empty() || id.size() > MAX_ID_LENGTH) return false;
    if (!id.starts_with("house:"))
        return std::all_of(id.begin(), id.end(),
                           [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    const std::string rest = id.substr(6);
    if (rest == "main") return true;
    return rest.size() == 2 && (rest[0] == 'r' || rest[0] == 'w') && rest[1] >= '0' &&
           rest[1] <= '3';
}

void LocalStorage::install(StandinServer& server) {
    // Each handler keeps the bare pointer, which stays valid because the ids are string literals.
    for (const char* id : IDS)
        server.on_rpc(id, [this, id](const StandinServer::RpcCall& call) {
            return this->call(id, call.user_id, call.payload);
        });
}

// Reads the bag anew, so it must run after the edit to show its result. A missing wallet reports 0
// coins.
Json LocalStorage::_reply(const std::string& user_id, const Json& storage, int64_t slots,
                          const std::string& text) {
    const auto wallet = _characters.wallet(user_id);
    const auto character = _characters.character(user_id);
    Json reply{{"ok", true},
               {"bag", loose_rows(_bag.rows(user_id))},
               {"storage", storage},
               {"bag_slots", LocalBag::BAG_SLOTS},
               {"storage_slots", slots},
               {"bank_coins", wallet ? wallet->bank : 0},
               {"realm", character ? jstr(*character, "realm", "main") : "main"}};
    if (!text.empty()) reply["text"] = text;
    return reply;
}

StandinServer::Reply LocalStorage::call(const std::string& id, const std::string& user_id,
                                        const std::string& payload) {
    const auto body = JsonIo::parse_object(payload);
    if (!body) return refused("Pedido inválido.");
    if (!_characters.character(user_id)) return refused("Nenhum personagem.");
    const std::string where = jstr(*body, "npc_id");
    if (!valid_id(where)) return refused("Armazém desconhecido.");
    const int64_t slots = where.starts_with("house:") ? HOUSE_SLOTS : WAREHOUSE_SLOTS;

    // Held until the reply is built, because store below is a reference into _stores. The edit
    // callbacks must not enter call again.
    std::lock_guard<std::mutex> lock(_m);
    auto& mine = _stores[user_id];
    // The limit counts different places per user, and looking into a new one already uses up a
    // place. Known places stay reachable at the limit.
    if (!mine.count(where) && mine.size() >= MAX_STORAGES) return refused("Armazém desconhecido.");
    Json& store = mine.emplace(where, Json::array()).first->second;
    std::string error;
    std::string text;

    if (id == "storage_move") {
        const int64_t inventory_id = jint(*body, "inventory_id", -1);
        const std::string to = jstr(*body, "to");
        // Without "qty" the whole row moves; an explicit 0 is refused rather than read as "all".
        const bool counted = jhas(*body, "qty");
        const int64_t qty = jint(*body, "qty", 0);
        if (to != "bag" && to != "storage") return refused("Destino inválido.");
        if (counted && qty <= 0) return refused("Quantidade inválida.");
        _bag.edit(user_id, [&](Json& rows, int64_t& next_id) {
            Json& from = to == "bag" ? store : rows;
            const int64_t at = find_row(from, inventory_id);
            if (at < 0 || !loose(from[size_t(at)])) {
                error = "Item não encontrado.";
                return;
            }
            // Moved rows are never merged with rows at the destination, so even part of a stack
            // needs a free slot there.
            if (to == "bag" ? loose_count(rows) >= LocalBag::BAG_SLOTS
                            : static_cast<int64_t>(store.size()) >= slots) {
                error = to == "bag" ? "Mochila cheia." : "O armazém está cheio.";
                return;
            }
            Json& row = from[size_t(at)];
            const int64_t have = std::max<int64_t>(jint(row, "qty", 1), 1);
            if (counted && qty > have) {
                error = "Quantidade inválida.";
                return;
            }
            Json& into = to == "bag" ? rows : store;
            if (!counted || qty == have) {
                // Copied first because row points into the array that erase_at replaces.
                Json moved = row;
                moved["location"] = "bag";
                erase_at(from, at);
                into.push_back(std::move(moved));
            } else {
                Json part = row;
                // The remainder keeps the old id, so the split part needs its own for find_row to
                // tell them apart. Moving 4 of 10 leaves 6 under the old id and puts 4 under the
                // new one.
                part["id"] = next_id++;
                part["qty"] = qty;
                row["qty"] = have - qty;
                into.push_back(std::move(part));
            }
        });
    } else if (id == "storage_take_all" || id == "storage_deposit_all") {
        const bool take = id == "storage_take_all";
        int64_t moved = 0;
        _bag.edit(user_id, [&](Json& rows, int64_t&) {
            Json& from = take ? store : rows;
            Json& into = take ? rows : store;
            Json kept = Json::array();
            for (Json& r : from) {
                // Counted again for every row, since the destination grows as the loop runs. With
                // 3 free slots and 5 loose rows, the first 3 move and the other 2 stay in order.
                const bool room = take ? loose_count(rows) < LocalBag::BAG_SLOTS
                                       : static_cast<int64_t>(store.size()) < slots;
                if (loose(r) && room) {
                    into.push_back(std::move(r));
                    ++moved;
                } else {
                    kept.push_back(std::move(r));
                }
            }
            // The source still holds moved-from entries here, so it must be replaced by the rows
            // that stayed.
            from = std::move(kept);
        });
        // An empty source and a full destination give the same message. The count is of rows, not
        // units: a stack of 20 is one.
        if (moved == 0)
            error = take ? "Nada para pegar." : "Nada para guardar.";
        else
            text = (take ? "Pegou " : "Guardou ") + std::to_string(moved) + " itens.";
    } else if (id != "storage_get") {
        return refused("Pedido inválido.");
    }
    // Returning inside an edit callback leaves only the callback, so its refusals are carried out
    // in error and answered here.
    if (!error.empty()) return refused(error);
    return answer(_reply(user_id, store, slots, text));
}
