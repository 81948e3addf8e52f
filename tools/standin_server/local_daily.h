#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

class LocalBag;

// The day's tasks on local runs, per account: one already done, one that never moves here and
// the collection task ("coleta"), which "daily_deliver" settles by taking its plain units from
// the bag and paying its cash; finishing all three pays the bonus. The stand-in's day never
// turns. "daily_get" and "daily_deliver" answer with the whole list. Safe to call from the
// server's thread.
class LocalDaily {
  public:
    static constexpr const char* COLLECTION_ITEM = "sal";
    static constexpr int64_t COLLECTION_QTY = 2;
    static constexpr int64_t COLLECTION_CASH = 80;
    static constexpr int64_t BONUS_CASH = 150;

    LocalDaily(StandinCharacters& characters, LocalBag& bag) : _characters(characters), _bag(bag) {}

    // Answers "daily_get" and "daily_deliver" on the server.
    void install(StandinServer& server);
    // One call of that user ("daily_get" or "daily_deliver").
    Json call(const std::string& id, const std::string& user_id, const Json& body);

  private:
    struct Day {
        bool collected = false;
        bool bonus = false;
    };
    static Json _reply(const Day& day);

    StandinCharacters& _characters;
    LocalBag& _bag;
    std::mutex _m;
    std::map<std::string, Day> _days;
};
