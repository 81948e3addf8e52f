#include "client/ui/item_info.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/ui_root.h"

std::unique_ptr<Control> ItemInfo::card(const std::string& item_id, const Json& row) {
    (void)row;
    auto panel = std::make_unique<PanelContainer>();
    panel->set_theme_kind("PopupPanel");
    const Json& item = GameData::instance().item(item_id);
    panel->add_child(UiKit::label(jstr(item, "name", item_id), 10, UiKit::GOLD));
    return panel;
}

Vec2 ItemInfo::popup_position(Rect2 icon, Vec2 size, Vec2 screen) {
    float x = icon.end().x + POPUP_GAP;
    if (x + size.x > screen.x - POPUP_GAP) x = icon.position.x - size.x - POPUP_GAP;
    x = std::max(POPUP_GAP, std::min(x, screen.x - size.x - POPUP_GAP));
    const float y = std::max(POPUP_GAP, std::min(icon.position.y, screen.y - size.y - POPUP_GAP));
    return {x, y};
}

ItemInfo::Icon::Icon() {
    set_mouse_filter(MouseFilter::PASS);
    // The card stands in for the plain tooltip, and only where there is a tooltip text.
    set_tooltip_factory([this](const std::string& text) -> std::unique_ptr<Control> {
        if (text.empty()) return nullptr;
        return card(item_id, row);
    });
}

ItemInfo::Icon::~Icon() {
    close_popup();
}

OverlayLayer* ItemInfo::Icon::popup() const {
    return _popup && !_popup_life.expired() ? _popup : nullptr;
}

void ItemInfo::Icon::_gui_input(InputEvent& e) {
    // Not accepted: the slot or button that holds the icon still gets the press.
    if (e.kind != InputEvent::Kind::MOUSE_BUTTON || e.pressed || e.button != MouseButton::LEFT)
        return;
    if (!has_point(e.position) || item_id.empty() || !tap_popup) return;
    open_popup();
}

void ItemInfo::Icon::open_popup() {
    close_popup();
    Node* root = SceneTree::instance().root();
    if (!root) return;
    auto* layer = static_cast<OverlayLayer*>(
        root->add_child(std::make_unique<OverlayLayer>(POPUP_LAYER, "ItemPopup")));
    _popup = layer;
    _popup_life = layer->lifetime().watch();
    layer->set_theme(UiKit::theme());
    // Any press outside the card closes it.
    auto* catcher = layer->root()->add<Backdrop>(Color(0, 0, 0, 0));
    catcher->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    catcher->clicked.connect(this, [this](MouseButton) { close_popup(); });
    auto* shown = static_cast<Control*>(layer->root()->add_child(card(item_id, row)));
    shown->set_mouse_filter(MouseFilter::STOP);
    UiRoot::instance().update_layout();
    const Vec2 size = shown->combined_minimum_size();
    const Vec2 at = popup_position(screen_rect(), size, UiRoot::instance().screen_size());
    shown->set_anchors_preset(Preset::TOP_LEFT);
    shown->set_offsets(at.x, at.y, at.x + size.x, at.y + size.y);
}

void ItemInfo::Icon::close_popup() {
    if (OverlayLayer* p = popup()) p->queue_free();
    _popup = nullptr;
    _popup_life.reset();
}
