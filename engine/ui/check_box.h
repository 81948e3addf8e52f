#pragma once
#include "engine/ui/button.h"

// A toggle with a box beside its text: icons "checked" and "unchecked" when the theme has
// them, else the "box" style with a mark in "check_color" ("box_size" pixels square).
class CheckBox : public Button {
  public:
    CheckBox();
    explicit CheckBox(std::string text);

    ThemeKinds theme_kinds() const override { return {{"CheckBox", "Button"}, 2}; }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;

  private:
    Vec2 _box_size() const;
};
