#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class Control;
class QuestLogPanel;
class VBoxContainer;
class World;

// The world screen's quests: the journal opened from the menu, the GPS that leads the player
// to a quest (asking the server for the next place, then talking to its NPC, gathering at its
// node or walking next to its spot), and the tracker, a short list of the current objectives in
// the game area's top-left corner whose lines start the GPS. The tracker asks "quest_log" on a
// 20 s timer, on loot and on bag changes, at most once a second unless forced. Made by the
// world screen as its child. Main thread only.
class WorldQuests : public Node {
  public:
    static constexpr float TRACKER_W = 240.0f;
    static constexpr int64_t REFRESH_MS = 1000;
    static constexpr double TIMER_S = 20.0;
    static constexpr int MAX_LINES = 4;
    // The farthest ring around a GPS spot where a free tile is looked for.
    static constexpr int GPS_RINGS = 5;
    // Height the phone joystick keeps free under the tracker.
    static constexpr float JOYSTICK_ROOM = 96.0f;
    static constexpr float PHONE_SLIDE_W = 0.5f;
    static constexpr double PHONE_SLIDE_S = 0.22;

    explicit WorldQuests(World& world);

    // Opens the journal (nothing while it is open).
    void open_quests();
    // Closes the journal through its own close.
    void close_journal();
    QuestLogPanel* journal() const;
    // Whether the open journal slides in over the left half (a phone).
    bool sliding() const { return journal() && !_slide_life.expired(); }
    // Asks the GPS for the quest's next place and goes there.
    void gps(const Json& quest);
    // Walks to a free tile near the given one; false when none can be reached.
    bool gps_walk(Vec2i tile);
    // The tracker's refresh (unforced ones at most once a second).
    void refresh_tracker(bool force = false);
    // Puts the tracker under what stands above it in the corner.
    void place_tracker();

    VBoxContainer* tracker() const { return _tracker; }
    int64_t tracker_next() const { return _tracker_next; }
    // How many "quest_log" calls the tracker made (tests watch the throttle).
    int64_t tracker_calls() const { return _tracker_calls; }

    void ready() override;

  private:
    Task<void> _refresh();
    Task<void> _gps(Json quest);
    void _fill_tracker(const Json& quests);
    int _line_count() const;
    float _below_status() const;
    Control* _slide_holder();

    World& _w;
    VBoxContainer* _tracker = nullptr;
    int64_t _tracker_next = 0;
    int64_t _tracker_calls = 0;
    QuestLogPanel* _journal = nullptr;
    std::weak_ptr<void> _journal_life;
    std::weak_ptr<void> _slide_life;
};
