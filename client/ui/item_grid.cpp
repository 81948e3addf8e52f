/*
 * Fills slot grids from inventory rows and builds the titled column and title row that go around
 * them. A caller makes a column, then calls fill on its grid whenever the rows change, which
 * replaces all the cells. Taps report an inventory id, while a drag carries a small JSON payload
 * that the receiving grid checks by side before handing it to the drop function. The names given
 * by name_move_cells belong to the cells of the last fill, so it has to be called again after a
 * refill.
 */
#include "client/ui/item_grid.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/vbox_container.h"

namespace {

// A payload without a side reads as "", which differs from the side of any grid that tests drops,
// since those sides are not empty.
std::string side_of(const Json& payload) {
    return jstr(payload, "side", "");
}

}  // namespace

void ItemGrid::name_move_cells(GridContainer* grid, const char* prefix) {
    if (!grid) return;
    for (size_t i = 0; i < grid->child_count(); ++i) {
        Node* cell = grid->child(i);
        // The prefix is a pattern filled with the index from 0, so "StoreCell%d" names the first
        // cell "StoreCell0".
        cell->set_name(TextFormat::fill(prefix, static_cast<int64_t>(i)));
        // Looks at the direct children of the cell alone; the cast passes over those that are not
        // item icons, such as the quantity badge.
        for (const auto& c : cell->children())
            if (auto* icon = dynamic_cast<ItemInfo::Icon*>(c.get())) icon->tap_popup = false;
    }
}

Json ItemGrid::payload(const Json& row, std::string_view side) {
    return Json{{"inventory_id", jint(row, "id", 0)},
                {"item_id", jstr(row, "item_id")},
                {"qty", jint(row, "qty", 1)},
                {"side", std::string(side)}};
}

void ItemGrid::fill(GridContainer* grid, const Json& rows, int64_t slots, float size,
                    OnClick on_click, std::string side, OnDrop on_drop) {
    if (!grid) return;
    // Out of the grid at once, so a second fill in the same frame starts from nothing; freed
    // at the end of the frame, since the tap that asked for the refill may be a cell's own.
    std::vector<std::shared_ptr<Node>> gone;
    // Shared pointers keep the lambda below copyable, which unique ones would not.
    while (grid->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(grid->remove_child(grid->child(0))));
    // The function has an empty body on purpose: it exists to own the old cells until it is
    // destroyed.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});

    static const Json NO_ROWS = Json::array();
    const Json& list = rows.is_array() ? rows : NO_ROWS;
    // 30 slots and 12 rows give 30 cells, 18 of them empty; 10 slots and 12 rows give 12, so no
    // row is lost to a small capacity. Negative slots count as 0.
    int64_t count = std::max<int64_t>(std::max<int64_t>(slots, 0), int64_t(list.size()));
    // Rows beyond the cap get no cell; the log line is the sign that the grid was cut.
    if (count > MAX_CELLS) {
        Log::warn(TextFormat::fill("ItemGrid: %d células pedidas, mostrando %d", count, MAX_CELLS));
        count = MAX_CELLS;
    }
    // The cells' handlers outlive this call, so they share one heap copy of each function instead
    // of referring to the parameters.
    auto click = std::make_shared<OnClick>(std::move(on_click));
    auto drop = on_drop ? std::make_shared<OnDrop>(std::move(on_drop)) : nullptr;
    static const Json EMPTY_ROW = Json::object();

    for (int64_t i = 0; i < count; ++i) {
        const Json& given = size_t(i) < list.size() ? list[size_t(i)] : EMPTY_ROW;
        // A row that is not an object still takes its place, as an empty cell, so the rows after
        // it do not shift.
        const Json& row = given.is_object() ? given : EMPTY_ROW;
        const std::string item_id = jstr(row, "item_id");
        auto cell_owned = UiKit::slot(item_id, size);
        // The plain pointer is taken before ownership moves to the grid, and is used for the rest
        // of the loop body.
        PanelContainer* cell = cell_owned.get();
        cell->set_name("Cell");
        cell->set_custom_minimum_size({size, size});
        cell->set_mouse_filter(Control::MouseFilter::STOP);
        grid->add_child(std::move(cell_owned));
        const bool filled = !item_id.empty();

        // Without a side the cell neither drags nor takes drops. With one, an empty cell gets no
        // getter, so no drag starts there, yet it can still be a drop target.
        if (!side.empty()) {
            Control::DragGetter get = nullptr;
            if (filled) {
                // The payload is built now and captured by value, because row refers to the
                // caller's data, which may be gone when the drag starts.
                Json data = payload(row, side);
                get = [cell, data, item_id, size](Vec2) -> Json {
                    auto picture = GameData::instance().icon_rect(item_id, size);
                    picture->set_modulate(Color(1, 1, 1, 0.85f));
                    cell->set_drag_preview(std::move(picture));
                    return data;
                };
            }
            Control::DropTester can = nullptr;
            Control::DropHandler put = nullptr;
            if (drop) {
                // A grid of side "bag" takes a payload from "store" and refuses one from "bag", so
                // dropping an entry back on its own grid does nothing.
                can = [side](Vec2, const Json& data) {
                    return data.is_object() && side_of(data) != side;
                };
                put = [drop](Vec2, const Json& data) { (*drop)(data); };
            }
            cell->set_drag_forwarding(std::move(get), std::move(can), std::move(put));
        }
        if (!filled) continue;

        const int64_t qty = jint(row, "qty", 1);
        if (qty > 1) {
            auto badge = UiKit::label(TextFormat::fill("%d", qty), 7, QTY_COLOR);
            badge->set_name("Qty");
            badge->set_auto_translate(false);
            badge->set_outline(3, QTY_OUTLINE);
            badge->set_horizontal_alignment(HAlign::RIGHT);
            badge->set_vertical_alignment(VAlign::BOTTOM);
            // The badge lies on the cell and must not take the pointer, or taps on the number
            // would miss the cell.
            badge->set_mouse_filter(Control::MouseFilter::IGNORE);
            cell->add_child(std::move(badge));
        }
        const int64_t inventory_id = jint(row, "id", 0);
        cell->gui_input.connect(cell, [cell, click, inventory_id](const InputEvent& e) {
            // The tap counts on release of the left button and only with the pointer still over
            // the cell, so sliding off before letting go cancels it.
            if (e.kind != InputEvent::Kind::MOUSE_BUTTON || e.pressed ||
                e.button != MouseButton::LEFT || !cell->has_point(e.position))
                return;
            if (*click) (*click)(inventory_id);
        });
    }
}

ItemGrid::Column ItemGrid::column(Node* parent, int columns) {
    Column out;
    // All pointers in the result are null here, so a caller that may pass no parent tests them
    // before use.
    if (!parent) return out;
    auto* col = static_cast<VBoxContainer*>(parent->add_child(UiKit::vbox(3)));
    col->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    col->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    auto title = UiKit::label("", 10, UiKit::GOLD);
    title->set_name("ColumnTitle");
    out.title = static_cast<Label*>(col->add_child(std::move(title)));
    auto* scroll = col->add<ScrollArea>();
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    scroll->set_custom_minimum_size({0, 130});
    scroll->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    scroll->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    // A column count of 0 or less is raised to 1.
    out.grid = scroll->add<GridContainer>(std::max(1, columns));
    out.grid->set_separation(3, 3);
    out.column = col;
    return out;
}

ItemGrid::Header ItemGrid::header(Node* parent, std::string title, std::function<void()> on_close,
                                  std::function<void()> on_help) {
    Header out;
    if (!parent) return out;
    auto* box = static_cast<HBoxContainer*>(parent->add_child(UiKit::hbox(6)));
    box->set_name("Header");
    auto label = UiKit::label(std::move(title), 12, UiKit::GOLD);
    label->set_name("HeaderTitle");
    label->set_auto_translate(false);
    label->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    label->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    out.title = static_cast<Label*>(box->add_child(std::move(label)));
    // Added before the close button, so it stands between the title and that button.
    if (on_help) {
        out.help = static_cast<Button*>(box->add_child(UiKit::help_button()));
        out.help->pressed.connect(box, std::move(on_help));
    }
    out.close = static_cast<Button*>(box->add_child(UiKit::close_button()));
    // The box is the receiver of both connections. Without on_close the button is still made and
    // returned, so the caller can connect its own handler.
    if (on_close) out.close->pressed.connect(box, std::move(on_close));
    out.box = box;
    return out;
}
