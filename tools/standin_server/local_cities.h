#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

// The stand-in's cities, one small in-memory state per city id, made on first use: a tier with
// its name and prosperity goal, prosperity, the coffer, four works (one gathering materials,
// one under construction, one done, one locked) and who gave how much. A game master's change
// first keeps a copy, which "restore" brings back. The city screen reads and feeds the same
// state. No game rules beyond that. Thread-safe.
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

    // Contribution points one player may add per city (the stand-in never starts a new day), and
    // the points one donated unit of a material is worth.
    static constexpr int64_t DAILY_CAP = 5000;
    static constexpr int64_t POINTS_PER_UNIT = 10;

    // The "gm_city" reply for the city and the request {"a", "amount", "project"}.
    Json gm_city(const std::string& city_id, const Json& request);
    // The city's state as the game-master tools read it (without "ok").
    Json state(const std::string& city_id);

    // The city as its screen reads it ("city_panel" without "ok" and the player's own figures):
    // "city_id", "tier", "next_tier_goal", "prosperity", "treasury_coins", "daily_cap",
    // "projects" in full, "top" and "top_level".
    Json panel(const std::string& city_id);
    // The contribution points of that player in the city.
    int64_t points_of(const std::string& city_id, const std::string& player);
    // How many units of the item the work still takes (0, and `refusal` set, when it takes none:
    // an unknown work or material, one that is locked or not gathering materials).
    int64_t room_for(const std::string& city_id, const std::string& project_id,
                     const std::string& item_id, std::string& refusal);
    // Puts units into the work (at most what it still takes), credits the player within the
    // daily cap and starts the construction once every material is in; the units it took.
    int64_t give_items(const std::string& city_id, const std::string& player,
                       const std::string& project_id, const std::string& item_id, int64_t qty);
    // Puts coins into the coffer and credits the player (one point a coin, within the cap).
    void give_coins(const std::string& city_id, const std::string& player, int64_t coins);

  private:
    struct Material {
        std::string item_id;
        int64_t needed = 0, delivered = 0;
    };
    struct Project {
        std::string id, name, status;  // "materiais", "obra" or "pronta"
        int64_t ends_in_s = 0;
        std::string lock, text;
        int64_t coins = 0, hours = 0;
        std::vector<Material> materials;
    };
    struct City {
        std::string name;
        int64_t tier = 2, prosperity = 12500, treasury = 3000;
        std::vector<Project> projects;
        // Contribution points by player name.
        std::map<std::string, int64_t> points;
    };
    struct Entry {
        City now;
        std::optional<City> copy;
    };

    Entry& _entry(const std::string& city_id);
    static Json _state_of(const Entry& e);
    void _credit(City& c, const std::string& player, int64_t points);

    std::mutex _m;
    std::map<std::string, Entry> _cities;
};
