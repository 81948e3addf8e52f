#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/signal.h"

class Font;
class StyleBox;
class Texture;

// Looks of the controls by kind and item name: styles ("Button" "hover"), colours ("Label"
// "font_color"), constants ("VBoxContainer" "separation"), font sizes, fonts and icons. A
// control set with a theme passes it down to every control below it; a nearer theme wins, a
// control's own overrides win over any theme. Themes are shared; changing one tells every
// control that uses it.
class Theme {
  public:
    // Kind and item name.
    using Key = std::pair<std::string, std::string>;
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            int c = std::string_view(a.first).compare(std::string_view(b.first));
            if (c != 0) return c < 0;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    template <class T>
    using Table = std::map<Key, T, KeyLess>;

    void set_stylebox(std::string_view kind, std::string_view name, std::shared_ptr<StyleBox> s);
    void set_color(std::string_view kind, std::string_view name, Color c);
    void set_constant(std::string_view kind, std::string_view name, float v);
    void set_font_size(std::string_view kind, std::string_view name, float size);
    void set_font(std::string_view kind, std::string_view name, std::shared_ptr<Font> font);
    void set_icon(std::string_view kind, std::string_view name, std::shared_ptr<Texture> icon);

    // The item of that kind and name, or nothing when this theme lacks it.
    const std::shared_ptr<StyleBox>* stylebox(std::string_view kind, std::string_view name) const;
    std::optional<Color> color(std::string_view kind, std::string_view name) const;
    std::optional<float> constant(std::string_view kind, std::string_view name) const;
    std::optional<float> font_size(std::string_view kind, std::string_view name) const;
    const std::shared_ptr<Font>* font(std::string_view kind, std::string_view name) const;
    const std::shared_ptr<Texture>* icon(std::string_view kind, std::string_view name) const;

    // Font size of every text that no kind sets (0 = not set by this theme).
    void set_default_font_size(float size);
    float default_font_size() const { return _default_font_size; }
    // Face of every text that no kind sets (nullptr = not set by this theme).
    void set_default_font(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& default_font() const { return _default_font; }

    // The theme used where no control above sets one (nullptr = the built-in look alone).
    static void set_project_default(std::shared_ptr<Theme> theme);
    static const std::shared_ptr<Theme>& project_default();
    // The built-in look: plain flat boxes for every kind, so that unthemed controls show.
    static const Theme& fallback();

    // Emitted after any item changes.
    Signal<> changed;
    // Bumped by any change of any theme, and by a change of the project default.
    static uint64_t generation();
    // Makes every control look its theme items up again (a theme was set or a control moved).
    static void touch();

  private:
    Table<std::shared_ptr<StyleBox>> _styles;
    Table<Color> _colors;
    Table<float> _constants;
    Table<float> _font_sizes;
    Table<std::shared_ptr<Font>> _fonts;
    Table<std::shared_ptr<Texture>> _icons;
    float _default_font_size = 0.0f;
    std::shared_ptr<Font> _default_font;
};
