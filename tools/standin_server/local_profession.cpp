/*
 * Changes a character's vocation on request: the constructor reads the opcodes and the known
 * vocations, handles() claims the message, and handle() checks it, stores the change and then
 * pushes it. A missing table leaves its opcodes at their defaults or the vocation list empty, so
 * nothing is claimed or every request is refused.
 */
#include "tools/standin_server/local_profession.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/io/vfs.h"

LocalProfession::LocalProfession(StandinCharacters& characters) : _characters(characters) {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.npc_action = jint(ops, "NPC_ACTION", -1);
            _op.act = jint(ops, "ACT", -1);
            _op.profile = jint(ops, "PROFILE", -1);
            _op.system = jint(ops, "SYSTEM", -1);
        }
    }
    if (auto text = Vfs::instance().read_data(VOCATIONS_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            for (const Json& v : jarr(*table, "vocations")) {
                std::string id = jstr(v, "id");
                // Entries without an id are skipped, so an empty request can never match a
                // vocation.
                if (id.empty()) continue;
                // Falls back to the id as the name, and must read it before the next line moves it
                // away.
                std::string name = jstr(v, "name", id);
                _vocations.push_back({std::move(id), std::move(name)});
            }
        }
    }
}

bool LocalProfession::handles(int64_t op_code, const Json& body) const {
    return op_code >= 0 && op_code == _op.npc_action && jstr(body, "action") == "profession";
}

void LocalProfession::handle(StandinServer& server, const StandinServer::MatchData& data,
                             const Json& body, int64_t own_i) {
    const std::string& user = data.from.user_id;
    auto tell = [&](bool ok, const std::string& text) {
        if (_op.system < 0) return;
        server.push_match_data(data.match_id, _op.system,
                               JsonIo::dump(Json{{"ok", ok}, {"text", text}}), std::nullopt, user);
    };
    const std::string wanted = jstr(body, "arg");
    const Vocation* vocation = nullptr;
    for (const Vocation& v : _vocations)
        if (v.id == wanted) vocation = &v;
    const std::optional<Json> character = _characters.character(user);
    // Asking for the vocation the character already has is refused too, as is a negative own_i,
    // since the ACT push below has to carry that index.
    if (!vocation || !character || jstr(*character, "vocation") == wanted || own_i < 0) {
        tell(false, REFUSED);
        return;
    }
    if (!_characters.set_vocation(user, wanted)) {
        tell(false, REFUSED);
        return;
    }
    // Pushed only after the change is stored. Unlike the profile and the system line, this one
    // does not name the user as its recipient.
    if (_op.act >= 0) {
        Json act = Json::object();
        act["a"] = "voc";
        act["i"] = own_i;
        act["v"] = wanted;
        server.push_match_data(data.match_id, _op.act, JsonIo::dump(act), std::nullopt, "");
    }
    if (_op.profile >= 0 && profile_of)
        server.push_match_data(data.match_id, _op.profile, JsonIo::dump(profile_of(user)),
                               std::nullopt, user);
    // CHANGED must contain one %s, which the vocation's name replaces: in "A %s B" it stands at 2,
    // so the text resumes at 4, past both characters.
    const std::string_view pattern = CHANGED;
    const size_t at = pattern.find("%s");
    tell(true,
         std::string(pattern.substr(0, at)) + vocation->name + std::string(pattern.substr(at + 2)));
}
