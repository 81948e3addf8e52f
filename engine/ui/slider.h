#pragma once
#include "engine/ui/range.h"

// A horizontal (or vertical) slider: a track ("slider" style), the part up to the value
// ("grabber_area"), and a handle ("grabber", "grabber_highlight" under the pointer) of
// "grabber_size" pixels. Pressing on the track moves the handle there and dragging follows the
// pointer; the wheel and the arrow keys move it a step.
class Slider : public Range {
  public:
    explicit Slider(bool vertical = false);

    bool is_vertical() const { return _vertical; }
    void set_editable(bool on) { _editable = on; }
    // The handle's rectangle in the slider's coordinates.
    Rect2 grabber_rect() const;
    // The value a point along the track stands for.
    double value_at(Vec2 local) const;

    ThemeKinds theme_kinds() const override {
        return _vertical ? ThemeKinds{{"VSlider", "Slider"}, 2}
                         : ThemeKinds{{"HSlider", "Slider"}, 2};
    }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _hover_changed(bool) override { queue_redraw(); }
    void _press_cancelled() override { _dragging = false; }

  private:
    float _grab() const;
    double _step_or_tenth() const;

    bool _vertical;
    bool _editable = true;
    bool _dragging = false;
};
