#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

class LocalBag;

// The item storages of local runs, in memory: one per character and storage id (an NPC's
// warehouse, "house:main", "house:r%d" or "house:w%d"), moving rows to and from the
// character's bag through "storage_get", "storage_move", "storage_take_all" and
// "storage_deposit_all". Every answer carries the bag, the storage and their slots, the bank
// balance and the realm. Worn items stay out of it. Safe to call from the server's thread.
class LocalStorage {
  public:
    static constexpr int64_t WAREHOUSE_SLOTS = 30;
    static constexpr int64_t HOUSE_SLOTS = 20;
    static constexpr size_t MAX_ID_LENGTH = 64;
    // The storages one character may keep; ids beyond are refused.
    static constexpr size_t MAX_STORAGES = 32;

    LocalStorage(LocalBag& bag, StandinCharacters& characters)
        : _bag(bag), _characters(characters) {}

    // Answers the four calls on the server.
    void install(StandinServer& server);
    // One call of that user: its id and JSON body.
    StandinServer::Reply call(const std::string& id, const std::string& user_id,
                              const std::string& payload);
    // Whether a storage id names one that can exist (tests).
    static bool valid_id(const std::string& id);

  private:
    Json _reply(const std::string& user_id, const Json& storage, int64_t slots,
                const std::string& text);

    LocalBag& _bag;
    StandinCharacters& _characters;
    std::mutex _m;
    // user id -> storage id -> rows.
    std::map<std::string, std::map<std::string, Json>> _stores;
};
