#pragma once
#include <string>
#include <vector>

#include "engine/ui/container.h"

// Pages with a row of tabs above them: each child control is a page, titled by its name
// unless given a title (translated on display); only the current page shows. Styles
// "tab_selected", "tab_unselected", "tab_hovered" and "panel"; colours
// "font_selected_color", "font_unselected_color"; constant "tab_separation". The row of tabs
// can be hidden, for an owner that switches the pages with controls of its own.
class TabContainer : public Container {
  public:
    TabContainer();

    void set_tabs_visible(bool on);
    bool tabs_visible() const { return _tabs_visible; }

    void set_current_tab(int index);
    int current_tab() const { return _current; }
    int tab_count() const;
    void set_tab_title(int index, std::string title);
    std::string tab_title(int index) const;
    // The page at an index, or nullptr.
    Control* tab_control(int index) const;
    // Tab rectangles in the container's coordinates, in page order.
    std::vector<Rect2> tab_rects() const;

    // The current page changed (by a press on a tab or by code).
    Signal<int> tab_changed;

    ThemeKinds theme_kinds() const override { return {{"TabContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _translation_changed() override { update_minimum_size(); }
    void _hover_changed(bool) override { queue_redraw(); }

  private:
    std::vector<Control*> _pages() const;
    float _tab_height() const;
    float _tab_width(int index) const;

    int _current = 0;
    int _hover_tab = -1;
    bool _tabs_visible = true;
    std::vector<std::string> _titles;
};
