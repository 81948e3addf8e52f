/*
 * Serves the daily task list and settles the collection task, both through the one call() that
 * install() registers under two names. Each account has a flag record, created on its first
 * accepted call and guarded by the mutex.
 */
#include "tools/standin_server/local_daily.h"

#include "tools/standin_server/bag_units.h"
#include "tools/standin_server/rpc_json.h"

void LocalDaily::install(StandinServer& server) {
    for (const char* id : {"daily_get", "daily_deliver"}) {
        // The handler keeps a bare pointer to this object, which must outlive the server's use of
        // it.
        server.on_rpc(id, [this, id = std::string(id)](const StandinServer::RpcCall& call) {
            return RpcJson::reply(this->call(id, call.user_id, RpcJson::body(call)));
        });
    }
}

Json LocalDaily::_reply(const Day& day) {
    Json tasks = Json::array({Json{{"id", "presenca"},
                                   {"title", "Presença"},
                                   {"text", "Entre no jogo hoje."},
                                   {"reward_cash", 20},
                                   {"done", true}},
                              Json{{"id", "cacar"},
                                   {"title", "Caçada"},
                                   {"text", "Derrote 5 criaturas fora da cidade."},
                                   {"reward_cash", 60},
                                   {"done", false}},
                              Json{{"id", "coleta"},
                                   {"title", "Coleta do dia"},
                                   {"text", "Entregue ao Guia os itens pedidos hoje."},
                                   {"reward_cash", COLLECTION_CASH},
                                   {"done", day.collected},
                                   {"item_id", COLLECTION_ITEM},
                                   {"qty", COLLECTION_QTY}}});
    return Json{
        {"ok", true}, {"tasks", tasks}, {"bonus_done", day.bonus}, {"bonus_cash", BONUS_CASH}};
}

Json LocalDaily::call(const std::string& id, const std::string& user_id, const Json&) {
    // Checked before the map is touched, so an account without a character gets no record.
    if (!_characters.character(user_id)) return RpcJson::failure("Nenhum personagem.");
    // Held through the bag and cash steps, so two deliveries at once cannot both pass the
    // collected check.
    std::lock_guard<std::mutex> lock(_m);
    Day& day = _days[user_id];
    if (id == "daily_get") return _reply(day);
    if (id != "daily_deliver") return RpcJson::failure("Ação desconhecida.");
    if (day.collected) return RpcJson::failure("A coleta de hoje já foi entregue.");
    // Taking comes before marking and paying: a failed take leaves the task open for another try.
    // A good delivery takes 2 "sal", pays 80 and is refused from then on.
    if (!BagUnits::take(_bag, user_id, COLLECTION_ITEM, COLLECTION_QTY))
        return RpcJson::failure("Você não tem os itens pedidos.");
    day.collected = true;
    _characters.add_cash(user_id, COLLECTION_CASH);
    Json reply = _reply(day);
    reply["text"] = "Coleta entregue! +" + std::to_string(COLLECTION_CASH) + " cash.";
    return reply;
}
