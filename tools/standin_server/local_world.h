#pragma once
#include <string>

#include "tests/standin/standin_characters.h"

class StandinServer;

// What the stand-in serves on local runs beyond the wire protocol: the zone match and the
// handlers of the calls the screens make, kept small (in-memory state, no game rules). Calls
// without a handler here are answered from the canned reply files.
class LocalWorld {
  public:
    static constexpr const char* ZONE_ID = "cidade";

    // Registers the handlers and the zone match on server.
    void install(StandinServer& server);
    const std::string& zone_match_id() const { return _zone_match_id; }

  private:
    std::string _zone_match_id;
    StandinCharacters _characters;
};
