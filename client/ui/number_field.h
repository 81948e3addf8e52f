#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/spin_box.h"

// A spin box for whole numbers within fixed bounds. What a person types is read as a whole
// number: blanks at the ends are dropped, a number beyond a bound is held at it (however many
// digits it has), and anything that is no whole number falls to the minimum. The typed text
// counts as soon as the value is read, also before Enter or leaving the field.
class NumberField : public SpinBox {
  public:
    // A field from min to max (min is taken as max when they are the wrong way round),
    // showing first.
    NumberField(int64_t min, int64_t max, int64_t first);

    // The typed text as a whole number of [min, max].
    static int64_t read_whole(std::string_view text, int64_t min, int64_t max);

    // The field's number, taking in what was typed since the field last showed its value.
    int64_t whole();
    int64_t min_whole() const { return _min; }
    int64_t max_whole() const { return _max; }

  private:
    void _take_typed();

    int64_t _min = 0;
    int64_t _max = 0;
    int64_t _value = 0;
    bool _typed = false;
    std::string _text;
};
