#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/panel_container.h"

class GridContainer;
class ItemCell;
class Label;
class ScrollArea;
struct InputEvent;

// The side bar's compact bag: every bag row as a cell in five columns, blank cells up to the
// bag's capacity, under a "Mochila n/m" title. A tap on an item opens its card with the bag's
// actions; items dropped on it from a corpse, the equipment, a quick slot or the ground come
// into the bag. It never reorders the bag. It redraws at most once a frame, from the inventory
// pushes. Main thread only.
class BagMini : public PanelContainer {
  public:
    static constexpr int COLS = 5;
    static constexpr int GAP = 3;
    static constexpr int MIN_CELL = 22;
    static constexpr int MAX_CELL = 64;
    // The capacity the profile gives when it names none.
    static constexpr int64_t DEFAULT_SLOTS = 20;
    // A hostile capacity or inventory builds no more cells than this.
    static constexpr int64_t MAX_CELLS = 200;

    BagMini();

    // A left release that no item takes (title, frame, blank cell): the world opens the bag.
    Signal<> item_pressed;
    // "Atalho" of an item card: the item goes into a quick slot.
    Signal<std::string> shortcut_requested;
    // A quick slot dragged onto the bag: that slot is emptied.
    Signal<int> quick_cleared;

    // The cell side for a width the widget lives in: what the frame and margins leave, in five
    // columns, kept between MIN_CELL and MAX_CELL.
    static int cell_for(float width, float frame_w);
    // How many cells a capacity and a row count give.
    static int64_t cell_count(int64_t capacity, int64_t rows);
    // What the widget takes, and what a drop of it does.
    static bool accepts(const Json& payload);
    void drop(const Json& payload);

    // Queues a rendering for the end of the frame (one at most).
    void queue_render();
    void render();

    Label* title() const { return _title; }
    const std::vector<ItemCell*>& cells() const { return _cells; }
    int cell_side() const { return _cell; }
    bool render_queued() const { return _queued; }
    int64_t kit_id() const { return _kit_id; }
    int renders() const { return _renders; }

    void enter_tree() override;
    bool can_drop_data(Vec2 at, const Json& payload) override;
    void drop_data(Vec2 at, const Json& payload) override;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    int _wanted_cell() const;
    void _on_size_or_shown();

    Label* _title = nullptr;
    ScrollArea* _scroll = nullptr;
    GridContainer* _grid = nullptr;
    std::vector<ItemCell*> _cells;
    int _cell = 0;
    int64_t _kit_id = -1;
    bool _queued = false;
    bool _started = false;
    int _renders = 0;
};
