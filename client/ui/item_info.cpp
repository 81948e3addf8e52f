/*
 * Builds the item card and shows it either as a hover tooltip or as a popup that stays open. The
 * card joins the catalogue entry of the item, the fields of the owned row and the light in the
 * player's profile into one column, leaving out sections that have nothing to say. The popup puts
 * a card on its own overlay layer above a press-catching backdrop, lays it out to learn its height
 * and then places it beside the icon. The icon control ties the two together: hovering builds a
 * fresh card, and releasing the left button on it opens the popup. It keeps a watched pointer to
 * the layer, because the layer can go away by itself.
 */
#include "client/ui/item_info.h"

#include <algorithm>
#include <functional>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

// Card lines never look themselves up in the catalogue again: they are translated patterns
// filled with names and server texts.
Label* add_line(VBoxContainer* col, std::string text, Color color, float size = 9) {
    auto label = UiKit::wrapped(std::move(text), size, color);
    label->set_auto_translate(false);
    // The fixed minimum width gives the wrapped label a width to break its lines at.
    label->set_custom_minimum_size({ItemInfo::WRAP_WIDTH, 0});
    return static_cast<Label*>(col->add_child(std::move(label)));
}

void add_separator(VBoxContainer* col) {
    auto* line = col->add<ColorRect>(UiKit::EDGE);
    line->set_name("Separator");
    // One pixel high with no minimum width of its own, so it never widens the card.
    line->set_custom_minimum_size({0, 1});
    line->set_mouse_filter(Control::MouseFilter::IGNORE);
}

// "arma_branca" -> "Arma Branca".
std::string family_name(std::string id) {
    bool start = true;
    for (char& c : id) {
        if (c == '_') c = ' ';
        // Only the letters a to z are raised; the bytes of accented UTF-8 letters pass through
        // unchanged.
        if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        start = c == ' ';
    }
    return id;
}

bool has_text(const Json& rec, std::string_view key) {
    const Json& v = jget(rec, key);
    // The type is tested first, since the string reference may be taken only from a string value.
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}

void each_button(Node* n, const std::function<void(Button*)>& fn) {
    // Null is accepted, so popup can pass absent actions or an absent corner without a test of its
    // own.
    if (!n) return;
    if (auto* b = dynamic_cast<Button*>(n)) fn(b);
    for (const auto& c : n->children())
        each_button(c.get(), fn);
}

}  // namespace

// Takes ownership of the actions and the corner control and returns a panel not yet in the tree.
// The row may lack any of its fields, as each is read with a default or tested first; an item
// without a catalogue name is titled with its id.
std::unique_ptr<Control> ItemInfo::card(const std::string& item_id, const Json& row,
                                        std::unique_ptr<Control> actions,
                                        std::unique_ptr<Control> corner) {
    GameData& data = GameData::instance();
    const Lang& lang = Lang::instance();
    const Json& entry = data.item(item_id);
    // Kept within 0 to 4, so 7 becomes 4 and -1 becomes 0; colour, grade name and requirements
    // below all work from this one value.
    const int64_t rarity = std::clamp<int64_t>(jint(row, "rarity", 0), 0, 4);
    const Color rarity_col = rarity_color(rarity);

    auto panel = std::make_unique<PanelContainer>();
    panel->set_name("ItemCard");
    panel->set_theme_kind("PopupPanel");
    // An 8-pixel margin all round keeps the card at WIDTH with its lines at WRAP_WIDTH.
    panel->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 8));
    panel->set_custom_minimum_size({WIDTH, 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(3)));

    // Head: picture, title, rarity and tier, kind; the corner control at its right end.
    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    auto* picture = head->add<TextureRect>(data.item_icon(item_id));
    picture->set_name("Picture");
    picture->set_ignore_texture_size(true);
    picture->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    picture->set_custom_minimum_size({32, 32});
    picture->set_v_size_flags(Control::SIZE_SHRINK_BEGIN);
    auto* titles = static_cast<VBoxContainer*>(head->add_child(UiKit::vbox(1)));
    // The titles take the spare width, which pushes the corner control to the right end.
    titles->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    std::string title = has_text(entry, "name") ? jstr(entry, "name") : item_id;
    // An upgrade of 3 adds " +3" to the title; 0 or a missing value adds nothing.
    if (jint(row, "upgrade", 0) > 0) title += TextFormat::fill(" +%d", jint(row, "upgrade", 0));
    auto title_label = UiKit::wrapped(std::move(title), 11, rarity_col);
    title_label->set_name("Title");
    title_label->set_auto_translate(false);
    titles->add_child(std::move(title_label));
    auto grade = UiKit::label(
        TextFormat::fill(lang.t("%s · Tier %d"), rarity_name(rarity), jint(entry, "tier", 1)), 9,
        rarity_col.darkened(0.1f));
    grade->set_name("Grade");
    grade->set_auto_translate(false);
    titles->add_child(std::move(grade));
    // Parts are appended only when the entry has them, in the order category, slot, armour class
    // in brackets, family. An entry with a category and the family "arma_branca" reads as the
    // category name followed by " · Arma Branca".
    std::string kind = category_name(jstr(entry, "category"));
    if (has_text(entry, "slot")) kind += " · " + slot_name(jstr(entry, "slot"));
    if (has_text(entry, "armor_class")) kind += " (" + jstr(entry, "armor_class") + ")";
    if (has_text(entry, "family")) kind += " · " + family_name(jstr(entry, "family"));
    auto kind_label = UiKit::wrapped(std::move(kind), 9, UiKit::MUTED);
    kind_label->set_name("Kind");
    kind_label->set_auto_translate(false);
    titles->add_child(std::move(kind_label));
    if (corner) {
        corner->set_v_size_flags(Control::SIZE_SHRINK_BEGIN);
        head->add_child(std::move(corner));
    }

    add_separator(col);
    for (std::string& l : lines(item_id, row))
        add_line(col, std::move(l), UiKit::TEXT);

    // The light the player holds, when it is this item.
    const Json& light = jget(Net::instance().my_profile, "light");
    // The test for an empty id matters: a light record without an item would otherwise match a
    // card without an item.
    if (light.is_object() && jstr(light, "item_id") == item_id && !item_id.empty()) {
        // A charge of 754 seconds shows as 12 min 34 s, from 754 / 60 and 754 % 60. Negative
        // values are raised to 0 first, so neither part can come out negative. The full charge is
        // given in whole minutes, so 1830 seconds reads as 30.
        const int64_t charge = std::max<int64_t>(0, jint(light, "charge_s", 0));
        const int64_t full = std::max<int64_t>(0, jint(light, "max_s", 0));
        // A missing or non-boolean "on" counts as lit.
        const bool on = jget(light, "on").is_boolean() ? jbool(light, "on", true) : true;
        add_line(col,
                 TextFormat::fill(lang.t("%s · carga %d min %02d s de %d min"),
                                  lang.t(on ? "Ligada" : "Desligada"), charge / 60, charge % 60,
                                  full / 60),
                 charge > 0 ? UiKit::GOLD : UiKit::RED);
    }

    for (EquipRequirement& req : requirements(item_id, rarity))
        add_line(col, std::move(req.text), req.ok ? UiKit::GREEN : UiKit::RED);

    const Json& bonus = jget(row, "effect_lines");
    if (bonus.is_array() && !bonus.empty()) {
        // Bonus lines use at least the colour of rarity 1, so on an item of rarity 0 they differ
        // from the title's rarity.
        const Color bonus_col = rarity_color(std::max<int64_t>(1, rarity));
        add_line(col, lang.t("Bônus"), bonus_col);
        size_t shown = 0;
        for (const Json& text : bonus) {
            if (!text.is_string()) continue;
            // Counted after the type test, so entries that are not strings do not use up the
            // limit.
            if (++shown > MAX_BONUS_LINES) break;
            add_line(col, "• " + text.get<std::string>(), bonus_col);
        }
    }

    const std::vector<std::string> foot = notes(item_id);
    if (!foot.empty()) {
        add_separator(col);
        for (const std::string& n : foot)
            add_line(col, n, UiKit::MUTED);
    }
    if (actions) {
        add_separator(col);
        col->add_child(std::move(actions));
    }
    return panel;
}

// Returns the layer, which belongs to the tree's root and may free itself at any press outside the
// card. A caller that keeps the pointer must watch its lifetime, as Icon does.
OverlayLayer* ItemInfo::popup(Node* from, const std::string& item_id, const Json& row, Rect2 near,
                              std::unique_ptr<Control> actions, std::unique_ptr<Control> corner) {
    (void)from;  // every control lives in the one tree
    Node* root = SceneTree::instance().root();
    // Without a root nothing is shown, and the actions and corner passed in are destroyed with the
    // parameters.
    if (!root) return nullptr;
    auto* layer = static_cast<OverlayLayer*>(
        root->add_child(std::make_unique<OverlayLayer>(POPUP_LAYER, "ItemPopup")));
    layer->set_theme(UiKit::theme());
    // Any press outside the card, the wheel included, closes it and goes no further.
    auto* catcher = layer->root()->add<Backdrop>(Color(0, 0, 0, 0));
    catcher->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // Deletion is queued and not immediate, because the signal comes from a control inside the
    // layer being closed.
    catcher->clicked.connect(layer, [layer](MouseButton) { layer->queue_free(); });
    catcher->wheeled.connect(layer, [layer] { layer->queue_free(); });

    // The card's buttons close it after their own handlers.
    auto close_after = [layer](Button* b) {
        b->pressed.connect(layer, [layer] { layer->queue_free(); });
    };
    // Has to happen before the two are moved into the card, since both pointers are null after
    // that.
    each_button(actions.get(), close_after);
    each_button(corner.get(), close_after);

    // Added after the backdrop and so drawn over it; with STOP below, a press on the card does not
    // reach the backdrop and close the popup.
    auto* shown = static_cast<Control*>(
        layer->root()->add_child(card(item_id, row, std::move(actions), std::move(corner))));
    shown->set_mouse_filter(Control::MouseFilter::STOP);
    shown->set_anchors_preset(Control::Preset::TOP_LEFT);
    // Gives the card its width with no height yet, which is what the layout passes need to wrap
    // the lines.
    shown->set_offsets(0, 0, WIDTH, 0);
    // Wrapped lines know their height once they have their width: two passes.
    UiRoot::instance().update_layout();
    UiRoot::instance().update_layout();
    // Read only now, as the height was not known before the passes. The same size then serves to
    // choose the position and to set the final offsets, so the card is placed by its real extent.
    const Vec2 size = shown->combined_minimum_size();
    const Vec2 at = popup_position(near, size, UiRoot::instance().screen_size());
    shown->set_offsets(at.x, at.y, at.x + size.x, at.y + size.y);
    return layer;
}

// Prefers the right side of the icon, then the left, then whatever keeps the card on screen. With
// a gap of 4, say, a 640 by 360 screen, a 200 by 150 card and an icon from x 500 to 532 at y 300:
// the right side would end at 736, past 636, so x becomes 500 - 200 - 4 = 296, and y is pulled up
// from 300 to 206.
Vec2 ItemInfo::popup_position(Rect2 icon, Vec2 size, Vec2 screen) {
    float x = icon.end().x + POPUP_GAP;
    if (x + size.x > screen.x - POPUP_GAP) x = icon.position.x - size.x - POPUP_GAP;
    // The outer max wins, so a card too large for the screen starts at the gap and runs over the
    // far edge, keeping its beginning visible. The same holds for y.
    x = std::max(POPUP_GAP, std::min(x, screen.x - size.x - POPUP_GAP));
    const float y = std::max(POPUP_GAP, std::min(icon.position.y, screen.y - size.y - POPUP_GAP));
    return {x, y};
}

ItemInfo::Icon::Icon() {
    set_mouse_filter(MouseFilter::PASS);
    // The card stands in for the plain tooltip, and only where there is a tooltip text.
    set_tooltip_factory([this](const std::string& text) -> std::unique_ptr<Control> {
        if (text.empty()) return nullptr;
        // Reads item_id and row at the moment of hovering, so changes made to the icon after its
        // construction show up.
        return card(item_id, row);
    });
}

// The popup keeps nothing of the icon: it stays open when a refilled grid frees the icon that
// was tapped, and closes only by its own presses or its owner.
ItemInfo::Icon::~Icon() = default;

OverlayLayer* ItemInfo::Icon::popup() const {
    // The order counts: the lifetime is checked before the layer is asked anything, as the pointer
    // may dangle. A layer already queued for deletion is reported as closed.
    return _popup && !_popup_life.expired() && !_popup->is_queued_for_deletion() ? _popup : nullptr;
}

void ItemInfo::Icon::_gui_input(InputEvent& e) {
    // Not accepted: the slot or button that holds the icon still gets the press.
    if (e.kind != InputEvent::Kind::MOUSE_BUTTON || e.pressed || e.button != MouseButton::LEFT)
        return;
    // An icon without an item has no card to open, and ItemGrid::name_move_cells clears tap_popup
    // where a tap moves the entry instead.
    if (!has_point(e.position) || item_id.empty() || !tap_popup) return;
    open_popup();
}

void ItemInfo::Icon::open_popup() {
    // Closing first keeps an icon to one open popup at a time.
    close_popup();
    // The class name is needed here, because the icon's own popup() hides the static function.
    OverlayLayer* layer = ItemInfo::popup(this, item_id, row, screen_rect());
    if (!layer) return;
    _popup = layer;
    // The watch is stored together with the pointer; without it popup() could not tell a freed
    // layer from a living one.
    _popup_life = layer->lifetime().watch();
}

void ItemInfo::Icon::close_popup() {
    // Goes through popup(), so a layer that is gone or already closing is left alone, and calling
    // this with nothing open is harmless.
    if (OverlayLayer* p = popup()) p->queue_free();
    _popup = nullptr;
    _popup_life.reset();
}
