#pragma once
#include <functional>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The stand-in's records of a character's growth, all sample data and no game rules:
// "bestiary" (sightings, kills and hit points of some species of the creature table, one of
// them the boss), "titles_get" (production titles of two workshops, two story acts, the bonus
// they give) and "ranking" (ten rows per board, and the caller at place 11). Runs on the
// server's thread.
class LocalRecords {
  public:
    // The name of an account's character ("" without one).
    using OwnName = std::function<std::string(const std::string& user_id)>;

    static void install(StandinServer& server, OwnName own_name);

    static Json bestiary();
    static Json titles();
    // The board of that stat; an unknown stat is refused.
    static Json ranking(const std::string& stat, const std::string& own_name);
};
