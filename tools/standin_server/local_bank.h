#pragma once
#include <string>

#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

// The bank of local runs: "bank" {"npc_id", "action", "coins"} moves cash between the
// selected character's purse and its bank balance (the very fields "get_character" returns)
// and answers with both. A deposit or withdrawal without "coins" moves everything; a typed
// amount must be above 0 and covered. Safe to call from the server's thread.
class LocalBank {
  public:
    explicit LocalBank(StandinCharacters& characters) : _characters(characters) {}

    // Answers "bank" on the server.
    void install(StandinServer& server);
    // One "bank" call of that user with that JSON body.
    StandinServer::Reply call(const std::string& user_id, const std::string& payload);

  private:
    StandinCharacters& _characters;
};
