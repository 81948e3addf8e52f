#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/io/json.h"

class StandinServer;

// The game side of the stand-in that the entry screens talk to: each account's character and
// the name it reserved at sign-up, served through the calls "reserve_name" and "get_character".
// A user with neither gets the server's canned "get_character" reply when one is loaded (local
// runs give every guest a character), else no character. Handlers run on the server's thread;
// the scripting calls are thread-safe.
class StandinCharacters {
  public:
    static constexpr int SHORTEST_NAME = 3;
    static constexpr int LONGEST_NAME = 16;

    // Registers "reserve_name" and "get_character" on the server. The server must outlive this
    // object's use; the handlers share its state.
    void install(StandinServer& server);
    // Gives an account its character record ("get_character" then answers with it).
    void set_character(const std::string& user_id, Json record);
    // The account's character record, if it has one.
    std::optional<Json> character(const std::string& user_id) const;

  private:
    struct State {
        mutable std::mutex m;
        std::map<std::string, Json> characters;  // by user id
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};
