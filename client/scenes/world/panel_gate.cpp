#include "client/scenes/world/panel_gate.h"

bool PanelGate::blocks_walking() const {
    return _o.world_map || _o.gm || _o.character || _o.craft || _o.settings || _o.quest_log ||
           _o.library || _o.npc || _o.abilities || _o.friends || _o.trade;
}

bool PanelGate::blocks_context() const {
    return blocks_walking() || _o.bag;
}

bool PanelGate::allows_chat() const {
    // The bag's search field and the panels that take typed text keep Enter; the quest log,
    // the friends list and a trade leave it to the chat.
    return !(_o.world_map || _o.gm || _o.bag || _o.character || _o.craft || _o.settings || _o.npc ||
             _o.library);
}

bool PanelGate::allows_zone_map() const {
    return !_o.npc;
}

bool PanelGate::allows_world_input() const {
    // The abilities panel is dragged onto the action bar, whose keys stay live under it.
    return !(_o.world_map || _o.gm || _o.bag || _o.character || _o.craft || _o.settings ||
             _o.quest_log || _o.library || _o.npc || _o.friends || _o.trade);
}
