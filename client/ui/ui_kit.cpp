/*
 * Builds the client's controls, styles and notices as static operations that keep almost no state;
 * what they share is one lazily built theme. Styles go through `style`, which turns a "ui" picture
 * into a nine-slice box or hands back the flat box the caller supplied, so each look is described
 * twice. Small builders return unowned controls, while the frame builders add their parts straight
 * to a parent, where the order of adding decides what lies on top. Notices run from `tell` to
 * `tell_color`, which picks the feed or a toast. `start` has to run before notices from the core
 * services can reach that path.
 */
#include "client/core/text_case.h"
#include "client/ui/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/core/notice_sink.h"
#include "client/scripts/sound.h"
#include "client/ui/fit_panel.h"
#include "client/ui/notify_feed.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/render/texture.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/vbox_container.h"

namespace {

// Takes 0xRRGGBB: each cast keeps the low eight bits after the shift, so 0x0e0d10 gives 14, 13, 16
// and anything above bit 23 is dropped.
constexpr Color rgb(uint32_t hex) {
    return Color::from_rgba8(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex));
}

constexpr Color INK = rgb(0x0e0d10);

// Returned by reference so that `theme` can fill and `reset_theme` can empty the same pointer. It
// is null until the first call of `theme`.
std::shared_ptr<Theme>& shared_theme() {
    static std::shared_ptr<Theme> theme;
    return theme;
}

}  // namespace

std::string_view UiKit::trimmed(std::string_view text) {
    return TextCase::trim(text);
}

std::string UiKit::printable(std::string_view text, size_t max_bytes, bool keep_line_feeds) {
    // One byte more than the limit is copied. That extra byte shows below that the text was too
    // long, and it is also the byte examined to see whether the cut falls inside a character.
    std::string out(text.substr(0, std::min(text.size(), max_bytes + 1)));
    for (char& c : out) {
        // Plain char may be signed, and then the bytes of accented letters would be negative and
        // pass the test for being under 0x20. The cast keeps UTF-8 bytes untouched.
        const auto u = static_cast<unsigned char>(c);
        // Tabs and carriage returns become spaces even when line feeds are kept. Each replacement
        // is one byte for one byte, so the length does not change.
        if ((u < 0x20 && !(keep_line_feeds && c == '\n')) || u == 0x7f) c = ' ';
    }
    if (out.size() > max_bytes) {
        // Back to the first byte of the character that would be split.
        size_t cut = max_bytes;
        // UTF-8 continuation bytes have the form 10xxxxxx. With "aé" (61 C3 A9) and a limit of 2,
        // out[2] is A9, so cut drops to 1, where C3 starts a character; the result is "a". The
        // result may therefore be shorter than the limit.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

UiKit::SliceRow UiKit::slice_margins(std::string_view piece, int image_w, int image_h) {
    // The defaults for a piece without a row in SLICES, content margin included. A matching row
    // replaces all of them.
    SliceRow row{piece, 6, 6, 6};
    for (const SliceRow& r : SLICES) {
        if (r.piece == piece) row = r;
    }
    // The middle of the picture keeps at least one pixel, however small the picture.
    row.h = std::clamp(row.h, 0, std::max(0, (image_w - 1) / 2));
    // With a picture 5 high the cap is (5 - 1) / 2 = 2, so 2 + 2 leaves one row for the middle. A
    // size of 0 or 1 gives a cap of 0. The content margin is not capped, since it spaces the
    // children and does not cut the picture.
    row.v = std::clamp(row.v, 0, std::max(0, (image_h - 1) / 2));
    return row;
}

bool UiKit::tiled_piece(std::string_view piece) {
    return std::find(TILED_PIECES.begin(), TILED_PIECES.end(), piece) != TILED_PIECES.end();
}

// Splits on CR LF and skips empty pieces, so "a\r\n\r\nb" gives "» a" and "» b", and an empty text
// gives no entries.
std::vector<std::string> UiKit::notice_entries(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The start may equal the size when the text ends in CR LF. Searching and taking a substring
    // there are still valid: they yield no match and an empty piece, and the loop breaks.
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        std::string_view piece = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) out.push_back("» " + std::string(piece));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return out;
}

bool UiKit::shows_text(std::string_view text) {
    return !trimmed(text).empty();
}

void UiKit::start() {
    // Inside this lambda `rgb` is the packed colour and hides the helper of the same name, which
    // is why the three bytes are unpacked by hand.
    NoticeSink::set([](const std::string& text, uint32_t rgb) {
        tell_color(text, Color::from_rgba8(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
    });
}

// ---- Theme and styles -------------------------------------------------------------------

bool UiKit::has_art(std::string_view piece) {
    return GameData::instance().art_path("ui", std::string(piece) + ".png").has_value();
}

std::shared_ptr<StyleBoxFlat> UiKit::_box(Color bg, Color border, float border_width,
                                          float padding) {
    return std::make_shared<StyleBoxFlat>(bg, border, border_width, padding);
}

// The fallback is used whole or not at all. When the picture exists, the fallback's colours,
// border width and padding have no effect, and the content margin comes from SLICES instead.
std::shared_ptr<StyleBox> UiKit::style(std::string_view piece, std::shared_ptr<StyleBox> fallback) {
    auto tex = GameData::instance().art("ui", std::string(piece) + ".png");
    if (!tex) return fallback;
    // The margins depend on the size of the picture actually loaded, so replacing the art with a
    // smaller one can shrink them below the table's values.
    const SliceRow m = slice_margins(piece, tex->width(), tex->height());
    auto box = std::make_shared<StyleBoxTexture>(tex);
    box->set_margin(Side::LEFT, float(m.h));
    box->set_margin(Side::RIGHT, float(m.h));
    box->set_margin(Side::TOP, float(m.v));
    box->set_margin(Side::BOTTOM, float(m.v));
    box->set_content_margin_all(float(m.content));
    const auto mode = tiled_piece(piece) ? StyleBoxTexture::AxisMode::TILE_FIT
                                         : StyleBoxTexture::AxisMode::STRETCH;
    box->set_axis_mode(mode, mode);
    return box;
}

void UiKit::reset_theme() {
    // Drops only the kit's own share: whoever holds a copy of the pointer keeps the old theme
    // alive. A reference obtained from `theme` sees the pointer go null until the next build.
    shared_theme().reset();
}

// Returns a reference to the static pointer, so the usual call costs one test. Art that appears
// after the first build is not picked up until `reset_theme` has run.
const std::shared_ptr<Theme>& UiKit::theme() {
    std::shared_ptr<Theme>& t = shared_theme();
    if (t) return t;
    t = std::make_shared<Theme>();
    t->set_default_font_size(float(DEFAULT_FONT_SIZE));

    t->set_stylebox("PanelContainer", "panel", style("panel", _box(PANEL, EDGE, 2, 6)));
    t->set_stylebox("PopupPanel", "panel", style("panel", _box(PANEL, EDGE, 2, 6)));

    t->set_stylebox("Button", "normal", style("button", _box(rgb(0x3a3a40), EDGE, 1, 6)));
    t->set_stylebox("Button", "hover", style("button_hover", _box(rgb(0x4d4e55), GOLD, 1, 6)));
    // One style object serves both pressed states, so changing it after this point would change
    // both.
    auto pressed = style("button_pressed", _box(rgb(0x1b1a1f), GOLD, 1, 6));
    t->set_stylebox("Button", "pressed", pressed);
    t->set_stylebox("Button", "hover_pressed", pressed);
    t->set_stylebox("Button", "disabled",
                    style("button_disabled", _box(rgb(0x2c2b30), rgb(0x3a3a40), 1, 6)));
    // An empty box leaves a focused button without a focus frame of its own, unlike the text
    // fields below, which switch to a gold-edged one.
    t->set_stylebox("Button", "focus", std::make_shared<StyleBoxEmpty>());
    t->set_color("Button", "font_color", TEXT);
    t->set_color("Button", "font_hover_color", rgb(0xfff4dc));
    t->set_color("Button", "font_pressed_color", GOLD);
    t->set_color("Button", "font_hover_pressed_color", GOLD);
    t->set_color("Button", "font_disabled_color", MUTED);
    t->set_color("Button", "font_outline_color", INK);
    t->set_constant("Button", "outline_size", 2);

    for (const char* kind : {"LineEdit", "TextEdit"}) {
        auto inset = style("inset", _box(rgb(0x1b1a1f), EDGE, 1, 4));
        t->set_stylebox(kind, "normal", inset);
        t->set_stylebox(kind, "read_only", inset);
        t->set_stylebox(kind, "focus", style("inset_focus", _box(rgb(0x1b1a1f), GOLD, 1, 4)));
        t->set_color(kind, "font_color", TEXT);
        t->set_color(kind, "font_placeholder_color", MUTED);
        t->set_color(kind, "caret_color", GOLD);
        // Only 35% opaque, so the selected text stays readable through it.
        t->set_color(kind, "selection_color", Color(0.88f, 0.66f, 0.23f, 0.35f));
    }

    t->set_stylebox("ProgressBar", "background", style("bar_bg", _box(rgb(0x141318), INK, 1, 0)));
    t->set_stylebox("ProgressBar", "fill", style("bar_xp", _box(GOLD, GOLD, 0, 0)));

    // A scroll bar is at least SCROLL_W thick: its track keeps half of that on both sides.
    for (bool vertical : {true, false}) {
        // A new track is made for each direction because the next lines alter its margins. `style`
        // returns a new box each time, so the side margins of the vertical bar do not carry over
        // to the horizontal one.
        auto track = style("scroll_bg", _box(rgb(0x141318), INK, 1, 0));
        // Half of 8 on each side adds up to the full thickness of 8 even with nothing inside. A
        // vertical bar gets it from left and right, a horizontal one from top and bottom.
        track->set_content_margin(vertical ? Side::LEFT : Side::TOP, SCROLL_W / 2);
        track->set_content_margin(vertical ? Side::RIGHT : Side::BOTTOM, SCROLL_W / 2);
        const char* kind = vertical ? "VScrollBar" : "HScrollBar";
        t->set_stylebox(kind, "scroll", track);
        auto handle = style("scroll_grabber", _box(GOLD, GOLD, 0, 0));
        // The handle looks the same at rest, under the pointer and while dragged, because all
        // three states share one box.
        for (const char* state : {"grabber", "grabber_highlight", "grabber_pressed"})
            t->set_stylebox(kind, state, handle);
    }

    t->set_stylebox("TooltipPanel", "panel", style("tooltip", _box(rgb(0x141318), GOLD, 1, 4)));
    t->set_color("TooltipLabel", "font_color", TEXT);

    t->set_color("Label", "font_color", TEXT);
    t->set_color("Label", "font_shadow_color", Color(0, 0, 0, 0.55f));
    t->set_constant("Label", "shadow_offset_x", 1);
    t->set_constant("Label", "shadow_offset_y", 1);
    return t;
}

// ---- Builders -----------------------------------------------------------------------------

std::unique_ptr<Label> UiKit::label(std::string text, float size, Color color) {
    auto l = std::make_unique<Label>(std::move(text));
    l->set_font_size(size);
    l->set_color(color);
    return l;
}

std::unique_ptr<Label> UiKit::wrapped(std::string text, float size, Color color) {
    auto l = label(std::move(text), size, color);
    l->set_autowrap(true);
    return l;
}

std::unique_ptr<Button> UiKit::button(std::string text, float min_width) {
    // The text is copied, not moved, because `_auto_icon` still has to read it below.
    auto b = std::make_unique<Button>(text);
    // Set before the icon step, which reads this minimum back and may widen it.
    b->set_custom_minimum_size({min_width, float(TOUCH_HEIGHT)});
    _auto_icon(b.get(), text);
    return b;
}

std::unique_ptr<Button> UiKit::primary_button(std::string text, float min_width) {
    auto b = button(std::move(text), min_width);
    // Only the resting look is overridden; hover, pressed and disabled still come from the shared
    // theme.
    b->add_theme_stylebox_override("normal",
                                   style("button_primary", _box(rgb(0x9a6e24), GOLD, 1, 6)));
    b->add_theme_color_override("font_color", rgb(0x1b1408));
    b->add_theme_color_override("font_outline_color", Color(1, 0.9f, 0.6f, 0.4f));
    return b;
}

std::unique_ptr<LineEdit> UiKit::line_edit(std::string placeholder) {
    auto e = std::make_unique<LineEdit>(std::move(placeholder));
    e->set_custom_minimum_size({0, float(TOUCH_HEIGHT)});
    return e;
}

std::unique_ptr<VBoxContainer> UiKit::vbox(float separation) {
    auto b = std::make_unique<VBoxContainer>();
    b->set_separation(separation);
    return b;
}

std::unique_ptr<HBoxContainer> UiKit::hbox(float separation) {
    auto b = std::make_unique<HBoxContainer>();
    b->set_separation(separation);
    return b;
}

std::unique_ptr<FitPanel> UiKit::panel() {
    return std::make_unique<FitPanel>();
}

std::unique_ptr<MarginContainer> UiKit::title_bar(std::string text) {
    auto outer = std::make_unique<MarginContainer>();
    // The right margin is 26 + 12 = 38, which ends the bar before the corner button.
    outer->set_margins(0, 0, float(TOUCH_HEIGHT + 12), 0);
    auto* bar = outer->add<PanelContainer>();
    bar->add_theme_stylebox_override("panel", style("titlebar", _box(rgb(0x2e2c33), GOLD, 1, 4)));
    auto title = label(std::move(text), 11, GOLD);
    title->set_horizontal_alignment(HAlign::LEFT);
    title->set_outline(3, INK);
    auto emblem = GameData::instance().art("ui", "emblem.png");
    // Without the emblem the title sits directly in the bar and needs no left margin.
    if (!emblem) {
        bar->add_child(std::move(title));
        return outer;
    }
    // The emblem overhangs the bar's top-left corner; the title starts clear of it.
    title->set_line_spacing(0);
    auto* text_margin = bar->add<MarginContainer>();
    // The emblem's right edge lies at -6 + 30 = 24, so a margin of 28 leaves 4 between it and the
    // title.
    text_margin->set_margins(28, 0, 0, 0);
    text_margin->set_mouse_filter(Control::MouseFilter::IGNORE);
    text_margin->add_child(std::move(title));
    // The plain control between bar and picture lets the picture keep its own negative offsets; as
    // a direct child it would be fitted to the bar's content area.
    auto* holder = bar->add<Control>();
    holder->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* pic = holder->add<TextureRect>(emblem);
    pic->set_ignore_texture_size(true);
    pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    pic->set_mouse_filter(Control::MouseFilter::IGNORE);
    // A 30 by 30 square from (-6, -9) to (24, 21), measured from the holder's top-left corner.
    pic->set_offsets(-6, -9, -6 + 30, -9 + 30);
    return outer;
}

std::shared_ptr<Texture> UiKit::icon(std::string_view name) {
    return GameData::instance().art("ui/icons", std::string(name) + ".png");
}

std::unique_ptr<TextureRect> UiKit::check(float size) {
    auto c = std::make_unique<TextureRect>(icon("check"));
    c->set_ignore_texture_size(true);
    // The picture's own size is ignored, so this minimum is what reserves the room: size 12 gives
    // 14 by 12.
    c->set_custom_minimum_size({size * 14.0f / 12.0f, size});
    c->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    c->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    c->set_mouse_filter(Control::MouseFilter::IGNORE);
    c->set_texture_filter(TextureFilter::NEAREST);
    return c;
}

std::unique_ptr<Control> UiKit::checked(std::unique_ptr<Control> c, bool done, float size) {
    // An unfinished entry comes back as the same object, without a row around it. Callers should
    // therefore rely only on getting a Control, and can keep a raw pointer to `c` if they need it
    // later.
    if (!done) return c;
    auto row = hbox(4);
    row->add_child(check(size));
    row->add_child(std::move(c));
    return row;
}

Button* UiKit::with_icon(Button* b, std::string_view name, float size) {
    // The same pointer is returned in every case, null included, so the call can be chained.
    if (!b) return b;
    if (auto tex = icon(name)) {
        b->set_icon(std::move(tex));
        b->set_icon_max_width(size);
    }
    return b;
}

std::unique_ptr<PanelContainer> UiKit::slot(std::string item_id, float size) {
    auto s = std::make_unique<PanelContainer>();
    s->add_theme_stylebox_override("panel", style("slot", _box(rgb(0x16151a), EDGE, 1, 2)));
    s->set_custom_minimum_size({size, size});
    // The icon is 4 smaller than the slot, 2 on each side as in the flat box's padding: a slot of
    // 24 holds an icon of 20.
    if (!item_id.empty()) s->add_child(GameData::instance().icon_rect(item_id, size - 4));
    return s;
}

UiKit::Selector UiKit::selector(std::function<void(int)> on_change) {
    Selector sel;
    sel.row = hbox(4);
    // The arrow texts match rows of ICON_ONLY, so both arrows turn into icon buttons when the art
    // is there.
    auto prev = button("<", float(TOUCH_HEIGHT));
    auto value = label("", 10, GOLD);
    value->set_horizontal_alignment(HAlign::CENTER);
    value->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    auto next = button(">", float(TOUCH_HEIGHT));
    // Both arrows call one shared function object, so any state inside the callback is common to
    // them. The handlers keep it alive after this function returns.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(on_change));
    prev->pressed.connect(prev.get(), [shared] {
        // An empty callback is allowed; the arrow then does nothing.
        if (*shared) (*shared)(-1);
    });
    next->pressed.connect(next.get(), [shared] {
        if (*shared) (*shared)(+1);
    });
    sel.row->add_child(std::move(prev));
    // The row takes ownership here, and `value` is only a pointer into it. It must not be used
    // once the row is gone.
    sel.value = static_cast<Label*>(sel.row->add_child(std::move(value)));
    sel.row->add_child(std::move(next));
    return sel;
}

Backdrop* UiKit::dim(Control* parent, float alpha) {
    if (!parent) return nullptr;
    auto* veil = parent->add<Backdrop>(Color(0.03f, 0.03f, 0.05f, alpha));
    veil->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // The fade is applied to the parent, not just the veil, so everything built on it appears
    // together.
    fade_in(parent);
    return veil;
}

VBoxContainer* UiKit::modal_card(Control* parent, float min_width, float separation) {
    if (!parent) return nullptr;
    dim(parent);
    auto* centre = parent->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // This container covers the whole parent and lies above the veil. Unless it ignores the
    // pointer, it would take the presses meant for the veil.
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* box = static_cast<FitPanel*>(centre->add_child(panel()));
    // Only the width has a minimum; the height follows the content.
    box->set_custom_minimum_size({min_width, 0});
    return static_cast<VBoxContainer*>(box->add_child(vbox(separation)));
}

VBoxContainer* UiKit::window_card(Control* parent, Vec2 size, float separation) {
    if (!parent) return nullptr;
    dim(parent);
    auto* centre = parent->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* box = centre->add<PanelContainer>();
    box->add_theme_stylebox_override("panel", style("panel", _box(PANEL, EDGE, 1, 4)));
    // This is a minimum, not a fixed size.
    box->set_custom_minimum_size(size);
    return static_cast<VBoxContainer*>(box->add_child(vbox(separation)));
}

// Moves one edge only and leaves the other three as they are, so the control should already span
// its parent. Two halves side by side end up 4 apart, and a side other than "left" or "right"
// changes nothing.
void UiKit::half(Control* c, std::string_view side) {
    if (!c) return;
    if (side == "left") {
        c->set_anchor(Side::RIGHT, 0.5f);
        c->set_offset(Side::RIGHT, -2);
    } else if (side == "right") {
        c->set_anchor(Side::LEFT, 0.5f);
        c->set_offset(Side::LEFT, 2);
    }
}

void UiKit::_auto_icon(Button* b, std::string_view text) {
    if (!b) return;
    std::shared_ptr<Texture> found;
    // The lambda keeps the texture it finds, so the icon-only case below can use it without a
    // second lookup. It is not called for texts that get an icon beside them; `with_icon` does
    // that lookup itself.
    const AutoIcon plan = auto_icon_plan(text, [&](std::string_view name) {
        found = icon(name);
        return found != nullptr;
    });
    switch (plan.kind) {
        case AutoIcon::Kind::NONE:
            return;
        case AutoIcon::Kind::ICON_ONLY: {
            b->set_text("");
            b->set_icon(found);
            b->set_expand_icon(true);
            b->set_tooltip_text(std::string(plan.tooltip));
            const Vec2 min = b->custom_minimum_size();
            // With the text gone, a button made with no minimum width could become too narrow to
            // press, so it is made at least as wide as TOUCH_HEIGHT. A larger width is kept.
            b->set_custom_minimum_size({std::max(min.x, float(TOUCH_HEIGHT)), min.y});
            b->set_icon_max_width(float(ICON_ONLY_MAX_W));
            return;
        }
        case AutoIcon::Kind::WITH_TEXT:
            with_icon(b, plan.icon, float(ICON_WITH_TEXT_MAX_W));
            return;
    }
}

// ---- Frames ---------------------------------------------------------------------------------

MarginContainer* UiKit::screen(Control* parent) {
    if (!parent) return nullptr;
    // The parts are added from back to front: veil, backdrop, scrolling content, then the corner
    // buttons.
    dim(parent, 0.7f);
    auto* backdrop = parent->add<Panel>();
    backdrop->add_theme_stylebox_override(
        "panel", style("frame", _box(Color(0.07f, 0.07f, 0.09f, 0.97f), EDGE, 2, 0)));
    backdrop->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    backdrop->set_mouse_filter(Control::MouseFilter::STOP);
    auto* scroll = parent->add<ScrollArea>();
    scroll->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    auto* content = scroll->add<MarginContainer>();
    content->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    content->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    // The same value also places the corner buttons, so the two stay in step whichever margin is
    // chosen.
    const float margin = float(has_art("frame") ? FRAME_MARGIN_ART : FRAME_MARGIN_FLAT);
    content->set_margin_all(margin);
    // Once the panel has built its page, the lists in it keep a visible height.
    content->call_deferred([content] { _keep_lists_visible(content); });
    // Added after the scroll area, which covers the whole parent and would otherwise lie over the
    // buttons.
    _close_corner(parent, margin);
    return content;
}

// Visits every descendant but not the root itself, so the page's own scroll area, which encloses
// the root passed by `screen`, is left alone. That caller runs it once; lists added later need
// their own minimum height.
void UiKit::_keep_lists_visible(Control* root) {
    if (!root) return;
    std::function<void(Node*)> walk = [&](Node* n) {
        for (const auto& child : n->children()) {
            if (auto* area = dynamic_cast<ScrollArea*>(child.get())) {
                const Vec2 min = area->custom_minimum_size();
                // Only raises a height that is too small, and leaves the width alone.
                if (area->scrolls_vertically() && min.y < MIN_LIST_HEIGHT) {
                    area->set_custom_minimum_size({min.x, MIN_LIST_HEIGHT});
                }
            }
            walk(child.get());
        }
    };
    walk(root);
}

void UiKit::_close_corner(Control* parent, float pad) {
    if (!parent) return;
    // A pad of 14 gives 4; a pad of 8 would give -2, so the floor of 2 applies.
    const float m = std::max(2.0f, pad - 10.0f);
    auto place = [m](Control* b, float shift) {
        b->set_anchors_preset(Control::Preset::TOP_RIGHT);
        // Left equals right and top equals bottom, so the rectangle starts as a single point near
        // the corner. The grow directions then extend it leftwards and downwards to the button's
        // minimum size.
        b->set_offsets(-m - shift, m, -m - shift, m);
        b->set_grow(Control::Grow::BEGIN, Control::Grow::END);
    };
    auto* close = static_cast<Button*>(parent->add_child(close_button()));
    place(close, 0);
    close->pressed.connect(close, [parent] {
        auto* panel = dynamic_cast<ScreenPanel*>(parent);
        // The choices are tried in order, and the first that returns true ends the handler. Only a
        // panel that declines both has its signal emitted and is then freed; a parent that is no
        // ScreenPanel is simply freed.
        if (panel && panel->_on_close()) return;
        if (panel && panel->_close()) return;
        if (panel) {
            if (Signal<>* closed = panel->closed_signal()) closed->emit();
        }
        // The free is deferred because this code runs inside the press of a button that belongs to
        // the parent.
        parent->queue_free();
    });
    Button* help = nullptr;
    auto* panel = dynamic_cast<ScreenPanel*>(parent);
    // `_has_help` is asked only when `offers_help` is true.
    if (panel && panel->offers_help() && panel->_has_help()) {
        help = static_cast<Button*>(parent->add_child(help_button()));
        // The shift of 26 + 24 = 50 leaves a gap of 24 beside a close button 26 wide.
        place(help, float(TOUCH_HEIGHT + 24));
        help->pressed.connect(help, [parent] {
            if (auto* p = dynamic_cast<ScreenPanel*>(parent)) p->_on_help();
        });
    }
    // Whatever the panel adds later, the corner buttons stay on top of it.
    auto help_life = help ? help->lifetime().watch() : std::weak_ptr<void>();
    SceneTree::instance().frame_ended.connect(close, [parent, close, help, help_life] {
        // The help button can be freed before the close button, leaving a dangling pointer. The
        // lifetime must be tested before `parent()` is called on it.
        const bool has_help = help && !help_life.expired() && help->parent() == parent;
        if (close->parent() != parent) return;
        const size_t n = parent->child_count();
        // The wanted order is help next to last and close last. When it already holds, nothing is
        // moved, so most frames cost only this comparison.
        const bool on_top =
            has_help ? n >= 2 && parent->child(n - 1) == close && parent->child(n - 2) == help
                     : parent->child(n - 1) == close;
        if (on_top) return;
        // Help goes first so that close ends up last. The other way round, the test above would
        // fail again on the next frame.
        if (has_help) help->move_to_end();
        close->move_to_end();
    });
}

std::unique_ptr<Button> UiKit::close_button() {
    auto b = button("X", float(TOUCH_HEIGHT));
    // Set here as well because the table's tooltip is applied only when the icon exists. The
    // colour and font size below likewise matter only while the "X" is shown as text.
    b->set_tooltip_text("Fechar");
    b->set_text_color(RED);
    b->set_font_size(11);
    b->set_h_size_flags(Control::SIZE_SHRINK_END);
    return b;
}

std::unique_ptr<Button> UiKit::help_button() {
    auto b = button("?", float(TOUCH_HEIGHT));
    // Replaces the "Ajuda" tooltip that the icon table would have given.
    b->set_tooltip_text("Tutorial");
    b->set_text_color(GOLD);
    b->set_font_size(11);
    b->set_h_size_flags(Control::SIZE_SHRINK_END);
    return b;
}

void UiKit::top_close(Control* col, std::unique_ptr<Button> close) {
    // The function owns `close`, so a button passed with a null column is destroyed on return.
    if (!col || !close) return;
    auto row = hbox(6);
    Control* first = nullptr;
    // Only the first child that is a Control counts. If that one is not a label, a spacer is used,
    // even when a label follows further down.
    for (const auto& c : col->children()) {
        if ((first = dynamic_cast<Control*>(c.get()))) break;
    }
    if (auto* title = dynamic_cast<Label*>(first)) {
        // Ownership passes to `moved`, which keeps `title` valid until the row takes it.
        std::unique_ptr<Node> moved = col->remove_child(title);
        title->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        row->add_child(std::move(moved));
    } else {
        auto spacer = std::make_unique<Control>();
        spacer->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        spacer->set_mouse_filter(Control::MouseFilter::IGNORE);
        row->add_child(std::move(spacer));
    }
    row->add_child(std::move(close));
    Node* added = col->add_child(std::move(row));
    // Adding appends at the end, so the row has to be moved to the front afterwards.
    col->move_child(added, 0);
}

std::unique_ptr<Control> UiKit::close_gap() {
    auto gap = std::make_unique<Control>();
    gap->set_custom_minimum_size({float(TOUCH_HEIGHT + 6), 0});
    gap->set_mouse_filter(Control::MouseFilter::IGNORE);
    return gap;
}

void UiKit::fade_in(Control* node) {
    if (!node) return;
    if (!node->was_shown()) {
        // The handler must be able to disconnect itself, but the connection exists only after
        // `connect` returns. The shared holder is captured first and filled by the assignment.
        auto once = std::make_shared<Connection>();
        *once = node->first_shown.connect(node, [node, once] {
            once->disconnect();
            fade_in(node);
        });
        return;
    }
    auto alpha = [node](float a) { node->set_modulate(node->modulate().with_alpha(a)); };
    // Set at once, so the control is not drawn opaque before the tween's first step. The fade ends
    // at 1, whatever alpha the control had before.
    alpha(0.0f);
    Tween::create(node)
        ->tween_method<float>(alpha, 0.0f, 1.0f, FADE_IN_S)
        .set_ease(Ease::CUBIC_OUT);
}

ColorRect* UiKit::background(Control* parent) {
    if (!parent) return nullptr;
    auto* bg = parent->add<ColorRect>(BACKGROUND);
    bg->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    return bg;
}

// ---- Notices --------------------------------------------------------------------------------

void UiKit::tell(std::string_view text, bool ok) {
    Sound::play(ok ? "ok" : "error", std::nullopt, -6.0, 0.0);
    tell_color(text, ok ? GREEN : RED);
}

void UiKit::tell_color(std::string_view text, Color color) {
    Node* root = SceneTree::instance().root();
    // Blank text is dropped here, so neither the feed nor a toast shows an empty notice.
    if (!root || !shows_text(text)) return;
    if (auto* feed =
            dynamic_cast<NotifyFeed*>(SceneTree::instance().first_in_group(NotifyFeed::GROUP))) {
        feed->add_lines(notice_entries(text), color);
        return;
    }
    toast(root, text, color);
}

void UiKit::toast(Node* root, std::string_view text, Color color) {
    if (!root) return;
    // Only direct children are searched. The returned owner is discarded, so the old toast is gone
    // before the new layer takes the same name.
    if (Node* old = root->find_child(TOAST_NAME, false)) root->remove_child(old);
    auto* layer = static_cast<OverlayLayer*>(
        root->add_child(std::make_unique<OverlayLayer>(TOAST_LAYER, std::string(TOAST_NAME))));
    layer->set_theme(theme());
    auto* box = layer->root()->add<PanelContainer>();
    box->add_theme_stylebox_override(
        "panel", style("panel", _box(Color(0.08f, 0.07f, 0.09f, 0.95f), color, 2, 10)));
    box->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto msg = label(std::string(text), 12, color);
    msg->set_horizontal_alignment(HAlign::CENTER);
    msg->set_autowrap(true);
    // Wrapped text needs a width to wrap at; 300 supplies it, and the height follows from the
    // number of lines.
    msg->set_custom_minimum_size({300, 0});
    msg->set_outline(3, INK);
    msg->set_mouse_filter(Control::MouseFilter::IGNORE);
    box->add_child(std::move(msg));
    box->set_anchors_and_offsets_preset(Control::Preset::CENTER);
    // Growing both ways keeps the box centred as the text makes it larger.
    box->set_grow(Control::Grow::BOTH, Control::Grow::BOTH);
    TweenPtr fade = Tween::create(box);
    // The steps run one after another: 2.2 s of waiting, 0.4 s of fading, then the layer is freed
    // after 2.6 s in total, taking the box and its label with it.
    fade->interval(TOAST_HOLD_S);
    fade->tween_method<float>([box](float a) { box->set_modulate(box->modulate().with_alpha(a)); },
                              1.0f, 0.0f, TOAST_FADE_S);
    fade->callback([layer] { layer->queue_free(); });
}
