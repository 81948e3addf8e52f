/*
 * Parses a request to move cash between a purse and a bank balance, checks it against a reading of
 * the wallet and leaves the move itself to the character store. Refusals also go out through
 * Reply::ok, so a caller tells them from successes by the "ok" field of the body. No balance is
 * kept here.
 */
#include "tools/standin_server/local_bank.h"

#include <cstdint>
#include <optional>

#include "engine/io/json.h"

namespace {

StandinServer::Reply answer(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

StandinServer::Reply refused(const std::string& error) {
    return answer(Json{{"ok", false}, {"error", error}});
}

}  // namespace

void LocalBank::install(StandinServer& server) {
    server.on_rpc("bank", [this](const StandinServer::RpcCall& call) {
        return this->call(call.user_id, call.payload);
    });
}

StandinServer::Reply LocalBank::call(const std::string& user_id, const std::string& payload) {
    const auto body = JsonIo::parse_object(payload);
    if (!body) return refused("Pedido inválido.");
    const auto now = _characters.wallet(user_id);
    if (!now) return refused("Nenhum personagem.");
    const std::string action = jstr(*body, "action");
    const bool typed = jhas(*body, "coins");
    const int64_t coins = jint(*body, "coins", 0);
    // Checked before the action is looked at, so a typed 0 or negative amount is refused even with
    // "get".
    if (typed && coins <= 0) return refused("Valor inválido.");

    StandinCharacters::Wallet after = *now;
    std::string text;
    if (action == "deposit") {
        const int64_t amount = typed ? coins : now->carried;
        if (amount <= 0) return refused("Sem cash na mochila.");
        if (amount > now->carried) return refused("Você não tem esse cash na mochila.");
        // The deltas are purse, then bank, and cancel out: depositing 30 passes -30 and 30. The
        // checks above used an earlier reading, so the move can still come back empty.
        const auto moved = _characters.move_cash(user_id, -amount, amount);
        if (!moved) return refused("Você não tem esse cash na mochila.");
        after = *moved;
        text = "Depositado: " + std::to_string(amount) + " cash.";
    } else if (action == "withdraw") {
        const int64_t amount = typed ? coins : now->bank;
        if (amount <= 0) return refused("O banco está vazio.");
        if (amount > now->bank) return refused("Saldo insuficiente no banco.");
        const auto moved = _characters.move_cash(user_id, amount, -amount);
        if (!moved) return refused("Saldo insuficiente no banco.");
        after = *moved;
        text = "Sacado: " + std::to_string(amount) + " cash.";
    } else if (action != "get") {
        return refused("Ação desconhecida.");
    }
    // For "get", `after` is still the first reading and no text is added.
    Json reply{{"ok", true}, {"carried", after.carried}, {"bank", after.bank}};
    if (!text.empty()) reply["text"] = text;
    return answer(reply);
}
