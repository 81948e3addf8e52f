#pragma once
#include <optional>
#include <string>
#include <vector>

#include "client/scripts/zone_npc.h"
#include "engine/core/vec2i.h"

// What the player's own tile offers next: the label of the action bar's context button and the
// one action pressing it carries out. Empty (no text) when the tile offers nothing. A context
// holds at most one action; "house_room" only goes with "house_mode". The tile rules of
// WorldInteraction fill text, walk, message, npc, gather, talk and craft_service; the world
// screen's tile update fills the house, dropship, field and story actions over them.
struct TileContext {
    // The button's label, shown through the server-text translation; empty means no button.
    std::string text;
    // Tiles to walk first; the last one becomes the walk goal. Empty for most contexts.
    std::vector<Vec2i> walk;
    // Posted as a green notice once the action is done; empty for most contexts.
    std::string message;

    // Open that NPC's screen.
    std::string npc;
    // Send "GATHER" for that node tile.
    std::optional<Vec2i> gather;
    // Walk next to that NPC when needed and talk to it.
    std::optional<ZoneNpc> talk;
    // Open the crafting screen of that service.
    std::string craft_service;
    // Send "HOUSE" with the action "leave".
    bool house_leave = false;
    // Open the storage screen on that chest ("house:main", "house:r<room>").
    std::string house_chest;
    // Open the worker screen of that room.
    std::optional<int> house_worker;
    // Open the house room screen in that mode ("furniture", "vault", "workshop") for house_room.
    std::string house_mode;
    int house_room = -1;
    bool dropship_pick = false;
    bool field_rescue = false;
    bool story_find = false;

    bool empty() const { return text.empty(); }
};
