#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

// The stand-in's cities, one small in-memory state per city id, made on first use: a tier with
// its name and prosperity goal, prosperity, the coffer and three works (one gathering
// materials, one under construction, one done). A game master's change first keeps a copy,
// which "restore" brings back. The city screen reads the same state. No game rules beyond
// that. Thread-safe.
class LocalCities {
  public:
    // The tier names and the prosperity each tier needs, tier 1 first.
    static constexpr const char* TIER_NAMES[] = {"Acampamento", "Vila", "Cidade", "Metrópole"};
    static constexpr int64_t TIER_GOALS[] = {0, 10000, 60000, 200000};
    static constexpr int64_t TOP_TIER = 4;
    // How long a work under construction takes, and how much one "advance" takes off it.
    static constexpr int64_t BUILD_S = 2 * 3600 + 5 * 60;
    static constexpr int64_t ADVANCE_S = 3600;
    // Largest amount one change adds, and the largest total kept.
    static constexpr int64_t MAX_AMOUNT = 1000000;
    static constexpr int64_t MAX_TOTAL = 1000000000000;
    static constexpr size_t MAX_ID = 64;

    // The "gm_city" reply for the city and the request {"a", "amount", "project"}.
    Json gm_city(const std::string& city_id, const Json& request);
    // The city's state as the game-master tools read it (without "ok").
    Json state(const std::string& city_id);

  private:
    struct Project {
        std::string id, name, status;  // "materiais", "obra" or "pronta"
        int64_t ends_in_s = 0;
    };
    struct City {
        std::string name;
        int64_t tier = 2, prosperity = 12500, treasury = 3000;
        std::vector<Project> projects;
    };
    struct Entry {
        City now;
        std::optional<City> copy;
    };

    Entry& _entry(const std::string& city_id);
    static Json _state_of(const Entry& e);

    std::mutex _m;
    std::map<std::string, Entry> _cities;
};
