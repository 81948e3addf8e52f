#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/json.h"

class SandStorm;
class World;

// The weather the server pushes to the zone ("WEATHER"): only sand storms. It announces the
// storm in the notice feed and hangs a new storm under the own view, freeing one still there.
class WeatherEvents {
  public:
    explicit WeatherEvents(World& world);

    // The words of the side a storm comes from ("" for an unknown side), translated.
    static std::string direction_words(std::string_view dir);
    // The announcement's text.
    static std::string notice(std::string_view dir, int64_t ms);

    void on_weather(const Json& data);

    // The storm hanging on the own view, or nullptr.
    SandStorm* storm() const;

  private:
    World& _world;
    SandStorm* _storm = nullptr;
    std::weak_ptr<void> _storm_life;
};
