#pragma once
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_align.h"
#include "engine/ui/text_buffer.h"

// A one-line text field: typed text (never translated), a placeholder shown while it is empty
// (translated), a maximum length, a secret mode that shows every character as "•" (switchable
// while shown; copying is refused then), caret and selection colours ("caret_color",
// "selection_color"), styles "normal", "focus" and "read_only", text colours "font_color" and
// "font_placeholder_color". It takes the keyboard when clicked; while it has it, keys are
// typing (UiRoot::is_typing), Enter submits, and typed text arrives as text input events.
class LineEdit : public Control {
  public:
    LineEdit();
    explicit LineEdit(std::string placeholder);

    // Replaces the text (no text_changed).
    void set_text(std::string text);
    std::string text() const { return _buf.text(); }
    void set_placeholder(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    // Most characters the field holds (0 = no limit).
    void set_max_length(size_t n);
    void set_secret(bool on);
    bool is_secret() const { return _secret; }
    void set_secret_character(char32_t c);
    void set_editable(bool on);
    bool is_editable() const { return _editable; }
    void set_alignment(HAlign a);
    void set_font_size(float size) { add_theme_font_size_override("font_size", size); }
    // The on-screen keyboard asked for (a secret field asks for the password one).
    void set_virtual_keyboard(VirtualKeyboard kind) { _keyboard = kind; }
    // Whether a focused field asks for the on-screen keyboard at all.
    void set_virtual_keyboard_enabled(bool on) { _keyboard_on = on; }

    size_t caret() const { return _buf.caret(); }
    void set_caret(size_t index);
    void select_all();
    std::string selected_text() const { return _buf.selected_text(); }
    // The text as drawn (the secret characters in secret mode).
    std::string display_text() const;

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    bool wants_text_input() const override { return _editable; }
    VirtualKeyboard virtual_keyboard() const override;
    ThemeKinds theme_kinds() const override { return {{"LineEdit"}, 1}; }
    std::string text_for_search() const override { return _buf.text(); }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _translation_changed() override { queue_redraw(); }
    void _focus_changed(bool on) override;
    void _layout_children() override;

  private:
    std::u32string _display() const;
    std::vector<float> _positions(const std::u32string& s) const;
    size_t _index_at(float x) const;
    void _keep_caret_visible();
    void _changed();
    bool _handle_key(const InputEvent& e);

    TextBuffer _buf;
    std::string _placeholder;
    bool _secret = false;
    char32_t _secret_char = U'\u2022';
    bool _editable = true;
    HAlign _align = HAlign::LEFT;
    VirtualKeyboard _keyboard = VirtualKeyboard::DEFAULT;
    bool _keyboard_on = true;
    float _scroll_x = 0;
    bool _selecting = false;
};
