#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/scenes/world/tile_context.h"
#include "client/scripts/zone_map.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2i.h"

// The rules of what a player standing on a tile can do next: talk to an NPC (across counters),
// gather at a resource node, enter or leave a building, take a portal, read a sign or use a
// service. Also where building doors are, which building or open area a tile belongs to, how
// portals are worded and how nodes are named. Class-level functions without state: each call
// reads only the zone map it is given, the shared tables of GameData and the node sets of Net
// (`known_nodes`, `depleted`). Tiles outside the map count as blocked. Main thread only.
class WorldInteraction {
  public:
    WorldInteraction() = delete;

    // The farthest straight-line distance, in tiles, at which an NPC can be talked to.
    static constexpr int COUNTER_REACH = 3;
    // The four step neighbours; the order decides which node or portal side is found first.
    static constexpr std::array<Vec2i, 4> NEIGHBORS{{{0, -1}, {0, 1}, {1, 0}, {-1, 0}}};
    // Building services that are open areas, never entered through a door.
    static constexpr std::array<std::string_view, 3> OPEN_AIR{"fazenda", "treinamento", "barracas"};
    // The notice of a building service that has no screen yet.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> SERVICE_READY{{
        {"banco", "O Banco chega no CP14."},
        {"mercado_central", "O Mercado Central chega no CP13."},
        {"barracas", "Toque num mercador para comprar e vender."},
        {"restaurante", "O Restaurante chega no CP14."},
        {"galeria_guildas", "As lojas de guilda chegam no CP14."},
        {"taverna", "O armazém da Taverna chega no CP10 (inventário)."},
        {"main_hall", "O painel da cidade chega no CP13."},
        {"imobiliaria", "A compra de casa chega no checkpoint de moradia."},
        {"guild_hall", "As guildas chegam no CP21."},
        {"templo", "O Templo ainda vai ser definido."},
    }};

    // The action offered to a player standing on the tile; the first rule that applies wins:
    // an NPC in talking reach, a node on a step neighbour (depleted or not), inside a building
    // ("Sair" just above its door, else its use), just below or on a door ("Entrar: %s"), a
    // portal on a step neighbour, an apartment door, a sign within one tile, an open area's
    // use. Empty when none applies.
    static TileContext context(const ZoneMap& map, Vec2i tile);

    // Whether the NPC on npc_tile can be talked to from player_tile: an "around" NPC from any
    // of its eight neighbours; any NPC along a row or column 1 to COUNTER_REACH tiles away with
    // only blocked tiles (a counter) between. Both tiles must belong to the same room.
    static bool can_talk(const ZoneMap& map, Vec2i npc_tile, Vec2i player_tile,
                         bool around = false);
    // Every free tile from which can_talk holds, within COUNTER_REACH of the NPC in both axes,
    // row by row from the top and left to right.
    static std::vector<Vec2i> talk_spots(const ZoneMap& map, Vec2i npc_tile, bool around = false);
    // The first NPC of the map (in map order) that can be talked to from the tile, or null.
    static const ZoneNpc* npc_next_to(const ZoneMap& map, Vec2i tile);
    // The NPC kind's "around" flag (off by default).
    static bool is_around(const ZoneNpc& npc);
    // The first step neighbour of the tile (in NEIGHBORS order) holding a node, else (-1, -1).
    static Vec2i node_next_to(const ZoneMap& map, Vec2i tile);
    // "?" for a kind the player has not learned; else the kind's name from the gathering
    // table (the kind itself without one), translated.
    static std::string node_name(std::string_view kind);

    // A building's door: on its bottom row, from the left, the first free tile with a free tile
    // above it and a blocked one to its left; (-1, -1) when none.
    static Vec2i door_of(const ZoneMap& map, const Rect2i& building);
    // The enterable building the tile is inside (not open-air, the tile above the bottom row,
    // with a door), first in map order; null when none.
    static const ZoneMap::Building* building_at(const ZoneMap& map, Vec2i tile);
    // The open area or doorless building containing the tile (bottom row included), or null.
    static const ZoneMap::Building* area_at(const ZoneMap& map, Vec2i tile);
    // The room a tile belongs to: its enterable building; null for the outdoors, which is one
    // room.
    static const ZoneMap::Building* room_of(const ZoneMap& map, Vec2i tile);
    // The first NPC standing inside the building that is not a helper, or null.
    static const ZoneNpc* responsible_of(const ZoneMap& map, const ZoneMap::Building& building);
    // Whether some crafting station names the service as its building service.
    static bool is_workshop_service(std::string_view service);
    // The notice of a service without a screen yet ("" for the others), untranslated.
    static std::string_view service_ready(std::string_view service);

    // Using a building or area: "Produzir: %s" for a workshop, else "Falar com: %s" its
    // responsible NPC, else "Usar: %s" with the service's notice.
    static TileContext _use(const ZoneMap& map, const ZoneMap::Building& building);
    // The NPC's label with "Mercador · " shortened to "Mercador ".
    static std::string _npc_name(const ZoneNpc& npc);
    // The wording of a portal from one zone to another (rift exit, tower floors, sewer depth,
    // else "Ir para %s").
    static std::string _portal_verb(std::string_view from_zone, std::string_view to_zone,
                                    std::string_view to_spawn = "");
    // The zone's name from the world table, else the id.
    static std::string _zone_name(std::string_view zone_id);
    // What a sign says: the way to the nearest portal within six tiles, else that the way is
    // closed.
    static std::string _sign_text(const ZoneMap& map, Vec2i sign);
};
