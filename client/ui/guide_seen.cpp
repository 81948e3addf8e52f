#include "client/ui/guide_seen.h"

#include <optional>
#include <utility>
#include <vector>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "engine/core/log.h"
#include "engine/core/signal_wait.h"
#include "engine/io/settings.h"

namespace {

std::string who_of(const Json& character) {
    const Json& id = jget(character, "id");
    if (id.is_number()) return std::to_string(jint(character, "id", 0));
    if (id.is_string() && !jstr(character, "id").empty()) return jstr(character, "id");
    return jstr(character, "name");
}

}  // namespace

std::string GuideSeen::flag_key(const Json& character, std::string_view guide_id) {
    const std::string who = who_of(character);
    if (who.empty() || guide_id.empty()) return "";
    return who + ":" + std::string(guide_id);
}

Task<bool> GuideSeen::first_time(std::string guide_id) {
    const std::string key = flag_key(Account::instance().character, guide_id);
    if (key.empty()) co_return false;
    // The whole file is loaded and saved, so the language and map keys beside stay as they are.
    Settings prefs;
    prefs.load(Lang::SAVE);
    if (prefs.get_bool(SECTION, key, false)) co_return false;
    prefs.set(SECTION, key, true);
    if (!prefs.save(Lang::SAVE)) Log::warn("guide flags: could not save the preferences file");
    if (!Net::instance().session) co_return true;
    co_return co_await _server_first_time(key);
}

Task<bool> GuideSeen::_server_first_time(std::string key) {
    while (_busy)
        co_await next_emit(_idle);
    _busy = true;
    Turn turn;
    Net& net = Net::instance();
    if (!net.session || !net.client) co_return true;
    const Session session = *net.session;
    std::vector<StorageObjectId> ids{
        {std::string(COLLECTION), std::string(KEY), session.user_id()}};
    auto read = co_await net.client->read_storage_objects(session, ids);
    if (!read.ok()) {
        // Writing now would replace the flags of the other devices with this one key.
        Log::warn("guide flags: the server's flags could not be read; not written");
        co_return true;
    }
    Json seen = Json::object();
    const auto& objects = *read.value;
    if (!objects.empty()) {
        if (auto parsed = JsonIo::parse_object(objects.front().value)) seen = std::move(*parsed);
    }
    if (jbool(seen, key, false)) co_return false;
    seen[key] = true;
    StorageWrite w;
    w.collection = std::string(COLLECTION);
    w.key = std::string(KEY);
    w.value = JsonIo::dump(seen);
    w.version = "";
    w.permission_read = 1;
    w.permission_write = 1;
    // The outcome is not awaited: a lost write only shows the guide once more elsewhere.
    // A later read waits for this write, so that it merges this key in.
    net.keep_running(_write(session, std::move(w), std::move(turn)));
    co_return true;
}

void GuideSeen::Turn::release() {
    if (!held) return;
    held = false;
    _busy = false;
    _idle.emit();
}

Task<void> GuideSeen::_write(Session session, StorageWrite w, Turn turn) {
    Net& net = Net::instance();
    std::vector<StorageWrite> writes;
    writes.push_back(std::move(w));
    co_await net.client->write_storage_objects(std::move(session), std::move(writes));
    // The finished task may be kept a while before it is freed; the turn ends now.
    turn.release();
}
