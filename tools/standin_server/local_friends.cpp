/*
 * The add and remove handlers read a name from the call's JSON payload, take the one mutex and
 * work on the caller's list, which _list creates on first use. Adding passes the typed name
 * through _known, so the lists hold resolved spellings, and the duplicate test and friend_remove
 * compare against those. The People callbacks run while the mutex is held, so they must not call
 * back into this class.
 */
#include "tools/standin_server/local_friends.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/io/json.h"

namespace {

std::string lower(std::string s) {
    // Works a byte at a time; the unsigned char parameter matters because std::tolower is
    // undefined for a negative char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A blank string ends here, since substr would throw on npos.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

StandinServer::Reply answer(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

StandinServer::Reply refuse(const std::string& error) {
    // A refusal still travels as a successful remote call; "ok" in the body tells it apart.
    return answer(Json{{"ok", false}, {"error", error}});
}

std::string name_in(const StandinServer::RpcCall& call) {
    const auto body = JsonIo::parse_object(call.payload);
    return body ? trimmed(jstr(*body, "name")) : "";
}

}  // namespace

void LocalFriends::set_people(People people) {
    std::lock_guard<std::mutex> lock(_m);
    _people = std::move(people);
}

std::vector<std::string>& LocalFriends::_list(const std::string& user_id) {
    // The sample is added only when the entry is created, so a removed sample friend does not come
    // back. The reference points into _lists: callers hold _m while they use it.
    auto [it, added] = _lists.try_emplace(user_id);
    if (added) it->second.push_back(SAMPLE_FRIEND);
    return it->second;
}

std::string LocalFriends::_known(const std::string& name) const {
    if (_people.playing) {
        if (std::string spelled = _people.playing(name); !spelled.empty()) return spelled;
    }
    for (const char* p : SAMPLE_PEOPLE)
        if (lower(p) == lower(name)) return p;
    return "";
}

StandinServer::Reply LocalFriends::friends_list(const StandinServer::RpcCall& call) {
    std::lock_guard<std::mutex> lock(_m);
    Json friends = Json::array();
    for (const std::string& name : _list(call.user_id)) {
        const bool online =
            name == SAMPLE_FRIEND || (_people.playing && !_people.playing(name).empty());
        friends.push_back(Json{{"name", name}, {"online", online}});
    }
    return answer(Json{{"ok", true}, {"friends", std::move(friends)}});
}

StandinServer::Reply LocalFriends::friend_add(const StandinServer::RpcCall& call) {
    const std::string name = name_in(call);
    if (name.empty()) return refuse("Escreva o nome do personagem.");
    std::lock_guard<std::mutex> lock(_m);
    const std::string own = _people.own_name ? _people.own_name(call.user_id) : "";
    if (!own.empty() && lower(own) == lower(name))
        return refuse("Você não pode adicionar a si mesmo.");
    const std::string spelled = _known(name);
    if (spelled.empty()) return refuse("Jogador não encontrado.");
    std::vector<std::string>& list = _list(call.user_id);
    // Compared after _known, so a friend stored as "Davi" is also found when "davi" is typed.
    if (std::find(list.begin(), list.end(), spelled) != list.end())
        return refuse(spelled + " já é seu amigo.");
    if (list.size() >= MAX_FRIENDS) return refuse("Sua lista de amigos está cheia.");
    list.push_back(spelled);
    return answer(Json{{"ok", true}, {"text", spelled + " agora é seu amigo."}});
}

StandinServer::Reply LocalFriends::friend_remove(const StandinServer::RpcCall& call) {
    const std::string name = name_in(call);
    std::lock_guard<std::mutex> lock(_m);
    std::vector<std::string>& list = _list(call.user_id);
    // An exact match, case included, against the stored spelling.
    auto it = std::find(list.begin(), list.end(), name);
    if (name.empty() || it == list.end()) return refuse("Esse jogador não está na sua lista.");
    list.erase(it);
    return answer(Json{{"ok", true}, {"text", name + " saiu da sua lista de amigos."}});
}

std::vector<std::string> LocalFriends::names(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_m);
    return _list(user_id);
}
