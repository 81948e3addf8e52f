#pragma once
#include "engine/ui/container.h"

// Children placed one after another at their minimum sizes, starting a new line when the next
// one does not fit ("h_separation" between children, "v_separation" between lines). Children
// that expand share what is left of their line. The container is as tall as its lines at its
// current width.
class FlowContainer : public Container {
  public:
    // Where the children of a line sit when none of them expands.
    enum class Alignment { BEGIN, CENTER, END };

    explicit FlowContainer(bool vertical = false) : _vertical(vertical) {}

    void set_separation(float h, float v);
    void set_alignment(Alignment a);
    // Number of lines at the last layout.
    int line_count() const { return _line_count; }

    ThemeKinds theme_kinds() const override { return {{"FlowContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;

  private:
    bool _vertical;
    Alignment _alignment = Alignment::BEGIN;
    float _cross = 0.0f;
    int _line_count = 0;
};
