#pragma once

// Which of the world screen's panels hold the player's input. The screen fills in what is open
// each frame and asks before it walks, offers the tile's action, opens the chat or the zone map,
// or passes keys 1-5 and taps to the world. The bag is the one panel the player may walk with;
// the quest log leaves Enter to the chat. Plain rules, no state of its own.
class PanelGate {
  public:
    struct Open {
        bool world_map = false;
        bool gm = false;
        bool bag = false;
        bool character = false;
        bool craft = false;
        bool settings = false;
        bool quest_log = false;
        bool library = false;
        bool npc = false;
        bool abilities = false;
        bool friends = false;
        bool trade = false;
    };

    explicit PanelGate(const Open& open) : _o(open) {}

    // A panel covers the game: the direction input is dropped.
    bool blocks_walking() const;
    // The action bar's context button is held.
    bool blocks_context() const;
    // Enter may open the chat.
    bool allows_chat() const;
    // M may open the zone map.
    bool allows_zone_map() const;
    // Keys 1-5 and taps on the world reach it.
    bool allows_world_input() const;

    const Open& open() const { return _o; }

  private:
    Open _o;
};
