/*
 * Connects the city screen's three calls to the cities, the characters' money and the bag.
 * install() routes each call to call(), which finds the user's character, takes the city and name
 * from it, makes the change and ends in _answer(). A donation is taken from the player before the
 * city receives it, so a player who can't pay leaves the city unchanged.
 */
#include "tools/standin_server/local_city_calls.h"

#include <algorithm>
#include <optional>

#include "tools/standin_server/bag_units.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/rpc_json.h"

void LocalCityCalls::install(StandinServer& server) {
    for (const char* id : {"city_panel", "city_donate_items", "city_donate_coins"}) {
        // The id is copied into the handler as a string of its own. The handler also keeps this
        // object's pointer, so the object must live as long as the server can call it.
        server.on_rpc(id, [this, id = std::string(id)](const StandinServer::RpcCall& call) {
            return RpcJson::reply(this->call(id, call.user_id, RpcJson::body(call)));
        });
    }
}

Json LocalCityCalls::_answer(const std::string& city_id, const std::string& user_id,
                             const std::string& name, const std::string& text) {
    Json reply = _cities.panel(city_id);
    reply["ok"] = true;
    reply["mine"] = _cities.points_of(city_id, name);
    // Money is looked up by user id, while points go by character name. Both are read after the
    // donation, so the reply shows the new figures; without a wallet the balance is 0.
    const auto wallet = _characters.wallet(user_id);
    reply["bank_coins"] = wallet ? wallet->bank : 0;
    if (!text.empty()) reply["text"] = text;
    return reply;
}

Json LocalCityCalls::call(const std::string& id, const std::string& user_id, const Json& body) {
    const auto character = _characters.character(user_id);
    if (!character) return RpcJson::failure("Nenhum personagem.");
    const std::string city = jstr(*character, "city_id");
    const std::string name = jstr(*character, "name");
    if (id == "city_panel") return _answer(city, user_id, name, "");

    if (id == "city_donate_coins") {
        const int64_t coins = jint(body, "coins", 0);
        // Refuses zero and negative amounts, since the negated value below would otherwise pay the
        // player.
        if (coins < 1 || coins > LocalCities::MAX_AMOUNT)
            return RpcJson::failure("Valor inválido.");
        if (!_characters.move_cash(user_id, -coins, 0))
            return RpcJson::failure("Você não tem esse cash na mochila.");
        _cities.give_coins(city, name, coins);
        return _answer(city, user_id, name,
                       "Obrigado! " + std::to_string(coins) + " cash no cofre.");
    }

    if (id == "city_donate_items") {
        const std::string project = jstr(body, "project_id");
        const std::string item = jstr(body, "item_id");
        const int64_t qty = jint(body, "qty", 0);
        if (qty < 1) return RpcJson::failure("Quantidade inválida.");
        std::string refusal;
        const int64_t room = _cities.room_for(city, project, item, refusal);
        if (room < 1) return RpcJson::failure(refusal);
        // Asking for 50 where 30 fit charges the bag 30. Both values are at least 1 here, so the
        // amount is never zero.
        const int64_t give = std::min(qty, room);
        if (!BagUnits::take(_bag, user_id, item, give))
            return RpcJson::failure("Você não tem isso na mochila.");
        const int64_t taken = _cities.give_items(city, name, project, item, give);
        // Another donation filled the work meanwhile: what it did not take goes back.
        if (taken < give)
            _bag.add(user_id, Json{{"item_id", item}, {"qty", give - taken}, {"location", "bag"}});
        return _answer(city, user_id, name,
                       "Doação entregue: " + std::to_string(taken) + " para a obra.");
    }
    // install() registers just the three ids handled above, so only a direct caller with another
    // id gets here.
    return RpcJson::failure("Ação desconhecida.");
}
