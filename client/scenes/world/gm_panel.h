#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class GmEventsTab;
class GmPlayersTab;
class GridContainer;
class Label;
class LineEdit;
class NumberField;
class ScrollArea;
class ScrollDropdown;
class TabContainer;
class VBoxContainer;

// The tools of game masters and testers. Almost every tool is a chat command: a "/" line sent
// through the zone match as the player's own chat, which the server checks, carries out and
// answers with system messages. The panel holds no rights of its own: a button is enabled
// only when the server's status lists its command as available now, every answer comes back
// as a system message shown in the output line, and a refused command reads as the server
// wrote it. The status is fixed for the life of the panel; opening it again asks anew.
// Main thread only.
class GmPanel : public Control, public ScreenPanel {
  public:
    // The rarity words of the "/item" command by grade 0 to 4.
    static constexpr std::array<std::string_view, 5> RARITY_ARGS{"comum", "incomum", "raro",
                                                                 "epico", "lendario"};
    static constexpr std::array<int, 6> STEPS_LEVEL{-100, -10, -5, 5, 10, 100};
    static constexpr std::array<int, 6> STEPS_SMALL{-10, -5, -1, 1, 5, 10};
    struct AttrName {
        std::string_view id;
        std::string_view name;
    };
    static constexpr std::array<AttrName, 5> ATTR_NAMES{{{"str", "Força (Str)"},
                                                         {"vit", "Vitalidade (Vit)"},
                                                         {"def", "Defesa (Def)"},
                                                         {"spd", "Velocidade (Spd)"},
                                                         {"int", "Inteligência (Int)"}}};
    static constexpr std::string_view HINT =
        "Todos os botões também podem ser digitados no chat (ex.: /nivel +10, /item katana_liga "
        "lendario +5).";
    static constexpr std::string_view NO_ITEM = "Escolha um item na lista.";
    // The item grid: square buttons, the width one column takes, and the columns it keeps at
    // least and has before its first sizing.
    static constexpr float ITEM_SIZE = 30.0f;
    static constexpr float ITEM_PITCH = 33.0f;
    static constexpr int MIN_ITEM_COLUMNS = 4;
    static constexpr int FIRST_ITEM_COLUMNS = 10;
    static constexpr float OUTPUT_MIN_H = 30.0f;
    // Longest server text the output line shows.
    static constexpr size_t MAX_OUTPUT_BYTES = 600;

    // Creates the panel over the whole parent from a "gm_status" reply, adds it and returns it.
    static GmPanel* open(Node* parent, const Json& status);

    // The item grid's columns for a width: one per ITEM_PITCH, never fewer than
    // MIN_ITEM_COLUMNS.
    static int item_columns(float width);
    // A step with its sign always written ("+5", "-100").
    static std::string signed_step(int64_t step);
    // The "/item" line: id, rarity word of the grade (held to 0..4), " +upgrade" only above 0,
    // then the quantity.
    static std::string item_line(std::string_view item_id, int64_t grade, int64_t upgrade,
                                 int64_t qty);

    // Emitted when the panel closes; it frees itself right after.
    Signal<> closed;
    // A city tool changed the city (the world screen reloads the plots).
    Signal<> city_changed;

    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

    // ---- What the panel shows (tests) -------------------------------------------------------
    bool is_game_master() const { return _gm; }
    bool in_sandbox() const { return _sandbox; }
    bool is_available(std::string_view command) const;
    std::string title_text() const;
    Color title_color() const { return _title_color; }
    std::string output_text() const;
    Color output_color() const { return _output_color; }
    TabContainer* tabs() const { return _tabs; }
    // The names of the tab pages, in order.
    std::vector<std::string> tab_names() const;
    // Shows the page of that name (false when there is none).
    bool show_tab(std::string_view name);
    GridContainer* item_grid() const { return _grid; }
    const std::string& chosen_item() const { return _item; }
    // Chooses the item as its grid button does.
    void choose_item(const std::string& item_id);
    // The ids the grid shows, in order.
    const std::vector<std::string>& grid_items() const { return _grid_ids; }
    // Every command button with the command it belongs to.
    struct CommandButton {
        Button* button = nullptr;
        std::string command;
    };
    const std::vector<CommandButton>& command_buttons() const { return _commands; }
    bool closing() const { return _closing; }
    // The players tab (game masters only, else null) and the events tab.
    GmPlayersTab* players_tab() const { return _players; }
    GmEventsTab* events_tab() const { return _events; }

  protected:
    void exit_tree() override;

  private:
    using LineOf = std::function<std::string()>;

    void _build(const Json& status);
    void _header(VBoxContainer* column);
    void _tab_row(VBoxContainer* column);
    VBoxContainer* _page(const std::string& name);
    void _character_tab();
    void _items_tab();
    void _world_tab();
    void _players_tab();
    void _events_tab();
    // A command button in the row: enabled when the command is available; a press sends the
    // line that `line` builds (nothing for an empty one).
    Button* _command(Control* row, const std::string& text, const std::string& command, LineOf line,
                     const std::string& name = "");
    void _send(const std::string& line);
    void _show_output(const std::string& text, Color color);
    void _fill_grid();
    void _fit_grid_columns();
    void _show_tab(int index);

    std::set<std::string> _available;
    bool _gm = false;
    bool _sandbox = false;
    bool _closing = false;
    Label* _title = nullptr;
    Color _title_color = UiKit::RED;
    Label* _output = nullptr;
    Color _output_color = UiKit::MUTED;
    TabContainer* _tabs = nullptr;
    std::vector<Button*> _tab_buttons;
    std::vector<CommandButton> _commands;

    // Personagem.
    NumberField* _hp = nullptr;
    NumberField* _level = nullptr;
    ScrollDropdown* _skill = nullptr;
    std::vector<std::string> _skill_ids;
    NumberField* _skill_level = nullptr;
    NumberField* _cash = nullptr;

    // Itens.
    ScrollDropdown* _type = nullptr;
    std::vector<std::string> _type_ids;  // "" first: every type
    LineEdit* _search = nullptr;
    Label* _item_label = nullptr;
    ScrollDropdown* _rarity = nullptr;
    NumberField* _upgrade = nullptr;
    NumberField* _qty = nullptr;
    ScrollArea* _grid_area = nullptr;
    GridContainer* _grid = nullptr;
    std::vector<std::string> _grid_ids;
    std::string _item;

    // Mundo.
    ScrollDropdown* _zone = nullptr;
    std::vector<std::string> _zone_ids;
    NumberField* _tier = nullptr;
    ScrollDropdown* _creature = nullptr;
    std::vector<std::string> _creature_ids;
    NumberField* _count = nullptr;

    GmPlayersTab* _players = nullptr;
    GmEventsTab* _events = nullptr;
};
