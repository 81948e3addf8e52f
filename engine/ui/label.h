#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_align.h"

// A text: size, colour, outline and shadow from the theme ("font_size", "font_color",
// "outline_size", "font_outline_color", "font_shadow_color", "shadow_offset_x",
// "shadow_offset_y", "line_spacing") unless set on the label itself; aligned in its box; wrapped
// at words (a word longer than the line is split), or cut with an ellipsis; and revealed up to a
// fraction of its characters. Without wrapping or ellipsis the label is as wide as its widest
// line; a wrapped label takes the width it is given and is as tall as its lines at that width.
// It lets the pointer through by default.
class Label : public Control {
  public:
    Label();
    explicit Label(std::string text);

    void set_text(std::string text);
    const std::string& text() const { return _text; }
    // The text as shown (translated when the label translates).
    const std::string& shown_text() const { return _shown; }
    // Font size of this label alone (overrides the theme).
    void set_font_size(float size) { add_theme_font_size_override("font_size", size); }
    void set_color(Color c) { add_theme_color_override("font_color", c); }
    void set_outline(int size, Color color);
    void set_shadow(Color color, Vec2 offset = {1, 1});
    void set_line_spacing(float pixels) { add_theme_constant_override("line_spacing", pixels); }
    void set_horizontal_alignment(HAlign a);
    HAlign horizontal_alignment() const { return _h_align; }
    void set_vertical_alignment(VAlign a);
    void set_autowrap(bool on);
    bool autowrap() const { return _wrap; }
    // Cuts text that does not fit the width and ends it with "…".
    void set_ellipsis(bool on);
    // Fraction of the characters shown, 0 to 1; the line breaks do not move.
    void set_visible_ratio(float ratio);
    // Draws each line from one picture made once (TextStyle::as_picture): for a text that
    // stays the same and is shown many times over, such as the names over figures.
    void set_drawn_as_picture(bool on);
    bool drawn_as_picture() const { return _as_picture; }
    float visible_ratio() const { return _visible_ratio; }

    // Lines as laid out for the current width, after ellipsis and visible ratio.
    std::vector<std::string> lines() const;
    // Height of one line with its spacing.
    float line_height() const;

    ThemeKinds theme_kinds() const override { return {{"Label"}, 1}; }
    std::string text_for_search() const override { return _text; }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _theme_changed() override;
    void _translation_changed() override;
    void _layout_children() override;

  private:
    struct Line {
        std::string text;
        float width = 0;
    };
    void _relayout() const;
    float _width_for_layout() const;

    std::string _text;
    std::string _shown;
    HAlign _h_align = HAlign::LEFT;
    VAlign _v_align = VAlign::TOP;
    bool _wrap = false;
    bool _as_picture = false;
    bool _ellipsis = false;
    float _visible_ratio = 1.0f;

    mutable bool _lines_valid = false;
    mutable float _lines_width = -1;
    mutable std::vector<Line> _lines;
    mutable float _text_width = 0;
    mutable float _line_h = 0;
};
