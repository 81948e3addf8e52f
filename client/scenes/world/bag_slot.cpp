/*
 * Shows one slot of the bag as an item's picture, or its name where there is no picture, above a
 * caption, and passes clicks and drags to callbacks its owner sets. setup builds the child
 * controls and must run once before the slot can show anything; after that fit resizes them and
 * show_item changes the item. The item id, the caption and the broken flag are the shared state
 * that tooltip, colour and drag are derived from. The slot sends no requests itself, so a drop
 * changes its picture only when the owner calls show_item again.
 */
#include "client/scenes/world/bag_slot.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/touch_scroll.h"
#include "client/scenes/world/bag_panel.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr Color SLOT_BG = Color(0.11f, 0.11f, 0.13f, 1.0f);

}  // namespace

BagSlot::BagSlot() {
    set_name("BagSlot");
    set_mouse_filter(MouseFilter::STOP);
    // A sideways touch drag on a slot drags its item instead of scrolling the bag.
    add_to_group(TouchScroll::DRAG_OK);
    // Reads item_id when the tooltip opens, so one factory serves whatever the slot holds by then.
    // An empty slot has no card.
    set_tooltip_factory([this](const std::string&) -> std::unique_ptr<Control> {
        if (item_id.empty()) return nullptr;
        return ItemInfo::card(item_id);
    });
}

void BagSlot::setup(const std::string& id, const std::string& text) {
    slot_id = id;
    caption = text;
    set_name(id);
    auto* back = add<Panel>();
    back->set_name("Back");
    back->add_theme_stylebox_override(
        "panel", UiKit::style("slot", UiKit::_box(SLOT_BG, UiKit::EDGE, 1, 0)));
    back->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    back->set_mouse_filter(MouseFilter::IGNORE);
    _icon = add<TextureRect>();
    _icon->set_name("Icon");
    _icon->set_ignore_texture_size(true);
    _icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    _icon->set_texture_filter(TextureFilter::NEAREST);
    _icon->set_mouse_filter(MouseFilter::IGNORE);
    _fallback = static_cast<Label*>(add_child(UiKit::wrapped("", 6, UiKit::TEXT)));
    _fallback->set_name("NameInSlot");
    _fallback->set_horizontal_alignment(HAlign::CENTER);
    _fallback->set_vertical_alignment(VAlign::CENTER);
    _fallback->set_mouse_filter(MouseFilter::IGNORE);
    _fallback->set_clip_contents(true);
    _caption = static_cast<Label*>(add_child(UiKit::label(text, 6, UiKit::MUTED)));
    _caption->set_name("Caption");
    _caption->set_horizontal_alignment(HAlign::CENTER);
    _caption->set_ellipsis(true);
    _caption->set_mouse_filter(MouseFilter::IGNORE);
    // Passing the slot size less ICON as the margin makes the icon come out at exactly ICON by
    // ICON. Both calls need the children made above.
    fit_size({SLOT_W, SLOT_H}, {SLOT_W - ICON, SLOT_H - ICON});
    show_item("");
}

void BagSlot::fit(float side) {
    // The margins leave a 52 px slot an icon of 30 x 28.
    fit_size({side, side}, {22, 24});
}

void BagSlot::fit_size(Vec2 size, Vec2 icon_less) {
    set_custom_minimum_size(size);
    set_size(size);
    if (!_icon) return;
    // Never below 8 px: a 28 px slot would leave 6 x 4 and gets 8 x 8.
    const Vec2 icon{std::max(8.0f, size.x - icon_less.x), std::max(8.0f, size.y - icon_less.y)};
    // Centres the icon in the space above the caption, or puts it at the top edge when that space
    // is too low.
    const float top = std::max(0.0f, (size.y - CAPTION_H - icon.y) / 2);
    _icon->set_position({(size.x - icon.x) / 2, top});
    _icon->set_size(icon);
    _fallback->set_position({2, 2});
    _fallback->set_size({std::max(4.0f, size.x - 4), std::max(4.0f, size.y - CAPTION_H - 2)});
    // Starts left of the slot and is wider by twice the overhang, so the caption stays centred
    // while long words get more room.
    _caption->set_position({-CAPTION_OVERHANG, size.y - CAPTION_H});
    _caption->set_size({size.x + 2 * CAPTION_OVERHANG, CAPTION_H});
}

void BagSlot::show_item(const std::string& id, bool broken) {
    item_id = id;
    _broken = broken;
    std::shared_ptr<Texture> tex = id.empty() ? nullptr : GameData::instance().item_icon(id);
    if (_icon) _icon->set_texture(tex);
    // Without the item's picture its name stands in the slot.
    if (_fallback)
        _fallback->set_text(!id.empty() && !tex ? jstr(GameData::instance().item(id), "name", id)
                                                : "");
    set_tooltip_text(id.empty() ? caption : jstr(GameData::instance().item(id), "name", id));
    // Comes last, as it reads the item id and broken flag set above.
    _recolour();
}

void BagSlot::set_caption(const std::string& text) {
    caption = text;
    if (_caption) _caption->set_text(text);
    // A filled slot keeps the item's name as its tooltip.
    if (item_id.empty()) set_tooltip_text(text);
}

void BagSlot::_recolour() {
    if (!_caption) return;
    _caption->set_text(caption);
    // Broken outranks empty, so a slot shown with no item but flagged broken is still red.
    _caption->set_color(_broken ? UiKit::RED : item_id.empty() ? UiKit::MUTED : UiKit::TEXT);
}

Json BagSlot::get_drag_data(Vec2) {
    if (item_id.empty() || !drag_data) return Json();
    Json payload = drag_data();
    // An empty payload means there is nothing to drag, so no preview is made.
    if (payload.is_object() && !payload.empty())
        UiRoot::instance().set_drag_preview(
            BagPanel::drag_preview(GameData::instance().item_icon(item_id)));
    return payload;
}

bool BagSlot::can_drop_data(Vec2, const Json& payload) {
    // A slot missing either callback refuses every drop.
    return accepts && on_drop && accepts(payload);
}

void BagSlot::drop_data(Vec2 at, const Json& payload) {
    // Asks again, so on_drop runs only for an accepted payload even when this is called directly.
    if (can_drop_data(at, payload)) on_drop(payload);
}

void BagSlot::_gui_input(InputEvent& event) {
    BagPanel::handle_click(this, event, taps, on_tap, on_direct);
}
