#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"

class ActionHud;
class ActionWiring;
class AutoPlay;
class BagMini;
class Button;
class ChatBox;
class CircleMask;
class CommunityPanels;
class EquipMini;
class Control;
class GridContainer;
class HBoxContainer;
class Label;
class MiniMap;
class PanelContainer;
class StatusHud;
class TouchJoystick;
class VBoxContainer;
class WikiPanel;
class World;

// The world screen's heads-up display: built once per screen and arranged for one of two
// layouts. Wide screens dock the menu, mini map and status in a side bar on the right and the
// chat and notices in a strip along the bottom; narrower screens leave the world full-screen
// and float the same widgets over it. The widgets are moved between the layouts, never rebuilt,
// so the chat keeps its lines and typed text across a switch. It also owns the camera offset
// that keeps the own player centred in the part of the world left visible.
class WorldHud : public Node {
  public:
    static constexpr int SIDE_W = 200;
    // The action bar's share of the bottom strip: one bar row, its margins and a little air.
    static constexpr int BAR_STRIP = 48;
    static constexpr Vec2 PHONE_MAP{124, 84};
    static constexpr int PHONE_MENU = 30;
    static constexpr float PHONE_SLIDE_W = 0.5f;
    // The chat height before the first layout.
    static constexpr int FIRST_CHAT_H = 80;
    // Room the floating action cluster takes at the bottom right of a narrow screen, and the
    // joystick at the bottom left, which the phone chat strip stays clear of.
    static constexpr int PHONE_CLUSTER_W = 326;
    static constexpr int JOYSTICK_MARGIN = 6;
    static constexpr int PHONE_CHAT_H = 34;
    // The outline of every HUD text drawn over the world.
    static constexpr int OUTLINE_SIZE = 3;
    // Pixel sizes of the wide strip for one logical size.
    struct Strip {
        int chat_h = FIRST_CHAT_H;
        int height = 0;    // the whole bottom strip
        int dock_w = 0;    // the action bar's docked width
        int chat_w = 0;    // the docked chat
        int notify_w = 0;  // the docked notices
    };
    // The menu, in order: label and icon.
    struct MenuEntry {
        std::string_view label;
        std::string_view icon;
    };
    static constexpr MenuEntry MENU[]{{"Mapa", "mapa"},     {"Mochila", "mochila"},
                                      {"Status", "status"}, {"Habilidades", "habilidades"},
                                      {"Quests", "quests"}, {"Amigos", "amigos"},
                                      {"Config.", "config"}};

    // The strip's sizes for a logical screen size.
    static Strip strip_for(Vec2i logical);
    // The docked action bar's width for a strip height.
    static int dock_width(int strip_h);
    // Whether a mini-map frame picture of this size makes the mini map round (square within
    // a tenth).
    static bool round_frame(Vec2i picture);

    explicit WorldHud(World& world);
    ~WorldHud() override;

    // Builds every widget (the first step of the screen's start-up) and schedules the first
    // layout for the end of the frame.
    void _build_hud();
    // Arranges the widgets for one layout; the same kind again only resizes.
    void _apply_layout(bool wide);
    // The offset the world camera carries in the current layout.
    Vec2 _camera_offset() const;
    bool _sliding() const;
    // Sets the camera's rest offset from the current layout.
    void refresh_camera();
    // Places the camera again when a panel has slid in or out since the last frame.
    void follow_slide();
    void _place_chat_strip();
    void _place_notify(bool wide, int strip_h, int right, int width);
    void _set_minimap_min(Vec2 size);
    // Turns a menu button into its icon-only form for a layout.
    void _side_button_mode(Button* button, bool wide);
    // Gives a label the HUD's outline and lets pointer input through it.
    static Label* _outlined(Label* label);
    void _open_wiki(const std::string& article = "");
    void _open_settings();
    void _open_friends();
    // Puts the gold "GM" button first among the menu buttons, in the look of the current
    // layout, and returns it; made once (later calls return nullptr).
    Button* add_gm_button();
    Button* gm_button() const { return _gm_button; }
    // The own tile changed: the mini map follows it (and learns the zone the first time).
    void tile_changed();
    // The walk goal shown on the mini map ((-1, -1): none).
    void show_goal(Vec2i tile);
    // The own player arrived: the portrait shows on narrow screens.
    void _show_portrait();

    bool wide() const { return _wide; }
    bool layout_done() const { return _layout_done; }
    int chat_h() const { return _chat_h; }
    Control* game_area() const { return _game_area; }
    TouchJoystick* joystick() const { return _joystick; }
    StatusHud* status_hud() const { return _status_hud; }
    ChatBox* chat_box() const { return _chat_box; }
    MiniMap* mini_map() const { return _mini_map; }
    CircleMask* mini_map_mask() const { return _mask; }
    Control* map_frame() const { return _map_frame; }
    // The side bar's equipment grid and mini bag.
    EquipMini* equip_mini() const { return _equip; }
    BagMini* bag_mini() const { return _bag_mini; }
    Control* phone_map() const { return _phone_map; }
    Control* phone_zoom() const { return _phone_zoom; }
    PanelContainer* sidebar() const { return _sidebar; }
    PanelContainer* bottom() const { return _bottom; }
    Control* side_chat() const { return _side_chat; }
    HBoxContainer* menu_row() const { return _buttons; }
    GridContainer* side_buttons() const { return _side_buttons; }
    const std::vector<Button*>& menu_buttons() const { return _menu; }
    Button* menu_button(std::string_view label) const;
    Button* help_button() const { return _help_button; }
    Button* pvp_button() const { return _pvp_button; }
    Control* action_holder() const;
    ActionHud* action_hud() const { return _action_hud; }
    // The bar's link to the screen; null before the build.
    ActionWiring* action_wiring() const { return _action_wiring.get(); }
    AutoPlay* auto_play() const { return _auto_play.get(); }
    Control* group_holder() const { return _group_hud; }
    Control* guide_holder() const { return _guide_box; }
    // The openers of the settings dialog and the friends list.
    CommunityPanels& community() const { return *_community; }
    WikiPanel* wiki_panel() const { return _wiki; }

  private:
    void _header();
    void _menu_buttons();
    void _side_bar();
    void _map_row();
    void _build_mini_map(Control* parent);
    Control* _zoom_column(Control* parent);
    Button* _map_button(std::string_view text, std::string_view tooltip, std::string_view art);
    void _feed_status();

    World& _w;
    Control* _game_area = nullptr;
    TouchJoystick* _joystick = nullptr;
    Control* _header_box = nullptr;
    HBoxContainer* _buttons = nullptr;
    std::vector<Button*> _menu;
    std::vector<std::string> _menu_labels;
    StatusHud* _status_hud = nullptr;
    Control* _group_hud = nullptr;
    ActionHud* _action_hud = nullptr;
    std::unique_ptr<ActionWiring> _action_wiring;
    std::unique_ptr<AutoPlay> _auto_play;
    ChatBox* _chat_box = nullptr;
    Button* _help_button = nullptr;
    PanelContainer* _sidebar = nullptr;
    HBoxContainer* _map_row_box = nullptr;
    Control* _map_frame = nullptr;
    CircleMask* _mask = nullptr;
    MiniMap* _mini_map = nullptr;
    Button* _pvp_button = nullptr;
    VBoxContainer* _side_status = nullptr;
    EquipMini* _equip = nullptr;
    BagMini* _bag_mini = nullptr;
    Control* _guide_box = nullptr;
    GridContainer* _side_buttons = nullptr;
    PanelContainer* _bottom = nullptr;
    Control* _side_chat = nullptr;
    Control* _phone_map = nullptr;
    Control* _phone_zoom = nullptr;
    std::unique_ptr<CommunityPanels> _community;
    Button* _gm_button = nullptr;
    WikiPanel* _wiki = nullptr;
    int _chat_h = FIRST_CHAT_H;
    bool _wide = false;
    // Whether a panel slid in over the left half when the camera was last placed.
    bool _slide_open = false;
    bool _layout_done = false;
    bool _zone_given = false;
};
