#pragma once
#include <string>

#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_cities.h"

class LocalBag;

// The city screen's calls on local runs, over the very cities the game-master tools change:
// "city_panel" shows the character's city, "city_donate_items" {"project_id", "item_id", "qty"}
// takes plain units from the bag into a work (never more than it still takes) and
// "city_donate_coins" {"coins"} moves carried cash into the coffer. Every answer is the whole
// city with the player's points ("mine") and bank balance. Safe to call from the server's
// thread.
class LocalCityCalls {
  public:
    LocalCityCalls(LocalCities& cities, StandinCharacters& characters, LocalBag& bag)
        : _cities(cities), _characters(characters), _bag(bag) {}

    // Answers the three calls on the server.
    void install(StandinServer& server);
    // One call of that user with that body.
    Json call(const std::string& id, const std::string& user_id, const Json& body);

  private:
    Json _answer(const std::string& city_id, const std::string& user_id, const std::string& name,
                 const std::string& text);

    LocalCities& _cities;
    StandinCharacters& _characters;
    LocalBag& _bag;
};
