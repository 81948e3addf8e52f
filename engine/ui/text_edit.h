#pragma once
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_buffer.h"

// A multi-line text field: like LineEdit, but Enter starts a new line, lines wrap at words to
// the field's width, the arrow keys move between lines, and the text scrolls up and down to
// keep the caret in view (the wheel scrolls it too). Same styles and colours as LineEdit, under
// the kind "TextEdit".
class TextEdit : public Control {
  public:
    TextEdit();

    void set_text(std::string text);
    std::string text() const { return _buf.text(); }
    void set_placeholder(std::string text);
    void set_max_length(size_t n) { _buf.set_max_length(n); }
    void set_editable(bool on);
    bool is_editable() const { return _editable; }
    size_t caret() const { return _buf.caret(); }
    void set_caret(size_t index);
    // The lines as laid out (after wrapping), for the current width.
    std::vector<std::string> visual_lines() const;
    float scroll_offset() const { return _scroll_y; }

    Signal<const std::string&> text_changed;

    bool wants_text_input() const override { return _editable; }
    VirtualKeyboard virtual_keyboard() const override { return VirtualKeyboard::MULTILINE; }
    ThemeKinds theme_kinds() const override { return {{"TextEdit"}, 1}; }
    std::string text_for_search() const override { return _buf.text(); }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _layout_children() override;
    void _translation_changed() override { queue_redraw(); }

  private:
    struct Row {
        size_t start = 0, end = 0;
    };
    void _rebuild() const;
    size_t _row_of(size_t index) const;
    float _x_in_row(const Row& r, size_t index) const;
    size_t _index_in_row(const Row& r, float x) const;
    void _keep_caret_visible();
    void _changed();
    Rect2 _area() const;
    float _line_h() const;

    TextBuffer _buf;
    std::string _placeholder;
    bool _editable = true;
    float _scroll_y = 0;
    mutable std::vector<Row> _rows;
    mutable bool _rows_valid = false;
    mutable float _rows_width = -1;
};
