#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/vec2i.h"

class Exploration;
class ZoneMap;

// The part of the world screen that automatic play sees and drives, and nothing more: it reads
// the map, the own tile, the creatures and the walk, and acts only by writing the walk, setting
// or clearing the target and follow mode, and asking for a gathering. The world screen is the
// one implementation in the running program; tests put a small fake in its place.
class AutoPlayHost {
  public:
    // What automatic play knows of one creature view.
    struct Creature {
        int64_t i = -1;  // its match number
        Vec2i tile;
        bool shown = true;      // a dead creature's view is hidden until it vanishes
        bool on_screen = true;  // inside the game area (or the viewport without one)
        int64_t hp = 1;
        int64_t p = 0;  // 1: never hunted
    };

    virtual ~AutoPlayHost() = default;

    // The zone's map; null before it is loaded and in a zone without one.
    virtual ZoneMap* auto_map() const = 0;
    // The own player's tile; none before the own view exists.
    virtual std::optional<Vec2i> auto_my_tile() const = 0;
    // The zone's exploration record; null before a map is loaded.
    virtual const Exploration* auto_explored() const = 0;
    // Every creature view, in the screen's order.
    virtual std::vector<Creature> auto_creatures() const = 0;
    // When the latest own step was sent.
    virtual int64_t auto_last_step_ms() const = 0;

    // The walk: whether tiles are left, dropping it, or replacing it whole (path without the own
    // tile, goal its final tile).
    virtual bool auto_walking() const = 0;
    virtual void auto_clear_path() = 0;
    virtual void auto_set_path(std::vector<Vec2i> path, Vec2i goal) = 0;
    // Plans and starts a walk to the tile; false when no path leads there.
    virtual bool auto_go_to(Vec2i tile) = 0;

    // Follow mode toward the target; switching it on plans the next step at once. The action
    // bar shows it either way.
    virtual bool auto_following() const = 0;
    virtual void auto_follow(bool on) = 0;
    // The target's match number while the target is a creature; none otherwise.
    virtual std::optional<int64_t> auto_target_creature() const = 0;
    // Makes the creature the target (the server is told); follow mode goes off.
    virtual void auto_set_target(int64_t i) = 0;
    // Drops the target (a creature target is told to the server); follow mode goes off.
    virtual void auto_clear_target() = 0;

    // Gathers at the node now when beside it, else walks beside it and gathers on arrival.
    virtual void auto_gather_at(Vec2i node) = 0;
    virtual void auto_send_gather(Vec2i node) = 0;
    virtual void auto_send_gather_stop() = 0;
    // The tile selection mark.
    virtual void auto_select_tile(Vec2i tile) = 0;
    virtual void auto_hide_selection() = 0;
    // A notice line, green or red.
    virtual void auto_notice(bool ok, const std::string& text) = 0;
};
