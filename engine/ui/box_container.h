#pragma once
#include "engine/ui/container.h"

// Children in a row (or a column): each at least its minimum size along the axis, the free
// space shared by the expanding children in proportion to their stretch ratios (a child whose
// share would be below its minimum keeps its minimum and leaves the rest to the others), and
// each filling the cross axis as its flags say. "separation" pixels between children.
class BoxContainer : public Container {
  public:
    // Where the children sit when none expands.
    enum class Alignment { BEGIN, CENTER, END };

    explicit BoxContainer(bool vertical) : _vertical(vertical) {}

    bool is_vertical() const { return _vertical; }
    // Pixels between neighbouring children (this control's own "separation").
    void set_separation(float pixels);
    float separation() const { return theme_constant("separation"); }
    void set_alignment(Alignment a);
    Alignment alignment() const { return _alignment; }

    ThemeKinds theme_kinds() const override {
        return _vertical ? ThemeKinds{{"VBoxContainer", "BoxContainer"}, 2}
                         : ThemeKinds{{"HBoxContainer", "BoxContainer"}, 2};
    }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;

  private:
    bool _vertical;
    Alignment _alignment = Alignment::BEGIN;
};
