#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The stand-in's answers to the map calls of the world screen, kept small and in memory: the
// zones each character entered, its explored cells per zone, its markers per zone, and whether
// every account's world map opens whole (one switch for the whole server). Calls arrive on the
// server's thread; the state is locked.
class LocalMaps {
  public:
    // The zone a character record stands in when it names none.
    static constexpr const char* DEFAULT_ZONE = "cidade";
    // Bounds on what a client may make the stand-in keep.
    static constexpr size_t MAX_ZONE_ID = 64;
    static constexpr size_t MAX_ZONES = 256;                     // per character
    static constexpr size_t MAX_BITS = size_t(4096) * 4096 / 4;  // hex digits of the largest zone
    static constexpr int64_t MAX_COORD = 4096;
    // The marker rules when the world table has none.
    static constexpr size_t MAX_MARKERS = 50;
    static constexpr size_t MAX_MARKER_TEXT = 40;
    static constexpr int64_t MARKER_COLORS = 5;

    // The signed-in character of an account, if it has one.
    using CharacterOf = std::function<std::optional<Json>(const std::string& user_id)>;

    LocalMaps();

    // Registers "world_map", "explored_get", "explored_save", "map_markers_get",
    // "map_marker_save" and "map_marker_delete" on server.
    void install(StandinServer& server, CharacterOf character_of);
    // Every account's world map opens whole, as a game master's does (the program's --gm).
    void set_game_master(bool on);

    // The cells a character's last "explored_save" for the zone sent ("" when none; tests).
    std::string bits(const std::string& character_id, const std::string& zone_id) const;

  private:
    struct State;
    std::shared_ptr<State> _state;
};
