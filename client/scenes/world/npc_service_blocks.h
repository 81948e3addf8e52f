#pragma once
#include <cstdint>
#include <string>

#include "engine/io/json.h"

class Button;
class Label;
class NpcPanel;
class VBoxContainer;

// The NPC conversation's blocks that act at once or only inform: healing, blessings, the
// attribute respec, repairs, the dropship, the field missions, the island tutorial, the tower and
// its elevator, the story button, the city guide lines and the city text. Every action goes out
// as NPC_ACTION and the server answers with its own pushes: the panel decides no rule, it shows
// prices from the tables and the player's state and refreshes them on each new stats, profile
// and system notice. Lives as long as its panel; main thread only.
class NpcServiceBlocks {
  public:
    // The tower has five sectors of twenty floors; sector k is the zone "torre_<k>".
    static constexpr int TOWER_SECTORS = 5;
    static constexpr int FLOORS_PER_SECTOR = 20;

    explicit NpcServiceBlocks(NpcPanel& panel) : _panel(panel) {}

    // "grátis" for an amount of 0 or less and for everything in the sandbox, else the money
    // text of the amount.
    static std::string price_text(int64_t amount);
    // The dropship band for a level: the last band whose [min, max) holds it, else the first;
    // at or beyond the last band's max, the last. An empty record without bands.
    static const Json& dropship_band(const Json& bands, int64_t level);
    // How many tower sectors (0 to 5) the story has opened.
    static int tower_sectors_open();

    // The gold story button when the current story step talks to or takes a delivery at this
    // NPC's kind; nothing otherwise.
    void add_story_button(VBoxContainer* body);
    // Adds the block of a service this class builds; false for any other id.
    bool add(const std::string& id, VBoxContainer* body);
    // Starts following the system notices, stats and profile (and the tutorial and field
    // records when those blocks exist).
    void listen();
    // Redraws the heal, respec and repair buttons from the latest stats and profile.
    void refresh_prices();

  private:
    Button* _action_button(VBoxContainer* body, const std::string& name, std::string text,
                           std::string action, std::string arg = "");
    void _add_blessings(VBoxContainer* body);
    void _add_dropship(VBoxContainer* body);
    void _add_elevator(VBoxContainer* body);
    void _add_guide(VBoxContainer* body);
    void _add_city_text(VBoxContainer* body);
    void _refresh_tutorial();
    void _refresh_field();

    NpcPanel& _panel;
    Button* _heal = nullptr;
    Button* _respec = nullptr;
    Button* _repair = nullptr;
    Label* _tutorial = nullptr;
    VBoxContainer* _field = nullptr;
};
