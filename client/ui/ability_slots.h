#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/io/json.h"

// What the action bar knows of the player's abilities and which five it shows: the known
// abilities with their local cooldowns (from the profile and every "ABILITY" message), the
// player's own choice of five per character, kept on the device in "ability_slots.cfg" next to
// the other characters' choices, and what each ability button shows. No controls here: the bar
// draws what `look` says.
class AbilitySlots {
  public:
    static constexpr int COUNT = 5;
    static constexpr const char* PATH = "ability_slots.cfg";
    static constexpr const char* SECTION = "slots";
    // The server's lists become buttons: bounded before anything is kept.
    static constexpr size_t MAX_ABILITIES = 64;
    static constexpr size_t MAX_ID_BYTES = 48;
    static constexpr size_t MAX_NAME_BYTES = 64;
    static constexpr size_t MAX_TEXT_BYTES = 400;
    // A cooldown longer than a day is a broken number, not a wait.
    static constexpr int64_t MAX_READY_IN_MS = 24LL * 3600 * 1000;

    struct Known {
        std::string id;
        std::string name;
        bool locked = false;
        bool general = false;
        int64_t skill_min = 1;
        int64_t level = 0;
        std::string text;
        int64_t ready_at = 0;  // monotonic ms
    };

    // What one ability button shows.
    struct Look {
        std::string text;
        bool icon = false;  // the ability's icon is drawn
        bool enabled = false;
        bool dim = false;  // drawn at 55 % opacity
        std::string tooltip;
    };

    // `character` gives the character's name, read when the saved choice is loaded and saved.
    explicit AbilitySlots(std::function<std::string()> character);

    // Rebuilds the known abilities from the profile's list at `now`; the first non-empty list
    // loads the saved choice.
    void set_abilities(const Json& list, int64_t now);
    const std::array<std::string, COUNT>& equipped() const { return _equipped; }
    const std::vector<std::string>& order() const { return _order; }
    const Known* known(const std::string& id) const;
    bool any_known() const { return !_known.empty(); }
    bool loaded() const { return _loaded; }

    // Puts the ability into the slot, emptying the slot that held it; saves. False for a slot
    // outside 0-4.
    bool set_slot(int slot, const std::string& id);
    // Empties the slot and saves. False for a slot outside 0-4.
    bool clear_slot(int slot);
    // Whether an ability button takes the payload: a row of the abilities panel or another
    // ability slot.
    static bool accepts(const Json& payload);
    // A payload dropped on the slot; true when the slots changed (swapped or set).
    bool drop(int slot, const Json& payload);
    // The ability was used: it is ready again ready_in_ms from now.
    void ability_used(const std::string& id, int64_t ready_in_ms, int64_t now);

    // What slot n's button shows at `now`; `has_icon` tells whether the ability's picture
    // exists.
    Look look(int slot, int64_t now, const std::function<bool(const std::string&)>& has_icon) const;

    // The key of a character in the file: its name, "?" when it has none.
    static std::string key_of(const std::string& name);
    // A name on two lines for a button: the first half of its words (rounded up), a line
    // break, the rest; a single word stays as it is.
    static std::string _short(const std::string& name);
    // An id from outside that may be kept: not empty and not too long.
    static bool fits(const std::string& id) { return !id.empty() && id.size() <= MAX_ID_BYTES; }

  private:
    static bool _valid(int slot) { return slot >= 0 && slot < COUNT; }
    void _load();
    void _save() const;

    std::function<std::string()> _character;
    std::map<std::string, Known> _known;
    std::vector<std::string> _order;
    std::array<std::string, COUNT> _equipped;
    bool _loaded = false;
};
