/*
 * Answers the "gm_status" call and the chat lines that begin with "/". A line goes from on_data
 * through the sender's role check to _item_command or the transfer, and the outcome is pushed back
 * as a system message. The callbacks for characters, bag and transfer are shared state: each is
 * copied out under _m and called after the lock is released, so it may come back into this class.
 * Until install has run, roles read as "none"; until set_transfer has run, "/tp" is only echoed.
 */
#include "tools/standin_server/local_gm.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/io/vfs.h"

namespace {

StandinServer::Reply reply_of(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A whole number of the line, or nothing.
std::optional<int64_t> whole(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so a leading "+" is dropped first: "+3"
    // gives 3.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Text left after the digits also fails, so "5x" is no number; an empty text fails with
    // invalid_argument.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

const std::vector<std::string>& LocalGm::commands() {
    static const std::vector<std::string> all{
        "quem",     "log",      "deus",       "invisivel", "velocidade", "curar", "vida",  "nivel",
        "atributo", "skill",    "habilidade", "cash",      "item",       "sair",  "reset", "tempo",
        "sandbox",  "recursos", "tp",         "cidade",    "spawn",      "limpar"};
    return all;
}

LocalGm::LocalGm() {
    // Opcodes found in the table replace the defaults in Ops; a missing file, an unreadable table
    // or an absent key leaves the default in place.
    if (auto text = Vfs::instance().read_data("shared/data/protocol.json")) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.say = jint(ops, "SAY", _op.say);
            _op.system = jint(ops, "SYSTEM", _op.system);
            _op.inventory = jint(ops, "INVENTORY", _op.inventory);
        }
    }
}

void LocalGm::install(const std::shared_ptr<LocalGm>& gm, StandinServer& server,
                      CharacterOf character_of, Bag bag) {
    {
        // Set before the handler is registered, so the first "gm_status" already finds its
        // character source.
        std::lock_guard<std::mutex> lock(gm->_m);
        gm->_character_of = std::move(character_of);
        gm->_bag = std::move(bag);
    }
    server.on_rpc("gm_status", [gm](const StandinServer::RpcCall& call) {
        const std::string role = gm->_role(call.user_id);
        const auto c = gm->_character(call.user_id);
        const std::string realm = c && jstr(*c, "realm") == "sandbox" ? "sandbox" : "world";
        Json list = Json::array();
        // Without a role the call still succeeds, with an empty command list.
        if (role != "none") {
            for (const std::string& name : commands()) {
                Json c{{"name", name}};
                if (name == LATER_COMMAND) c["coming_in"] = LATER_TEXT;
                list.push_back(std::move(c));
            }
        }
        return reply_of(Json{{"ok", true}, {"role", role}, {"realm", realm}, {"commands", list}});
    });
}

void LocalGm::set_transfer(Transfer transfer) {
    std::lock_guard<std::mutex> lock(_m);
    _transfer = std::move(transfer);
}

// Locks _m itself, so neither this nor _role may be called with _m held.
std::optional<Json> LocalGm::_character(const std::string& user_id) const {
    CharacterOf of;
    {
        std::lock_guard<std::mutex> lock(_m);
        of = _character_of;
    }
    return of ? of(user_id) : std::nullopt;
}

std::string LocalGm::_role(const std::string& user_id) const {
    const auto c = _character(user_id);
    const std::string role = c ? jstr(*c, "gm_role") : "";
    return role == "gm" || role == "tester" ? role : "none";
}

bool LocalGm::on_data(StandinServer& server, const StandinServer::MatchData& data,
                      const Json& body) {
    // False leaves the message to the caller; a slash line is consumed even when it is refused or
    // names no known command.
    if (data.op_code != _op.say) return false;
    const std::string text = jstr(body, "text");
    if (text.empty() || text.front() != '/') return false;
    const std::string& user = data.from.user_id;
    bool ok = _role(user) != "none";
    std::string answer = ok ? "GM: " + text.substr(0, MAX_LINE) : REFUSED;
    bool gave = false;
    std::string zone;
    // A longer line is echoed, cut to MAX_LINE bytes, but not run: a "/item" line of 201 bytes
    // gives nothing.
    if (ok && text.size() <= MAX_LINE) {
        const std::vector<std::string> words = words_of(text);
        if (!words.empty() && words[0] == "/item") {
            answer = _item_command(user, words, ok);
            gave = ok;
        } else if (words.size() == 2 && words[0] == "/tp") {
            zone = words[1];
        }
    }
    Transfer transfer;
    if (!zone.empty()) {
        // With no transfer set this stays empty, and "/tp" falls through to the plain echo below.
        std::lock_guard<std::mutex> lock(_m);
        transfer = _transfer;
    }
    // The echo goes out first: after the transfer the sender is no longer in this match.
    if (transfer) {
        server.push_match_data(data.match_id, _op.system,
                               JsonIo::dump(Json{{"ok", ok}, {"text", answer}}), std::nullopt,
                               user);
        if (!transfer(data, zone)) {
            server.push_match_data(
                data.match_id, _op.system,
                JsonIo::dump(Json{{"ok", false}, {"text", "Zona desconhecida: " + zone}}),
                std::nullopt, user);
        }
        return true;
    }
    server.push_match_data(data.match_id, _op.system,
                           JsonIo::dump(Json{{"ok", ok}, {"text", answer}}), std::nullopt, user);
    // The rows are read after the add, and only when an item was accepted.
    if (gave) {
        Bag bag;
        {
            std::lock_guard<std::mutex> lock(_m);
            bag = _bag;
        }
        const Json rows = bag.rows ? bag.rows(user) : Json::array();
        server.push_match_data(data.match_id, _op.inventory, JsonIo::dump(Json{{"items", rows}}),
                               std::nullopt, user);
    }
    return true;
}

std::string LocalGm::_item_command(const std::string& user_id,
                                   const std::vector<std::string>& words, bool& ok) {
    // Stays false through each early return; only a row the bag accepted turns it true, which is
    // also what makes on_data push the bag.
    ok = false;
    // "/item ID RARITY [+UPGRADE] QTY"
    if (words.size() != 4 && words.size() != 5) return "Uso: /item <id> <raridade> [+n] <qtd>";
    const std::string& id = words[1];
    static const std::vector<std::string> rarities{"comum", "incomum", "raro", "epico", "lendario"};
    const auto grade = std::find(rarities.begin(), rarities.end(), words[2]);
    if (grade == rarities.end()) return "Raridade desconhecida: " + words[2];
    int64_t upgrade = 0;
    // Five words mean an upgrade is given: in "/item ID raro +3 5", words[3] is "+3" and the
    // quantity is 5. The "+" is required there, and the range is 1 to 10.
    if (words.size() == 5) {
        const auto u = words[3].front() == '+' ? whole(words[3]) : std::nullopt;
        if (!u || *u < 1 || *u > 10) return "Melhoria inválida: " + words[3];
        upgrade = *u;
    }
    const auto qty = whole(words.back());
    if (!qty || *qty < 1 || *qty > MAX_QTY) return "Quantidade inválida: " + words.back();
    std::string name;
    // An entry without a name goes by its id and so still counts as known; an unreadable table
    // makes every id unknown.
    if (auto text = Vfs::instance().read_data("shared/data/items.json")) {
        if (auto table = JsonIo::parse_object(*text)) {
            for (const Json& item : jarr(*table, "items"))
                if (jstr(item, "id") == id) name = jstr(item, "name", id);
        }
    }
    if (name.empty()) return "Item desconhecido: " + id;
    Bag bag;
    {
        std::lock_guard<std::mutex> lock(_m);
        bag = _bag;
    }
    // Rarity is stored as its position in `rarities`, "comum" 0 to "lendario" 4, so reordering
    // that list changes the meaning of the rows.
    Json row{{"item_id", id},
             {"qty", *qty},
             {"location", "bag"},
             {"rarity", int64_t(grade - rarities.begin())}};
    if (upgrade > 0) row["upgrade"] = upgrade;
    if (!bag.add || !bag.add(user_id, std::move(row))) return "Mochila cheia.";
    ok = true;
    return "GM: " + name + " × " + std::to_string(*qty) + " na mochila.";
}
