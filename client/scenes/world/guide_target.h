#pragma once
#include <string>
#include <string_view>

#include "engine/io/json.h"

// Which kind of NPC the guide arrow points at: the island's instructor while the tutorial asks
// to talk, the city guide for a character without a profession, else the NPC the current story
// step sends the player to. No instances.
class GuideTarget {
  public:
    static constexpr std::string_view ISLAND = "ilha_tutorial";
    static constexpr std::string_view INSTRUCTOR = "instrutor_ilha";
    static constexpr std::string_view CITY_GUIDE = "guia";

    // The NPC kind, "" for none.
    static std::string kind(std::string_view zone_id, std::string_view zone_kind,
                            const Json& tutorial, const Json& story, bool survivor);
    // The "kind" of the zone in the world table, "" when it is missing.
    static std::string zone_kind(std::string_view zone_id);
};
