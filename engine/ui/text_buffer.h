#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The editing state of a text field: the text as code points, the caret and the selection,
// with the edits a keyboard makes. A maximum length (in characters) is never exceeded; text
// that does not fit is cut at the caret.
class TextBuffer {
  public:
    // Replaces the text; the caret goes to its end, the selection is dropped.
    void set_text(std::string_view utf8);
    std::string text() const;
    const std::u32string& chars() const { return _text; }
    size_t length() const { return _text.size(); }

    // 0 = no limit.
    void set_max_length(size_t n);
    size_t max_length() const { return _max; }
    // Whether line breaks may be typed (multi-line fields).
    void set_multiline(bool on) { _multiline = on; }

    size_t caret() const { return _caret; }
    // Moves the caret; with select, extends the selection from where it started.
    void set_caret(size_t index, bool select = false);
    bool has_selection() const { return _anchor != _caret; }
    size_t selection_start() const { return _anchor < _caret ? _anchor : _caret; }
    size_t selection_end() const { return _anchor < _caret ? _caret : _anchor; }
    std::string selected_text() const;
    void select_all();
    void deselect() { _anchor = _caret; }

    // Types text at the caret (replacing the selection); control characters are dropped,
    // and line breaks too unless multi-line. Returns whether the text changed.
    bool insert(std::string_view utf8);
    // Deletes the selection, else the character before (backspace) or after the caret.
    bool erase_back();
    bool erase_forward();
    bool erase_selection();
    // Caret movements.
    void move_left(bool select);
    void move_right(bool select);
    void move_home(bool select) { set_caret(0, select); }
    void move_end(bool select) { set_caret(_text.size(), select); }

  private:
    std::u32string _text;
    size_t _caret = 0;
    size_t _anchor = 0;
    size_t _max = 0;
    bool _multiline = false;
};
