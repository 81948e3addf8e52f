// Net: remote calls and the fetches of inventory, wallet and known resource nodes.
#include "client/core/net.h"

#include "client/core/character_holder.h"
#include "client/core/lang.h"
#include "client/core/notice_sink.h"

namespace {

Json failure(std::string text) {
    Json reply = Json::object();
    reply["ok"] = false;
    reply["error"] = std::move(text);
    return reply;
}

// The text form of a list entry: a text as it is, a number written out; nothing otherwise.
std::string text_form(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return JsonIo::dump(v);
    return "";
}

}  // namespace

bool Net::_is_money_rpc(std::string_view id) {
    for (std::string_view m : _MONEY_RPCS) {
        if (id == m) return true;
    }
    return id.starts_with("market_") || id.starts_with("auction_") || id.starts_with("storage_") ||
           id.starts_with("bank_");
}

Task<Json> Net::call_rpc(std::string id, Json body) {
    if (!session) co_return failure(Lang::instance().t("Sem sessão."));
    // A failed refresh is not fatal here: the call goes out with the session there is.
    (void)co_await _ensure_session();
    if (!session) co_return failure(Lang::instance().t("Sem sessão."));
    const std::string payload = JsonIo::dump(body);
    auto result = co_await client->rpc(*session, id, payload);
    if (!result.ok() && result.error.status == 401) {
        // One forced refresh and one retry, never more.
        const bool renewed = co_await _ensure_session(true);
        if (renewed && session) result = co_await client->rpc(*session, id, payload);
    }
    if (!result.ok()) co_return failure(_friendly_error(result.error));
    auto reply = JsonIo::parse_object(*result.value);
    if (!reply) co_return failure(Lang::instance().t("Resposta inválida do servidor."));

    _bag_full_alert(jstr(*reply, "error"));
    // Also after a refusal, and also for read-only ids that share a money prefix.
    if (_is_money_rpc(id)) item_or_money_changed();
    for (const char* key : {"error", "text"}) {
        auto it = reply->find(key);
        if (it != reply->end() && it->is_string()) {
            *it = Lang::instance().server(it->get<std::string>());
        }
    }
    co_return std::move(*reply);
}

void Net::_bag_full_alert(const std::string& text) const {
    const std::string_view s(text);
    if (!s.starts_with("Mochila cheia") && !s.starts_with("Só cabem")) return;
    NoticeSink::tell_color(Lang::instance().server(text), NoticeSink::RED);
}

void Net::item_or_money_changed() {
    _spawn(fetch_inventory());
    _spawn(fetch_wallet());
}

// The fetches themselves run as the service's own work, so that a caller freed while one is out
// cannot leave its busy flag set for good; a caller that waits resumes when its run is done.

Task<void> Net::fetch_inventory() {
    if (!session) co_return;
    if (_inv_busy) {
        _inv_again = true;
        co_return;
    }
    const uint64_t seen = _inv_runs_done;
    _spawn(_run_inventory_fetch());
    co_await _until_moved(&_inv_runs_done, seen);
}

Task<void> Net::_run_inventory_fetch() {
    _inv_busy = true;
    const int64_t pushes = _inv_pushes;
    Json reply = co_await call_rpc("inventory_get");
    _inv_busy = false;
    // A push that came meanwhile is newer than this reply. A missing "ok" counts as success
    // for this call alone.
    const Json& items = jget(reply, "items");
    if (_inv_pushes == pushes && jbool(reply, "ok", true) && items.is_array()) {
        inventory = items;
        inventory_changed.emit();
    }
    ++_inv_runs_done;
    if (_inv_again) {
        _inv_again = false;
        _spawn(fetch_inventory());
    }
}

Task<void> Net::fetch_wallet() {
    if (!session) co_return;
    if (_wallet_busy) {
        _wallet_again = true;
        co_return;
    }
    const uint64_t seen = _wallet_runs_done;
    _spawn(_run_wallet_fetch());
    co_await _until_moved(&_wallet_runs_done, seen);
}

Task<void> Net::_run_wallet_fetch() {
    _wallet_busy = true;
    Json reply = co_await call_rpc("get_character");
    _wallet_busy = false;
    const Json& ch = jget(reply, "character");
    if (jbool(reply, "ok") && ch.is_object()) {
        Json& record = CharacterHolder::record();
        if (!record.is_object()) record = Json::object();
        for (const char* key : {"cash_carried_coins", "cash_bank_coins"}) {
            if (jhas(ch, key)) record[key] = ch[key];
        }
        money_changed.emit();
    }
    ++_wallet_runs_done;
    if (_wallet_again) {
        _wallet_again = false;
        _spawn(fetch_wallet());
    }
}

Task<void> Net::fetch_known_nodes() {
    Json reply = co_await call_rpc("known_nodes");
    if (!jbool(reply, "ok")) co_return;
    known_nodes = Json::object();
    for (const Json& kind : jarr(reply, "kinds")) {
        _add_known_node(text_form(kind));
    }
    known_nodes_changed.emit();
}

void Net::_add_known_node(const std::string& kind) {
    if (kind.empty() || known_nodes.contains(kind)) return;
    if (known_nodes.size() >= MAX_KNOWN_NODES) return;
    known_nodes[kind] = true;
}
