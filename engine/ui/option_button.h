#pragma once
#include <string>
#include <vector>

#include "engine/ui/button.h"

class OverlayLayer;

// A button that shows the chosen entry of a list and opens the list when pressed: the list
// is a scrolling column of entries in a popup panel ("PopupPanel" "panel") on an overlay
// layer, below the button (above it when there is no room), at most a fraction of the screen
// high; a press outside it closes it without a choice. Entry texts are translated on display.
class OptionButton : public Button {
  public:
    static constexpr int POPUP_LAYER = 110;
    static constexpr float MAX_HEIGHT_FRACTION = 0.6f;

    OptionButton();
    ~OptionButton() override;

    // Appends an entry; its id is the given one, or its index when negative. The first entry
    // becomes selected (without the signal).
    void add_item(std::string text, int id = -1);
    void clear();
    int item_count() const { return static_cast<int>(_items.size()); }
    // "" / -1 outside the list.
    std::string item_text(int index) const;
    int item_id(int index) const;
    // Selects an entry (no signal); an index outside the list is ignored.
    void select(int index);
    int selected() const { return _selected; }
    int selected_id() const { return item_id(_selected); }

    // Opens or closes the list.
    void show_popup();
    void hide_popup();
    bool is_popup_open() const { return _popup != nullptr; }
    // The entry buttons of the open list (empty when closed).
    std::vector<Button*> popup_entries() const;

    // The user picked an entry (also the one already selected).
    Signal<int> item_selected;

    ThemeKinds theme_kinds() const override { return {{"OptionButton", "Button"}, 2}; }

  protected:
    void exit_tree() override;

  private:
    struct Item {
        std::string text;
        int id = 0;
    };
    std::vector<Item> _items;
    int _selected = -1;
    OverlayLayer* _popup = nullptr;
    std::weak_ptr<void> _popup_life;
};
