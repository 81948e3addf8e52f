/*
 * Stores styles, colours, constants, font sizes, fonts and icons in tables keyed by a control kind
 * and an item name. The setters write the entry, raise a generation number shared by all themes
 * and then emit the theme's own signal, while the lookups report a missing entry instead of
 * inventing a value. Beside the single themes there are two global ones: a project default that
 * can be replaced, and a fallback built in code on first use.
 */
#include "engine/ui/theme.h"

#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"

namespace {
// One counter for all themes: a reader that stores the number beside a looked-up value can tell
// with one comparison that some theme has changed since, though not which. It starts at 1, so a
// stored 0 matches no state.
uint64_t g_generation = 1;

// The key is a pair of views, so a lookup copies no strings; Table has to support searching with
// that type. The result points into the table, and nullptr means there is no entry.
template <class T>
const T* find(const Theme::Table<T>& table, std::string_view kind, std::string_view name) {
    auto it = table.find(std::pair<std::string_view, std::string_view>(kind, name));
    return it == table.end() ? nullptr : &it->second;
}

// Makes its own copies of both names, so the caller's views need to last only for the call. An
// existing entry is replaced.
template <class T>
void put(Theme::Table<T>& table, std::string_view kind, std::string_view name, T value) {
    table[Theme::Key(std::string(kind), std::string(name))] = std::move(value);
}

std::shared_ptr<StyleBox> flat(Color fill, Color border, float width, float margin) {
    return std::make_shared<StyleBoxFlat>(fill, border, width, margin);
}

// Fills the theme through its public setters, so each entry raises the generation as any later
// change would. It sets no font and no icon, so a lookup of those in the fallback finds nothing.
void build_fallback(Theme& t) {
    const Color text{0.9f, 0.9f, 0.9f, 1};
    const Color muted{0.6f, 0.6f, 0.6f, 1};
    const Color edge{0.4f, 0.4f, 0.42f, 1};
    const Color panel{0.16f, 0.16f, 0.18f, 1};
    const Color accent{0.85f, 0.65f, 0.25f, 1};
    t.set_default_font_size(10);
    t.set_color("Label", "font_color", text);
    t.set_color("Label", "font_outline_color", Color(0, 0, 0, 1));
    // Alpha 0 makes the shadow invisible until a theme gives it another colour.
    t.set_color("Label", "font_shadow_color", Color(0, 0, 0, 0));
    t.set_stylebox("Panel", "panel", flat(panel, edge, 1, 4));
    t.set_stylebox("PanelContainer", "panel", flat(panel, edge, 1, 4));
    t.set_stylebox("TooltipPanel", "panel", flat(Color(0.08f, 0.08f, 0.1f, 1), accent, 1, 4));
    t.set_color("TooltipLabel", "font_color", text);
    t.set_stylebox("Button", "normal", flat(Color(0.23f, 0.23f, 0.25f, 1), edge, 1, 4));
    t.set_stylebox("Button", "hover", flat(Color(0.3f, 0.3f, 0.33f, 1), accent, 1, 4));
    t.set_stylebox("Button", "pressed", flat(Color(0.1f, 0.1f, 0.12f, 1), accent, 1, 4));
    // Same look as "pressed", so a held button does not change under the pointer.
    t.set_stylebox("Button", "hover_pressed", flat(Color(0.1f, 0.1f, 0.12f, 1), accent, 1, 4));
    t.set_stylebox("Button", "disabled", flat(Color(0.17f, 0.17f, 0.19f, 1), edge, 1, 4));
    t.set_stylebox("Button", "focus", std::make_shared<StyleBoxEmpty>());
    t.set_color("Button", "font_color", text);
    t.set_color("Button", "font_hover_color", Color(1, 1, 1, 1));
    t.set_color("Button", "font_pressed_color", accent);
    t.set_color("Button", "font_hover_pressed_color", accent);
    t.set_color("Button", "font_disabled_color", muted);
    t.set_color("Button", "font_focus_color", text);
    t.set_color("Button", "font_outline_color", Color(0, 0, 0, 1));
    t.set_constant("Button", "h_separation", 4);
    // The states get empty boxes, which leaves the look to "box" and "check_color" below.
    t.set_stylebox("CheckBox", "normal", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("CheckBox", "hover", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("CheckBox", "pressed", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("CheckBox", "hover_pressed", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("CheckBox", "disabled", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("CheckBox", "box", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 0));
    t.set_color("CheckBox", "check_color", accent);
    t.set_constant("CheckBox", "box_size", 12);
    // The three field styles share width and margin and differ only in the border colour on focus.
    // TextEdit measures its text area from "normal" alone, so its styles below should keep equal
    // margins too, or the text will not sit right in the others.
    t.set_stylebox("LineEdit", "normal", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 4));
    t.set_stylebox("LineEdit", "focus", flat(Color(0.1f, 0.1f, 0.12f, 1), accent, 1, 4));
    t.set_stylebox("LineEdit", "read_only", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 4));
    t.set_color("LineEdit", "font_color", text);
    t.set_color("LineEdit", "font_placeholder_color", muted);
    t.set_color("LineEdit", "caret_color", accent);
    // The accent colour at 35 percent opacity, so that the field's background shows through the
    // marked text.
    t.set_color("LineEdit", "selection_color", Color(0.85f, 0.65f, 0.25f, 0.35f));
    t.set_stylebox("TextEdit", "normal", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 4));
    t.set_stylebox("TextEdit", "focus", flat(Color(0.1f, 0.1f, 0.12f, 1), accent, 1, 4));
    t.set_stylebox("TextEdit", "read_only", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 4));
    t.set_color("TextEdit", "font_color", text);
    t.set_color("TextEdit", "font_placeholder_color", muted);
    t.set_color("TextEdit", "caret_color", accent);
    t.set_color("TextEdit", "selection_color", Color(0.85f, 0.65f, 0.25f, 0.35f));
    t.set_stylebox("ProgressBar", "background", flat(Color(0.08f, 0.08f, 0.1f, 1), edge, 1, 0));
    // With a border width of 0 only the fill counts; the border colour is there because flat takes
    // one.
    t.set_stylebox("ProgressBar", "fill", flat(accent, accent, 0, 0));
    t.set_color("ProgressBar", "font_color", text);
    t.set_stylebox("Slider", "slider", flat(Color(0.08f, 0.08f, 0.1f, 1), edge, 1, 2));
    t.set_stylebox("Slider", "grabber_area", flat(accent, accent, 0, 2));
    t.set_stylebox("Slider", "grabber", flat(text, edge, 1, 0));
    t.set_stylebox("Slider", "grabber_highlight", flat(Color(1, 1, 1, 1), accent, 1, 0));
    t.set_constant("Slider", "grabber_size", 10);
    t.set_constant("Slider", "track_size", 4);
    // Both scroll bar directions get the same entries, since each kind has its own keys in the
    // tables.
    for (const char* bar : {"VScrollBar", "HScrollBar"}) {
        t.set_stylebox(bar, "scroll", flat(Color(0.08f, 0.08f, 0.1f, 1), edge, 0, 2));
        t.set_stylebox(bar, "grabber", flat(muted, muted, 0, 0));
        t.set_stylebox(bar, "grabber_highlight", flat(text, text, 0, 0));
        t.set_stylebox(bar, "grabber_pressed", flat(accent, accent, 0, 0));
    }
    t.set_stylebox("ScrollArea", "panel", std::make_shared<StyleBoxEmpty>());
    t.set_stylebox("TabContainer", "panel", flat(panel, edge, 1, 4));
    t.set_stylebox("TabContainer", "tab_selected", flat(panel, accent, 1, 4));
    t.set_stylebox("TabContainer", "tab_unselected", flat(Color(0.1f, 0.1f, 0.12f, 1), edge, 1, 4));
    t.set_color("TabContainer", "font_selected_color", accent);
    t.set_color("TabContainer", "font_unselected_color", text);
    t.set_stylebox("PopupPanel", "panel", flat(panel, edge, 1, 4));
    t.set_color("RichTextView", "default_color", text);
    t.set_constant("VBoxContainer", "separation", 4);
    t.set_constant("HBoxContainer", "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    t.set_constant("FlowContainer", "h_separation", 4);
    t.set_constant("FlowContainer", "v_separation", 4);
}
}  // namespace

// Meant to be compared for equality with a number read earlier; the amount it grew by says nothing
// useful, as one call to a setter may be one of many.
uint64_t Theme::generation() {
    return g_generation;
}

void Theme::touch() {
    ++g_generation;
}

// The generation is raised before the signal, so a handler that compares generations already sees
// the new one. The old value is not compared, so setting an equal one still counts as a change.
// The other setters for entries keep this order.
void Theme::set_stylebox(std::string_view kind, std::string_view name,
                         std::shared_ptr<StyleBox> s) {
    put(_styles, kind, name, std::move(s));
    touch();
    changed.emit();
}

void Theme::set_color(std::string_view kind, std::string_view name, Color c) {
    put(_colors, kind, name, c);
    touch();
    changed.emit();
}

void Theme::set_constant(std::string_view kind, std::string_view name, float v) {
    put(_constants, kind, name, v);
    touch();
    changed.emit();
}

void Theme::set_font_size(std::string_view kind, std::string_view name, float size) {
    put(_font_sizes, kind, name, size);
    touch();
    changed.emit();
}

void Theme::set_font(std::string_view kind, std::string_view name, std::shared_ptr<Font> font) {
    put(_fonts, kind, name, std::move(font));
    touch();
    changed.emit();
}

void Theme::set_icon(std::string_view kind, std::string_view name, std::shared_ptr<Texture> icon) {
    put(_icons, kind, name, std::move(icon));
    touch();
    changed.emit();
}

// There are two kinds of nothing here: nullptr if the entry is missing, and a pointer to an empty
// shared_ptr if a null style was stored. Callers have to test both before using the box. Fonts and
// icons work the same way.
const std::shared_ptr<StyleBox>* Theme::stylebox(std::string_view kind,
                                                 std::string_view name) const {
    return find(_styles, kind, name);
}

// Returns a copy, so unlike the pointer from stylebox the result does not depend on the table
// afterwards.
std::optional<Color> Theme::color(std::string_view kind, std::string_view name) const {
    const Color* c = find(_colors, kind, name);
    return c ? std::optional<Color>(*c) : std::nullopt;
}

std::optional<float> Theme::constant(std::string_view kind, std::string_view name) const {
    const float* v = find(_constants, kind, name);
    return v ? std::optional<float>(*v) : std::nullopt;
}

std::optional<float> Theme::font_size(std::string_view kind, std::string_view name) const {
    const float* v = find(_font_sizes, kind, name);
    return v ? std::optional<float>(*v) : std::nullopt;
}

const std::shared_ptr<Font>* Theme::font(std::string_view kind, std::string_view name) const {
    return find(_fonts, kind, name);
}

const std::shared_ptr<Texture>* Theme::icon(std::string_view kind, std::string_view name) const {
    return find(_icons, kind, name);
}

void Theme::set_default_font_size(float size) {
    // Zero, negative and NaN sizes are all stored as 0, so a reader has one value to test for: -3
    // becomes 0, 12 stays 12.
    _default_font_size = size > 0 ? size : 0;
    touch();
    changed.emit();
}

void Theme::set_default_font(std::shared_ptr<Font> font) {
    _default_font = std::move(font);
    touch();
    changed.emit();
}

namespace {
// Created on first use, so the project theme can be set or read while other globals are still
// being initialised. It holds nullptr until one is set.
std::shared_ptr<Theme>& project_slot() {
    static std::shared_ptr<Theme> theme;
    return theme;
}
}  // namespace

void Theme::set_project_default(std::shared_ptr<Theme> theme) {
    project_slot() = std::move(theme);
    // No changed signal is emitted here, neither by the old theme nor by the new one; the raised
    // generation is what shows the switch.
    touch();
}

const std::shared_ptr<Theme>& Theme::project_default() {
    return project_slot();
}

const Theme& Theme::fallback() {
    static Theme theme;
    // The comma expression runs build_fallback once, when this static is initialised on the first
    // call, and gives true. It has to follow the theme it fills. That first call also raises the
    // generation many times, so a number read before it is out of date afterwards.
    static const bool built = (build_fallback(theme), true);
    (void)built;
    return theme;
}
