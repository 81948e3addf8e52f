#pragma once
#include "engine/ui/control.h"

// A control that places its child controls itself (ignoring their anchors) and whose minimum
// size follows from theirs. Hidden children take no room.
class Container : public Control {
  public:
    // Containers let the pointer through to their parent where no child takes it.
    Container() { set_mouse_filter(MouseFilter::PASS); }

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
