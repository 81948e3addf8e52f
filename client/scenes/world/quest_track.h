#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/io/json.h"

// The one quest each character follows, kept in the per-user "quest_track.json": an object
// from the character's key (its id, else its name) to {"id", "group"} of the followed quest.
// All characters of the device share the file; it is read at every question and written whole
// through a temporary file that is renamed into place, so a crash never leaves half a file.
// A missing or broken file counts as empty. No instances. Main thread only.
class QuestTrack {
  public:
    static constexpr std::string_view FILE = "quest_track.json";
    // The file is ours and small; anything larger is not what we wrote.
    static constexpr size_t MAX_BYTES = 256u * 1024u;
    // Families whose quests the server replaces by the next one: following one keeps
    // following the family.
    static constexpr std::array<std::string_view, 4> FAMILIES{
        "historia:", "tutorial:", "diaria:", "dropship:"};

    // {"id", "group"} followed by the signed-in character, or {} when it follows nothing.
    static Json get_tracked();
    // Follows the quest; an empty quest stops following. A failed write changes nothing.
    static void set_tracked(const Json& quest);
    // Whether the quest's "id" is the followed one.
    static bool is_tracked(const Json& quest);
    // The followed quest among the list: by id, else the first of the followed group, else the
    // first of the followed family (each of the last two becomes the followed one); {} when
    // none fits, and the followed entry stays.
    static Json pick(const Json& quests);

    // The key of a character record: its "id", else its "name", else "".
    static std::string character_key(const Json& character);
    // A text or whole-number value as text ("" for anything else).
    static std::string text_of(const Json& value);
    // The family of an id: up to and including its first ":" ("" without one).
    static std::string family_of(std::string_view id);

  private:
    static Json _read();
    static void _write(const Json& all);
};
