/*
 * Walks each account through the tutorial island and into the story's opening. welcomed sends the
 * step a player stands at, stepped advances it as the player walks, and on_data takes the finish,
 * marks the account as graduated and transfers it to the city, where the next welcome starts the
 * story. Progress lives in one map by user id under a mutex, and each method copies what it needs
 * out of it before it pushes messages or fills the bag. install has to run first, as it supplies
 * the server and the transfer that on_data uses.
 */
#include "tools/standin_server/local_tutorial.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/rpc_json.h"

namespace {

constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
// Where the client keeps which guides a character has seen.
constexpr const char* SEEN_COLLECTION = "prefs";
constexpr const char* SEEN_KEY = "tutoriais_vistos";
constexpr const char* CITY_PRESENTATION = "apresentacao_cidade";

// Stages count finer than the steps shown: stages 1 and 2 are both step 1, before and after the
// last stone. Whatever is outside 0 to 3 gets the closing line, so a stage of -1 must be raised to
// 0 before it is passed in.
Json tutorial_step(int64_t stage) {
    switch (stage) {
        case 0:
            return Json{
                {"id", "t_andar"}, {"step", 0}, {"kind", "move"}, {"title", "Ande pela ilha"}};
        case 1:
        case 2:
            return Json{{"id", "t_coletar"}, {"step", 1},     {"kind", "have"},
                        {"needed", 3},       {"progress", 0}, {"title", "Colete pedras"}};
        case 3:
            return Json{{"id", "t_falar"},
                        {"step", 2},
                        {"kind", "talk"},
                        {"title", "Fale com o instrutor"}};
        default:
            return Json{{"finish", 1},
                        {"line", "Muito bem! O barco para a cidade já vai sair. Boa sorte lá."}};
    }
}

// Step 0 is a "talk" record and later steps are "find" records; only step 1 brings dialogue lines.
Json story_record(int64_t step) {
    Json story{
        {"step", step}, {"done", 0},     {"total", 5},       {"kind", step == 0 ? "talk" : "find"},
        {"needed", 1},  {"progress", 0}, {"zone", "cidade"}, {"x", 35},
        {"y", 40},      {"obj", ""}};
    if (step == 1)
        story["lines"] =
            Json::array({Json::array({"guia", "Bem-vindo a Porto Velho, {name}."}),
                         Json::array({"narrador", "O cais cheira a sal e ferrugem."})});
    return story;
}

}  // namespace

LocalTutorial::LocalTutorial(LocalBag& bag) : _bag(bag) {}

// Keeps the server's address for on_data, so the server has to outlive this object's use. Message
// numbers not found in the table keep their defaults.
void LocalTutorial::install(StandinServer& server, Transfer transfer) {
    _server = &server;
    _transfer = std::move(transfer);
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _tutorial_op = jint(ops, "TUTORIAL", _tutorial_op);
            _story_op = jint(ops, "STORY", _story_op);
            _npc_action_op = jint(ops, "NPC_ACTION", _npc_action_op);
        }
    }
    server.on_rpc("npc_marks", [](const StandinServer::RpcCall&) {
        return RpcJson::reply(Json{{"ok", true}, {"marks", Json{{"cidade_guia", "!"}}}});
    });
}

void LocalTutorial::_push(StandinServer& server, const std::string& match_id,
                          const std::string& user_id, int64_t op, const Json& body) const {
    server.push_match_data(match_id, op, JsonIo::dump(body), std::nullopt, user_id);
}

// Asking for an unknown user creates its entry with stage -1, which stepped then treats as not
// started.
int64_t LocalTutorial::stage(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_m);
    return _by_user[user_id].stage;
}

// The island branch returns early, so the presentation is marked as seen only for arrivals
// elsewhere, and the story is told only in the city.
void LocalTutorial::welcomed(StandinServer& server, const std::string& match_id,
                             const std::string& user_id, const std::string& zone_id,
                             const std::string& who) {
    if (zone_id == ISLAND) {
        int64_t stage = 0;
        {
            std::lock_guard<std::mutex> lock(_m);
            Character& c = _by_user[user_id];
            // Only a first arrival is set to 0. A player who comes back at stage 3 is told stage 3
            // again.
            if (c.stage < 0) c.stage = 0;
            stage = c.stage;
        }
        _push(server, match_id, user_id, _tutorial_op, tutorial_step(stage));
        return;
    }
    if (!who.empty()) {
        // The stored marks are read and kept, and just this character's key is added; a missing or
        // unreadable record starts as an empty object.
        Json seen = Json::object();
        if (auto held = server.object(SEEN_COLLECTION, SEEN_KEY, user_id))
            if (auto parsed = JsonIo::parse_object(held->value)) seen = std::move(*parsed);
        const std::string key = who + ":" + CITY_PRESENTATION;
        // Already marked means no write, so repeated arrivals leave the stored object alone.
        if (!jbool(seen, key, false)) {
            seen[key] = true;
            StandinStorage::Object o;
            o.collection = SEEN_COLLECTION;
            o.key = SEEN_KEY;
            o.user_id = user_id;
            o.value = JsonIo::dump(seen);
            server.put_object(std::move(o));
        }
    }
    if (zone_id != CITY) return;
    int64_t story = -1;
    {
        std::lock_guard<std::mutex> lock(_m);
        Character& c = _by_user[user_id];
        // graduated is set by "tutorial_finish" alone, so an account that never finished the
        // island keeps story_step at -1 and hears nothing of the story.
        if (c.graduated && c.story_step < 0) c.story_step = 0;
        story = c.story_step;
    }
    if (story >= 0) _push(server, match_id, user_id, _story_op, story_record(story));
}

// Makes at most one move of the tutorial or story per step. For the island, step 1 gives two
// stones, step 4 (1 + 3) the third, step 5 (1 + 3 + 1) the talk step, and any later step that ends
// beside the instructor gives stage 4.
void LocalTutorial::stepped(StandinServer& server, const std::string& match_id,
                            const std::string& user_id, const std::string& zone_id, int64_t x,
                            int64_t y) {
    // -1 stands for nothing to send; the real pushes wait until the lock is released.
    int64_t tutorial = -1, story = -1;
    bool stones = false;
    int64_t stone_count = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto found = _by_user.find(user_id);
        if (found == _by_user.end()) return;
        Character& c = found->second;
        if (zone_id == CITY) {
            // Only the first step in the city does this, since the story then stands at 1.
            if (c.story_step == 0) story = c.story_step = 1;
        } else if (zone_id == ISLAND && c.stage >= 0 && c.stage < 4) {
            ++c.steps;
            // Distance counts diagonals as one: with the instructor at (19, 12), the tile (18, 13)
            // is beside him and (17, 12) is not.
            const bool beside =
                std::max(std::abs(x - INSTRUCTOR_X), std::abs(y - INSTRUCTOR_Y)) <= 1;
            if (c.stage == 0) {
                c.stage = 1;
                stones = true;
                stone_count = 2;
            } else if (c.stage == 1 && c.steps >= 1 + STEPS_TO_LAST_STONE) {
                c.stage = 2;
                stones = true;
                stone_count = 1;
            } else if (c.stage == 2 && c.steps >= 1 + STEPS_TO_LAST_STONE + STEPS_TO_TALK) {
                c.stage = 3;
            } else if (c.stage == 3 && beside) {
                c.stage = 4;
            } else {
                // No stage changed, so nothing is sent; the step has still been counted.
                return;
            }
            tutorial = c.stage;
        }
    }
    if (stones)
        _bag.pick_up(server, match_id, user_id, Json{{"item_id", "pedra"}, {"qty", stone_count}});
    // Stage 2 has the same record as stage 1, which the client already got, so it is not sent
    // again.
    if (tutorial >= 0 && tutorial != 2)
        _push(server, match_id, user_id, _tutorial_op, tutorial_step(tutorial));
    if (story >= 0) _push(server, match_id, user_id, _story_op, story_record(story));
}

// Off the island the finish is still taken, so that no other handler sees it, but it changes
// nothing.
bool LocalTutorial::on_data(const StandinServer::MatchData& data, const Json& body,
                            const std::string& zone_id) {
    if (data.op_code != _npc_action_op || jstr(body, "action") != "tutorial_finish") return false;
    if (zone_id != ISLAND) return true;
    {
        std::lock_guard<std::mutex> lock(_m);
        Character& c = _by_user[data.from.user_id];
        // Set from whatever stage the account had reached.
        c.stage = 4;
        c.graduated = true;
    }
    // The finished tutorial leaves the box to the story.
    if (_server)
        _push(*_server, data.match_id, data.from.user_id, _tutorial_op, Json{{"finished", 1}});
    // Comes after graduated is stored, because the welcome into the city reads that flag to start
    // the story.
    if (_transfer) _transfer(data, CITY);
    return true;
}
