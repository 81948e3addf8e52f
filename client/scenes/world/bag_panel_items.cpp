// The item functions the bag shares with the HUD's item views, the corpse window and the
// abilities panel: cells, action lists, the double-tap action, discarding, the story viewer,
// tap handling and the drag tests.
#include <algorithm>
#include <string>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/item_cell.h"
#include "client/ui/drag_payload.h"
#include "client/ui/fit_panel.h"
#include "client/ui/house_guide.h"
#include "client/ui/item_info.h"
#include "client/ui/tap_detect.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

// A story item with more spoken lines than this shows the first ones.
constexpr size_t MAX_STORY_PAGES = 64;
constexpr Color CELL_BG = Color(0.09f, 0.09f, 0.11f, 1.0f);
constexpr Color CORNER_OUTLINE = Color(0.05f, 0.05f, 0.06f, 1.0f);

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// The item's record may lack a name, and the id then stands in, so cells, tooltips and the discard
// question have something to show.
std::string name_of(const std::string& item_id, const Json& it) {
    return jstr(it, "name", item_id);
}

// The flag sits inside the item's "effect" record and not in its category, so an item filed under
// another category can still be eaten.
bool raw_food(const Json& it) {
    return jbool(jobj(it, "effect"), "raw_food");
}

// Lights are recognised by item id, since no category in this list marks them. has_direct and
// direct both ask here, so a category added to the list changes what a double tap does.
bool equippable(const std::string& category, const std::string& item_id) {
    return category == "ammo" || category == "weapon" || category == "tool" ||
           category == "armor" || category == "backpack" || DragPayload::is_light(item_id);
}

// Whether a light's "fuel" names the item: a map keyed by the fuels, or a list of them.
bool fuel_of(const Json& light, const std::string& item_id) {
    const Json& fuel = jget(light, "fuel");
    if (fuel.is_object()) return fuel.contains(item_id);
    if (fuel.is_array()) {
        // The type test has to come first, because get_ref demands a string. Entries of other
        // types are skipped.
        for (const Json& f : fuel)
            if (f.is_string() && f.get_ref<const std::string&>() == item_id) return true;
    }
    return false;
}

// The held light's entry of the light table, or an empty record.
const Json& held_light() {
    // Joins two sources: the profile says which light is held, the game data says what that light
    // burns. With no light held, or no table, the result has no "fuel" and fuel_of answers false.
    // It is a reference into shared data, so use it at once and do not keep it.
    const Json& light = jget(Net::instance().my_profile, "light");
    if (!light.is_object()) return jempty();
    const Json& items = jget(GameData::instance().light, "items");
    if (!items.is_object()) return jempty();
    return jobj(items, jstr(light, "item_id"));
}

// One button of the item card. The text is the untranslated caption and also becomes the button's
// node name; run is what a press does.
struct Action {
    std::string text;
    std::function<void()> run;
};

// The one source of the card's buttons: item_actions builds them from this list and action_texts
// reads their captions, so both agree in number and order. The closures hold ids by value because
// they run long after the row passed in may be gone. A worn weapon with kit 7 in the bag gives
// "Kit", then "Equipar".
std::vector<Action> actions_for(const Json& row, const Json& it, int64_t kit_id,
                                std::function<void(std::string)> on_shortcut) {
    std::vector<Action> out;
    const int64_t id = jint(row, "id", -1);
    const std::string item_id = jstr(row, "item_id");
    const std::string category = jstr(it, "category");
    if (kit_id >= 0 && BagPanel::worn(row, it))
        out.push_back({"Kit", [kit_id, id] { Net::instance().send_kit_repair(kit_id, id); }});
    // Stands outside the category chain below, so fuel that is also a consumable gets "Recarregar
    // luz" as well as "Usar". Both send the same use request.
    if (fuel_of(held_light(), item_id))
        out.push_back({"Recarregar luz", [id] { Net::instance().send_use(id); }});
    const auto equip = [id] { Net::instance().send_equip(id); };
    // At most one branch applies. The raw_food test comes last, so an item of an equippable
    // category is offered for wearing or wielding even if it carries that flag.
    if (category == "ammo") {
        out.push_back({"Carregar", equip});
    } else if (category == "weapon" || category == "tool") {
        out.push_back({"Equipar", equip});
    } else if (category == "armor" || category == "backpack") {
        out.push_back({"Vestir", equip});
    } else if (category == "food" || category == "consumable" || raw_food(it)) {
        out.push_back(
            {category == "consumable" ? "Usar" : "Comer", [id] { Net::instance().send_use(id); }});
        out.push_back({"Atalho", [on_shortcut, item_id] {
                           // Tested at the press and not when the list is built: action_texts
                           // passes no callback, yet "Atalho" must still appear among its texts.
                           if (on_shortcut) on_shortcut(item_id);
                       }});
    }
    // The "quest" flag is independent of the category, so these actions are added to the ones
    // above. An item with both story texts and a "story_use" gets "Examinar" and then "Tocar".
    if (jbool(it, "quest")) {
        const Json& texts = jobj(GameData::instance().story, "item_texts");
        if (texts.contains(item_id))
            out.push_back({"Examinar", [item_id] { BagPanel::examine(item_id); }});
        if (!jstr(it, "story_use").empty())
            out.push_back({"Tocar", [item_id] { Net::instance().send_story_use(item_id); }});
    }
    return out;
}

}  // namespace

std::unique_ptr<ItemCell> BagPanel::make_cell(const Json& row, const Json& it, int px) {
    auto cell = std::make_unique<ItemCell>();
    // At least one pixel, so a fit that yields zero or less still gives a cell with a size.
    const float side = static_cast<float>(std::max(1, px));
    cell->set_custom_minimum_size({side, side});
    cell->set_size({side, side});

    // Holds the rarity within 0 to 4 before it picks a colour: 7 becomes 4 and -1 becomes 0. Grade
    // 0 gets the thin neutral edge, higher grades a thicker coloured one.
    const int64_t grade = std::clamp<int64_t>(jint(row, "rarity", 0), 0, 4);
    auto box = std::make_shared<StyleBoxFlat>();
    box->set_bg_color(CELL_BG);
    box->set_corner_radius_all(3);
    if (grade > 0) {
        box->set_border_color(ItemInfo::rarity_color(grade).darkened(0.35f));
        box->set_border_width_all(2);
    } else {
        box->set_border_color(UiKit::EDGE);
        box->set_border_width_all(1);
    }
    auto* back = cell->add<Panel>();
    back->set_name("Back");
    back->add_theme_stylebox_override("panel", box);
    back->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    back->set_mouse_filter(Control::MouseFilter::IGNORE);

    // Set ahead of the return for blank cells, which need this test too.
    cell->accepts = [](const Json& p) { return is_slot_drag(p); };
    const std::string item_id = jstr(row, "item_id");
    // Blank means a row that is no object, an empty object, or one without an item id. Everything
    // below relies on the id.
    if (!row.is_object() || row.empty() || item_id.empty()) {
        // A blank cell lets taps through to what lies behind it and still takes drops.
        cell->set_mouse_filter(Control::MouseFilter::PASS);
        return cell;
    }
    cell->set_name("ItemCell_" + item_id);
    cell->data = DragPayload::bag_cell(row, it);
    cell->row = row;
    cell->set_mouse_filter(Control::MouseFilter::STOP);
    cell->set_tooltip_text(name_of(item_id, it));
    // Captures copies, because the card is built only when the tooltip is asked for and the
    // caller's row may be gone by then.
    cell->set_tooltip_factory([item_id, row](const std::string&) -> std::unique_ptr<Control> {
        return ItemInfo::card(item_id, row);
    });
    // Set for items without a double-tap action as well; direct then sends nothing. Use
    // has_direct, not the presence of this callback, to learn whether an action exists.
    cell->on_direct = [row, it] { direct(row, it); };
    cell->add_to_group(TouchScroll::DRAG_OK);

    if (!GameData::instance().item_icon(item_id)) {
        // Without the item's picture its name stands in the cell.
        auto* name = static_cast<Label*>(
            cell->add_child(UiKit::wrapped(name_of(item_id, it), 6, UiKit::TEXT)));
        name->set_name("NameInCell");
        name->set_horizontal_alignment(HAlign::CENTER);
        name->set_vertical_alignment(VAlign::CENTER);
        name->set_mouse_filter(Control::MouseFilter::IGNORE);
        name->set_position({3, 3});
        // Stops short of the bottom to leave room for the corner number: in a 44 px cell the name
        // covers 38 x 32 from (3, 3) and ends at 35.
        name->set_size({side - 6, side - 12});
        name->set_clip_contents(true);
    }
    // Four pixels stay free on each side, so a 44 px cell holds a 36 px icon. The icon's own popup
    // and tooltip are switched off and it ignores the mouse, so that taps, drags and tooltips
    // belong to the cell.
    auto icon = GameData::instance().icon_rect(item_id, side - 8);
    icon->set_mouse_filter(Control::MouseFilter::IGNORE);
    icon->tap_popup = false;
    icon->set_tooltip_text("");
    icon->set_position({4, 4});
    icon->set_size({side - 8, side - 8});
    cell->add_child(std::move(icon));

    const int64_t qty = jint(row, "qty", 1);
    const int64_t upgrade = jint(row, "upgrade", 0);
    std::string corner;
    // The corner has room for one number and the stack size wins: quantity 3 with upgrade 2 shows
    // "3", quantity 1 with upgrade 2 shows "+2", and quantity 1 without an upgrade shows nothing.
    if (qty > 1) {
        corner = std::to_string(qty);
    } else if (upgrade > 0) {
        corner = TextFormat::fill("+%d", upgrade);
    }
    if (!corner.empty()) {
        auto* label = static_cast<Label*>(cell->add_child(UiKit::label(corner, 7, UiKit::TEXT)));
        label->set_name("Corner");
        label->set_auto_translate(false);
        label->set_outline(2, CORNER_OUTLINE);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        label->set_anchors_and_offsets_preset(Control::Preset::BOTTOM_RIGHT);
        // Growing towards the top left keeps a longer number inside the cell. The two offsets
        // follow the preset, which would otherwise overwrite them.
        label->set_grow(Control::Grow::BEGIN, Control::Grow::BEGIN);
        label->set_offset(Side::RIGHT, -2);
        label->set_offset(Side::BOTTOM, -1);
    }
    return cell;
}

// A right press runs the direct action at once, while the left button counts only on release. A
// left press returns false and is left to others. An empty callback switches off its button, and
// the event is then reported as not taken.
bool BagPanel::handle_click(Control* control, InputEvent& event, TapDetect& taps,
                            const std::function<void()>& on_tap,
                            const std::function<void()>& on_direct) {
    if (!control || event.kind != InputEvent::Kind::MOUSE_BUTTON) return false;
    // A press that slides off the control and ends elsewhere is no tap.
    if (!control->has_point(event.position)) return false;
    if (event.button == MouseButton::RIGHT && event.pressed && on_direct) {
        control->accept_event();
        on_direct();
        return true;
    }
    if (event.button == MouseButton::LEFT && !event.pressed && on_tap) {
        // Both callbacks go along, since a single release does not tell a tap from half of a
        // double tap; the detector shared by the control's events decides.
        taps.release(control, on_tap, on_direct);
        return true;
    }
    return false;
}

// Follows the same tests as direct, so a change to one needs the same change in the other. Only
// direct looks at the row's id.
bool BagPanel::has_direct(const Json& row, const Json& it) {
    const std::string category = jstr(it, "category");
    if (category == "quest") return false;
    if (equippable(category, jstr(row, "item_id"))) return true;
    return category == "food" || category == "consumable" || raw_food(it);
}

void BagPanel::direct(const Json& row, const Json& it) {
    const std::string category = jstr(it, "category");
    const int64_t id = jint(row, "id", -1);
    // A row without an id cannot be named in a request, so nothing is sent for it.
    if (category == "quest" || id < 0) return;
    if (equippable(category, jstr(row, "item_id"))) {
        Net::instance().send_equip(id);
    } else if (category == "food" || category == "consumable" || raw_food(it)) {
        Net::instance().send_use(id);
    }
}

bool BagPanel::worn(const Json& row, const Json& it) {
    const Json& d = jget(row, "durability");
    // Rows without a numeric durability do not wear, so they are never offered the kit.
    if (!is_number(d)) return false;
    const Json& own = jget(row, "stats");
    const int64_t max =
        own.is_object() ? jint(own, "durability", 0) : jint(jobj(it, "stats"), "durability", 0);
    return max > 0 && as_num(d) < static_cast<double>(max);
}

std::vector<std::string> BagPanel::action_texts(const Json& row, const Json& it, int64_t kit_id) {
    std::vector<std::string> out;
    // The actions are built only for their captions and their closures are dropped unrun, so no
    // shortcut callback is needed.
    for (Action& a : actions_for(row, it, kit_id, nullptr))
        out.push_back(std::move(a.text));
    return out;
}

std::unique_ptr<Control> BagPanel::item_actions(const Json& row, const Json& it, int64_t kit_id,
                                                std::function<void(std::string)> on_shortcut) {
    auto flow = std::make_unique<FlowContainer>();
    flow->set_name("ItemActions");
    flow->set_separation(4, 4);
    for (Action& a : actions_for(row, it, kit_id, std::move(on_shortcut))) {
        auto* b = static_cast<Button*>(flow->add_child(UiKit::button(a.text)));
        b->set_name(a.text);
        // The move comes last because the caption is still read above. The closure then belongs to
        // the connection, and the action list can go when the loop ends.
        b->pressed.connect(b, std::move(a.run));
    }
    return flow;
}

Json BagPanel::story_pages(const std::string& item_id) {
    Json pages = Json::array();
    const Json& lines = jarr(jobj(GameData::instance().story, "item_texts"), item_id);
    GameData& data = GameData::instance();
    for (const Json& line : lines) {
        // Counts finished pages, so malformed lines skipped below do not use up the limit.
        if (pages.size() >= MAX_STORY_PAGES) break;
        // A line is a pair of speaker and text; anything shorter or of another type is passed
        // over, so a broken entry costs one page and not the whole story.
        if (!line.is_array() || line.size() < 2) continue;
        Json page = Json::object();
        page["title"] = data.story_speaker(as_str(line[0]));
        // Translated here, while the pages are built, so a later change of language does not reach
        // pages already made.
        page["text"] = t(as_str(line[1]));
        page["items"] = Json::array({item_id});
        pages.push_back(std::move(page));
    }
    return pages;
}

void BagPanel::examine(const std::string& item_id) {
    Json pages = story_pages(item_id);
    // Checked before any node is made, so an item without texts leaves nothing on the screen.
    if (pages.empty()) return;
    Node* root = SceneTree::instance().root();
    if (!root) return;
    auto* layer = root->add<CanvasLayer>(EXAMINE_LAYER);
    layer->set_name("StoryViewer");
    auto* holder = layer->add<Control>();
    holder->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    holder->set_mouse_filter(Control::MouseFilter::IGNORE);
    // The viewer hangs from the root and not from the bag, so it brings its own theme.
    holder->set_theme(UiKit::theme());
    HouseGuide* guide = HouseGuide::open_pages(holder, std::move(pages));
    // Without a guide nothing would ever emit closed, and the empty layer would stay in the tree.
    if (!guide) {
        layer->queue_free();
        return;
    }
    guide->closed.connect(layer, [layer] { layer->queue_free(); });
}

std::unique_ptr<Control> BagPanel::trash_button(Node* host, const Json& row, const Json& it) {
    // Worn items and rows from elsewhere, such as a corpse, get no button. Callers must expect
    // nullptr.
    if (jstr(row, "location") != "bag") return nullptr;
    if (!jget(row, "equip_slot").is_null()) return nullptr;
    auto b = std::make_unique<Button>();
    b->set_name("Trash");
    b->set_custom_minimum_size({22, 22});
    b->set_size({22, 22});
    b->set_tooltip_text("Jogar fora");
    if (auto tex = UiKit::icon("btn_lixeira")) {
        b->set_icon(tex);
        b->set_expand_icon(true);
        b->set_texture_filter(TextureFilter::NEAREST);
    } else {
        // Without the picture the button still says what it does.
        b->set_text("×");
    }
    // The host may be freed while the button still exists, so the press checks the watch first. A
    // null host has no lifetime to check and goes straight to the question.
    auto life = host ? host->lifetime().watch() : std::weak_ptr<void>();
    b->pressed.connect(b.get(), [host, life, row, it] {
        if (host && life.expired()) return;
        confirm_discard(host, row, it);
    });
    return b;
}

// Hangs the question on the root in a layer of its own, so it does not depend on the card that
// opened it. Returns the dialog's holder, or nullptr without a root. Each button frees the whole
// layer, so the pointer must not be kept past an answer.
Control* BagPanel::confirm_discard(Node* host, const Json& row, const Json& it) {
    (void)host;
    Node* root = SceneTree::instance().root();
    if (!root) return nullptr;
    auto* layer = root->add<CanvasLayer>(DISCARD_LAYER);
    layer->set_name("DiscardLayer");
    auto* holder = layer->add<Control>("DiscardDialog");
    holder->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // Takes the clicks that miss the box, so the screen behind cannot be used while the question
    // is open.
    holder->set_mouse_filter(Control::MouseFilter::STOP);
    holder->set_theme(UiKit::theme());
    UiKit::dim(holder, 0.7f);
    auto* centre = holder->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* box = static_cast<Control*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({240, 0});
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(6)));

    const std::string item_id = jstr(row, "item_id");
    const std::string name = name_of(item_id, it);
    // A missing, zero or negative quantity counts as one and leads to the single-item form.
    const int64_t qty = std::max<int64_t>(1, jint(row, "qty", 1));
    const int64_t id = jint(row, "id", -1);
    col->add_child(UiKit::label("Jogar fora?", 12, UiKit::GOLD));
    const std::string what = qty > 1 ? TextFormat::fill("%s ×%d", name, qty) : name;
    // The pattern is translated before the name goes in, since the filled sentence would match no
    // entry. Automatic translation is turned off for the same reason.
    auto* text = static_cast<Label*>(col->add_child(
        UiKit::wrapped(TextFormat::fill(t("%s some da mochila e não volta."), what), 9)));
    text->set_auto_translate(false);

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    auto life = layer->lifetime().watch();
    // The outer lambda borrows locals and runs only during this call. The inner one runs at a
    // later press, so it copies the id and the amount.
    const auto add = [&](const std::string& label, int64_t amount) {
        auto* b = static_cast<Button*>(buttons->add_child(UiKit::button(label)));
        b->set_name(label);
        b->set_auto_translate(false);
        b->set_text_color(UiKit::RED);
        b->pressed.connect(layer, [layer, id, amount] {
            Net::instance().send_discard(id, amount);
            layer->queue_free();
        });
    };
    if (qty > 1) {
        add(t("Jogar fora 1"), 1);
        add(TextFormat::fill(t("Todos (%d)"), qty), qty);
    } else {
        add(t("Jogar fora"), 1);
    }
    auto* cancel = static_cast<Button*>(buttons->add_child(UiKit::button("Cancelar")));
    cancel->set_name("Cancelar");
    cancel->pressed.connect(layer, [layer] { layer->queue_free(); });
    return holder;
}

std::unique_ptr<Control> BagPanel::drag_preview(std::shared_ptr<Texture> texture) {
    // The drag layer keeps a preview's centre on the pointer.
    auto pic = std::make_unique<TextureRect>(std::move(texture));
    pic->set_name("DragPreview");
    // Frees the preview from the picture's own size, so large and small textures both fit the 32
    // px square with their proportions kept.
    pic->set_ignore_texture_size(true);
    pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    pic->set_texture_filter(TextureFilter::NEAREST);
    pic->set_custom_minimum_size({32, 32});
    pic->set_size({32, 32});
    pic->set_mouse_filter(Control::MouseFilter::IGNORE);
    return pic;
}

// This and the next two only forward, so the drag rules stay in DragPayload and callers of the bag
// need not include it.
bool BagPanel::is_slot_drag(const Json& payload) {
    return DragPayload::is_slot_drag(payload);
}

bool BagPanel::quick_accepts(const Json& payload) {
    return DragPayload::quick_accepts(payload);
}

bool BagPanel::fits(std::string_view slot_id, const Json& payload) {
    return DragPayload::fits(slot_id, payload);
}
