#pragma once
#include <memory>
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/text_align.h"

class Texture;

// A push button (or, in toggle mode, a button that stays down): text and an optional icon
// beside it (drawn at its own size but at most "icon_max_width" wide) or an icon alone
// (expanded and centred in the button). Looks by state: styles "normal", "hover", "pressed",
// "hover_pressed", "disabled" and "focus" (drawn over the others while focused), text colours
// "font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color",
// "font_disabled_color", "font_focus_color", outline "outline_size" and "font_outline_color".
// It acts on the release of the primary button inside it (or on the press, when asked); a
// press that leaves it, or that is withdrawn, does nothing. Child controls may sit on it.
class Button : public Control {
  public:
    Button();
    explicit Button(std::string text);

    void set_text(std::string text);
    const std::string& text() const { return _text; }
    const std::string& shown_text() const { return _shown; }
    void set_icon(std::shared_ptr<Texture> icon);
    const std::shared_ptr<Texture>& icon() const { return _icon; }
    // Widest the icon is drawn, in pixels (0: the theme's "icon_max_width", else no limit).
    void set_icon_max_width(float pixels);
    // With no text, the icon fills the button (kept in proportion, centred).
    void set_expand_icon(bool on);
    void set_alignment(HAlign a);
    HAlign alignment() const { return _align; }
    // The text does not widen the button; what does not fit is cut (with "…" when asked).
    void set_clip_text(bool on, bool ellipsis = false);
    void set_font_size(float size) { add_theme_font_size_override("font_size", size); }
    // One text colour for every state.
    void set_text_color(Color c);

    void set_disabled(bool on);
    bool is_disabled() const { return _disabled; }
    void set_toggle_mode(bool on) { _toggle_mode = on; }
    bool is_toggle_mode() const { return _toggle_mode; }
    // The toggle state; emits toggled when it changes.
    void set_pressed(bool on);
    void set_pressed_no_signal(bool on);
    bool is_pressed() const { return _toggled; }
    // Acts on the press instead of the release.
    void set_action_on_press(bool on) { _on_press = on; }
    // True while the pointer holds it down.
    bool is_held() const { return _held; }

    // Which look the button has now: "normal", "hover", "pressed", "hover_pressed" or
    // "disabled".
    const char* draw_state() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    ThemeKinds theme_kinds() const override { return {{"Button"}, 1}; }
    std::string text_for_search() const override { return _text; }

  protected:
    Vec2 _minimum_size() const override;
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _translation_changed() override;
    void _hover_changed(bool) override { queue_redraw(); }
    void _press_cancelled() override;
    // The part of the button left for text and icon.
    Rect2 _content_rect() const;
    // Draws text and icon into a rectangle (check boxes draw their box first).
    void _draw_label(Rect2 area);
    // Text and icon size together.
    Vec2 _label_size() const;
    void _fire();

  private:
    float _icon_width_limit() const;
    Vec2 _icon_draw_size(float room_h) const;

    std::string _text;
    std::string _shown;
    std::shared_ptr<Texture> _icon;
    float _icon_max = 0;
    bool _expand_icon = false;
    HAlign _align = HAlign::CENTER;
    bool _clip = false;
    bool _ellipsis = false;
    bool _disabled = false;
    bool _toggle_mode = false;
    bool _toggled = false;
    bool _on_press = false;
    bool _held = false;
};
