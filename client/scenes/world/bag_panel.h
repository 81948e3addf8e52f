#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/scenes/world/quick_slots.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class BagSlot;
class Button;
class Doll;
class GridContainer;
class ItemCell;
class Label;
class LineEdit;
class Node;
class ScrollArea;
class TapDetect;
class Texture;
class VBoxContainer;
struct InputEvent;

// The screen of everything the character carries and wears: a doll of twelve equipment slots,
// the five quick slots, and the bag's items in a grid with category filters and a search. Taps
// open item cards with the actions that fit; items move between bag, doll, quick slots and the
// ground by drag and drop. Every change is a realtime request: the bag changes nothing itself
// and redraws from the inventory and profile pushes that answer it, at most once a frame.
//
// The class-level functions build what the HUD's item views, the corpse window and the
// abilities panel share with the bag: the item cell, the action list of an item, the double-tap
// action, the discard button and its confirmation, the story-text viewer, tap handling and the
// drag previews and tests (see DragPayload). Main thread only.
class BagPanel : public Control, public ScreenPanel {
  public:
    static constexpr int CELL = 44;
    static constexpr int DOLL_COLS = 4;
    static constexpr int DOLL_ROWS = 3;
    static constexpr int PHONE_DOLL_COLS = 3;
    static constexpr int PHONE_DOLL_ROWS = 4;
    static constexpr Vec2 DOLL_STEP{52, 57};
    static constexpr int PHONE_MIN_CELL = 26;
    static constexpr int PHONE_QUICK_MIN_H = 46;
    static constexpr int QUICK_MAX_H = 70;
    static constexpr int PHONE_LABELS_H = 56;
    static constexpr double PHONE_LEFT_RATIO = 1.3;
    static constexpr int GRID_GAP = 3;
    static constexpr int FRAME_MARGIN = 14;
    // The capacity a fit sizes for when the profile gives none.
    static constexpr int FIT_CAPACITY = 20;
    // Canvas layers of the discard question and the story-text viewer.
    static constexpr int DISCARD_LAYER = 95;
    static constexpr int EXAMINE_LAYER = 110;
    static constexpr std::string_view TRASH_ICON = "client/assets/ui/icons/btn_lixeira.png";
    static constexpr std::string_view KIT_PREFIX = "kit_reparo";

    struct EquipSlot {
        std::string_view id;
        std::string_view caption;
        int col;
        int row;
    };
    static constexpr std::array<EquipSlot, 12> EQUIP_SLOTS{{
        {"mochila", "Mochila", 0, 0},
        {"cabeca", "Capacete", 1, 0},
        {"rosto", "Máscara", 2, 0},
        {"ferramenta", "Ferramenta", 3, 0},
        {"maos", "Luvas", 0, 1},
        {"tronco", "Armadura", 1, 1},
        {"escudo", "Mão esq.", 2, 1},
        {"mao", "Mão dir.", 3, 1},
        {"luz", "Tocha", 0, 2},
        {"pes", "Botas", 1, 2},
        {"municao", "Munição", 2, 2},
        {"colete", "Colete", 3, 2},
    }};

    struct Filter {
        std::string_view caption;
        std::array<std::string_view, 7> categories;  // "" past the end; none at all: every item
    };
    static constexpr std::array<Filter, 6> FILTERS{{
        {"Todos", {}},
        {"Armas", {"weapon", "ammo"}},
        {"Armaduras", {"armor", "backpack"}},
        {"Ferram.", {"tool"}},
        {"Consum.", {"food", "consumable"}},
        {"Materiais",
         {"raw", "refined", "component", "container", "ingredient", "construction", "furniture"}},
    }};

    using QuickItems = std::shared_ptr<QuickSlots::Items>;

    // Builds the bag into parent with the caller's five quick-slot ids (edited in place; a
    // list of its own without one) and side ("game" docked, "" full screen), and returns it.
    static BagPanel* open(Control* parent, QuickItems quick_items = nullptr,
                          const std::string& side = "");

    Signal<> closed;
    // "Atalho" on something eaten or used.
    Signal<std::string> shortcut_requested;
    // A quick slot was set, swapped or cleared ("") inside the bag.
    Signal<int, std::string> quick_changed;

    // Redraws the quick slots from the shared list while the bag is on screen.
    void refresh_quick();
    // Emits closed and frees the panel (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

    // ---- Shared item functions (bag_panel_items.cpp) ---------------------------------------

    // A cell px square for an inventory row and its item (both empty: a blank cell). The
    // caller sets on_tap and on_drop and may replace accepts.
    static std::unique_ptr<ItemCell> make_cell(const Json& row, const Json& it, int px);
    // Routes a pointer event of a cell or slot to its tap and direct actions. True when it
    // took the event.
    static bool handle_click(Control* control, InputEvent& event, TapDetect& taps,
                             const std::function<void()>& on_tap,
                             const std::function<void()>& on_direct);
    // The double-tap action of an item: equip, use, or nothing.
    static void direct(const Json& row, const Json& it);
    // Whether the item has a double-tap action at all.
    static bool has_direct(const Json& row, const Json& it);
    // The item card's action buttons; kit_id is the bag's repair kit (-1: none).
    static std::unique_ptr<Control> item_actions(const Json& row, const Json& it, int64_t kit_id,
                                                 std::function<void(std::string)> on_shortcut);
    // The texts of item_actions' buttons in their order (what the card will offer).
    static std::vector<std::string> action_texts(const Json& row, const Json& it, int64_t kit_id);
    // Shows the story texts of a story item page by page; nothing without texts.
    static void examine(const std::string& item_id);
    // The story pages of an item (empty without texts).
    static Json story_pages(const std::string& item_id);
    // The discard button for the item card's corner, or nullptr for rows not loose in the bag.
    static std::unique_ptr<Control> trash_button(Node* host, const Json& row, const Json& it);
    // Asks before discarding: one unit, or one or all of a stack.
    static Control* confirm_discard(Node* host, const Json& row, const Json& it);
    // A 32 x 32 picture of the texture, centred on the pointer.
    static std::unique_ptr<Control> drag_preview(std::shared_ptr<Texture> texture);
    static bool is_slot_drag(const Json& payload);
    static bool quick_accepts(const Json& payload);
    static bool fits(std::string_view slot_id, const Json& payload);
    // A row that is worn down: it has a durability below its item's maximum.
    static bool worn(const Json& row, const Json& it);

    // ---- Rules of the screen, open to tests --------------------------------------------------

    // "Mochila %d/%d" (or "Mochila" without a capacity) and whether the bag is full.
    static std::string title_text(int64_t rows, int64_t capacity);
    static bool full(int64_t rows, int64_t capacity);
    // Whether a category is shown under a filter.
    static bool filter_shows(size_t filter, std::string_view category);
    // Docked on a wide screen: the quick side, the doll step and the grid's cell and columns for
    // a column width w (left), wr (right), a usable height h and a capacity.
    struct WideFit {
        int quick = 0;
        int step = 0;
        int cell = CELL;
        int cols = 3;
    };
    static WideFit wide_fit(float w, float wr, float h, int capacity);
    // Docked on a phone: the grid's cell and columns for its width and height, and whether it
    // must scroll.
    struct PhoneGridFit {
        int cell = CELL;
        int cols = 3;
        bool scrolls = false;
    };
    static PhoneGridFit phone_grid_fit(float width, float height, int capacity);
    static int _cell_for(float width, int cols, int gap);

    // ---- What is shown (tests and the drive roads read it) ----------------------------------

    Label* title() const { return _title; }
    BagSlot* doll_slot(std::string_view id) const;
    BagSlot* quick_slot(int n) const;
    const std::vector<ItemCell*>& cells() const { return _cells; }
    ScrollArea* grid_scroll() const { return _scroll; }
    int cell_size() const { return _cell; }
    int columns() const { return _cols; }
    int64_t kit_id() const { return _kit_id; }
    size_t filter() const { return _filter; }
    void set_filter(size_t index);
    void set_search(const std::string& text);
    const std::string& side() const { return _side; }
    bool phone() const { return _phone; }
    const QuickItems& quick_items() const { return _quick; }
    // The refresh asked for and not yet run.
    bool refresh_queued() const { return _refresh_queued; }
    // Runs a refresh now (the coalesced one runs at the end of the frame).
    void refresh();

  private:
    void _build();
    void _build_doll(VBoxContainer* col);
    void _build_quick(VBoxContainer* col);
    void _queue_refresh();
    void _queue_fit();
    void _fit();
    void _fit_wide();
    void _fit_phone();
    void _place_doll(Vec2 step, int cols);
    void _render_grid();
    void _weapon_caption();
    void _on_stats();
    bool _on_screen() const;
    // What the doll slot holds ("" when nothing) and the row its card shows.
    std::string _worn_in(std::string_view slot) const;
    Json _row_for(std::string_view slot) const;
    void _tap_doll(BagSlot* slot);
    void _tap_quick(int n);
    void _use_quick(int n);
    void _drop_quick(int n, const Json& payload);
    void _set_quick(int n, const std::string& item_id);
    void _drop_on_grid(const Json& payload);
    int64_t _capacity() const;
    Rect2 _near(Control* c) const;

    QuickItems _quick;
    std::string _side;
    bool _phone = false;
    bool _closing = false;
    std::map<std::string, BagSlot*, std::less<>> _doll_slots;
    std::array<BagSlot*, QuickSlots::COUNT> _quick_slots{};
    Doll* _doll = nullptr;
    Control* _doll_frame = nullptr;
    Control* _body = nullptr;
    VBoxContainer* _left = nullptr;
    Control* _quick_gap = nullptr;
    GridContainer* _grid = nullptr;
    ScrollArea* _scroll = nullptr;
    LineEdit* _search = nullptr;
    std::vector<Button*> _filter_buttons;
    std::vector<ItemCell*> _cells;
    Label* _title = nullptr;
    Label* _cash = nullptr;
    int _cell = CELL;
    int _cols = 3;
    size_t _filter = 0;
    Json _inventory = Json::array();
    int64_t _kit_id = -1;
    bool _refresh_queued = false;
    bool _fit_queued = false;
    float _last_body_h = -1;
};
