#pragma once
#include <array>
#include <memory>
#include <vector>

#include "client/scripts/zone_npc.h"
#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/vec2i.h"

class NpcView;
class World;

// The city guide's welcome of a character that has no profession yet: a copy of the zone's
// guide fades in a few tiles away, walks up beside the player and opens the profession screen.
// Closing that screen without choosing sends the copy away and lets the welcome run again;
// choosing a profession sends it away too. Made by the world screen as its child, so a new
// zone (a new screen) can welcome again. Main thread only.
class GuideWelcome : public Node {
  public:
    static constexpr int64_t START_DELAY_MS = 1200;
    static constexpr double STEP_S = 0.3;
    static constexpr double FADE_IN_S = 0.4;
    static constexpr double LEAVE_DELAY_S = 0.8;
    static constexpr double FADE_OUT_S = 0.6;
    static constexpr size_t MAX_PATH = 12;
    static constexpr const char* COPY_SUFFIX = "_recepcao";
    // Where the copy may appear, from the own tile, in the order tried.
    static constexpr std::array<Vec2i, 10> START_OFFSETS{
        {{6, 0}, {-6, 0}, {0, 6}, {0, -6}, {5, 4}, {-5, 4}, {4, -5}, {-4, -5}, {3, 0}, {-3, 0}}};

    explicit GuideWelcome(World& world);

    // Starts the welcome when it has not started on this screen, the own player stands in a
    // city whose map places a guide, and the character has no profession. After the pause it
    // checks again, and greets only a newcomer: one whose story the server has told and who
    // stands at its first step.
    void start_welcome();
    // Sends the copy away: forgotten at once, faded out after a pause, then freed.
    void leave();

    bool welcomed() const { return _welcomed; }
    // The walking copy while it is on the map, else nullptr.
    NpcView* walker() const;

  private:
    Task<void> _walk(ZoneNpc guide);
    // The start tile followed by the path to the own tile; empty when no offset serves.
    std::vector<Vec2i> _route(Vec2i own) const;
    bool _still_wanted() const;

    World& _w;
    bool _welcomed = false;
    NpcView* _walker = nullptr;
    std::weak_ptr<void> _walker_life;
};
