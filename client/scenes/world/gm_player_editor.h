#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;
class NumberField;
class ScrollDropdown;
class VBoxContainer;

// A game master's editor of another player (usually a tester): every button is one chat
// command carried out on that player through "gm_player_command", and every reply, good or
// bad, is announced by `changed` so that the list behind reloads. The server keeps the copy
// that undoes the edits and decides what the game master may do, so no button is ever
// disabled. It has no `closed` signal: the corner button frees it, and a reply arriving
// after that changes nothing. Main thread only.
class GmPlayerEditor : public Control, public ScreenPanel {
  public:
    struct AttrName {
        std::string_view id;
        std::string_view name;
    };
    static constexpr std::array<AttrName, 5> ATTRS{{{"str", "Força"},
                                                    {"vit", "Vitalidade"},
                                                    {"def", "Defesa"},
                                                    {"spd", "Velocidade"},
                                                    {"int", "Inteligência"}}};
    static constexpr std::array<std::string_view, 5> RARITY_ARGS{"comum", "incomum", "raro",
                                                                 "epico", "lendario"};
    static constexpr std::array<int, 7> LEVEL_STEPS{-10, -5, -1, 1, 5, 10, 50};
    static constexpr std::array<int, 4> ATTR_STEPS{-10, -1, 1, 10};
    static constexpr size_t MAX_ITEMS = 200;
    static constexpr float OUTPUT_MIN_H = 30.0f;
    static constexpr size_t MAX_OUTPUT_BYTES = 600;
    static constexpr std::string_view HINT =
        "A primeira edição guarda uma cópia do personagem: Restaurar (na lista) volta tudo como "
        "era, inclusive a posição.";
    static constexpr std::string_view NO_ITEM = "Escolha um item.";

    // Opens the editor over the whole parent for a "gm_players" entry, adds it, returns it.
    static GmPlayerEditor* open(Node* parent, const Json& player);

    // The "/item" line: id, rarity word (grade held to 0..4), " +n" only above 0, quantity,
    // and " equipar" when the item goes straight onto the body.
    static std::string item_line(std::string_view item_id, int64_t grade, int64_t upgrade,
                                 int64_t qty, bool equip);

    // After every reply of a command, whatever its outcome.
    Signal<> changed;

    bool _close() override;

    // ---- What the editor shows (tests) ------------------------------------------------------
    const std::string& player_name() const { return _name; }
    std::string title_text() const;
    std::string output_text() const;
    Color output_color() const { return _output_color; }
    // The item ids of the choice list, in order.
    const std::vector<std::string>& item_ids() const { return _item_ids; }
    bool closing() const { return _closing; }
    // Sends one line as a button does (nothing for an empty one).
    void send(const std::string& line);
    // "Todas as perícias neste nível".
    void send_all_skills();

  protected:
    void exit_tree() override;

  private:
    void _build(const Json& player);
    Button* _button(Control* row, const std::string& text, std::function<std::string()> line,
                    const std::string& name = "");
    void _fill_items();
    std::string _item_command(bool equip);
    void _show_output(const std::string& text, Color color);
    Task<bool> _send(std::string line);
    Task<void> _send_alone(std::string line);
    Task<void> _all_skills(std::vector<std::string> lines);

    std::string _name;
    bool _closing = false;
    Label* _title = nullptr;
    Label* _output = nullptr;
    Color _output_color = UiKit::MUTED;

    NumberField* _level = nullptr;
    ScrollDropdown* _skill = nullptr;
    std::vector<std::string> _skill_ids;
    NumberField* _skill_level = nullptr;
    LineEdit* _search = nullptr;
    ScrollDropdown* _item = nullptr;
    std::vector<std::string> _item_ids;
    ScrollDropdown* _rarity = nullptr;
    NumberField* _upgrade = nullptr;
    NumberField* _qty = nullptr;
    NumberField* _cash = nullptr;
    ScrollDropdown* _zone = nullptr;
    std::vector<std::string> _zone_ids;
};
