/*
 * Hangs a hidden, pulsing mark on a menu button and decides from a profile whether it shows.
 * on_profile and mark_seen settle the set of seen abilities first and then call refresh, which
 * compares that set with what the same profile has unlocked. Marks are found by button text, and a
 * lookup gives null for a missing or dead label, so refresh works whichever buttons exist.
 */
#include "client/scenes/world/menu_badges.h"

#include "client/core/records/ability_entry.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/action_wiring.h"
#include "client/ui/ability_slots.h"
#include "client/ui/ui_kit.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

Label* MenuBadges::add(Button* button, const std::string& text) {
    if (!button) return nullptr;
    auto* mark = static_cast<Label*>(button->add_child(UiKit::label("+", FONT, UiKit::GOLD)));
    mark->set_name("MenuBadge");
    mark->set_auto_translate(false);
    mark->set_outline(OUTLINE, OUTLINE_COLOR);
    mark->set_mouse_filter(Control::MouseFilter::IGNORE);
    mark->set_anchors(1, 0, 1, 0);
    mark->set_offsets(-IN_FROM_RIGHT, -ABOVE_TOP, -IN_FROM_RIGHT, -ABOVE_TOP);
    mark->set_grow(Control::Grow::END, Control::Grow::END);
    mark->set_visible(false);
    auto pulse = Tween::create(mark);
    pulse->set_loops(0);
    auto tint = [mark](Color c) { mark->set_modulate(c); };
    pulse->tween_method<Color>(tint, PULSE_LOW, PULSE_HIGH, PULSE_S);
    pulse->tween_method<Color>(tint, PULSE_HIGH, PULSE_LOW, PULSE_S);
    // The button's child list holds the label; the map keeps a bare pointer with a watch on its
    // lifetime, which badge() tests before handing the pointer out.
    _badges[text] = Mark{mark, mark->lifetime().watch()};
    return mark;
}

Label* MenuBadges::badge(const std::string& text) const {
    auto it = _badges.find(text);
    if (it == _badges.end() || it->second.life.expired()) return nullptr;
    return it->second.label;
}

std::set<std::string> MenuBadges::unlocked(const Json& profile) {
    std::set<std::string> out;
    if (!profile.is_object()) return out;
    size_t n = 0;
    for (const Json& e : ProfileRecord(profile).abilities()) {
        // Counted before the checks below, so malformed and locked entries use up the limit too.
        if (++n > AbilitySlots::MAX_ABILITIES) break;
        if (!e.is_object()) continue;
        const AbilityEntry a(e);
        if (a.locked()) continue;
        std::string id = a.id();
        if (id.empty()) id = jstr(e, "name");
        if (AbilitySlots::fits(id)) out.insert(std::move(id));
    }
    return out;
}

bool MenuBadges::can_raise(const Json& profile) {
    return ActionWiring::can_raise_ability(profile);
}

void MenuBadges::on_profile(const Json& profile, bool abilities_open) {
    // Abilities already unlocked at the first profile are taken as seen: with {a} seen, a later
    // profile with {a, b} lights the mark for b.
    if (_seen.empty() && !abilities_open) _seen = unlocked(profile);
    refresh(profile);
}

void MenuBadges::mark_seen(const Json& profile) {
    _seen = unlocked(profile);
    refresh(profile);
}

void MenuBadges::refresh(const Json& profile) {
    if (Label* status = badge("Status"))
        status->set_visible(profile.is_object() && ProfileRecord(profile).free_points() > 0);
    if (Label* abilities = badge("Habilidades")) {
        bool unseen = false;
        for (const std::string& id : unlocked(profile))
            unseen = unseen || !_seen.count(id);
        abilities->set_visible(can_raise(profile) || unseen);
    }
}
