/*
 * Checks each report, then stores it in a bounded list shared with received() under one mutex.
 */
#include "tools/standin_server/local_feedback.h"

#include <utility>

StandinServer::Reply LocalFeedback::feedback(const StandinServer::RpcCall& call) {
    auto body = JsonIo::parse_object(call.payload);
    if (!body || jstr(*body, "text").empty())
        return StandinServer::Reply::ok(
            JsonIo::dump(Json{{"ok", false}, {"error", "Escreva o que aconteceu."}}));
    {
        std::lock_guard<std::mutex> lock(_m);
        // At 200 kept reports the oldest goes before the new one is added, so the list stays at
        // 200.
        if (_received.size() >= MAX_KEPT) _received.erase(_received.begin());
        _received.push_back(Json{{"user_id", call.user_id}, {"body", std::move(*body)}});
    }
    return StandinServer::Reply::ok(JsonIo::dump(Json{{"ok", true}, {"text", THANKS}}));
}

std::vector<Json> LocalFeedback::received() const {
    // The copy is made under the lock, so the caller's list stays unchanged by later reports.
    std::lock_guard<std::mutex> lock(_m);
    return _received;
}
