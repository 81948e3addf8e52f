#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "client/ui/ability_slots.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class Texture;
class Tween;

// The action bar in the bottom-right corner of the world screen: the attack button, five
// ability buttons, five quick item buttons, the hunt, gather and explore buttons, the context
// button, the follow button, the target line and the ability-points badge. Docked in the wide
// layout's bottom strip as a grid beside a column of buttons; elsewhere a cluster of round
// buttons arcing around a big attack button, where the attack button also serves as the
// context button while the own tile offers an action and nothing is targeted. It shows what
// the world screen hands it and announces presses through signals; it sends nothing itself.
class ActionHud : public Control {
  public:
    static constexpr int SLOTS = 5;
    static constexpr int ABILITIES = 5;
    static constexpr int MARGIN = 6;
    static constexpr int GAP = 3;
    static constexpr int BAR_H = 32;
    static constexpr int CHAT_H = 26;
    static constexpr int COL_W = 96;
    static constexpr int PAD = 8;
    static constexpr int CONTEXT_H = 20;
    static constexpr int PHONE_ATTACK = 70;
    static constexpr int PHONE_ABILITY = 34;
    static constexpr int PHONE_ARC = 80;
    static constexpr float PHONE_ARC_FROM = 170.0f;
    static constexpr float PHONE_ARC_TO = 280.0f;
    static constexpr int PHONE_QUICK = 34;
    static constexpr int PHONE_AUTO_H = 24;
    static constexpr const char* ICON_DIR = "client/assets/ui/abilities/";
    static constexpr Color RELOAD_ORANGE = Color::from_rgba8(0xe0, 0x89, 0x3a);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // A context label at most this long (in characters) is shown whole on the attack button.
    static constexpr size_t CONTEXT_WHOLE_CHARS = 9;

    ActionHud();
    ~ActionHud() override;

    // ---- Layout ----------------------------------------------------------------------------
    void set_docked(bool on);
    bool docked() const { return _docked; }
    void set_dock_height(int h);
    int dock_height() const { return _dock_h; }
    // The docked layout is in use (docked and a strip to sit in).
    bool docked_layout() const { return _docked && _dock_h > 0; }
    // Width of the phone cluster: the world screen's narrow chat strip ends left of it.
    static int phone_width();
    // Side of a docked slot for a strip of height h.
    static int slot_size(int h);
    // Width of the docked bar for a strip of height h.
    static int dock_width(int h);

    // ---- Context, target, following --------------------------------------------------------
    void set_context(const std::string& text);
    void set_context_blocked(bool on);
    bool context_blocked() const { return _context_blocked; }
    // The shown context label (translated), "" when there is none or it is blocked.
    std::string context_text() const;
    void set_target(const std::string& name);
    void set_following(bool on);
    void set_target_is_player(bool) {}
    // Whether the attack button presses the context action now.
    bool acts_as_context() const;
    // Recomputes the attack button's label, colour and look.
    void refresh_attack();

    // ---- Slots -----------------------------------------------------------------------------
    // The profile's ability list (AbilityEntry records).
    void set_abilities(const Json& list);
    std::array<std::string, ABILITIES> equipped() const { return _slots.equipped(); }
    void set_slot(int slot, const std::string& id);
    void clear_slot(int slot);
    // An "ABILITY" message: the ability cools down for ready_in_ms from now.
    void ability_used(const std::string& id, int64_t ready_in_ms);
    void press_ability(int slot);
    void press_quick(int slot);
    void set_quick(int slot, const std::string& text, std::shared_ptr<Texture> icon = nullptr,
                   int64_t count = 0, const std::string& item_id = "");
    void set_ability_points(bool can_spend);
    void set_auto(bool hunting, bool exploring, bool gathering = false);
    static std::string _short(const std::string& name) { return AbilitySlots::_short(name); }
    // What a quick button takes: another quick slot, or a bag cell of food, a consumable or
    // raw food.
    static bool quick_accepts(const Json& payload);
    // The ability's picture in ICON_DIR, or null (kept for the run, misses included).
    static std::shared_ptr<Texture> ability_icon(const std::string& id);
    // Brings the ability buttons up to date (every frame while abilities are known).
    void refresh_abilities();

    const AbilitySlots& slots() const { return _slots; }
    Button* attack_button() const { return _attack; }
    Button* quick_button(int n) const;
    Button* ability_button(int n) const;
    // The text a quick button shows (its own text, or the count over its icon).
    std::string quick_text(int n) const;
    const std::string& quick_item(int n) const;
    Button* badge() const { return _badge; }
    Button* hunt_button() const { return _hunt; }
    Button* explore_button() const { return _explore; }
    Button* gather_button() const { return _gather; }
    Button* context_button() const { return _context_button; }
    Button* follow_button() const { return _follow; }
    Label* target_label() const { return _target_label; }

    Signal<> attack_pressed;
    Signal<> context_pressed;
    Signal<> follow_pressed;
    Signal<int> quick_pressed;
    Signal<int, const Json&> quick_dropped;
    Signal<const std::string&> ability_pressed;
    Signal<> slots_changed;
    Signal<> abilities_requested;
    Signal<bool> hunt_toggled;
    Signal<bool> explore_toggled;
    Signal<> gather_pressed;

  protected:
    void enter_tree() override;
    void process(double delta) override;

  private:
    Button* _make_button(const std::string& text, float font, Color color);
    void _build();
    void _layout();
    void _layout_docked();
    void _layout_phone();
    void _refresh_context();
    // Gives a button the round look: the piece's art when it exists, else a filled circle.
    static void _circle(Button* b, const std::string& piece, Color fill, Color edge,
                        Color tint = Color(1, 1, 1, 1));
    static void _plain(Button* b);
    void _wire_ability(int n);
    void _wire_quick(int n);
    void _on_attack();

    AbilitySlots _slots;
    Button* _attack = nullptr;
    std::array<Button*, SLOTS> _quick{};
    std::array<Label*, SLOTS> _quick_count{};
    std::array<std::string, SLOTS> _quick_ids;
    std::array<Button*, ABILITIES> _ability{};
    std::array<std::string, ABILITIES> _shown_key;
    Button* _badge = nullptr;
    std::shared_ptr<Tween> _pulse;
    Button* _hunt = nullptr;
    Button* _explore = nullptr;
    Button* _gather = nullptr;
    Button* _context_button = nullptr;
    Button* _follow = nullptr;
    Label* _target_label = nullptr;
    bool _docked = false;
    int _dock_h = 0;
    std::string _context;
    bool _context_blocked = false;
    std::string _target;
};
