#pragma once
#include <functional>
#include <optional>
#include <string>

#include "client/scenes/world/tile_context.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class World;

// How the player reaches the things of the own house: a tap on a chest or a worker walks next
// to it and opens its screen there; the telephone, the workshop pieces and the construction sign
// open at once. The tile context offers what the own tile stands next to. Only in the housing
// zone with a house record, and no tap is taken while an NPC screen is open. Main thread only.
class HouseTaps {
  public:
    // What a tap on the house hit.
    struct Hit {
        enum Kind { MAIN_CHEST, PHONE, ROOM_CHEST, WORKER, WORKSHOP } kind = MAIN_CHEST;
        int room = -1;
        Rect2i place;
        // Whether the player walks next to the place before it opens.
        bool walk = false;
    };
    // The first place of the house the tap on tile hits (the row above a place counts too).
    static std::optional<Hit> hit(const Json& house, Vec2i tile);
    // The house's context for the player's own tile ({} outside the house's layout).
    static TileContext context_for(const Json& house, Vec2i tile);
    // Whether the tile is on the place or on the row just above it.
    static bool hits(const Rect2i& place, Vec2i tile);

    explicit HouseTaps(World& world) : _world(world) {}

    // The world's tap on the house; true when the house took it.
    bool tap(Vec2i tile);
    // Walks next to the place and runs opener there (at once when already next to it, or when
    // no free tile around it can be reached).
    void walk_and_open(Rect2i place, std::function<void()> opener);
    // The per-frame step: once the walk has ended, opens what waits when the player stands
    // next to it; the pending open is cleared either way.
    void run_pending();
    void clear_pending() { _pending = {}; }
    bool pending() const { return static_cast<bool>(_pending.open); }
    const Rect2i& pending_rect() const { return _pending.rect; }
    // The world's context for the own tile.
    TileContext context(Vec2i tile) const;
    // Carries out the house keys of a context; true when it had one.
    bool press(const TileContext& c);
    // Opens the screen of a hit (the storage for a chest; the room and worker screens through
    // the world).
    void open(const Hit& hit);

  private:
    struct Pending {
        Rect2i rect;
        std::function<void()> open;
    };
    void _open_chest(const std::string& id);

    World& _world;
    Pending _pending;
};
