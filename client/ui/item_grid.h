#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/color.h"
#include "engine/io/json.h"

class Button;
class Control;
class GridContainer;
class HBoxContainer;
class Label;
class Node;
class VBoxContainer;

// What several panels share to show owned items side by side: a grid of square slot cells
// filled from inventory rows (with tap and drag and drop between two grids of different
// sides), a titled scrolling column that holds such a grid, and a panel's title row with its
// close button. A library of class-level operations; it keeps no state.
class ItemGrid {
  public:
    ItemGrid() = delete;

    // The colour of the quantity badge.
    static constexpr Color QTY_COLOR = Color::from_rgba8(0xf0, 0xe8, 0xd8);
    static constexpr Color QTY_OUTLINE = Color::from_rgba8(0x0e, 0x0d, 0x10);
    // The most cells one grid shows, whatever the rows and capacity asked for.
    static constexpr int64_t MAX_CELLS = 1000;
    // The sides of the container grid and of the bag grid beside it.
    static constexpr std::string_view STORE = "store";
    static constexpr std::string_view BAG = "bag";

    using OnClick = std::function<void(int64_t inventory_id)>;
    using OnDrop = std::function<void(const Json& payload)>;

    // A column built by `column`: its title label (empty until the caller writes it), its
    // grid and the whole column.
    struct Column {
        Label* title = nullptr;
        GridContainer* grid = nullptr;
        VBoxContainer* column = nullptr;
    };
    // A title row built by `header`.
    struct Header {
        HBoxContainer* box = nullptr;
        Label* title = nullptr;
        Button* close = nullptr;
        Button* help = nullptr;  // nullptr without a help function
    };

    // Rebuilds the grid: one cell per row and empty cells up to `slots` (never hiding a row),
    // each `size` pixels square. A tap on a filled cell calls on_click with its inventory id;
    // with a `side`, filled cells drag their payload and every cell takes a payload of
    // another side when on_drop is given. The old cells are gone at once.
    static void fill(GridContainer* grid, const Json& rows, int64_t slots, float size,
                     OnClick on_click, std::string side = "", OnDrop on_drop = nullptr);
    // Names each cell by its place ("StoreCell%d"), so that a cell can be found again (drives,
    // tests), and keeps its icon from opening an item card: on a grid where a tap moves the
    // entry, the hover still shows the item.
    static void name_move_cells(GridContainer* grid, const char* prefix);
    // The drag payload of a row dropped from a grid of that side.
    static Json payload(const Json& row, std::string_view side);
    // Adds a titled column with a vertically scrolling grid of `columns` columns to parent.
    static Column column(Node* parent, int columns);
    // Adds a panel's title row to parent: the title as given (callers translate it), the help
    // button when on_help is given, and the close button, which runs on_close only.
    static Header header(Node* parent, std::string title, std::function<void()> on_close,
                         std::function<void()> on_help = nullptr);
};
