/*
 * Builds the labels and bars once in the constructor and afterwards only rewrites their texts,
 * offsets and visibility. Stats are kept in _stats, and _apply draws them again whenever the
 * stats, the bar width or the portrait change, so these setters may be called in any order.
 * Everything except the portrait and its badge sits in _content, which moves right as a whole to
 * make room for them. Bonus icons and the portrait are removed and rebuilt on each call, so
 * pointers to them do not outlast the next one.
 */
#include "client/ui/status_hud.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/records/buff_entry.h"
#include "client/core/records/city_bonus_entry.h"
#include "client/core/records/stats_record.h"
#include "client/core/text_format.h"
#include "client/scripts/character_sprite.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"

namespace {

// Below this width a fill is not drawn at all.
constexpr float MIN_FILL_W = 2.0f;

std::string lang(std::string_view text) {
    return Lang::instance().t(text);
}

// Ids from outside name a picture only when they are plain.
bool plain_id(const std::string& id) {
    // Only 1 to 64 ASCII letters, digits, "_" and "-" pass. Dots and slashes do not, so an id
    // cannot reach into another folder.
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// With all anchors at 0 the offsets are plain coordinates from the parent's top left corner.
void place(Control* c, Vec2 at, Vec2 size) {
    c->set_anchors(0, 0, 0, 0);
    c->set_offsets(at.x, at.y, at.x + size.x, at.y + size.y);
}

// Keeps the left edge and moves the right one. On a bar 150 wide, 1 of 100 points gives 1.5 px,
// which is under MIN_FILL_W and hides the fill.
void set_fill(Panel* fill, float width) {
    const float w = std::max(0.0f, width);
    fill->set_offset(Side::RIGHT, fill->offset(Side::LEFT) + w);
    fill->set_visible(w >= MIN_FILL_W);
}

// The whole must not be 0; callers raise it to at least 1. A part above the whole fills the bar,
// and a negative one empties it.
float ratio(int64_t part, int64_t whole) {
    return std::clamp(float(double(part) / double(whole)), 0.0f, 1.0f);
}

}  // namespace

StatusHud::StatusHud() {
    set_mouse_filter(MouseFilter::IGNORE);
    _content = add<Control>();
    _content->set_mouse_filter(MouseFilter::IGNORE);
    place(_content, {0, 0}, {0, 0});

    _name = _add_label({0, -2}, 9, UiKit::GOLD);
    // The box is 34 wide and right-aligned, so the text ends at the bar's right edge;
    // set_bar_width repeats this position.
    _level = _add_label({_bar_w - 34, -1}, 8, UiKit::TEXT);
    _level->set_custom_minimum_size({34, 0});
    _level->set_horizontal_alignment(HAlign::RIGHT);
    _level->set_text(TextFormat::fill(lang("Nv %d"), 1));

    _hp_back = _add_bar("bar_bg", Color::from_rgba8(0x3a, 0x1f, 0x22), {0, 12}, {_bar_w, 9});
    _hp_fill = _add_bar("bar_hp", Color::from_rgba8(0xc8, 0x42, 0x3c), {0, 12}, {0, 9});
    _hp_text = _add_label({3, 10}, 7, UiKit::TEXT);
    _xp_back = _add_bar("bar_bg", Color::from_rgba8(0x1f, 0x2a, 0x3a), {0, 23}, {_bar_w, 6});
    _xp_fill = _add_bar("bar_xp", Color::from_rgba8(0xe0, 0xa8, 0x3a), {0, 23}, {0, 6});
    _xp_text = _add_label({3, 20}, 6, UiKit::TEXT);
    // Both bars stay empty until the first set_stats.
    set_fill(_hp_fill, 0);
    set_fill(_xp_fill, 0);

    _bonus_row = _content->add<Control>();
    _bonus_row->set_mouse_filter(MouseFilter::IGNORE);
    place(_bonus_row, {0, BONUS_Y}, {0, BONUS_SIZE});
    _mag = _add_label({0, BONUS_Y}, 7, UiKit::GOLD);
    _buffs = _add_label({0, 40}, 7, UiKit::GREEN);
}

Label* StatusHud::_add_label(Vec2 at, float size, Color color) {
    auto* label = static_cast<Label*>(_content->add_child(UiKit::label("", size, color)));
    // Shown texts are translated (or outside names) already.
    label->set_auto_translate(false);
    label->set_outline(3, OUTLINE);
    label->set_mouse_filter(MouseFilter::IGNORE);
    place(label, at, {0, 0});
    return label;
}

Panel* StatusHud::_add_bar(std::string_view piece, Color fallback, Vec2 at, Vec2 size) {
    auto* bar = _content->add<Panel>();
    bar->add_theme_stylebox_override("panel",
                                     UiKit::style(piece, UiKit::_box(fallback, fallback, 0, 0)));
    bar->set_mouse_filter(MouseFilter::IGNORE);
    place(bar, at, size);
    return bar;
}

void StatusHud::set_player_name(std::string_view name) {
    const std::string shown = UiKit::printable(name, MAX_NAME_BYTES);
    // Trimming only decides whether the name is blank; a name with other characters is shown with
    // its outer spaces.
    _name->set_text(UiKit::trimmed(shown).empty() ? "?" : shown);
}

void StatusHud::set_stats(const Json& stats) {
    // The address check skips copying the record onto itself. Anything but an object is kept as an
    // empty one, so the defaults in _apply are shown.
    if (&stats != &_stats) _stats = stats.is_object() ? stats : Json::object();
    _has_stats = true;
    _apply();
}

// Writes every part that depends on the stats. The magazine line must stay last, because a weapon
// without one returns early.
void StatusHud::_apply() {
    const StatsRecord s(_stats);
    const int64_t hp = s.hp(0);
    // At least 1, as ratio divides by it. With 30 of 120 points and a bar of 150 the fill is 37.5
    // wide.
    const int64_t hp_max = std::max<int64_t>(1, s.hp_max(1));
    set_fill(_hp_fill, _bar_w * ratio(hp, hp_max));
    _hp_text->set_text(TextFormat::fill("%d / %d", hp, hp_max));

    const int64_t level = s.level(1);
    _level->set_text(TextFormat::fill(lang("Nv %d"), level));
    // The badge exists only while the portrait is shown with its hexagon picture.
    if (_badge) _badge->set_text(std::to_string(level));

    const int64_t xp = s.xp();
    const int64_t xp_next = std::max<int64_t>(1, s.xp_next());
    set_fill(_xp_fill, _bar_w * ratio(xp, xp_next));
    _xp_text->set_text(TextFormat::fill(lang("EXP %d / %d"), xp, xp_next));

    if (!s.has_magazine()) {
        _mag->set_text("");
        return;
    }
    const bool reloading = jbool(_stats, "reloading", false);
    _mag->set_text(reloading ? lang("Recarregando…")
                             : TextFormat::fill(lang("Pente %d/%d"), s.mag(), s.mag_max()));
    // Red marks an empty magazine, but not while reloading, when the line shows no count.
    _mag->set_color(!reloading && s.mag() == 0 ? UiKit::RED : UiKit::GOLD);
}

void StatusHud::set_bar_width(float w) {
    _bar_w = std::max(MIN_BAR_W, w);
    set_custom_minimum_size({_bar_w, 0});
    _hp_back->set_offset(Side::RIGHT, _bar_w);
    _xp_back->set_offset(Side::RIGHT, _bar_w);
    place(_level, {_bar_w - 34, -1}, {0, 0});
    update_minimum_size();
    // The fills are fractions of the bar width, so they are computed again. Without stats they are
    // still empty and need nothing.
    if (_has_stats) _apply();
}

void StatusHud::set_portrait(bool on, const Json& look) {
    // The old portrait always goes first, so calling this again with a new look replaces it.
    if (_portrait) {
        remove_child(_portrait);
        _portrait = nullptr;
    }
    if (_hex) {
        remove_child(_hex);
        _hex = nullptr;
        // The badge is a child of the hexagon and goes with it, so its pointer must be cleared too
        // or _apply would write to a removed label.
        _badge = nullptr;
    }
    // Moved back before the early return, so the content is flush left whenever there is no
    // portrait.
    _content->set_offset(Side::LEFT, 0);
    if (!on || !UiKit::has_art("portrait_frame")) return;

    _portrait = add<Control>();
    _portrait->set_mouse_filter(MouseFilter::IGNORE);
    place(_portrait, {0, -2}, {PORTRAIT, PORTRAIT});
    auto* face = _portrait->add<Panel>();
    face->add_theme_stylebox_override("panel",
                                      UiKit::_box(Color::from_rgba8(0x1a, 0x1b, 0x20),
                                                  Color::from_rgba8(0x1a, 0x1b, 0x20), 0, 0));
    face->set_mouse_filter(MouseFilter::IGNORE);
    // Cuts off whatever part of the scaled figure lies outside the 32 px face.
    face->set_clip_contents(true);
    // Leaves 4 px on each side inside the 40 px frame.
    place(face, {4, 4}, {32, 32});
    if (look.is_object() && !look.empty()) {
        if (auto figure = CharacterSprite::create(look)) {
            figure->set_scale({1.3f, 1.3f});
            figure->set_position({16.0f, 31.36f});
            face->add_child(std::move(figure));
        }
    }
    auto* frame = _portrait->add<TextureRect>();
    frame->set_texture(GameData::instance().art("ui", "portrait_frame.png"));
    frame->set_ignore_texture_size(true);
    frame->set_stretch(TextureRect::Stretch::SCALE);
    frame->set_mouse_filter(MouseFilter::IGNORE);
    place(frame, {0, 0}, {PORTRAIT, PORTRAIT});

    if (UiKit::has_art("level_hex")) {
        // Added to the HUD itself and not to _portrait, which is why it is removed separately. It
        // reaches 4 px past the left edge.
        auto* hex = add<TextureRect>();
        _hex = hex;
        hex->set_texture(GameData::instance().art("ui", "level_hex.png"));
        hex->set_ignore_texture_size(true);
        hex->set_stretch(TextureRect::Stretch::SCALE);
        hex->set_mouse_filter(MouseFilter::IGNORE);
        place(hex, {-4, 28}, {16, 16});
        _badge = static_cast<Label*>(hex->add_child(UiKit::label("", 7, UiKit::GOLD)));
        _badge->set_auto_translate(false);
        _badge->set_horizontal_alignment(HAlign::CENTER);
        _badge->set_vertical_alignment(VAlign::CENTER);
        _badge->set_mouse_filter(MouseFilter::IGNORE);
        _badge->set_anchors_and_offsets_preset(Preset::FULL_RECT);
        // Filled from the kept stats; before any arrive this is level 1.
        _badge->set_text(std::to_string(StatsRecord(_stats).level(1)));
    }
    _content->set_offset(Side::LEFT, PORTRAIT + 4);
    if (_has_stats) _apply();
}

std::vector<Control*> StatusHud::bonus_icons() const {
    return _bonus_row->child_controls();
}

// Replaces all icons. Anything but an array counts as an empty list, which leaves a row of width
// 0.
void StatusHud::set_city_bonus(const Json& list) {
    while (_bonus_row->child_count() > 0)
        _bonus_row->remove_child(_bonus_row->child(0));
    float x = 0;
    const Json& entries = list.is_array() ? list : jempty();
    for (const Json& rec : entries) {
        const CityBonusEntry entry(rec);
        auto* icon = _bonus_row->add<Panel>();
        icon->add_theme_stylebox_override("panel",
                                          UiKit::_box(Color(0.09f, 0.09f, 0.11f, 0.85f),
                                                      Color::from_rgba8(0x8a, 0x6a, 0x2c), 1, 0));
        place(icon, {x, 0}, {BONUS_SIZE, BONUS_SIZE});
        // Icons start at 0, 13, 26 and so on.
        x += BONUS_SIZE + 2;
        const std::string id = entry.icon();
        if (plain_id(id)) {
            // Without a picture the framed box stays, and its tooltip and tap still work.
            if (auto tex = UiKit::icon(id)) {
                auto* pic = icon->add<TextureRect>();
                pic->set_texture(tex);
                pic->set_ignore_texture_size(true);
                pic->set_stretch(TextureRect::Stretch::SCALE);
                pic->set_mouse_filter(MouseFilter::IGNORE);
                place(pic, {1, 1}, {9, 9});
            }
        }
        const std::string text = UiKit::printable(
            TextFormat::fill("%s: %s", lang(entry.name()), lang(entry.text())), 600);
        icon->set_tooltip_text(text);
        // The row and the HUD around it ignore the pointer, so the icon has to take it itself.
        icon->set_mouse_filter(MouseFilter::STOP);
        // The connection is tied to the icon, and the text is captured by value because the entry
        // is gone by the time of a tap.
        icon->gui_input.connect(icon, [icon, text](const InputEvent& e) {
            if (!e.is_button(MouseButton::LEFT, true)) return;
            icon->accept_event();
            UiKit::tell(text, true);
        });
    }
    // Each icon takes its size and the gap after it.
    const float row_w = x;
    place(_bonus_row, {0, BONUS_Y}, {row_w, BONUS_SIZE});
    // The magazine line follows the icons: three of them make the row 39 wide and put it at 41.
    // Without icons it starts at 0.
    place(_mag, {row_w > 0 ? row_w + 2 : 0, BONUS_Y}, {0, 0});
}

std::string StatusHud::buff_text(const Json& buff) {
    const BuffEntry entry(buff);
    const std::string kind = entry.kind();
    // A kind missing from BUFF_TEXT is shown by its own name.
    std::string label = kind;
    for (const BuffText& row : BUFF_TEXT)
        if (row.kind == kind) label = std::string(row.label);
    label = lang(label);
    // Time that has run out shows as 0:00, and 125 seconds as 2:05.
    const int64_t left = std::max<int64_t>(0, entry.left_s());
    const int64_t m = left / 60, s = left % 60;
    const bool no_pct =
        std::find(BUFF_NO_PCT.begin(), BUFF_NO_PCT.end(), kind) != BUFF_NO_PCT.end();
    if (no_pct) return TextFormat::fill("%s (%d:%02d)", label, m, s);
    const int64_t pct = entry.pct();
    // A negative number brings its own minus, so only zero and above get a "+". A dmg_pct of 10
    // with 125 seconds left gives "Dano +10% (2:05)" when the label is not translated.
    return TextFormat::fill("%s %s%d%% (%d:%02d)", label, pct >= 0 ? "+" : "", pct, m, s);
}

void StatusHud::set_buffs(const Json& list) {
    std::string line;
    const Json& entries = list.is_array() ? list : jempty();
    for (const Json& rec : entries) {
        // Two spaces separate entries, with none before the first; an empty list clears the line.
        if (!line.empty()) line += "  ";
        line += buff_text(rec);
    }
    _buffs->set_text(UiKit::printable(line, 2000));
}
