#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The bag of every player on local runs: a few consumables (and whatever else the stand-in
// hands out), answered to "inventory_get"; "USE_ITEM" takes one unit of the row used and
// answers with the whole new bag ("INVENTORY") and a "SYSTEM" line. No game rules: using an
// item does nothing else. Safe to call from the server's thread.
class LocalBag : public std::enable_shared_from_this<LocalBag> {
  public:
    // The first row id of the consumables, clear of the ids of other stock.
    static constexpr int64_t FIRST_ID = 101;

    explicit LocalBag(const std::string& protocol_path);

    // The consumables every bag starts with.
    static Json consumables();
    // Answers "inventory_get" (the handler keeps this bag alive); every bag starts with the
    // consumables and `more`.
    void install(StandinServer& server, Json more);
    // A player's message: true when it was a use answered here.
    bool on_data(StandinServer& server, const StandinServer::MatchData& data);
    // The rows of that player's bag (tests).
    Json rows(const std::string& user_id);

  private:
    Json& _bag(const std::string& user_id);

    mutable std::mutex _m;
    int64_t _use_op = 38, _inventory_op = 27, _system_op = 16;
    Json _start = Json::array();
    std::map<std::string, Json> _bags;
};
