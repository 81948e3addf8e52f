/*
 * Builds the world screen's HUD once and then rearranges the same widgets between two layouts: a
 * wide one with a side bar and a bottom strip, and a phone one where they float over the game.
 * _build_hud() creates the widgets in a fixed order, partly into fields of World, and child order
 * decides what covers what. _apply_layout() then moves them between parents, first by a deferred
 * call and later on layout_changed. The flags _wide and _layout_done record which arrangement
 * stands, and the camera offset follows from it so that the player stays centred in the free part
 * of the screen.
 */
#include "client/scenes/world/world_hud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/action_wiring.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/bag_mini.h"
#include "client/scenes/world/community_panels.h"
#include "client/scenes/world/equip_mini.h"
#include "client/scenes/world/mini_map.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/wiki_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_quests.h"
#include "client/scenes/world/side_panels.h"
#include "client/scripts/exploration.h"
#include "client/ui/action_hud.h"
#include "client/ui/chat_box.h"
#include "client/ui/circle_mask.h"
#include "client/ui/group_hud.h"
#include "client/ui/notify_feed.h"
#include "client/ui/status_hud.h"
#include "client/ui/touch_joystick.h"
#include "client/ui/ui_kit.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/aspect_ratio_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr Color FRAME_BG = Color(0.07f, 0.07f, 0.09f, 0.97f);
constexpr Color HOVER_TINT = Color(1.2f, 1.15f, 1.0f, 1.0f);
constexpr Color WHITE = Color(1, 1, 1, 1);

// The look of the side bar and the bottom strip.
std::shared_ptr<StyleBox> frame_style() {
    return UiKit::style("frame", UiKit::_box(FRAME_BG, UiKit::EDGE, 2, 8));
}

// A child moved from wherever it is to a new parent (last place).
template <typename T>
T* move_to(T* node, Node* parent) {
    // A null node or one already in place is returned as it is, so a layout can be applied
    // repeatedly without disturbing the child order.
    if (!node || !parent || node->parent() == parent) return node;
    // remove_child() hands over ownership, so the widget survives the move and the raw pointers to
    // it stay valid. A node without a parent yields no owner and is not adopted.
    std::unique_ptr<Node> owned = node->parent() ? node->parent()->remove_child(node) : nullptr;
    if (owned) parent->add_child(std::move(owned));
    return node;
}

// Offsets count from the anchors, so with an anchor of 1 a negative offset lies inside the right
// or bottom edge: l = -100 and r = -6 make a box 94 wide that ends 6 before the edge.
void place(Control* c, Vec2 anchor_lt, Vec2 anchor_rb, float l, float t, float r, float b) {
    c->set_anchors(anchor_lt.x, anchor_lt.y, anchor_rb.x, anchor_rb.y);
    c->set_offsets(l, t, r, b);
}

}  // namespace

int WorldHud::dock_width(int strip_h) {
    return ActionHud::dock_width(strip_h);
}

// Splits the bottom strip of the wide layout. The chat height is a fifth of the screen's, kept
// within 64 to 130: 500 gives 100, 250 gives 64 and 720 gives 130.
WorldHud::Strip WorldHud::strip_for(Vec2i logical) {
    Strip s;
    s.chat_h = std::clamp(static_cast<int>(logical.y * 0.2), 64, 130);
    s.height = BAR_STRIP + s.chat_h;
    s.dock_w = dock_width(s.height);
    // What is left after the side bar and the action dock is shared by chat and notices. The 10 is
    // the margin before the chat; the 16 is two gaps of 8, one between chat and notices and one
    // between notices and dock. On a very narrow screen the result stops at 0 rather than going
    // negative.
    const int free_w = std::max(0, logical.x - SIDE_W - s.dock_w - 10 - 16);
    s.chat_w = free_w * 56 / 100;
    // Taken as the remainder, so integer rounding loses nothing: 101 free gives 56 and 45.
    s.notify_w = free_w - s.chat_w;
    return s;
}

// The ratio may be off by less than a tenth: 105 by 100 passes, 120 by 100 does not. An empty
// picture is rejected before the division.
bool WorldHud::round_frame(Vec2i picture) {
    if (picture.x <= 0 || picture.y <= 0) return false;
    return std::abs(float(picture.x) / float(picture.y) - 1.0f) < 0.1f;
}

WorldHud::WorldHud(World& world)
    : Node("WorldHud"), _w(world), _community(std::make_unique<CommunityPanels>(world)) {}

// Defined here because the unique_ptr members need the complete types of what they delete, which
// this file includes.
WorldHud::~WorldHud() = default;

Control* WorldHud::action_holder() const {
    return _action_hud;
}

// Passes null through, so it can wrap a label that was not made. Ignoring the mouse lets presses
// reach what lies behind the text.
Label* WorldHud::_outlined(Label* label) {
    if (!label) return label;
    label->set_outline(OUTLINE_SIZE, StatusHud::OUTLINE);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    return label;
}

// Later steps rely on earlier ones: _header() and _menu_buttons() add to the game area,
// _feed_status() writes to the status display, _side_bar() reorders the notices and the action
// bar, and ActionWiring takes a reference to the action bar.
void WorldHud::_build_hud() {
    _w._hud_layer = _w.add<CanvasLayer>(World::HUD_LAYER);
    _w._hud_layer->set_name("Hud");
    Control* hud = _w._hud = _w._hud_layer->add<Control>("HudRoot");
    hud->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    hud->set_mouse_filter(Control::MouseFilter::IGNORE);
    hud->set_theme(UiKit::theme());

    // The game area is the HUD's lowest child: the side bar and the strip cover its edges.
    _game_area = hud->add<Control>("GameArea");
    _game_area->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    _game_area->set_mouse_filter(Control::MouseFilter::IGNORE);

    _joystick = _game_area->add<TouchJoystick>();
    _joystick->set_name("Joystick");
    const float j = JOYSTICK_MARGIN;
    place(_joystick, {0, 1}, {0, 1}, j, -j - TouchJoystick::SIZE, j + TouchJoystick::SIZE, -j);

    _header();
    _menu_buttons();

    _status_hud = _game_area->add<StatusHud>();
    _status_hud->set_name("StatusHud");
    _status_hud->set_position({8, 8});
    _feed_status();

    // Holders of the widgets that later work fills, each already in its place.
    _group_hud = _game_area->add<GroupHud>();
    _action_hud = hud->add<ActionHud>();

    _chat_box = hud->add<ChatBox>();
    _chat_box->set_name("ChatBox");
    _place_chat_strip();

    _w._notify_feed = hud->add<NotifyFeed>();
    _place_notify(false, 0, 0, 0);

    _side_bar();

    _guide_box = _game_area->add<Control>("GuideBox");
    _guide_box->set_mouse_filter(Control::MouseFilter::IGNORE);

    _help_button = static_cast<Button*>(_game_area->add_child(UiKit::button("?")));
    _help_button->set_name("HelpButton");
    _help_button->set_tooltip_text("Biblioteca: como jogar");
    _help_button->set_text_color(UiKit::GOLD);
    _help_button->set_font_size(13);
    _help_button->pressed.connect(this, [this] { _open_wiki(); });

    _auto_play = std::make_unique<AutoPlay>(_w);
    _auto_play->changed.connect(this, [this] { _w._on_auto_changed(); });
    _action_wiring = std::make_unique<ActionWiring>(_w, *_action_hud);

    ScreenFit::instance().layout_changed.connect(
        this, [this](Vec2i) { _apply_layout(ScreenFit::instance().is_wide()); });
    // The first layout is requested here instead of waiting for a change of layout. Until it runs,
    // _layout_done is false and the camera offset is zero.
    call_deferred([this] { _apply_layout(ScreenFit::instance().is_wide()); });
}

void WorldHud::_header() {
    _header_box = _game_area->add<Control>("Header");
    _header_box->set_anchors_and_offsets_preset(Control::Preset::TOP_WIDE);
    _header_box->set_mouse_filter(Control::MouseFilter::IGNORE);
    World& w = _w;
    // The zone title and safety line are built by the zone set-up, then brought here.
    w._build_zone_header();
    for (Label* l : {w._zone_label, w._safety_label})
        move_to(_outlined(l), _header_box);

    // The banner of world events, under where the zone title stands.
    w._event_title = static_cast<Label*>(_header_box->add_child(UiKit::label("", 13, UiKit::RED)));
    w._event_title->set_name("EventTitle");
    w._event_line = static_cast<Label*>(_header_box->add_child(UiKit::label("", 8, UiKit::GOLD)));
    w._event_line->set_name("EventLine");
    // The two event lines stand at 34 and 52, which leaves the next row, at 70, for the connection
    // line.
    float top = 34;
    for (Label* l : {w._event_title, w._event_line}) {
        l->set_auto_translate(false);
        l->set_anchors_and_offsets_preset(Control::Preset::TOP_WIDE);
        l->set_horizontal_alignment(HAlign::CENTER);
        l->set_offset(Side::TOP, top);
        _outlined(l)->set_visible(false);
        top += 18;
    }

    // The connection line: shown only while the link is not up; its texts are composed
    // already translated.
    w._net = static_cast<Label*>(_header_box->add_child(UiKit::label("", 8, UiKit::RED)));
    w._net->set_name("NetLine");
    w._net->set_auto_translate(false);
    w._net->set_anchors_and_offsets_preset(Control::Preset::TOP_WIDE);
    w._net->set_horizontal_alignment(HAlign::CENTER);
    w._net->set_offset(Side::TOP, 70);
    _outlined(w._net)->set_visible(false);
}

void WorldHud::_menu_buttons() {
    _buttons = _game_area->add<HBoxContainer>();
    _buttons->set_name("MenuRow");
    _buttons->set_separation(3);
    _buttons->set_anchors_and_offsets_preset(Control::Preset::TOP_RIGHT);
    _buttons->set_grow(Control::Grow::BEGIN, Control::Grow::END);
    _buttons->set_offset(Side::TOP, 6);
    _buttons->set_offset(Side::RIGHT, -6);
    // _menu and _menu_labels are filled side by side: an index means the same button in both, and
    // menu_button() and _side_button_mode() depend on it.
    for (const MenuEntry& e : MENU) {
        auto* b = static_cast<Button*>(_buttons->add_child(UiKit::button(std::string(e.label))));
        b->set_name(std::string("Menu") + std::string(e.icon));
        UiKit::with_icon(b, e.icon, UiKit::ICON_WITH_TEXT_MAX_W);
        _menu.push_back(b);
        _menu_labels.emplace_back(e.label);
        if (e.label == "Mapa") {
            b->pressed.connect(this, [this] { _w._open_zone_map(); });
        } else if (e.label == "Mochila") {
            b->pressed.connect(this, [this] { _w._open_bag(); });
        } else if (e.label == "Quests") {
            b->pressed.connect(this, [this] { _w._open_quests(); });
        } else if (e.label == "Config.") {
            b->pressed.connect(this, [this] { _open_settings(); });
        } else if (e.label == "Amigos") {
            b->pressed.connect(this, [this] { _open_friends(); });
        } else if (e.label == "Status") {
            b->pressed.connect(this, [this] { _w._open_character(); });
        } else if (e.label == "Habilidades") {
            b->pressed.connect(this, [this] { _w._open_abilities(); });
        } else {
            // Their screens come with the panel openers.
            b->set_disabled(true);
        }
    }
}

// Adds the button once and returns null on later calls or before the menu row exists. Because
// _menu gains it at the front, a layout applied later also moves it first; when a layout already
// stands, the button is fitted into that one here.
Button* WorldHud::add_gm_button() {
    if (_gm_button || !_buttons) return nullptr;
    auto* b = static_cast<Button*>(_buttons->add_child(UiKit::button("GM")));
    b->set_name("MenuGm");
    UiKit::with_icon(b, "gm", UiKit::ICON_WITH_TEXT_MAX_W);
    b->set_text_color(UiKit::GOLD);
    // Entered in both lists before _side_button_mode() runs, which looks the button up in them to
    // get its tooltip.
    _menu.insert(_menu.begin(), b);
    _menu_labels.insert(_menu_labels.begin(), "GM");
    _gm_button = b;
    if (_layout_done) {
        move_to(b, _wide ? static_cast<Control*>(_side_buttons) : _buttons);
        b->set_h_size_flags(_wide ? Control::SIZE_EXPAND_FILL : Control::SIZE_FILL);
        _side_button_mode(b, _wide);
    }
    b->parent()->move_child(b, 0);
    // The floating row is as wide as its buttons, from its right corner.
    call_deferred([this] {
        _buttons->set_size(_buttons->combined_minimum_size());
        _buttons->set_anchors_and_offsets_preset(Control::Preset::TOP_RIGHT);
        _buttons->set_offset(Side::TOP, 6);
        _buttons->set_offset(Side::RIGHT, -6);
    });
    return b;
}

// Compares with the label as stored in _menu_labels, not with the text on the button, which is
// blank once an icon replaces it. Returns null for an unknown label.
Button* WorldHud::menu_button(std::string_view label) const {
    for (size_t i = 0; i < _menu.size(); ++i)
        if (_menu_labels[i] == label) return _menu[i];
    return nullptr;
}

void WorldHud::_side_bar() {
    Control* hud = _w._hud;
    _sidebar = hud->add<PanelContainer>();
    _sidebar->set_name("SideBar");
    _sidebar->add_theme_stylebox_override("panel", frame_style());
    _sidebar->set_mouse_filter(Control::MouseFilter::STOP);
    place(_sidebar, {1, 0}, {1, 1}, -SIDE_W, 0, 0, 0);
    auto* column = _sidebar->add<VBoxContainer>();
    column->set_separation(5);

    _map_row_box = column->add<HBoxContainer>();
    _map_row_box->set_name("MapRow");
    _map_row();
    _side_buttons = column->add<GridContainer>();
    _side_buttons->set_name("SideButtons");
    _side_buttons->set_columns(7);
    _side_status = column->add<VBoxContainer>();
    _side_status->set_separation(3);
    // The money line, under the status display; only the wide layout shows it.
    _w._bank = static_cast<Label*>(_side_status->add_child(UiKit::label("", 8)));
    _w._bank->set_name("MoneyLine");
    _w._bank->set_auto_translate(false);
    _w._bank->set_autowrap(true);
    _equip = column->add<EquipMini>();
    _bag_mini = column->add<BagMini>();
    _bag_mini->set_visible(false);
    _equip->pressed.connect(this, [this] { _w._open_bag(); });
    // The backpack button just folds the small bag in and out; a press on an item in it or on the
    // equipment opens the full bag.
    _equip->backpack_pressed.connect(this,
                                     [this] { _bag_mini->set_visible(!_bag_mini->is_visible()); });
    _bag_mini->item_pressed.connect(this, [this] { _w._open_bag(); });
    _bag_mini->shortcut_requested.connect(this,
                                          [this](std::string id) { _w.quick_slots().assign(id); });
    _bag_mini->quick_cleared.connect(this, [this](int n) { _w.quick_slots().clear(n); });
    _sidebar->set_visible(false);

    _bottom = hud->add<PanelContainer>();
    _bottom->set_name("BottomStrip");
    _bottom->add_theme_stylebox_override("panel", frame_style());
    _bottom->set_mouse_filter(Control::MouseFilter::STOP);
    _bottom->set_visible(false);
    _side_chat = hud->add<Control>("SideChat");
    _side_chat->set_mouse_filter(Control::MouseFilter::IGNORE);
    _side_chat->set_visible(false);

    // The notices and then the action bar cover every other HUD widget.
    hud->move_child(_w._notify_feed, int(hud->children().size()) - 1);
    hud->move_child(_action_hud, int(hud->children().size()) - 1);
}

void WorldHud::_map_row() {
    _map_frame = _map_row_box->add<PanelContainer>();
    _map_frame->set_name("MapFrame");
    _map_frame->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    _build_mini_map(_map_frame);

    auto* col = _map_row_box->add<VBoxContainer>();
    col->set_separation(3);
    col->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    Button* map = move_to(_map_button("Mapa", "Mapa da zona", ""), col);
    if (auto tex = UiKit::icon("mapa")) {
        map->set_icon(tex);
        map->set_text("");
    }
    map->pressed.connect(this, [this] { _w._open_zone_map(); });
    Button* in = move_to(_map_button("+", "Aproximar", "zoom_in.png"), col);
    in->pressed.connect(this, [this] { _mini_map->zoom(1); });
    Button* out = move_to(_map_button("−", "Afastar", "zoom_out.png"), col);
    out->pressed.connect(this, [this] { _mini_map->zoom(-1); });
    _pvp_button = move_to(_map_button("PvP", "", ""), col);
    _pvp_button->set_name("PvpButton");
    _pvp_button->pressed.connect(this, [this] { _w._toggle_pvp(); });
    // Leaving the button gives it back its player-versus-player look.
    _pvp_button->mouse_exited.connect(this, [this] { _w._show_pvp(); });
}

// The button starts as a child of the HUD root, which owns it until the caller moves it into its
// own column.
Button* WorldHud::_map_button(std::string_view text, std::string_view tooltip,
                              std::string_view art) {
    auto* b = static_cast<Button*>(_w._hud->add_child(UiKit::button(std::string(text), 34)));
    if (!tooltip.empty()) b->set_tooltip_text(std::string(tooltip));
    std::shared_ptr<Texture> picture =
        art.empty() ? nullptr : GameData::instance().art("ui", std::string(art));
    // Without a picture the button keeps its text, so a missing image still leaves a control to
    // press. The longer word Mapa gets the smaller font.
    if (picture) {
        b->set_text("");
        b->set_icon(picture);
        b->set_expand_icon(true);
        b->set_custom_minimum_size({30, 30});
        b->mouse_entered.connect(b, [b] { b->set_modulate(HOVER_TINT); });
        b->mouse_exited.connect(b, [b] { b->set_modulate(WHITE); });
    } else {
        b->set_font_size(text == "Mapa" ? 8 : 12);
        b->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    }
    return b;
}

void WorldHud::_build_mini_map(Control* parent) {
    auto* frame = static_cast<PanelContainer*>(parent);
    std::shared_ptr<Texture> ring = GameData::instance().art("ui", "minimap_frame.png");
    // A ring picture that is missing or not nearly square selects the plain square map.
    const bool round = ring && round_frame({int(ring->width()), int(ring->height())});
    if (round) {
        frame->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
        auto* square = frame->add<AspectRatioContainer>();
        square->set_ratio(1.0f);
        _mask = square->add<CircleMask>();
        _mini_map = _mask->add<MiniMap>();
        _mini_map->circular = true;
        _mini_map->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        // Added after the mask, so the ring is drawn over the map's edge; it ignores the mouse so
        // that presses still reach the map.
        auto* picture = square->add<TextureRect>();
        picture->set_name("MapRing");
        picture->set_texture(ring);
        picture->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        picture->set_texture_filter(TextureFilter::LINEAR);
        picture->set_mouse_filter(Control::MouseFilter::IGNORE);
    } else {
        frame->add_theme_stylebox_override(
            "panel",
            UiKit::style("minimap_frame",
                         UiKit::style("inset", UiKit::_box(Color(0, 0, 0, 1), UiKit::EDGE, 1, 2))));
        _mini_map = frame->add<MiniMap>();
    }
    _mini_map->set_name("MiniMap");
    _mini_map->tile_pressed.connect(this, [this](Vec2i t) { _w._on_minimap_tile(t); });
}

Control* WorldHud::_zoom_column(Control* parent) {
    auto* col = parent->add<VBoxContainer>();
    col->set_name("PhoneZoom");
    col->set_separation(2);
    for (auto [text, icon, step] : {std::tuple{"+", "btn_mais", 1}, {"−", "btn_menos", -1}}) {
        auto* b = static_cast<Button*>(col->add_child(UiKit::button(text)));
        if (auto tex = UiKit::icon(icon)) {
            b->set_text("");
            b->set_icon(tex);
            b->set_expand_icon(true);
        }
        b->set_custom_minimum_size({20, 20});
        const int s = step;
        b->pressed.connect(this, [this, s] { _mini_map->zoom(s); });
    }
    return col;
}

// The phone's chat starts 10 after the joystick and ends 8 before the PHONE_CLUSTER_W kept clear
// on the right. Its bottom lines up with the joystick's.
void WorldHud::_place_chat_strip() {
    const float left = JOYSTICK_MARGIN + TouchJoystick::SIZE + 10;
    place(_chat_box, {0, 1}, {1, 1}, left, -JOYSTICK_MARGIN - PHONE_CHAT_H, -(PHONE_CLUSTER_W + 8),
          -JOYSTICK_MARGIN);
}

// The three numbers are used only when wide: with right 300 and width 200 the feed spans from 500
// to 300 before the screen's right edge, 8 inside the strip at top and bottom. Otherwise it is a
// fixed box, 300 by 48, centred near the top.
void WorldHud::_place_notify(bool wide, int strip_h, int right, int width) {
    NotifyFeed* feed = _w._notify_feed;
    if (!feed) return;
    feed->set_docked(wide);
    if (wide) {
        place(feed, {1, 1}, {1, 1}, float(-right - width), float(-strip_h + 8), float(-right), -8);
    } else {
        place(feed, {0.5f, 0}, {0.5f, 0}, -150, 40, 150, 88);
    }
}

// The mask is kept square by using the height for both sides: {0, 118} makes it 118 by 118.
void WorldHud::_set_minimap_min(Vec2 size) {
    _mini_map->set_custom_minimum_size(size);
    if (_mask) _mask->set_custom_minimum_size({size.y, size.y});
}

void WorldHud::_side_button_mode(Button* button, bool wide) {
    if (!button) return;
    if (!button->icon()) {
        // Without its icon a button keeps its text; in the narrow grid cells it is cut so that
        // seven still fit across the side bar.
        button->set_clip_text(wide, true);
        button->set_custom_minimum_size(wide ? Vec2{0, 22} : Vec2{0, 0});
        return;
    }
    const auto it = std::find(_menu.begin(), _menu.end(), button);
    if (it != _menu.end()) {
        const std::string& label = _menu_labels[size_t(it - _menu.begin())];
        button->set_text("");
        button->set_tooltip_text(label);
    }
    button->set_icon_max_width(wide ? 14 : 20);
    button->set_alignment(HAlign::CENTER);
    // In the side bar the grid sets the width, so only a minimum height is given; on the phone the
    // button is a square.
    button->set_custom_minimum_size(wide ? Vec2{0, 22} : Vec2{PHONE_MENU, PHONE_MENU});
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focus"}) {
        auto box = UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 2);
        button->add_theme_stylebox_override(state, box);
    }
}

// Runs in two parts. The placements that depend on the screen's size are redone on each call once
// the side bar exists; the moves between parents are done the first time and when wide changes.
void WorldHud::_apply_layout(bool wide) {
    if (!_sidebar) return;
    // The HUD root spans the screen, but its own size is only laid out later in the frame:
    // the first layout would size the strip for an empty screen.
    const Vec2 screen = UiRoot::instance().screen_size();
    const Strip s = strip_for({int(screen.x), int(screen.y)});
    _chat_h = s.chat_h;
    place(_bottom, {0, 1}, {1, 1}, 0, float(-s.height), -SIDE_W, 0);
    place(_side_chat, {0, 1}, {0, 1}, 10, float(-s.height + 6), float(10 + s.chat_w), -8);
    _action_hud->set_dock_height(s.height);
    if (wide) {
        _place_notify(true, s.height, SIDE_W + s.dock_w + 8, s.notify_w);
        place(_game_area, {0, 0}, {1, 1}, 0, 0, -SIDE_W, float(-s.height));
        place(_action_hud, {0, 0}, {1, 1}, 0, 0, -SIDE_W, 0);
    }
    // A resize within the same layout needs nothing more than the placements above and the camera
    // offset.
    if (wide == _wide && _layout_done) {
        refresh_camera();
        return;
    }
    // Set before the steps below, since _show_portrait() and _camera_offset() read them.
    _wide = wide;
    _layout_done = true;

    for (Button* b : _menu) {
        move_to(b, wide ? static_cast<Control*>(_side_buttons) : _buttons);
        b->set_h_size_flags(wide ? Control::SIZE_EXPAND_FILL : Control::SIZE_FILL);
        _side_button_mode(b, wide);
    }
    // The side bar has a map button of its own in the map row, so the menu's one shows only on the
    // phone.
    if (Button* map = menu_button("Mapa")) map->set_visible(!wide);
    _buttons->set_visible(!wide);
    // The row does not shrink by itself after its buttons change, so it is cut to its minimum size
    // and anchored to the corner again once the moves are done.
    call_deferred([this] {
        _buttons->set_size(_buttons->combined_minimum_size());
        _buttons->set_anchors_and_offsets_preset(Control::Preset::TOP_RIGHT);
        _buttons->set_offset(Side::TOP, 6);
        _buttons->set_offset(Side::RIGHT, -6);
    });
    _sidebar->set_visible(wide);
    _bottom->set_visible(wide);
    _action_hud->set_docked(wide);
    _side_chat->set_visible(wide);

    if (wide) {
        move_to(_chat_box, _side_chat);
        _chat_box->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        _chat_box->set_docked(true);
        move_to(_status_hud, _side_status);
        // Back above the money line, as the move put it last.
        _side_status->move_child(_status_hud, 0);
        _w._bank->set_visible(true);
        _status_hud->set_bar_width(170);
        _status_hud->set_portrait(false);
        move_to(_map_frame, _map_row_box);
        _map_row_box->move_child(_map_frame, 0);
        _map_frame->set_anchors_and_offsets_preset(Control::Preset::TOP_LEFT);
        _set_minimap_min({0, 118});
        if (_phone_zoom) _phone_zoom->set_visible(false);
    } else {
        place(_game_area, {0, 0}, {1, 1}, 0, 0, 0, 0);
        place(_action_hud, {0, 0}, {1, 1}, 0, 0, 0, 0);
        // Made on the first phone layout and reused after that, as is the zoom column.
        if (!_phone_map) {
            _phone_map = _game_area->add<Control>("PhoneMap");
            _phone_map->set_mouse_filter(Control::MouseFilter::IGNORE);
        }
        const float top = 6 + PHONE_MENU + 6;
        place(_phone_map, {1, 0}, {1, 0}, -6 - PHONE_MAP.x, top, -6, top + PHONE_MAP.y);
        move_to(_map_frame, _phone_map);
        _map_frame->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        if (!_phone_zoom) _phone_zoom = _zoom_column(_game_area);
        // Just left of the map's bottom-left corner, 4 clear of it, bottoms aligned.
        const float map_left = -6 - PHONE_MAP.x;
        // 42 is the column's height: two buttons of 20 and the separation of 2.
        place(_phone_zoom, {1, 0}, {1, 0}, map_left - 4 - 20, top + PHONE_MAP.y - 42, map_left - 4,
              top + PHONE_MAP.y);
        _phone_zoom->set_visible(true);
        _set_minimap_min({0, 0});
        move_to(_chat_box, _w._hud);
        // Coming from the side chat, the box would be the last child and cover the notices and the
        // action bar. Taking the feed's index puts it below both.
        _w._hud->move_child(_chat_box, _w._notify_feed->index_in_parent());
        _chat_box->set_docked(false);
        _place_chat_strip();
        _place_notify(false, 0, 0, 0);
        _w._bank->set_visible(false);
        move_to(_status_hud, _game_area);
        // The side bar's container chose the position while it held the display, so it is set
        // again.
        _status_hud->set_position({8, 8});
        _status_hud->set_bar_width(StatusHud::BAR_W);
        _show_portrait();
    }
    // Cleared so that tile_changed() hands the zone to the map again after the frame has moved.
    _zone_given = false;
    tile_changed();

    _group_hud->set_position({8, wide ? 8.0f : 58.0f});
    const float t = UiKit::TOUCH_HEIGHT;
    if (wide) {
        place(_help_button, {1, 0}, {1, 0}, -6 - t, 6, -6, 6 + t);
    } else {
        place(_help_button, {1, 0}, {1, 0}, -136 - t, 42, -136, 42 + t);
    }
    refresh_camera();
}

// Shifts the view by half of what covers a side, so the player is centred in the rest. A side bar
// 200 wide would give an x of 100, which moves the player 100 to the left on screen.
Vec2 WorldHud::_camera_offset() const {
    if (!_layout_done) return {0, 0};
    if (_wide) return {SIDE_W / 2.0f, (BAR_STRIP + _chat_h) / 2.0f};
    // A panel sliding in over the left half: the player stays in the middle of the other half.
    if (_sliding() && _w._hud) return {-_w._hud->size().x * PHONE_SLIDE_W / 2.0f, 0};
    return {0, 0};
}

bool WorldHud::_sliding() const {
    return (_w.bag() && _w.bag()->sliding()) || (_w.side_panels() && _w.side_panels()->sliding()) ||
           (_w.quests() && _w.quests()->sliding());
}

// Compares with the last known state, so repeated calls move the camera only when the first panel
// slides in or the last one goes.
void WorldHud::follow_slide() {
    const bool sliding = _sliding();
    if (sliding == _slide_open) return;
    _slide_open = sliding;
    refresh_camera();
}

void WorldHud::refresh_camera() {
    _w._camera_offset = _camera_offset();
    if (_w._camera) _w._camera->set_offset(_w._camera_offset);
}

// The zone is handed over once per layout change. If the map is not there yet, _zone_given stays
// false and the next call tries again.
void WorldHud::tile_changed() {
    if (!_mini_map) return;
    if (!_zone_given && _w._map) {
        _mini_map->set_zone(_w._map, _w._explored);
        _zone_given = true;
    }
    if (_w._me) _mini_map->set_me(_w._me->tile);
}

void WorldHud::show_goal(Vec2i tile) {
    if (_mini_map) _mini_map->set_goal(tile);
}

void WorldHud::_show_portrait() {
    if (!_status_hud) return;
    const Json& character = Account::instance().character;
    _status_hud->set_portrait(!_wide, jget(character, "look"));
}

// Data may have arrived before the HUD was built, so what Net already holds is applied by hand
// first. The same lambda then serves later profiles.
void WorldHud::_feed_status() {
    Net& net = Net::instance();
    _status_hud->set_player_name(jstr(Account::instance().character, "name", ""));
    auto profile = [this](const Json& p) {
        _status_hud->set_buffs(jget(p, "buffs"));
        _status_hud->set_city_bonus(jget(p, "city_bonus"));
    };
    if (net.my_stats.is_object() && !net.my_stats.empty()) _status_hud->set_stats(net.my_stats);
    if (net.my_profile.is_object() && !net.my_profile.empty()) profile(net.my_profile);
    net.profile_changed.connect(this, profile);
}

// One library at a time: a second request is ignored while one is open, even for another article.
// Automatic walking is cancelled before the panel opens.
void WorldHud::_open_wiki(const std::string& article) {
    if (_wiki) return;
    _w._cancel_auto_move();
    _wiki = WikiPanel::open(_w._hud, "", article);
    if (!_wiki) return;
    WikiPanel* panel = _wiki;
    // The panel is captured so that a late signal from an old one cannot clear the pointer to a
    // newer one.
    panel->closed.connect(this, [this, panel] {
        if (_wiki == panel) _wiki = nullptr;
    });
}

void WorldHud::_open_settings() {
    _community->open_settings();
}

void WorldHud::_open_friends() {
    _community->open_friends();
}
