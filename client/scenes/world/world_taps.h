#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "client/scenes/world/placeholder_panel.h"
#include "client/scripts/zone_npc.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/core/node.h"

class CorpsePanel;
class GroundDrop;
class NpcPanel;
class World;
struct InputEvent;

// What a tap on an NPC, a corpse or an item lying on the ground leads to, beyond the tap's own
// order of priority (kept by the world screen): the way to an NPC and the one NPC screen that
// opens from it, the corpse window, the drag of a ground item, and the NPC and corpse actions
// deferred until a walk ends. Made by the world screen as its child; it drives the screen
// through the screen's walking, notice and NPC-screen members. Main thread only.
class WorldTaps : public Node {
  public:
    explicit WorldTaps(World& world);

    // Opens the NPC's screen when it can be talked to from the own tile; otherwise walks to the
    // reachable talk spot with the shortest path (the first one found on a tie) and opens it on
    // arrival; with none, the red notice "Não dá para chegar perto do NPC.".
    void talk_to(const ZoneNpc& npc);
    // Opens the NPC's screen as the one NPC screen (nothing while one is open): the shop for
    // a merchant or an id the map does not know, the conversation for the others.
    void open_shop(const std::string& npc_id);

    // Whether the corpse (CorpseEntry) lies within one tile of the own view.
    bool near_corpse(const Json& corpse) const;
    // Opens the corpse window now when near; otherwise walks onto its tile and opens it there.
    void open_corpse(const Json& corpse);
    // Opens the corpse window for that id, closing one that is open.
    void show_corpse(int64_t corpse_id);
    // The open corpse window, or null.
    CorpsePanel* corpse_panel() const;
    // Closes the corpse window when its corpse left the list or the player is two tiles away.
    void check_corpse_panel();

    // The ground-item drag: a primary press is noted; a motion past the tap slop from a press
    // on an item within one tile starts dragging it. True when it started a drag.
    bool ground_drag(const InputEvent& event);
    GroundDrop* ground_drop() const { return _drop; }

    // The deferred actions, each checked once after a walk: the NPC's screen when it can be
    // talked to from where the walk ended, the corpse window when the corpse is still there
    // and near.
    void run_pending_npc();
    void run_pending_corpse();
    const std::optional<ZoneNpc>& pending_npc() const { return _pending_npc; }
    int64_t pending_corpse() const { return _pending_corpse; }

    void ready() override;

  private:
    // Frees the conversation when it is still the NPC screen; false when it is not.
    bool _drop_conversation(NpcPanel* conversation);
    // Frees the conversation and opens the city screen in its place.
    void _replace_with_city(NpcPanel* conversation);
    // Frees the conversation and opens the service it asked for as the NPC screen.
    void _replace_conversation(NpcPanel* conversation, PlaceholderPanel::Screen screen,
                               const std::string& npc_id);

    World& _w;
    GroundDrop* _drop = nullptr;
    std::optional<ZoneNpc> _pending_npc;
    int64_t _pending_corpse = 0;
    CorpsePanel* _corpse_panel = nullptr;
    std::weak_ptr<void> _corpse_life;
    bool _dragging = false;
};
