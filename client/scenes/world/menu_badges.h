#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/color.h"
#include "engine/io/json.h"

class Button;
class Label;

// The pulsing "+" marks of the world screen's menu buttons "Status" and "Habilidades": the first
// shows while attribute points are unspent, the second while a general ability can be raised or
// an unlocked ability has not been seen in the abilities panel. Keeps the set of abilities seen,
// which lives as long as the world screen. Owned by the side panels; main thread only.
class MenuBadges {
  public:
    static constexpr float FONT = 11.0f;
    static constexpr int OUTLINE = 4;
    static constexpr Color OUTLINE_COLOR = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // Where the mark sits: in from the button's right edge and above its top.
    static constexpr float IN_FROM_RIGHT = 10.0f;
    static constexpr float ABOVE_TOP = 6.0f;
    static constexpr double PULSE_S = 0.6;
    static constexpr Color PULSE_HIGH = Color(1.5f, 1.25f, 0.6f, 1.0f);
    static constexpr Color PULSE_LOW = Color(1.0f, 0.9f, 0.6f, 0.75f);

    // Gives the button a hidden, pulsing mark filed under its text; nothing for null.
    Label* add(Button* button, const std::string& text);
    // The mark filed under the text, or null.
    Label* badge(const std::string& text) const;

    // A new profile: fills the seen set when it is empty and the abilities panel is closed,
    // then shows the marks.
    void on_profile(const Json& profile, bool abilities_open);
    // The abilities panel opened: what is unlocked now counts as seen.
    void mark_seen(const Json& profile);
    void refresh(const Json& profile);
    const std::set<std::string>& seen() const { return _seen; }

    // The ids ("id", else "name") of the profile's abilities that are not locked.
    static std::set<std::string> unlocked(const Json& profile);
    // Whether a general ability can be raised with the profile's points.
    static bool can_raise(const Json& profile);

  private:
    struct Mark {
        Label* label = nullptr;
        std::weak_ptr<void> life;
    };
    std::map<std::string, Mark> _badges;
    std::set<std::string> _seen;
};
