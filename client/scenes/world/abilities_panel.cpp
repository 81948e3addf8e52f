/*
 * Shows the player's abilities in general, profession and weapon groups, and lets them be raised,
 * put on the action bar or dragged off it. Net's profile and the bar's slots are the source:
 * rebuild reads both, discards the old rows and makes new ones, and it runs again when either
 * signals a change. The buttons don't edit rows themselves: raise sends a request to the server,
 * equip opens a chooser whose pick goes to the bar. The bar and the chooser can be freed before
 * the panel, so their raw pointers are used only after a check of their lifetime watch.
 */
#include "client/scenes/world/abilities_panel.h"

#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/ability_entry.h"
#include "client/core/records/profile_record.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scenes/world/bag_panel.h"
#include "client/ui/ability_slots.h"
#include "client/ui/action_hud.h"
#include "client/ui/drag_payload.h"
#include "engine/core/tween.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Decides a row's status words and its raise button in _add_row: GENERAL gets a working one,
// WEAPON a disabled one with an explanation, PROFESSION none.
enum Group { GENERAL = 0, PROFESSION = 1, WEAPON = 2 };

// The glow's two ends: a warm brightening and back.
constexpr Color GLOW_LOW = Color(1.0f, 0.92f, 0.7f, 1.0f);
constexpr Color GLOW_HIGH = Color(1.5f, 1.25f, 0.6f, 1.0f);

Label* add_label(Control* parent, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, size, color)));
    // Callers pass text that is already translated or filled in, so the label must not look it up
    // again.
    l->set_auto_translate(false);
    return l;
}

// The profile's abilities, bounded as the action bar bounds them.
std::vector<const Json*> listed(const Json& profile) {
    std::vector<const Json*> out;
    for (const Json& e : ProfileRecord(profile).abilities()) {
        // The limit counts accepted entries, so skipped ones use up no room. The pointers are
        // borrowed from the profile and must not be kept past a change of it.
        if (out.size() >= AbilitySlots::MAX_ABILITIES) break;
        if (e.is_object() && AbilitySlots::fits(AbilityEntry(e).id())) out.push_back(&e);
    }
    return out;
}

std::string shown(const std::string& server_text, size_t max_bytes) {
    return UiKit::printable(server_text, max_bytes);
}

}  // namespace

AbilitiesPanel* AbilitiesPanel::open(Control* parent, const std::string& side,
                                     ActionHud* action_bar) {
    if (!parent) return nullptr;
    auto* panel = parent->add<AbilitiesPanel>();
    panel->set_name("AbilitiesPanel");
    panel->_side = side;
    panel->_bar = action_bar;
    // Without a bar the panel still opens and lists everything, but its equip buttons are disabled
    // and drops are refused.
    if (action_bar) panel->_bar_life = action_bar->lifetime().watch();
    // Comes after the fields above, because building reads _side and _bar.
    panel->_build();
    return panel;
}

void AbilitiesPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    // Creates _points and _list first: rebuild returns at once while _list is null, which would
    // leave the panel empty.
    _build_header();
    Net& net = Net::instance();
    // The profile in the signal is ignored; rebuild reads Net's my_profile for itself.
    net.profile_changed.connect(this, [this](const Json&) { rebuild(); });
    if (ActionHud* bar = _bar_life.expired() ? nullptr : _bar)
        bar->slots_changed.connect(this, [this] { rebuild(); });
    // The panel as a whole takes a bar slot, so that a drop between rows still counts.
    set_drag_forwarding(
        nullptr, [this](Vec2, const Json& p) { return accepts(p); },
        [this](Vec2, const Json& p) { drop(p); });
    rebuild();
}

void AbilitiesPanel::_build_header() {
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(4)));
    col->set_name("Column");
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    if (_side != "game") col->add_child(UiKit::title_bar("Habilidades"));
    col->add_child(UiKit::label("Habilidades", 12, UiKit::GOLD));
    _points = add_label(col, "", 9, UiKit::MUTED);
    _points->set_name("AbilityPointsLine");
    _list = static_cast<VBoxContainer*>(col->add_child(UiKit::vbox(4)));
    _list->set_name("AbilityList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
}

bool AbilitiesPanel::_on_close() {
    if (_closing) return true;
    // Set before closed is emitted, so a listener that closes the panel again returns early and
    // the signal fires once. It also stops rebuild and open_chooser during the time the node waits
    // for deletion.
    _closing = true;
    close_chooser();
    closed.emit();
    queue_free();
    return true;
}

// The pointer leads into _rows and goes stale at the next rebuild; look the row up again rather
// than keep it. Null when no row has the id.
const AbilitiesPanel::Row* AbilitiesPanel::row(const std::string& id) const {
    for (const Row& r : _rows)
        if (r.id == id) return &r;
    return nullptr;
}

Control* AbilitiesPanel::chooser() const {
    return _chooser_life.expired() ? nullptr : _chooser;
}

// Searches the same filtered list the rows come from, so an id that is missing from the profile,
// or was filtered out, gives an empty name.
std::string AbilitiesPanel::_name_of(const std::string& id) const {
    for (const Json* e : listed(Net::instance().my_profile)) {
        const AbilityEntry a(*e);
        if (a.id() == id) return a.name();
    }
    return "";
}

// ---- The list --------------------------------------------------------------------------------

void AbilitiesPanel::rebuild() {
    if (_closing || is_queued_for_deletion() || !_list) return;
    // Each glow's callback holds a raw Button pointer, so the tweens are stopped before their
    // buttons are queued for deletion.
    for (const auto& g : _glows)
        if (g) g->kill();
    _glows.clear();
    _rows.clear();
    // A drop on a row may end in this rebuild: the old rows go at the frame's end, hidden
    // meanwhile, and the new ones take a list of their own in the same place.
    Node* holder = _list->parent();
    _list->set_visible(false);
    _list->queue_free();
    // The new list is appended to the column, which is the old place only because the list is the
    // column's last child. Anything added below it in _build_header would end up above it after
    // the first rebuild.
    _list = static_cast<VBoxContainer*>(holder->add_child(UiKit::vbox(4)));
    _list->set_name("AbilityList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);

    const Json& profile = Net::instance().my_profile;
    const ProfileRecord p(profile);
    const int64_t points = p.ability_points();
    _points->set_text(TextFormat::fill(t("Pontos de habilidade: %d"), points));
    _points->set_color(points > 0 ? UiKit::GOLD : UiKit::MUTED);

    std::vector<const Json*> general, profession, weapon;
    for (const Json* e : listed(profile)) {
        const AbilityEntry a(*e);
        // Separate tests, not a chain: an entry with two flags is shown in both groups, one with
        // none is not shown. Within a group the profile's order is kept.
        if (a.general()) general.push_back(e);
        if (a.profession()) profession.push_back(e);
        if (a.weapon()) weapon.push_back(e);
    }
    _add_heading(t("Gerais"));
    for (const Json* e : general)
        _add_row(*e, GENERAL, points);
    // The profession heading appears only when there is something under it, while the general and
    // weapon headings are drawn regardless.
    if (!profession.empty()) {
        const std::string vocation = jstr(Account::instance().character, "vocation");
        // The vocation's key stands in when the game data has no name for it.
        const std::string name = jstr(GameData::instance().vocation(vocation), "name", vocation);
        _add_heading(TextFormat::fill(t("Da profissão: %s"), t(name)));
        for (const Json* e : profession)
            _add_row(*e, PROFESSION, points);
    }
    // The name used with empty hands, giving "Da arma: Soco". A held item without a name in the
    // game data shows "?" instead.
    std::string weapon_name = t("Soco");
    const WornItem held = p.weapon();
    if (held.json().is_object()) {
        weapon_name = jstr(GameData::instance().item(held.item_id()), "name", "?");
    }
    _add_heading(TextFormat::fill(t("Da arma: %s"), weapon_name));
    if (weapon.empty()) {
        auto* none = static_cast<Label*>(
            _list->add_child(UiKit::wrapped("Esta arma não tem habilidades próprias.")));
        none->set_name("NoWeaponAbilities");
    }
    for (const Json* e : weapon)
        _add_row(*e, WEAPON, points);
}

void AbilitiesPanel::_add_heading(const std::string& text) {
    Label* l = add_label(_list, text, 10, UiKit::GOLD);
    l->set_name("Heading");
}

// Builds one row top to bottom: icon, name, status, buttons, description, drag handling. The entry
// is needed only during the call, since callbacks get their own copy of the id.
void AbilitiesPanel::_add_row(const Json& entry, int group, int64_t points) {
    const AbilityEntry a(entry);
    Row r;
    r.id = a.id();
    const bool locked = a.locked();
    const bool phone = ScreenFit::instance().is_phone();

    auto* box = _list->add<PanelContainer>();
    box->set_name("AbilityRow");
    box->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 4));
    box->add_to_group(TouchScroll::DRAG_OK);
    r.box = box;
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(2)));
    auto* line = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));

    std::shared_ptr<Texture> icon = ActionHud::ability_icon(r.id);
    if (icon) {
        auto* pic = line->add<TextureRect>();
        pic->set_texture(icon);
        pic->set_custom_minimum_size({ICON_PX, ICON_PX});
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        // The tint multiplies the icon's colours, darkening it while the alpha stays at 1.
        if (locked) pic->set_modulate(Color(LOCKED_ICON, LOCKED_ICON, LOCKED_ICON, 1));
    }
    r.name = add_label(line, shown(t(a.name()), AbilitySlots::MAX_NAME_BYTES), 10,
                       locked ? UiKit::MUTED : UiKit::GOLD);
    r.name->set_name("AbilityName");
    r.name->set_ellipsis(true);
    r.name->set_h_size_flags(SIZE_EXPAND_FILL);

    // The two status words: beside the name, or under it on a phone.
    HBoxContainer* status_line = line;
    // Only the status words move to the second line; the equip and raise buttons stay beside the
    // name.
    if (phone) status_line = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    std::string status, detail;
    Color status_color = UiKit::TEXT, detail_color = UiKit::MUTED;
    if (group == GENERAL) {
        // Level 0 means not learned. At level 3 of 10 the row reads "Nível 3/10".
        if (a.level() > 0) {
            status = TextFormat::fill(t("Nível %d/%d"), a.level(), a.max_level());
        } else {
            status = t("Não aprendida");
            status_color = UiKit::MUTED;
        }
        detail = TextFormat::fill(t("espera %ds"), a.cooldown_s());
    } else if (group == PROFESSION) {
        const std::string kind = a.kind();
        // A kind other than these three leaves the status empty.
        if (kind == "attack") status = t("Ataque");
        if (kind == "support") status = t("Suporte");
        if (kind == "ultimate") {
            status = t("Suprema");
            status_color = UiKit::GOLD;
        }
        // A locked ability shows the level that opens it, such as "abre no nível 12" in red, in
        // place of its cooldown.
        if (locked) {
            detail = TextFormat::fill(t("abre no nível %d"), a.unlock_level());
            detail_color = UiKit::RED;
        } else {
            detail = TextFormat::fill(t("espera %ds"), a.cooldown_s());
        }
    } else {
        status = locked ? t("Bloqueada") : t("Liberada");
        status_color = locked ? UiKit::RED : UiKit::GREEN;
        // With a minimum skill of 20 and a 6 second cooldown this reads "perícia 20 · 6s".
        detail = TextFormat::fill(t("perícia %d · %ds"), a.skill_min(), a.cooldown_s());
    }
    r.status = add_label(status_line, status, 8, status_color);
    r.status->set_name("AbilityStatus");
    r.detail = add_label(status_line, detail, 8, detail_color);
    r.detail->set_name("AbilityDetail");

    // The bar slot that holds it, else the chooser.
    int on_bar = -1;
    ActionHud* bar = _bar_life.expired() ? nullptr : _bar;
    if (bar) {
        const auto slots = bar->equipped();
        for (size_t n = 0; n < slots.size(); ++n) {
            // The first match wins if the ability sits in several slots. Slots count from 0 here
            // and from 1 on the button, so index 2 shows "Na barra: 3".
            if (slots[n] == r.id) {
                on_bar = int(n);
                break;
            }
        }
    }
    const std::string equip_text =
        on_bar >= 0 ? TextFormat::fill(t("Na barra: %d"), on_bar + 1) : t("Equipar");
    r.equip = static_cast<Button*>(line->add_child(UiKit::button(equip_text)));
    r.equip->set_name("AbilityEquip");
    r.equip->set_auto_translate(false);
    r.equip->set_text_color(UiKit::GREEN);
    r.equip->set_font_size(8);
    r.equip->set_disabled(!bar);
    // The id is captured by value, because r is moved into _rows below and the rows are cleared on
    // rebuild.
    r.equip->pressed.connect(this, [this, id = r.id] { open_chooser(id); });

    if (group == GENERAL) {
        const int64_t cost = a.next_cost(1);
        const bool at_max = a.level() >= a.max_level();
        r.raise = static_cast<Button*>(line->add_child(UiKit::button("+")));
        r.raise->set_name("AbilityRaise");
        // With a cost of 2, one point leaves the button disabled and two points enable it. At the
        // top level it is disabled whatever the points.
        r.raise->set_disabled(at_max || points < cost);
        if (at_max) {
            r.raise->set_tooltip_text(t("Nível máximo"));
        } else {
            r.raise->set_tooltip_text(TextFormat::fill(
                t("Nível %d (custa %d): %s (espera %ds)"), a.level() + 1, cost,
                shown(Lang::instance().server(a.next_text()), AbilitySlots::MAX_TEXT_BYTES),
                a.next_cooldown_s()));
        }
        if (!r.raise->is_disabled()) {
            r.raise->set_text_color(UiKit::GOLD);
            // Only a button that can be pressed glows. The tween is kept in _glows so that the
            // next rebuild can stop it.
            _glows.push_back(glow(r.raise));
            r.glowing = true;
        }
        // The server answers with a new profile, which redraws the list.
        r.raise->pressed.connect(this, [id = r.id] { Net::instance().send_ability_up(id); });
    } else if (group == WEAPON) {
        r.raise = static_cast<Button*>(line->add_child(UiKit::button("+")));
        r.raise->set_name("AbilityRaise");
        r.raise->set_disabled(true);
        r.raise->set_tooltip_text(t("Sobe com a perícia da arma"));
    }

    const std::string text = Lang::instance().server(a.text());
    // With no description the label is left out altogether, so the row stays shorter.
    if (!text.empty()) {
        r.text = static_cast<Label*>(col->add_child(UiKit::wrapped(
            shown(text, AbilitySlots::MAX_TEXT_BYTES), 8, locked ? UiKit::MUTED : UiKit::TEXT)));
        r.text->set_auto_translate(false);
        r.text->set_name("AbilityText");
    }

    // The row is a drag source for its own ability, and it also takes drops with the same handlers
    // as the panel, so a bar slot released over a row is cleared just as between rows.
    box->set_drag_forwarding(
        [box, id = r.id](Vec2) -> Json {
            box->set_drag_preview(BagPanel::drag_preview(ActionHud::ability_icon(id)));
            return DragPayload::ability(id);
        },
        [this](Vec2, const Json& p) { return accepts(p); },
        [this](Vec2, const Json& p) { drop(p); });
    // Comes last, since moving r away empties the id that the callbacks above copied.
    _rows.push_back(std::move(r));
}

// Fades the button's tint from low to high and back. The second step ends on the colour the first
// starts from, so repeats join without a jump. The callback uses the button unchecked, so the
// caller must keep the tween and kill it in time.
std::shared_ptr<Tween> AbilitiesPanel::glow(Button* b) {
    auto tween = Tween::create(b);
    tween->set_loops(0);
    auto tint = [b](Color c) { b->set_modulate(c); };
    tween->tween_method<Color>(tint, GLOW_LOW, GLOW_HIGH, GLOW_S);
    tween->tween_method<Color>(tint, GLOW_HIGH, GLOW_LOW, GLOW_S);
    return tween;
}

// ---- Drops ---------------------------------------------------------------------------------

bool AbilitiesPanel::accepts(const Json& payload) const {
    // Without a live bar there is nothing to clear, so the drop is refused while still hovering.
    if (_bar_life.expired() || !_bar) return false;
    return DragPayload::from(payload) == "ability_slot" && jget(payload, "slot").is_number();
}

void AbilitiesPanel::drop(const Json& payload) {
    // Asked again at release, as the bar may have gone since the hover; passing it is also what
    // makes the use of _bar below valid.
    if (!accepts(payload)) return;
    // The bar's slots_changed redraws the list.
    _bar->clear_slot(int(jint(payload, "slot", -1)));
}

// ---- The slot chooser ---------------------------------------------------------------------

void AbilitiesPanel::close_chooser() {
    // Freeing is deferred, so a button inside the chooser can call this from its own press. With
    // no chooser open only the fields are reset.
    if (Control* c = chooser()) c->queue_free();
    _chooser = nullptr;
    _chooser_life.reset();
    _chooser_id.clear();
    _chooser_slots.fill(nullptr);
}

void AbilitiesPanel::open_chooser(const std::string& id) {
    ActionHud* bar = _bar_life.expired() ? nullptr : _bar;
    if (!bar || _closing) return;
    // Keeps one chooser at a time. It must run before _chooser_id is set, because it clears that
    // field.
    close_chooser();
    _chooser_id = id;
    auto* veil = add<Control>("SlotChooser");
    veil->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    UiKit::dim(veil, 0.6f);
    auto* centre = veil->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The container covers the whole veil, so it lets the mouse through to the veil behind instead
    // of catching it.
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* frame = centre->add<PanelContainer>();
    frame->add_theme_stylebox_override(
        "panel", UiKit::style("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 8)));
    auto* col = static_cast<VBoxContainer*>(frame->add_child(UiKit::vbox(6)));
    add_label(col, TextFormat::fill(t("Equipar: %s"), t(_name_of(id))), 11, UiKit::GOLD);
    col->add_child(UiKit::label("Escolha o espaço da barra de ações.", 9, UiKit::MUTED));
    auto* slots = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    const auto held = bar->equipped();
    for (int n = 0; n < ActionHud::ABILITIES; ++n) {
        // Relies on equipped() giving at least ActionHud::ABILITIES entries; a shorter list would
        // be read past its end.
        const std::string& in_slot = held[size_t(n)];
        std::string caption = std::to_string(n + 1) + "\n";
        Color color = UiKit::MUTED;
        std::shared_ptr<Texture> icon;
        if (in_slot.empty()) {
            caption += t("vazio");
        } else {
            const std::string name = _name_of(in_slot);
            // A slot may hold an ability the profile does not list; it then shows a dash instead
            // of a name.
            caption += name.empty() ? std::string("—") : ActionHud::_short(t(name));
            // Green marks the slot that already holds the ability being placed, gold one whose
            // ability would be replaced.
            color = in_slot == id ? UiKit::GREEN : UiKit::GOLD;
            icon = ActionHud::ability_icon(in_slot);
            // The icon takes the name's place, leaving just the number. Without one, the second
            // slot reads "2" over the short name, or over "vazio" when empty.
            if (icon) caption = std::to_string(n + 1);
        }
        auto* b = static_cast<Button*>(slots->add_child(UiKit::button(caption, 44)));
        b->set_name("ChooserSlot" + std::to_string(n + 1));
        b->set_auto_translate(false);
        b->set_font_size(8);
        b->set_text_color(color);
        if (icon) b->set_icon(icon);
        b->pressed.connect(this, [this, n] { choose_slot(n); });
        _chooser_slots[size_t(n)] = b;
    }
    auto* cancel = static_cast<Button*>(col->add_child(UiKit::button("Cancelar")));
    cancel->set_name("ChooserCancel");
    cancel->pressed.connect(this, [this] { close_chooser(); });
    _chooser = veil;
    // Lets chooser() answer null if the veil is freed by some way other than close_chooser.
    _chooser_life = veil->lifetime().watch();
}

void AbilitiesPanel::choose_slot(int slot) {
    ActionHud* bar = _bar_life.expired() ? nullptr : _bar;
    // Copied before close_chooser, which clears _chooser_id; reading it afterwards would give an
    // empty id and the pick would be dropped.
    const std::string id = _chooser_id;
    close_chooser();
    if (!bar || id.empty()) return;
    bar->set_slot(slot, id);
    // set_slot tells nobody: the list shows the new slot only when redrawn here.
    rebuild();
}
