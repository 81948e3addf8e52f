/*
 * Answers NPC actions and the story find from a small in-memory record per user, created on first
 * use. handles() decides which messages belong here and handle() carries them out; arriving() runs
 * before the bag is sent and welcomed() after the welcome. The lock guards the records and the two
 * switches and is released before cash, bag, profile or server are called, so results are copied
 * out first and pushed afterwards. The opcode and NPC tables are loaded once and only read from
 * then on.
 */
#include "tools/standin_server/local_npc_services.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_profile.h"

namespace {

// The gate for handles(): an action added to handle() must be listed here too, and the array size
// raised with it, or its messages are never claimed.
constexpr std::array<std::string_view, 13> ACTIONS{
    "heal",         "bless",           "respec",
    "repair",       "dropship_accept", "dropship_deliver",
    "field_accept", "field_turnin",    "field_cancel",
    "tutorial",     "tower",           "elevator",
    "story"};

// A table that is missing or does not parse becomes an empty object. Without the opcodes,
// handles() claims nothing and _push sends nothing; without the NPC table, healing costs 0 and no
// blessing exists.
Json table(const char* path) {
    if (auto text = Vfs::instance().read_data(path))
        if (auto t = JsonIo::parse_object(*text)) return *t;
    return Json::object();
}

constexpr const char* WALKIE = "walkie_talkie";

// The island tutorial's two sample missions.
constexpr int64_t TUTORIAL_TOTAL = 2;

}  // namespace

LocalNpcServices::LocalNpcServices(StandinCharacters& characters, LocalBag& bag)
    : _characters(characters),
      _bag(bag),
      _ops(jobj(table(PROTOCOL_PATH), "opcodes")),
      _npcs(table(NPCS_PATH)) {}

void LocalNpcServices::set_story_find(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _story_find = on;
}

void LocalNpcServices::set_wounded(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _wounded = on;
}

bool LocalNpcServices::handles(int64_t op_code, const Json& body) const {
    // Opcodes missing from the table read as -1, so a negative code must be turned away before it
    // can match one of them.
    if (op_code < 0) return false;
    if (op_code == jint(_ops, "STORY", -1)) return jstr(body, "a") == "find";
    if (op_code != jint(_ops, "NPC_ACTION", -1)) return false;
    const std::string action = jstr(body, "action");
    return std::find(ACTIONS.begin(), ACTIONS.end(), action) != ACTIONS.end();
}

// Sends to the user in data.from alone, and silently drops the push when the table has no such
// opcode.
void LocalNpcServices::_push(StandinServer& server, const StandinServer::MatchData& data,
                             const char* op, const Json& body) const {
    const int64_t code = jint(_ops, op, -1);
    if (code < 0) return;
    server.push_match_data(data.match_id, code, JsonIo::dump(body), std::nullopt,
                           data.from.user_id);
}

void LocalNpcServices::_tell(StandinServer& server, const StandinServer::MatchData& data, bool ok,
                             const std::string& text) const {
    _push(server, data, "SYSTEM", Json{{"ok", ok}, {"text", text}});
}

// A price of 0 or less is free and leaves the cash alone. On false the user has already been told,
// so the caller just returns.
bool LocalNpcServices::_pay(StandinServer& server, const StandinServer::MatchData& data,
                            int64_t price) {
    if (price <= 0) return true;
    if (_characters.move_cash(data.from.user_id, -price, 0)) return true;
    _tell(server, data, false, "Dinheiro insuficiente.");
    return false;
}

// A negative hp means no health was ever recorded, and the welcome's own value stays. Otherwise hp
// is capped at hp_max.
Json LocalNpcServices::_stats(int64_t hp) {
    Json stats = LocalProfile::welcome_stats();
    if (hp >= 0) stats["hp"] = std::min(hp, jint(stats, "hp_max", 100));
    return stats;
}

// Reads the player's record, so the caller must hold _m.
Json LocalNpcServices::_story_step(const Player& p) {
    if (p.found)
        return Json{{"step", 2},
                    {"kind", "deliver"},
                    {"npc", "capitao"},
                    {"title", "Leve a carta ao capitão"}};
    return Json{{"step", 1},      {"kind", "find"}, {"zone", p.story_zone},   {"x", p.story_x},
                {"y", p.story_y}, {"obj", "radio"}, {"title", "Ache o rádio"}};
}

void LocalNpcServices::arriving(const std::string& user_id) {
    {
        std::lock_guard<std::mutex> lock(_m);
        if (!_story_find) return;
    }
    // The search covers every row the bag returns, wherever it lies, so moving the item elsewhere
    // does not earn a second one.
    for (const Json& row : _bag.rows(user_id))
        if (jstr(row, "item_id") == WALKIE) return;
    _bag.add(user_id, Json{{"item_id", WALKIE}, {"qty", 1}, {"location", "bag"}});
}

void LocalNpcServices::welcomed(StandinServer& server, const std::string& match_id,
                                const std::string& user_id, const std::string& zone, int64_t x,
                                int64_t y) {
    // _push needs only the match and the user, so a message with just those two fields stands in
    // for a received one.
    StandinServer::MatchData data;
    data.match_id = match_id;
    data.from.user_id = user_id;
    std::optional<Json> stats, story;
    {
        std::lock_guard<std::mutex> lock(_m);
        Player& p = _players[user_id];
        // Wounds a user once: with hp_max 100 the health becomes 60, and since it is then no
        // longer negative, a healed user arrives healed the next time.
        if (_wounded && p.hp < 0)
            p.hp = jint(LocalProfile::welcome_stats(), "hp_max", 100) * WOUNDED_PCT / 100;
        if (p.hp >= 0) stats = _stats(p.hp);
        if (_story_find) {
            // The object is placed once, by the first arrival's tile.
            if (!p.story_told) {
                p.story_told = true;
                p.story_zone = zone;
                p.story_x = x + FIND_DX;
                p.story_y = y;
            }
            // Sent on every arrival, so a user who already found the object is told the delivery
            // step again.
            story = _story_step(p);
        }
    }
    if (stats) _push(server, data, "STATS", *stats);
    if (story) _push(server, data, "STORY", *story);
}

void LocalNpcServices::handle(StandinServer& server, const StandinServer::MatchData& data,
                              const Json& body, const std::string& zone, int64_t x, int64_t y) {
    const std::string& user = data.from.user_id;
    if (data.op_code == jint(_ops, "STORY", -1)) {
        std::optional<Json> story;
        {
            std::lock_guard<std::mutex> lock(_m);
            Player& p = _players[user];
            // Next to it means at most one tile away on both axes, diagonals included, in the same
            // zone. For an object at (12, 5), (11, 4) is close enough but the arrival tile (10, 5)
            // is not. A second find is refused, because found is already set.
            const bool beside = p.story_told && !p.found && p.story_zone == zone &&
                                std::abs(p.story_x - x) <= 1 && std::abs(p.story_y - y) <= 1;
            if (beside) {
                p.found = true;
                story = _story_step(p);
            }
        }
        if (!story) {
            _tell(server, data, false, "Não há nada para pegar aqui.");
            return;
        }
        _push(server, data, "STORY", *story);
        _tell(server, data, true, "Você achou o rádio.");
        return;
    }
    const std::string action = jstr(body, "action");
    const std::string arg = jstr(body, "arg");
    if (action == "heal") {
        int64_t hp = 0;
        {
            std::lock_guard<std::mutex> lock(_m);
            hp = _players[user].hp;
        }
        const int64_t hp_max = jint(LocalProfile::welcome_stats(), "hp_max", 100);
        // A user without recorded health counts as full, so there is nothing to heal or to charge
        // for.
        const int64_t missing = hp < 0 ? 0 : std::max<int64_t>(0, hp_max - hp);
        if (missing == 0) {
            _tell(server, data, false, "Sua vida já está cheia.");
            return;
        }
        // The minimum applies to small wounds: at 2 coins per point and a minimum of 50, 40
        // missing points cost 80 and 10 cost 50.
        const int64_t price = std::max(jint(_npcs, "heal_min_coins", 0),
                                       missing * jint(_npcs, "heal_coins_per_hp", 0));
        // Paid before the health is set, so a user short of cash stays wounded.
        if (!_pay(server, data, price)) return;
        {
            std::lock_guard<std::mutex> lock(_m);
            _players[user].hp = hp_max;
        }
        _push(server, data, "STATS", _stats(hp_max));
        _tell(server, data, true, "Vida restaurada.");
    } else if (action == "bless") {
        // Points into _npcs, which does not change after construction, so it stays valid without
        // the lock. An empty arg matches nothing, even an entry without an id; of several equal
        // ids the last one wins.
        const Json* blessing = nullptr;
        for (const Json& b : jarr(_npcs, "blessings"))
            if (jstr(b, "id") == arg && !arg.empty()) blessing = &b;
        if (!blessing) {
            _tell(server, data, false, "Essa bênção não existe.");
            return;
        }
        if (!_pay(server, data, jint(*blessing, "price_coins", 0))) return;
        bool divine = false;
        {
            std::lock_guard<std::mutex> lock(_m);
            // The divine mark is never taken away again, so a later ordinary blessing still sends
            // a profile with divine set.
            if (jbool(*blessing, "divine", false)) _players[user].divine = true;
            divine = _players[user].divine;
        }
        // profile_of is optional: without it the blessing is still paid for and confirmed, only no
        // profile is pushed.
        if (profile_of) {
            Json profile = profile_of(user);
            if (divine) profile["divine"] = 1;
            _push(server, data, "PROFILE", profile);
        }
        _tell(server, data, true, "Você recebeu a " + jstr(*blessing, "name") + ".");
    } else if (action == "respec") {
        _tell(server, data, true, "Seus pontos de atributo foram devolvidos.");
    } else if (action == "repair") {
        _tell(server, data, false, "Nada precisa de conserto.");
    } else if (action == "dropship_accept") {
        bool already = false;
        {
            std::lock_guard<std::mutex> lock(_m);
            // Reads the old flag and sets the new one in a single step under the lock, so of two
            // quick requests only one is accepted.
            already = std::exchange(_players[user].dropship, true);
        }
        if (already) {
            _tell(server, data, false, "Você já tem uma missão de dropship.");
            return;
        }
        // The dropship lies three tiles west of the sender, but never left of column 0: x 10 gives
        // 7, x 2 gives 0.
        _push(server, data, "DROPSHIP",
              Json{{"zone", zone},
                   {"zone_name", "a cidade"},
                   {"x", std::max<int64_t>(0, x - 3)},
                   {"y", y},
                   {"picked", false},
                   {"expires_in_s", 1200}});
        _tell(server, data, true, "Missão do dropship aceita.");
    } else if (action == "dropship_deliver") {
        bool had = false;
        {
            std::lock_guard<std::mutex> lock(_m);
            // Clearing the flag while reading it lets each accepted mission pay its 100 only once.
            // The flag alone decides; the sender's position is not checked.
            had = std::exchange(_players[user].dropship, false);
        }
        if (!had) {
            _tell(server, data, false, "Você não trouxe nenhum dropship.");
            return;
        }
        _characters.add_cash(user, 100);
        _push(server, data, "DROPSHIP", Json::object());
        _tell(server, data, true, "Dropship entregue: +100 cash.");
    } else if (action == "field_accept" || action == "field_turnin" || action == "field_cancel") {
        const bool accept = action == "field_accept";
        {
            std::lock_guard<std::mutex> lock(_m);
            _players[user].field = accept;
        }
        // All three actions push the same mission. Only an accepted one carries a zone; turning in
        // and cancelling differ just in the text told.
        Json mission = Json{
            {"npc", "capitao"}, {"kind", "rescue"}, {"level", 1}, {"progress", 0}, {"needed", 1}};
        if (accept) mission["zone"] = "floresta_negra";
        _push(server, data, "FIELD", Json{{"missions", Json::array({mission})}});
        _tell(server, data, true,
              accept                     ? "Chamado aceito."
              : action == "field_turnin" ? "Chamado entregue."
                                         : "Você desistiu do chamado.");
    } else if (action == "tutorial") {
        int64_t step = 0;
        {
            std::lock_guard<std::mutex> lock(_m);
            // Stops at the last mission: the calls give steps 1, 2, 2 and so on, and the id
            // follows as ilha_1, then ilha_2.
            step = _players[user].tutorial_step =
                std::min(_players[user].tutorial_step + 1, TUTORIAL_TOTAL);
        }
        _push(server, data, "TUTORIAL",
              Json{{"id", "ilha_" + std::to_string(step)},
                   {"step", step},
                   {"total", TUTORIAL_TOTAL},
                   {"title", "Fale com o instrutor"},
                   {"text", "Siga as instruções da ilha."}});
        _tell(server, data, true, "O instrutor explica a próxima missão.");
    } else if (action == "tower" || action == "elevator") {
        _tell(server, data, false, "A Torre ainda está fechada.");
    } else if (action == "story") {
        _tell(server, data, true, "Você conversa sobre a história.");
    }
}
