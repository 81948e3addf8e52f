#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/ui/button.h"

class OverlayLayer;
class ScrollArea;

// A button that stands for a drop-down list of text rows. Pressing it opens the list as a
// scrollable overlay above everything else that fits the screen, below the button or above it;
// picking a row selects it and emits item_selected. The list closes with the button.
class ScrollDropdown : public Button {
  public:
    static constexpr float MAX_HEIGHT_FRACTION = 0.6f;
    static constexpr float MIN_LIST_WIDTH = 180.0f;
    // Kept free between the list and the screen's edges.
    static constexpr float EDGE_GAP = 4.0f;
    // Layer of the open list, above the item popup.
    static constexpr int LIST_LAYER = 110;

    ScrollDropdown();
    ~ScrollDropdown() override;

    // Appends a row; its id is `id` when 0 or more, else the row's index. The first row ever
    // added is selected (without the signal).
    void add_item(std::string label, int64_t id = -1);
    // Removes every row; nothing is selected and the text is empty.
    void clear();
    // Selects a row (ignored out of range); never emits item_selected.
    void select(int64_t index);
    // The row's text, "" out of range; its id, -1 out of range.
    std::string get_item_text(int64_t index) const;
    int64_t get_item_id(int64_t index) const;
    int64_t get_selected_id() const { return get_item_id(selected); }
    int64_t item_count() const { return int64_t(_labels.size()); }

    // Opens the list (not when open already or without rows).
    void open_list();
    void close_list();
    bool is_open() const;
    // The open list's overlay, its scroll area and its row buttons (nullptr / empty closed).
    OverlayLayer* list_layer() const;
    ScrollArea* list_scroll() const { return is_open() ? _list_scroll : nullptr; }
    const std::vector<Button*>& list_rows() const { return _rows; }

    // The user picked a row (also the one already selected): selects it, closes the list and
    // emits item_selected.
    void pick(int64_t index);

    // Where the open list lies for a button at `button` on a screen of `screen` with `rows`
    // rows: as wide as the button (at least MIN_LIST_WIDTH), as tall as its rows need but at
    // most MAX_HEIGHT_FRACTION of the screen, 2 px below the button, or above it when it does
    // not fit there, never closer than EDGE_GAP to the screen's edges.
    static Rect2 list_rect(Rect2 button, Vec2 screen, int64_t rows);

    // Index of the selected row, -1 for none.
    int64_t selected = -1;
    Signal<int64_t> item_selected;

  protected:
    void exit_tree() override;
    void _translation_changed() override;

  private:
    void _show_selected();

    std::vector<std::string> _labels;
    std::vector<int64_t> _ids;
    OverlayLayer* _layer = nullptr;
    std::weak_ptr<void> _layer_life;
    ScrollArea* _list_scroll = nullptr;
    std::vector<Button*> _rows;
};
