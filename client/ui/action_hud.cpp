/*
 * Builds the action buttons once and places them from the bottom-right corner in one of two
 * layouts, a docked grid or round phone buttons. Setters store what they are given and refresh the
 * affected buttons; presses and accepted drops leave as signals. AbilitySlots holds the ability
 * state, and refresh_abilities copies its looks onto the buttons, each frame once abilities are
 * known. The attack button doubles as the context button on the phone, so changes of layout,
 * context, target or stats all end in refresh_attack.
 */
#include "client/ui/action_hud.h"

#include "client/ui/drag_payload.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/stats_record.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/tween.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"
#include "engine/ui/texture_rect.h"

namespace {

constexpr Color WHITE = Color(1, 1, 1, 1);
constexpr Color ATTACK_FILL = Color(0.43f, 0.12f, 0.1f, 0.9f);
constexpr Color SKILL_FILL = Color(0.1f, 0.1f, 0.13f, 0.88f);
constexpr Color CONTEXT_FILL = Color(0.12f, 0.32f, 0.14f, 0.92f);
constexpr Color CONTEXT_TINT = Color(0.55f, 1.25f, 0.6f, 1.0f);
constexpr Color DISABLED_TINT = Color(0.55f, 0.55f, 0.55f, 1.0f);
constexpr Color HOVER_TINT = Color(1.15f, 1.12f, 1.05f, 1.0f);
constexpr Color BADGE_HIGH = Color(1.45f, 1.2f, 0.55f, 1.0f);
constexpr Color BADGE_LOW = Color(1.1f, 1.0f, 0.75f, 1.0f);
constexpr float DIM_ALPHA = 0.55f;

// A control anchored to the bar's bottom-right corner at an offset from it.
void at_corner(Control* c, float x, float y, float w, float h) {
    // All four anchors sit on the bottom-right corner, so offsets inside the bar are negative and
    // hold when the bar is resized.
    c->set_anchors(1, 1, 1, 1);
    c->set_offsets(x, y, x + w, y + h);
}

Color times(Color a, Color b) {
    // Channels are not clamped: the context tint's green 1.25 times the hover tint's 1.12 gives
    // 1.4.
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Color lighter(Color c, float f) {
    // Moves each channel the fraction f of its way to 1: 0.1 with f 0.15 becomes 0.235.
    return Color(c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a);
}

Color darker(Color c, float f) {
    return Color(c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a);
}

// Counts the bytes that do not continue a UTF-8 character: "Caçar" has 6 bytes and gives 5.
size_t utf8_chars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// An id that names a file in the icon folder and nothing else.
bool plain_file_name(const std::string& id) {
    if (id.empty() || id.size() > AbilitySlots::MAX_ID_BYTES) return false;
    // Dots and slashes fail the test, so the path ability_icon builds from the id cannot lead out
    // of ICON_DIR.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::unique_ptr<Control> icon_preview(std::shared_ptr<Texture> icon, float size) {
    auto picture = std::make_unique<TextureRect>();
    picture->set_texture(std::move(icon));
    picture->set_ignore_texture_size(true);
    picture->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    picture->set_size({size, size});
    picture->set_texture_filter(TextureFilter::NEAREST);
    picture->set_modulate(Color(1, 1, 1, 0.85f));
    return picture;
}

}  // namespace

// The name is read through the callback at each load and save, so the choice goes under the
// character that is current then.
ActionHud::ActionHud()
    : Control("ActionHud"), _slots([] { return jstr(Account::instance().character, "name", ""); }) {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // Taps beside the buttons reach the world.
    set_mouse_filter(MouseFilter::IGNORE);
    // The stats handler and refresh_attack write to _attack, so the buttons must exist first.
    _build();
    Net::instance().stats_changed.connect(this, [this](const Json&) { refresh_attack(); });
    refresh_attack();
}

ActionHud::~ActionHud() = default;

// The distance from the right edge to the left end of the quick row, which _layout_phone starts at
// -phone_width(). It adds half the attack button, the arc and half an ability button, then 6
// pixels and the row; the final - GAP is there because no gap follows the last slot.
int ActionHud::phone_width() {
    return MARGIN + PHONE_ATTACK / 2 + PHONE_ARC + PHONE_ABILITY / 2 + 6 +
           SLOTS * (PHONE_QUICK + GAP) - GAP;
}

// Two rows, the gap between them and PAD above and below fill the height h. The result is held to
// 30-52, so in a very low or high dock the padding varies.
int ActionHud::slot_size(int h) {
    return std::clamp((h - 2 * PAD - GAP) / 2, 30, 52);
}

// Matches _layout_docked: PAD, the column, two gaps, five slots and the four gaps between them. A
// change of the spacing there must be made here too.
int ActionHud::dock_width(int h) {
    return 5 * (slot_size(h) + GAP) + GAP + COL_W + PAD;
}

Button* ActionHud::_make_button(const std::string& text, float font, Color color) {
    auto* b = static_cast<Button*>(add_child(UiKit::button(text)));
    b->set_custom_minimum_size({0, 0});
    b->set_font_size(font);
    b->set_text_color(color);
    b->set_clip_text(true);
    b->set_anchors(1, 1, 1, 1);
    return b;
}

void ActionHud::_build() {
    _attack = _make_button("ATACAR", 10, UiKit::RED);
    _attack->set_name("AttackButton");
    _attack->pressed.connect(this, [this] { _on_attack(); });

    const Lang& lang = Lang::instance();
    for (int n = 0; n < SLOTS; ++n) {
        Button* q = _quick[size_t(n)] =
            _make_button(TextFormat::fill(lang.t("Slot %d"), n + 1), 7, UiKit::TEXT);
        q->set_name("Quick" + std::to_string(n));
        // Stays disabled until set_quick gives the slot a text.
        q->set_disabled(true);
        q->set_expand_icon(true);
        q->set_texture_filter(TextureFilter::NEAREST);
        q->add_theme_stylebox_override(
            "normal", UiKit::style("slot", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 2)));
        auto* count = static_cast<Label*>(q->add_child(UiKit::label("", 7, UiKit::TEXT)));
        count->set_name("Qty");
        count->set_auto_translate(false);
        count->set_anchors_and_offsets_preset(Preset::BOTTOM_RIGHT);
        count->set_grow(Grow::BEGIN, Grow::BEGIN);
        count->set_outline(2, OUTLINE);
        count->set_mouse_filter(MouseFilter::IGNORE);
        _quick_count[size_t(n)] = count;
        _wire_quick(n);
    }
    for (int n = 0; n < ABILITIES; ++n) {
        Button* a = _ability[size_t(n)] = _make_button("", 7, UiKit::GOLD);
        a->set_name("Ability" + std::to_string(n));
        a->set_expand_icon(true);
        a->set_texture_filter(TextureFilter::NEAREST);
        // Ability names come translated from the known list.
        a->set_auto_translate(false);
        _wire_ability(n);
    }

    _badge = _make_button("+", 11, UiKit::GOLD);
    _badge->set_name("AbilityPoints");
    _badge->set_tooltip_text("Pontos de habilidade para distribuir");
    _badge->set_visible(false);
    _badge->pressed.connect(this, [this] { abilities_requested.emit(); });

    _hunt = _make_button("Caçar", 8, UiKit::TEXT);
    _hunt->set_name("HuntButton");
    _hunt->set_toggle_mode(true);
    _hunt->toggled.connect(this, [this](bool on) { hunt_toggled.emit(on); });
    _explore = _make_button("Explorar", 8, UiKit::TEXT);
    _explore->set_name("ExploreButton");
    _explore->set_toggle_mode(true);
    _explore->toggled.connect(this, [this](bool on) { explore_toggled.emit(on); });
    _gather = _make_button("Coletar", 8, UiKit::TEXT);
    _gather->set_name("GatherButton");
    _gather->pressed.connect(this, [this] { gather_pressed.emit(); });

    _context_button = _make_button("", 8, UiKit::GOLD);
    _context_button->set_name("ContextButton");
    // The context label is composed already translated.
    _context_button->set_auto_translate(false);
    _context_button->pressed.connect(this, [this] { context_pressed.emit(); });

    _follow = _make_button("Seguir", 8, UiKit::GOLD);
    _follow->set_name("FollowButton");
    _follow->set_visible(false);
    _follow->pressed.connect(this, [this] { follow_pressed.emit(); });

    _target_label = static_cast<Label*>(add_child(UiKit::label("", 8, UiKit::RED)));
    _target_label->set_name("TargetLabel");
    _target_label->set_auto_translate(false);
    _target_label->set_outline(3, OUTLINE);
    _target_label->set_horizontal_alignment(HAlign::RIGHT);
    _target_label->set_mouse_filter(MouseFilter::IGNORE);
    // Gives the ability buttons their first texts; nothing is loaded yet, so each shows the look
    // of an empty slot.
    refresh_abilities();
}

void ActionHud::enter_tree() {
    Control::enter_tree();
    _layout();
}

// ---- Layout ----------------------------------------------------------------------------------

void ActionHud::set_docked(bool on) {
    _docked = on;
    _layout();
}

void ActionHud::set_dock_height(int h) {
    if (h == _dock_h) return;
    _dock_h = h;
    _layout();
}

void ActionHud::_layout() {
    if (docked_layout()) {
        _layout_docked();
    } else {
        _layout_phone();
    }
    // Comes last because the layout decides whether the context has its own button or borrows the
    // attack button, and because refresh_attack sets the attack font that the docked column has
    // just overwritten.
    _refresh_context();
}

void ActionHud::_layout_docked() {
    // Takes off the round styles that a phone layout may have left.
    _plain(_attack);
    for (Button* a : _ability)
        _plain(a);
    const int h = _dock_h;
    const int s = slot_size(h);
    // The height of the two slot rows. Half of what the dock has left over goes above them, which
    // centres the grid.
    const int g = 2 * s + GAP;
    const int top = -h + (h - g) / 2;
    const int col_x = -PAD - COL_W;
    const int b = (g - 3 * GAP) / 4;
    Button* column[] = {_attack, _hunt, _gather, _explore};
    for (int i = 0; i < 4; ++i) {
        const int y = top + i * (b + GAP);
        // The last button takes the rest of the height, as the division by 4 can drop up to 3
        // pixels; the column then ends level with the slots.
        const int height = i == 3 ? top + g - y : b;
        at_corner(column[i], float(col_x), float(y), float(COL_W), float(height));
        column[i]->set_font_size(9);
    }
    const int right = col_x - 2 * GAP;
    // One index places both rows, so SLOTS and ABILITIES have to agree. Slot 0 starts five slots
    // and four gaps left of `right`, and slot 4 ends on it.
    for (int n = 0; n < SLOTS; ++n) {
        const int x = right - (5 - n) * s - (4 - n) * GAP;
        at_corner(_quick[size_t(n)], float(x), float(top), float(s), float(s));
        at_corner(_ability[size_t(n)], float(x), float(top + s + GAP), float(s), float(s));
    }
    // Read back once the loop has placed the slot: the badge starts 7 pixels outside its corner
    // and covers 11 by 11 pixels of it.
    const Vec2 a0{_ability[0]->offset(Side::LEFT), _ability[0]->offset(Side::TOP)};
    at_corner(_badge, a0.x - 7, a0.y - 7, 18, 18);
    at_corner(_context_button, float(col_x), float(-h - 6 - UiKit::TOUCH_HEIGHT), float(COL_W),
              float(UiKit::TOUCH_HEIGHT));
    // Leaves 4 pixels above the context button, whose top is at -h - 6 - TOUCH_HEIGHT while this
    // one's bottom is at -h - 10 - TOUCH_HEIGHT.
    const float follow_top = float(-h - 10 - 2 * UiKit::TOUCH_HEIGHT);
    at_corner(_follow, float(col_x), follow_top, float(COL_W), float(UiKit::TOUCH_HEIGHT));
    at_corner(_target_label, -240, follow_top - 4 - 14, 234, 14);
}

void ActionHud::_layout_phone() {
    at_corner(_attack, -76, -76, PHONE_ATTACK, PHONE_ATTACK);
    // Called after at_corner because the disc drawn without art takes its size from the button's
    // offsets.
    _circle(_attack, "attack_button", ATTACK_FILL, UiKit::GOLD);
    // The arc's centre, 35 pixels in from the attack button's top-left corner at -76; the two have
    // to move together.
    const float cx = -41.0f, cy = -41.0f;
    for (int n = 0; n < ABILITIES; ++n) {
        // Spreads five buttons evenly over four steps: n 0 sits at PHONE_ARC_FROM, n 2 halfway and
        // n 4 at PHONE_ARC_TO.
        const float deg = PHONE_ARC_FROM + float(n) * (PHONE_ARC_TO - PHONE_ARC_FROM) / 4.0f;
        const float rad = deg * std::numbers::pi_v<float> / 180.0f;
        const float x = std::trunc(cx + PHONE_ARC * std::cos(rad) - PHONE_ABILITY / 2.0f);
        const float y = std::trunc(cy + PHONE_ARC * std::sin(rad) - PHONE_ABILITY / 2.0f);
        Button* a = _ability[size_t(n)];
        at_corner(a, x, y, PHONE_ABILITY, PHONE_ABILITY);
        _circle(a, "skill_button", SKILL_FILL, UiKit::EDGE);
    }
    const Vec2 a0{_ability[0]->offset(Side::LEFT), _ability[0]->offset(Side::TOP)};
    at_corner(_badge, a0.x - 6, a0.y - 8, 18, 18);
    const float left = float(-phone_width());
    for (int n = 0; n < SLOTS; ++n)
        at_corner(_quick[size_t(n)], left + float(n * (PHONE_QUICK + GAP)), -40, PHONE_QUICK,
                  PHONE_QUICK);
    const int w = (182 - 2 * GAP) / 3;
    Button* autos[] = {_hunt, _gather, _explore};
    for (int i = 0; i < 3; ++i) {
        at_corner(autos[i], left + float(i * (w + GAP)), -68, float(w), PHONE_AUTO_H);
        autos[i]->set_font_size(8);
    }
    at_corner(_follow, left, -92, 60, CONTEXT_H);
    // Placed but not shown here: _refresh_context makes this button visible in the docked layout
    // alone, and on the phone the attack button does its work.
    at_corner(_context_button, -136, -164, 130, CONTEXT_H);
    at_corner(_target_label, -240, -94 - 14, 234, 14);
}

// Undoes _circle: the list must name every state that _circle overrides, or a round box would stay
// on a docked button.
void ActionHud::_plain(Button* b) {
    for (const char* state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        b->remove_theme_override(state);
    b->set_self_modulate(WHITE);
}

// Styles a round button for all its states, from the picture `piece` when it exists and from drawn
// discs otherwise. The tint goes into the picture boxes in the first case and into self_modulate,
// which _plain resets, in the second.
void ActionHud::_circle(Button* b, const std::string& piece, Color fill, Color edge, Color tint) {
    const GameData& data = GameData::instance();
    std::shared_ptr<Texture> art = data.art("ui", piece + ".png");
    if (art) {
        std::shared_ptr<Texture> down = data.art("ui", piece + "_pressed.png");
        auto picture = [&](const std::shared_ptr<Texture>& tex, Color modulate) {
            auto box = std::make_shared<StyleBoxTexture>();
            box->set_texture(tex);
            box->set_modulate(modulate);
            return box;
        };
        b->add_theme_stylebox_override("normal", picture(art, tint));
        b->add_theme_stylebox_override("hover", picture(art, times(tint, HOVER_TINT)));
        // A missing pressed picture falls back to the normal one.
        b->add_theme_stylebox_override("pressed", picture(down ? down : art, tint));
        b->add_theme_stylebox_override("hover_pressed", picture(down ? down : art, tint));
        b->add_theme_stylebox_override("disabled", picture(art, times(tint, DISABLED_TINT)));
        b->add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());
        b->set_texture_filter(TextureFilter::LINEAR);
        return;
    }
    // Without the art a filled circle: the corner radius is half the button's width and more.
    const float radius = b->offset(Side::RIGHT) - b->offset(Side::LEFT);
    auto disc = [&](Color c, bool centre, Color border) {
        auto box = UiKit::_box(c, border, 2, 0);
        box->set_corner_radius_all(radius / 2.0f + 2.0f);
        box->set_corner_detail(12);
        box->set_draw_center(centre);
        return box;
    };
    b->add_theme_stylebox_override("normal", disc(fill, true, edge));
    b->add_theme_stylebox_override("hover", disc(lighter(fill, 0.15f), true, edge));
    b->add_theme_stylebox_override("pressed", disc(lighter(fill, 0.15f), true, edge));
    b->add_theme_stylebox_override("hover_pressed", disc(lighter(fill, 0.15f), true, edge));
    b->add_theme_stylebox_override("disabled", disc(darker(fill, 0.2f), true, edge));
    b->add_theme_stylebox_override("focus", disc(fill, false, UiKit::GOLD));
    b->set_self_modulate(tint);
}

// ---- Context, target and the attack label ----------------------------------------------------

void ActionHud::set_context(const std::string& text) {
    _context = text;
    _refresh_context();
}

void ActionHud::set_context_blocked(bool on) {
    if (on == _context_blocked) return;
    // The text in _context is kept while blocked, so unblocking brings it back without a new
    // set_context.
    _context_blocked = on;
    _refresh_context();
}

std::string ActionHud::context_text() const {
    if (_context.empty() || _context_blocked) return "";
    return Lang::instance().server(_context);
}

void ActionHud::_refresh_context() {
    const std::string shown = context_text();
    const bool present = !shown.empty();
    _context_button->set_text(shown);
    _context_button->set_tooltip_text(shown);
    _context_button->set_disabled(!present);
    _context_button->set_visible(present && docked_layout());
    refresh_attack();
}

bool ActionHud::acts_as_context() const {
    // A target wins over the context, so the button attacks while one is set. A blocked context
    // counts as none.
    return !docked_layout() && !context_text().empty() && _target.empty();
}

void ActionHud::set_target(const std::string& name) {
    _target = name;
    if (name.empty()) {
        _target_label->set_text("");
        _follow->set_visible(false);
        // set_following may have left "Parar" here; the next target starts with "Seguir".
        _follow->set_text("Seguir");
    } else {
        _target_label->set_text(TextFormat::fill(Lang::instance().t("Alvo: %s"), name));
        _follow->set_visible(true);
    }
    // Gaining or losing a target can flip acts_as_context, so the label has to follow.
    refresh_attack();
}

void ActionHud::set_following(bool on) {
    _follow->set_text(on ? "Parar" : "Seguir");
}

void ActionHud::_on_attack() {
    // The same test picks the label in refresh_attack, so on the phone a press does what the
    // button shows.
    if (acts_as_context()) {
        context_pressed.emit();
    } else {
        attack_pressed.emit();
    }
}

void ActionHud::refresh_attack() {
    const float base = _docked ? 11.0f : 10.0f;
    if (acts_as_context()) {
        const std::string whole = context_text();
        std::string label = whole;
        // Past the limit the text is cut at its first colon, so a long "Falar: ..." reads "Falar".
        // Without a colon find gives npos and substr keeps it whole; the tooltip has the full text
        // either way.
        if (utf8_chars(whole) > CONTEXT_WHOLE_CHARS) {
            const size_t colon = whole.find(':');
            label = std::string(UiKit::trimmed(std::string_view(whole).substr(0, colon)));
        }
        _attack->set_auto_translate(false);
        _attack->set_text(label);
        _attack->set_tooltip_text(whole);
        _attack->set_font_size(base - 1);
        _attack->set_text_color(UiKit::GOLD);
        _circle(_attack, "attack_button", CONTEXT_FILL, UiKit::GOLD, CONTEXT_TINT);
        return;
    }
    // The button may come from the context look, so each property the branch above sets is set
    // again from here on. In the docked layout _plain has already removed the circle.
    _attack->set_auto_translate(true);
    _attack->set_tooltip_text("");
    if (!docked_layout()) _circle(_attack, "attack_button", ATTACK_FILL, UiKit::GOLD);
    const Json& stats = Net::instance().my_stats;
    const std::string mag = stats.is_object() ? ItemInfo::mag_text(stats) : std::string();
    if (mag.empty()) {
        _attack->set_text("ATACAR");
        _attack->set_font_size(base);
        _attack->set_text_color(UiKit::RED);
        return;
    }
    const bool reloading = StatsRecord(stats).reloading();
    const Lang& lang = Lang::instance();
    _attack->set_text(TextFormat::fill(lang.t(reloading ? "RECARGA %s" : "ATACAR %s"), mag));
    // Two points smaller for the longer text: 9 when docked, 8 otherwise.
    _attack->set_font_size(base - 2);
    _attack->set_text_color(reloading ? RELOAD_ORANGE : UiKit::RED);
}

// ---- Ability slots ---------------------------------------------------------------------------

void ActionHud::set_abilities(const Json& list) {
    // refresh_abilities compares ready times with Clock::ticks_ms(), so the start time must come
    // from the same clock.
    _slots.set_abilities(list, Clock::ticks_ms());
    refresh_abilities();
}

// Unlike clear_slot and an accepted drop, this emits no slots_changed.
void ActionHud::set_slot(int slot, const std::string& id) {
    if (_slots.set_slot(slot, id)) refresh_abilities();
}

void ActionHud::clear_slot(int slot) {
    if (!_slots.clear_slot(slot)) return;
    refresh_abilities();
    slots_changed.emit();
}

void ActionHud::ability_used(const std::string& id, int64_t ready_in_ms) {
    _slots.ability_used(id, ready_in_ms, Clock::ticks_ms());
    refresh_abilities();
}

void ActionHud::press_ability(int slot) {
    if (slot < 0 || slot >= ABILITIES) return;
    // A cooldown may have run out since the last refresh, and this brings the disabled flag read
    // next up to date. Empty, unknown, locked and cooling slots are all disabled and stop there.
    refresh_abilities();
    if (_ability[size_t(slot)]->is_disabled()) return;
    // A copy, because a handler of the signal may change the slots while it still uses the id.
    const std::string id = _slots.equipped()[size_t(slot)];
    if (!id.empty()) ability_pressed.emit(id);
}

void ActionHud::press_quick(int slot) {
    if (slot < 0 || slot >= SLOTS || _quick[size_t(slot)]->is_disabled()) return;
    quick_pressed.emit(slot);
}

std::shared_ptr<Texture> ActionHud::ability_icon(const std::string& id) {
    // Never destroyed: pictures must not outlive the renderer at the program's end.
    static auto& cache = *new std::map<std::string, std::shared_ptr<Texture>>();
    if (!plain_file_name(id)) return nullptr;
    auto found = cache.find(id);
    if (found != cache.end()) return found->second;
    // Stays null for a missing or undecodable picture. That null is cached as well, so the refresh
    // of each frame does not read the file again.
    std::shared_ptr<Texture> tex;
    if (auto bytes = Vfs::instance().read_data(std::string(ICON_DIR) + id + ".png")) {
        const Image image =
            Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
        if (!image.empty()) tex = Texture::create(image);
    }
    // Bounded by the ids that fit, and the server lists at most MAX_ABILITIES at a time.
    if (cache.size() < 4 * AbilitySlots::MAX_ABILITIES) cache.emplace(id, tex);
    // Once 256 ids are cached, a new one still gets its picture, but it is read anew on each call.
    return tex;
}

void ActionHud::refresh_abilities() {
    const int64_t now = Clock::ticks_ms();
    auto has_icon = [](const std::string& id) { return ability_icon(id) != nullptr; };
    for (int n = 0; n < ABILITIES; ++n) {
        const AbilitySlots::Look look = _slots.look(n, now, has_icon);
        const std::string& id = _slots.equipped()[size_t(n)];
        // Set every frame while a cooldown runs: only a change touches the button.
        std::string key = id + '\x1f' + look.text + '\x1f' + look.tooltip + '\x1f' +
                          char('0' + look.icon + 2 * look.enabled + 4 * look.dim);
        // The separators keep text that shifts from one field to the next from giving an equal
        // key. The last character packs the flags: '3' is icon plus enabled, '5' icon plus dim. A
        // countdown's text changes once a second, so its button is touched that often.
        if (key == _shown_key[size_t(n)]) continue;
        _shown_key[size_t(n)] = std::move(key);
        Button* b = _ability[size_t(n)];
        b->set_text(look.text);
        b->set_icon(look.icon ? ability_icon(id) : nullptr);
        b->set_disabled(!look.enabled);
        b->set_tooltip_text(look.tooltip);
        b->set_modulate(Color(1, 1, 1, look.dim ? DIM_ALPHA : 1.0f));
    }
}

void ActionHud::process(double) {
    // Countdowns run out without a message, so they are followed each frame; with no ability known
    // there is none to follow.
    if (_slots.any_known()) refresh_abilities();
}

void ActionHud::_wire_ability(int n) {
    Button* b = _ability[size_t(n)];
    b->set_drag_forwarding(
        [this, n](Vec2) -> Json {
            const std::string id = _slots.equipped()[size_t(n)];
            if (id.empty()) return nullptr;
            if (auto icon = ability_icon(id))
                _ability[size_t(n)]->set_drag_preview(icon_preview(icon, 32));
            // AbilitySlots::drop reads these fields; "slot" is the source, which receives what the
            // target held.
            return Json{{"from", "ability_slot"}, {"slot", n}, {"id", id}};
        },
        [](Vec2, const Json& data) { return AbilitySlots::accepts(data); },
        [this, n](Vec2, const Json& data) {
            // False for a slot dropped on itself or an id that does not fit, for example; then
            // nothing is redrawn or announced.
            if (!_slots.drop(n, data)) return;
            refresh_abilities();
            slots_changed.emit();
        });
    b->pressed.connect(this, [this, n] { press_ability(n); });
}

// ---- Quick item buttons ----------------------------------------------------------------------

bool ActionHud::quick_accepts(const Json& payload) {
    return DragPayload::quick_accepts(payload);
}

// Unlike an ability drop, a drop here changes nothing by itself: it goes out as quick_dropped with
// the target slot, and the button changes when set_quick is called.
void ActionHud::_wire_quick(int n) {
    Button* b = _quick[size_t(n)];
    b->set_drag_forwarding(
        [this, n](Vec2) -> Json {
            const std::string& id = _quick_ids[size_t(n)];
            if (id.empty()) return nullptr;
            if (auto icon = GameData::instance().item_icon(id))
                _quick[size_t(n)]->set_drag_preview(icon_preview(icon, 32));
            return Json{{"from", "quick"}, {"slot", n}, {"item_id", id}};
        },
        [](Vec2, const Json& data) { return quick_accepts(data); },
        [this, n](Vec2, const Json& data) { quick_dropped.emit(n, data); });
    b->pressed.connect(this, [this, n] { press_quick(n); });
}

// An empty `text` marks an empty slot and disables the button. With an icon the text is not shown,
// but it still decides whether the button is enabled.
void ActionHud::set_quick(int slot, const std::string& text, std::shared_ptr<Texture> icon,
                          int64_t count, const std::string& item_id) {
    if (slot < 0 || slot >= SLOTS) return;
    _quick_ids[size_t(slot)] = item_id;
    Button* b = _quick[size_t(slot)];
    Label* qty = _quick_count[size_t(slot)];
    if (icon) {
        b->set_text("");
        // A single item shows no number: count 1 gives "", count 3 gives "3".
        qty->set_text(count > 1 ? TextFormat::fill("%d", count) : std::string());
    } else {
        b->set_auto_translate(text.empty());
        b->set_text(text.empty() ? TextFormat::fill(Lang::instance().t("Slot %d"), slot + 1)
                                 : text);
        qty->set_text("");
    }
    b->set_icon(std::move(icon));
    b->set_disabled(text.empty());
}

Button* ActionHud::quick_button(int n) const {
    return n >= 0 && n < SLOTS ? _quick[size_t(n)] : nullptr;
}

Button* ActionHud::ability_button(int n) const {
    return n >= 0 && n < ABILITIES ? _ability[size_t(n)] : nullptr;
}

// Gives what the slot shows as text: with an icon that is the count, so a single item gives "".
std::string ActionHud::quick_text(int n) const {
    if (n < 0 || n >= SLOTS) return "";
    return _quick[size_t(n)]->icon() ? _quick_count[size_t(n)]->text() : _quick[size_t(n)]->text();
}

const std::string& ActionHud::quick_item(int n) const {
    static const std::string none;
    return n >= 0 && n < SLOTS ? _quick_ids[size_t(n)] : none;
}

// ---- Badge and automation --------------------------------------------------------------------

void ActionHud::set_ability_points(bool can_spend) {
    _badge->set_visible(can_spend);
    // _pulse doubles as the flag that the badge is pulsing, so repeated calls with true do not
    // start a second tween.
    if (can_spend && !_pulse) {
        _pulse = Tween::create(_badge);
        _pulse->set_loops(0);
        Button* badge = _badge;
        auto tint = [badge](Color c) { badge->set_modulate(c); };
        _pulse->tween_method<Color>(tint, BADGE_LOW, BADGE_HIGH, 0.6);
        // The way back ends on the colour the first leg starts from, so a round of 1.2 s can
        // repeat without a jump.
        _pulse->tween_method<Color>(tint, BADGE_HIGH, BADGE_LOW, 0.6);
    } else if (!can_spend && _pulse) {
        _pulse->kill();
        _pulse.reset();
        // The kill can come between two colours, so the tint is put back by hand.
        _badge->set_modulate(WHITE);
    }
}

void ActionHud::set_auto(bool hunting, bool exploring, bool gathering) {
    auto show = [](Button* b, bool on, const char* active, const char* idle) {
        // Pressed without the signal, or showing a state would emit hunt_toggled or
        // explore_toggled as if the player had pressed. _gather is no toggle button and changes
        // only its text and colour.
        if (b->is_toggle_mode()) b->set_pressed_no_signal(on);
        b->set_text(on ? active : idle);
        b->set_text_color(on ? UiKit::GOLD : UiKit::TEXT);
    };
    show(_hunt, hunting, "Caçando…", "Caçar");
    show(_explore, exploring, "Explorando…", "Explorar");
    show(_gather, gathering, "Coletando…", "Coletar");
}
