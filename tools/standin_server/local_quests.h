#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;
class StandinCharacters;

// Quests on local runs, in memory per account: the contract board of the city's guide (the
// day's offers, at most MAX_ACTIVE taken at once, turned in against the bag or a hunt count),
// the mission ladders of the smith, the chef and the other NPCs, the journal that lists both,
// and a GPS that answers every quest with one sample place (the smith for a hunt, the square
// otherwise). Turn-ins take items from the bag and pay cash; nothing else is checked. Safe to
// call from the server's thread.
class LocalQuests {
  public:
    static constexpr int64_t MAX_ACTIVE = 3;
    static constexpr int64_t LEVELS = 10;
    // Where the GPS sends a hunt (the city's smith) and every other quest (the square).
    static constexpr const char* GPS_NPC = "cidade_ferreiro";
    static constexpr int64_t GPS_NPC_X = 24, GPS_NPC_Y = 21;
    static constexpr int64_t GPS_TILE_X = 30, GPS_TILE_Y = 30;
    // A gathering quest is sent to a node; a quest aimed at GPS_NOWHERE gets no place at all.
    static constexpr int64_t GPS_NODE_X = 16, GPS_NODE_Y = 12;
    static constexpr const char* GPS_NOWHERE = "sem_caminho";

    LocalQuests(StandinCharacters& characters, LocalBag& bag);

    // Answers the quest, mission and GPS calls; bag changes are pushed into `match_id`.
    void install(StandinServer& server, const std::string& match_id);

    // The replies, by user (tests call them directly).
    Json quest_log(const std::string& user);
    Json board(const std::string& user, const Json& body);
    Json missions(const std::string& user, const Json& body);
    Json gps(const Json& body) const;

  private:
    struct Contract {
        int64_t id = 0;
        std::string offer_id, kind, target;
        int64_t needed = 0, progress = 0, reward = 0;
        std::string title;
    };
    struct Line {
        std::string id, name, kind, target;
        int64_t done = 0, needed = 0, progress = 0, qty = 0, coins = 0;
        bool active = false;
    };
    struct Character {
        std::map<int64_t, Contract> active;
        std::map<std::string, bool> offers_taken;
        int64_t next_id = 1;
        std::map<std::string, std::map<std::string, Line>> lines;  // by NPC id
    };

    Json _board_reply(const Character& c) const;
    Json _mission_reply(const std::string& npc_id, Character& c);
    std::map<std::string, Line>& _lines_of(Character& c, const std::string& npc_id);
    // Takes up to `most` of the item from the user's bag; how many it took.
    int64_t _take(const std::string& user, const std::string& item_id, int64_t most);

    StandinCharacters& _characters;
    LocalBag& _bag;
    StandinServer* _server = nullptr;
    std::string _match_id;
    std::mutex _m;
    std::map<std::string, Character> _by_user;
};
