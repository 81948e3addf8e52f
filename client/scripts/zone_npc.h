#pragma once
#include <string>

#include "engine/core/vec2i.h"

// One NPC placed on a zone's map. The tower door moves its guardian by rewriting `tile`.
struct ZoneNpc {
    Vec2i tile;         // the object's top-left cell
    std::string id;     // property "npc_id"
    std::string label;  // the name shown over the NPC
    std::string kind;   // key of the NPC kinds table
    std::string profession;
    int sex = -1;  // -1 when the map does not say
    std::string costume;
    bool has_label = true;  // false when the map gives no "label" at all (not even an empty one)
};
