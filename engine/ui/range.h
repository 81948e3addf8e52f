#pragma once
#include "engine/ui/control.h"

// A value between a minimum and a maximum, snapped to a step: the base of sliders, scroll
// bars, spin boxes and progress bars. With a page (scroll bars), the value stops a page short
// of the maximum.
class Range : public Control {
  public:
    Range() = default;

    // Sets minimum, maximum and step at once (the value is held in the new range).
    void set_range(double min, double max, double step = 1.0);
    void set_min(double min) { set_range(min, _max, _step); }
    void set_max(double max) { set_range(_min, max, _step); }
    void set_step(double step) { set_range(_min, _max, step); }
    double min() const { return _min; }
    double max() const { return _max; }
    double step() const { return _step; }
    // Length of the visible part (scroll bars); 0 for none.
    void set_page(double page);
    double page() const { return _page; }
    // Sets the value (held and snapped); emits value_changed when it changed.
    void set_value(double value);
    // The same without the signal (a caller that moves the range to match its own value).
    void set_value_no_signal(double value);
    double value() const { return _value; }
    // The value as a fraction 0..1 of the usable range.
    double ratio() const;
    void set_ratio(double ratio);

    Signal<double> value_changed;
    // Minimum, maximum, step or page changed.
    Signal<> changed;

  protected:
    // The value changed (with or without the signal).
    virtual void _value_changed() { queue_redraw(); }

  private:
    double _hold(double v) const;

    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _page = 0.0;
    double _value = 0.0;
};
