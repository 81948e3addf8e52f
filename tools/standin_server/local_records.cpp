/*
 * Answers three RPCs with sample data: creatures hunted, titles earned and ranking boards. The
 * handlers call functions that build the whole reply from constants and keep no state, so the same
 * input gives the same answer. Only the ranking depends on the request, through its stat and the
 * name looked up for the caller.
 */
#include "tools/standin_server/local_records.h"

#include <array>
#include <utility>

#include "tools/standin_server/rpc_json.h"

namespace {

// The position matters as well as the name: ranking uses the index to shift the names and to
// divide the values, so reordering changes the boards that move.
constexpr std::array<const char*, 5> STATS{"level", "xp", "boss", "elite", "pvp"};
constexpr std::array<const char*, 10> PEOPLE{"Caio", "Bruna", "Davi", "Iara",  "Tomé",
                                             "Rute", "Otto",  "Nina", "Saulo", "Vera"};
constexpr std::array<const char*, 3> VOCATIONS{"mecanico", "cozinheiro", "cientista"};

// Gives the title entries one common set of keys. levels is fixed at 10, the count that done is
// measured against.
Json title(const char* group, const char* npc, const char* npc_name, const char* family,
           const char* family_name, const char* name, const char* item, const char* item_name,
           int bonus, const char* attr, const char* attr_name, int done, bool unlocked) {
    return Json{{"unlocked", unlocked}, {"group", group},       {"npc", npc},
                {"family", family},     {"npc_name", npc_name}, {"family_name", family_name},
                {"title", name},        {"item", item},         {"item_name", item_name},
                {"bonus", bonus},       {"attr", attr},         {"attr_name", attr_name},
                {"done", done},         {"levels", 10}};
}

}  // namespace

void LocalRecords::install(StandinServer& server, OwnName own_name) {
    server.on_rpc("bestiary",
                  [](const StandinServer::RpcCall&) { return RpcJson::reply(bestiary()); });
    server.on_rpc("titles_get",
                  [](const StandinServer::RpcCall&) { return RpcJson::reply(titles()); });
    // The callback is moved into the handler, which owns it from then on. If none was given, the
    // name is empty and ranking shows its default label instead.
    server.on_rpc("ranking", [own_name = std::move(own_name)](const StandinServer::RpcCall& call) {
        const std::string name = own_name ? own_name(call.user_id) : std::string();
        return RpcJson::reply(ranking(jstr(RpcJson::body(call), "stat"), name));
    });
}

Json LocalRecords::bestiary() {
    // Keyed by the same creature_id as the entries. rato_mutante, with 0 kills, has no pair here,
    // so a reader must cope with an entry that lacks one.
    Json hp = Json::object();
    hp["lobo"] = Json::array({28, 36});
    hp["bandido"] = Json::array({45, 45});
    hp["guardiao"] = Json::array({900, 1100});
    Json entries = Json::array();
    entries.push_back(
        {{"creature_id", "lobo"}, {"kills", 30}, {"zones", Json::array({"floresta_negra"})}});
    entries.push_back({{"creature_id", "bandido"}, {"kills", 6}, {"zones", Json::array()}});
    entries.push_back({{"creature_id", "rato_mutante"}, {"kills", 0}, {"zones", Json::array()}});
    entries.push_back(
        {{"creature_id", "guardiao"}, {"kills", 4}, {"zones", Json::array({"ruinas_do_norte"})}});
    return Json{{"ok", true}, {"gm", false}, {"hp", hp}, {"entries", entries}};
}

Json LocalRecords::titles() {
    Json list = Json::array();
    list.push_back(title("mecanica", "mecanico_joao", "João", "pregos", "Pregos", "Pregador",
                         "prego", "Prego", 1, "str", "Força", 10, true));
    list.push_back(title("mecanica", "mecanico_joao", "João", "pregos", "Pregos",
                         "Mestre dos Pregos", "prego", "Prego", 0, "str", "Força", 4, false));
    list.push_back(title("mecanica", "mecanico_joao", "João", "engrenagens", "Engrenagens",
                         "Relojoeiro", "engrenagem", "Engrenagem", 1, "int", "Inteligência", 2,
                         false));
    list.push_back(title("culinaria", "cozinheira_ana", "Ana", "ensopados", "Ensopados",
                         "Cozinheiro de Panela", "ensopado", "Ensopado", 1, "vit", "Vitalidade", 10,
                         true));
    Json story = Json::array();
    story.push_back({{"unlocked", true},
                     {"title", "Sobrevivente"},
                     {"icon", "bandagem"},
                     {"act", "Ato 1"},
                     {"question", "Quem apagou as luzes?"}});
    story.push_back({{"unlocked", false},
                     {"title", "Desbravador"},
                     {"icon", "lanterna"},
                     {"act", "Ato 2"},
                     {"question", "O que há além da serra?"}});
    // The ids must match the group passed to title above, since that is how a title names its
    // group.
    Json groups = Json::array({Json{{"id", "mecanica"}, {"name", "Oficina"}},
                               Json{{"id", "culinaria"}, {"name", "Cozinha"}}});
    // The sum of the unlocked titles' bonuses: str 1 and vit 1. The int title is locked and adds
    // nothing, so int stays 0. It is written by hand and must follow changes to the list.
    Json bonus = {{"str", 1}, {"spd", 0}, {"int", 0}, {"def", 0}, {"vit", 1}};
    return Json{{"ok", true},       {"titles", list}, {"story", story},
                {"groups", groups}, {"bonus", bonus}, {"sandbox", false}};
}

Json LocalRecords::ranking(const std::string& stat, const std::string& own_name) {
    // STATS.size() stands for not found: a stat that matches no name leaves it in place and is
    // refused below, before it can be used as an index.
    size_t board = STATS.size();
    for (size_t i = 0; i < STATS.size(); ++i)
        if (stat == STATS[i]) board = i;
    if (board == STATS.size()) return RpcJson::failure("Ranking desconhecido.");
    Json rows = Json::array();
    for (size_t i = 0; i < PEOPLE.size(); ++i) {
        // Each board its own order, so a switch shows other names on top.
        const char* name = PEOPLE[(i + board * 3) % PEOPLE.size()];
        // Falls with each row and with each later board. The third row of xp (i 2, board 1) is
        // 1250000 / 3 = 416666, then / 2 = 208333; both divisions drop the remainder.
        const int64_t value = int64_t(1250000 / (int64_t(i) + 1) / (int64_t(board) + 1));
        rows.push_back({{"pos", int64_t(i) + 1},
                        {"me", false},
                        {"name", name},
                        {"vocation", VOCATIONS[i % VOCATIONS.size()]},
                        {"level", int64_t(40 - i)},
                        {"value", value}});
    }
    // The caller's row is kept apart from the ten listed and placed right after them. Its 120
    // stays below the lowest listed value on the boards, 1250000 / 10 / 5 = 25000.
    Json mine = {{"pos", 11},
                 {"me", true},
                 {"name", own_name.empty() ? "Você" : own_name},
                 {"vocation", VOCATIONS[0]},
                 {"level", 5},
                 {"value", 120}};
    return Json{{"ok", true}, {"season", "2026-12"}, {"rows", rows}, {"mine", mine}};
}
