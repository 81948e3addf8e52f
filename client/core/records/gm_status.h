#pragma once
#include <cstddef>
#include <set>
#include <string>

#include "client/core/records/record_view.h"

// The "gm_status" reply as the client reads it: the role, the realm the character is in, and
// the commands of the chat vocabulary with their availability. It only decides what the client
// offers; the server checks every command itself.
class GmStatus : public RecordView {
  public:
    // Bounds on what a reply can make the client keep.
    static constexpr size_t MAX_COMMANDS = 256;
    static constexpr size_t MAX_COMMAND_NAME = 32;

    using RecordView::RecordView;

    // "gm" for a game master; any other role but "none" is a tester. Absent: "none".
    std::string role() const { return _str("role", "none"); }
    bool offered() const { return role() != "none"; }
    bool is_game_master() const { return role() == "gm"; }
    // "world" (the default) or "sandbox".
    bool in_sandbox() const { return _str("realm", "world") == "sandbox"; }

    // The names of the commands available now: listed, with a "coming_in" absent or null.
    // Entries that are no command record, and names empty or longer than MAX_COMMAND_NAME,
    // count for nothing; at most MAX_COMMANDS entries are read.
    std::set<std::string> available() const {
        std::set<std::string> out;
        size_t read = 0;
        for (const Json& c : _list("commands")) {
            if (++read > MAX_COMMANDS) break;
            if (!c.is_object()) continue;
            const std::string name = jstr(c, "name");
            if (name.empty() || name.size() > MAX_COMMAND_NAME) continue;
            if (jget(c, "coming_in").is_null()) out.insert(name);
        }
        return out;
    }
};
