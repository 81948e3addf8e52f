#pragma once
#include <string>

#include "engine/ui/range.h"

class Button;
class LineEdit;

// A number field with buttons one step up and down: typing a number and pressing Enter (or
// leaving the field) sets it, held in the range; text that is no number puts the value back.
// An optional prefix and suffix are shown around the number.
class SpinBox : public Range {
  public:
    SpinBox();

    void set_prefix(std::string p);
    void set_suffix(std::string s);
    LineEdit* line_edit() const { return _edit; }
    Button* up_button() const { return _up; }
    Button* down_button() const { return _down; }
    // The number as the field shows it (without prefix and suffix).
    std::string value_text() const;

    ThemeKinds theme_kinds() const override { return {{"SpinBox"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _layout_children() override;
    void _value_changed() override;
    void _gui_input(InputEvent& event) override;

  private:
    void _apply_text();
    void _show_value();

    LineEdit* _edit = nullptr;
    Button* _up = nullptr;
    Button* _down = nullptr;
    std::string _prefix;
    std::string _suffix;
};
