#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class FlowContainer;
class GridContainer;
class HBoxContainer;
class Label;
class LineEdit;
class ProgressBar;
class ScrollArea;
class VBoxContainer;
struct InputEvent;

// The full-screen panel of the production stations of one city building: the recipes of the
// chosen station by tier and item group, with a tier stepper, a search and a filter for what
// the bag supplies now; material chips that count the bag; the craft under way with its cancel;
// and, while open, a notice for every finished item. The station "workshop" adds the modes
// repair, forge and upgrade, and a profession's station a box for its production tool.
//
// The server runs every craft: the panel only sends intentions through Net and redraws from
// the pushes (progress, finished items, bag, profile, system texts). Main thread only.
class CraftPanel : public Control, public ScreenPanel {
  public:
    static constexpr std::array<std::string_view, 5> RARITY_NAMES{"Comum", "Incomum", "Raro",
                                                                  "Épico", "Lendário"};
    static constexpr std::array<Color, 5> RARITY_COLORS{
        Color::from_rgba8(0xe8, 0xe4, 0xdc), Color::from_rgba8(0x5f, 0xbf, 0x4a),
        Color::from_rgba8(0x5a, 0xa0, 0xe0), Color::from_rgba8(0xb0, 0x70, 0xe0),
        Color::from_rgba8(0xe0, 0xa9, 0x3a)};
    static constexpr std::array<std::string_view, 6> TIERS{"Todos", "T1", "T2", "T3", "T4", "T5"};
    struct Group {
        std::string_view id;
        std::string_view label;
    };
    static constexpr std::array<Group, 9> GROUPS{{{"todos", "Todos"},
                                                  {"armas", "Armas"},
                                                  {"armaduras", "Armaduras"},
                                                  {"municao", "Munição"},
                                                  {"comidas", "Comidas"},
                                                  {"consumiveis", "Consumíveis"},
                                                  {"ferramentas", "Ferramentas"},
                                                  {"materiais", "Materiais"},
                                                  {"moveis", "Móveis"}}};
    static constexpr float CARD_MIN_W = 230.0f;
    static constexpr int MAX_COLS = 4;
    // Most cards a row of the repair and upgrade lists holds.
    static constexpr int OWNED_MAX_COLS = 2;
    static constexpr std::string_view TUTORIAL_ZONE = "ilha_tutorial";
    static constexpr std::string_view WORKSHOP = "workshop";
    static constexpr int64_t DEFAULT_MAX_LEVEL = 10;
    // Bound of every count, time and durability taken from a push.
    static constexpr int64_t BIG = 1'000'000'000'000;
    // Longest item name the progress row shows before its ellipsis.
    static constexpr float PROGRESS_NAME_W = 150.0f;

    static CraftPanel* open(Control* parent, const std::string& service);

    // The item group of an item, an id of GROUPS other than "todos".
    static std::string group_of(const Json& item);
    // Whether the item is a profession's production tool (made only through the tool box).
    static bool _is_production_tool(const Json& item);
    // How many times the recipe can be made from these bag counts (0 without inputs or with an
    // input of no quantity).
    static int64_t times_from(const Json& recipe, const std::map<std::string, int64_t>& bag);
    // Card columns for a list area of that width.
    static int columns_for(float width);
    // The progress counter of a craft state, "count - left + 1 / count".
    static std::string counter_text(const Json& state);
    // The finished-item notice and its colour.
    static std::pair<std::string, Color> crafted_notice(const Json& crafted);
    // Colour of a durability bar: red below a third, gold below two thirds, green above.
    static Color durability_color(int64_t now, int64_t max);
    // What reaching that upgrade level adds, "" when nothing to tell.
    static std::string upgrade_gain(int64_t target, std::string_view category);
    // The bag count of a material for upgrading `row`, the row itself left out.
    static int64_t upgrade_material_count(const std::string& material, const Json& row,
                                          const std::map<std::string, int64_t>& bag);

    Signal<> closed;

    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }
    bool offers_help() const override { return true; }
    bool _has_help() override;
    void _on_help() override;

    // Selections a player makes (the tabs, mode buttons, steppers and toggles call them).
    void select_station(size_t index);
    void set_mode(const std::string& mode);
    void step_tier(int delta);
    void set_group(const std::string& group);
    void set_only_craftable(bool on);

    // Redraws the list of the current mode (and the tool box).
    void redraw();

    // What is shown now (tests).
    const std::vector<Json>& stations() const { return _stations; }
    const std::string& mode() const { return _mode; }
    const std::string& group() const { return _group; }
    int tier() const { return _tier; }
    int columns() const { return _cols; }
    const std::string& guide_id() const { return _guide_id; }
    Label* title() const { return _title; }
    Label* level_label() const { return _level; }
    Label* mode_level() const { return _mode_level; }
    Label* progress_name() const { return _progress_name; }
    Label* progress_counter() const { return _counter; }
    ProgressBar* progress_bar() const { return _bar; }
    Button* cancel_button() const { return _cancel; }
    HBoxContainer* tabs() const { return _tabs; }
    HBoxContainer* mode_row() const { return _mode_row; }
    HBoxContainer* filter_row() const { return _filters; }
    FlowContainer* group_bar() const { return _groups; }
    VBoxContainer* list() const { return _list; }
    HBoxContainer* tool_box() const { return _tool_box; }
    LineEdit* search() const { return _search; }
    int64_t bag_count(const std::string& item_id) const;

  private:
    void _build();
    void _reload_bag();
    void _recount();
    void _on_craft_state(const Json& state);
    void _on_crafted(const Json& notice);
    void _on_system(bool ok, const std::string& text);
    void _on_key(const InputEvent& e);
    void _ask_first_time();
    void process(double delta) override;
    void _update_progress();

    const Json* _station() const;
    // The recipes of the station offered in this zone, production tools left out.
    std::vector<const Json*> _recipes() const;
    std::vector<std::string> _groups_present() const;
    void _refresh_groups();
    void _apply_mode();
    bool _too_hard(const Json& recipe, const std::string& skill) const;
    std::string _recipe_skill(const Json& recipe) const;
    static int64_t _trade_level(std::string_view skill);

    void _draw_craft();
    void _draw_card(GridContainer* grid, const Json& recipe);
    void _draw_repair();
    void _draw_upgrade();
    void _draw_tool_box();
    // Tier bars with their card grids, cards in the given order.
    template <class Row, class Draw>
    void _draw_tiers(const std::vector<Row>& rows, int cols, Draw&& draw);
    GridContainer* _tier_bar(int64_t tier, size_t count, int cols);
    void _muted(const std::string& text);
    std::unique_ptr<HBoxContainer> _chip(const std::string& item_id, int64_t have, int64_t need);
    void _on_list_resized();

    std::vector<Json> _stations;
    size_t _selected = 0;
    std::string _guide_id;
    std::string _mode = "craft";
    int _tier = 0;
    std::string _group = "todos";
    bool _only = false;
    std::map<std::string, int64_t> _bag;
    Json _state = Json::object();
    int64_t _state_at_ms = 0;
    int _cols = 1;
    bool _closing = false;
    bool _resize_queued = false;

    Label* _title = nullptr;
    Label* _level = nullptr;
    HBoxContainer* _tool_box = nullptr;
    HBoxContainer* _tabs = nullptr;
    Label* _progress_name = nullptr;
    Label* _counter = nullptr;
    ProgressBar* _bar = nullptr;
    Button* _cancel = nullptr;
    HBoxContainer* _mode_row = nullptr;
    std::map<std::string, Button*> _mode_buttons;
    Label* _mode_level = nullptr;
    HBoxContainer* _filters = nullptr;
    Label* _tier_label = nullptr;
    LineEdit* _search = nullptr;
    Button* _only_button = nullptr;
    FlowContainer* _groups = nullptr;
    std::map<std::string, Button*> _group_buttons;
    ScrollArea* _scroll = nullptr;
    VBoxContainer* _list = nullptr;
};

template <class Row, class Draw>
void CraftPanel::_draw_tiers(const std::vector<Row>& rows, int cols, Draw&& draw) {
    std::map<int64_t, std::vector<const Row*>> by_tier;
    for (const Row& r : rows)
        by_tier[r.tier].push_back(&r);
    for (const auto& [tier, list] : by_tier) {
        GridContainer* grid = _tier_bar(tier, list.size(), cols);
        for (const Row* r : list)
            draw(grid, *r);
    }
}
