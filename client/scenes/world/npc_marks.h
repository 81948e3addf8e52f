#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/io/json.h"

class NpcView;

// The marks over NPC heads: on the tutorial island they follow the tutorial record ("!" before
// the first step, "?" on a talk step) over the instructor alone; in city zones they come from
// the server's "npc_marks", asked again every REFRESH_S seconds and whenever the owner asks
// (an NPC screen closed, the story moved). Elsewhere nothing changes. Made by the guidance as
// its child; the views are read through a source, since the zone fills them after this is made.
// Main thread only.
class NpcMarks : public Node {
  public:
    static constexpr double REFRESH_S = 8.0;
    // The longest mark text taken from a reply.
    static constexpr size_t MAX_MARK = 8;

    using Views = std::function<const std::map<std::string, NpcView*>&()>;
    NpcMarks(Views views, std::function<std::string()> zone_id);

    // The mark of the island's instructor for the tutorial record.
    static std::string island_mark(const Json& tutorial);
    // The mark a "npc_marks" reply gives one NPC, cleaned and cut; "" when absent.
    static std::string mark_of(const Json& marks, const std::string& npc_id);

    // Marks the NPCs again (the first call starts the repeating timer).
    void refresh();
    // How many "npc_marks" calls were made (tests).
    int64_t calls() const { return _calls; }

  private:
    Task<void> _ask();

    Views _views;
    std::function<std::string()> _zone_id;
    bool _timer_started = false;
    int64_t _calls = 0;
};
