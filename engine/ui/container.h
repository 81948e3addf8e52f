#pragma once
#include "engine/ui/control.h"

// A control that places its child controls itself (ignoring their anchors) and whose minimum
// size follows from theirs. Hidden children take no room. Layout containers never take the
// pointer themselves (a press on their empty part goes to whatever lies beneath, such as a
// modal veil); panels, tabs and scroll areas set a filter of their own.
class Container : public Control {
  public:
    Container() { set_mouse_filter(MouseFilter::IGNORE); }

    // Places a child in rect as its size flags say: filling the rect, or at its minimum size
    // at the start, centre or end.
    static void fit_child_in_rect(Control* child, Rect2 rect);

    // Emitted after the children were placed.
    Signal<> sort_children;

    ThemeKinds theme_kinds() const override { return {{"Container"}, 1}; }

  protected:
    // Places the children in the container's current size.
    virtual void _sort() {}
    // Gives a child exactly this rectangle (its size still held to its minimum).
    static void _place(Control* child, Rect2 rect) { child->_set_layout_rect(rect); }
    // The shown child controls, in order.
    std::vector<Control*> _sortable_children() const;

    void _layout_children() final;
    void _child_changed(Control* child) override;
};
