#pragma once
// A stand-in for the world screen under automatic play: an open map built in code, creatures
// placed by hand, and walks that arrive at once (uncovering the area around the arrival like
// the screen's own steps do). Every call automatic play makes is recorded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/scenes/world/auto_play_host.h"
#include "client/scripts/exploration.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"

class FakeAutoHost : public AutoPlayHost {
  public:
    std::shared_ptr<ZoneMap> map;
    std::shared_ptr<Exploration> explored;
    std::optional<Vec2i> me;
    std::vector<Creature> creatures;
    std::vector<Vec2i> path;
    Vec2i path_goal{-1, -1};
    bool following = false;
    std::optional<int64_t> target;
    int64_t last_step_ms = -100000;
    // Walks arrive at once; off, a walk stays planned and the player stays put.
    bool instant_walks = true;

    std::vector<int64_t> attacks;  // match numbers targeted, -1 for a cleared creature target
    std::vector<Vec2i> gather_walks, gathers, go_tos;
    int gather_stops = 0;
    std::vector<std::string> notices;
    bool selection_shown = false;

    // An open map of that size.
    void open_map(int w, int h, std::string id = "campo") {
        map = std::make_shared<ZoneMap>();
        map->id = std::move(id);
        map->width = w;
        map->height = h;
        map->blocked.assign(size_t(w) * size_t(h), 0);
        explored = std::make_shared<Exploration>(map->id, w, h, "");
    }
    void block(Vec2i c) {
        map->blocked[size_t(c.y) * size_t(map->width) + size_t(c.x)] = 1;
        map->invalidate_paths();
    }
    void add_portal(Rect2i r) {
        ZoneMap::Portal p;
        p.rect = r;
        map->portals.push_back(p);
        map->invalidate_paths();
    }
    Creature& add_creature(int64_t i, Vec2i tile) {
        Creature c;
        c.i = i;
        c.tile = tile;
        creatures.push_back(c);
        return creatures.back();
    }
    Creature* creature(int64_t i) {
        for (Creature& c : creatures) {
            if (c.i == i) return &c;
        }
        return nullptr;
    }
    // Uncovers the reveal window around the tile, as a step of the own player does.
    void reveal(Vec2i t) {
        if (!explored) return;
        for (int dy = -Exploration::HALF_H; dy <= Exploration::HALF_H; ++dy) {
            for (int dx = -Exploration::HALF_W; dx <= Exploration::HALF_W; ++dx) {
                const double a = dx / 10.5, b = dy / 6.5;
                if (a * a * a * a + b * b * b * b > 1) continue;
                const int x = t.x + dx, y = t.y + dy;
                if (x < 0 || y < 0 || x >= explored->width || y >= explored->height) continue;
                explored->seen[size_t(y) * size_t(explored->width) + size_t(x)] = 1;
            }
        }
    }
    void arrive(Vec2i t) {
        me = t;
        reveal(t);
        path.clear();
    }

    ZoneMap* auto_map() const override { return map.get(); }
    std::optional<Vec2i> auto_my_tile() const override { return me; }
    const Exploration* auto_explored() const override { return explored.get(); }
    std::vector<Creature> auto_creatures() const override { return creatures; }
    int64_t auto_last_step_ms() const override { return last_step_ms; }
    bool auto_walking() const override { return !path.empty(); }
    void auto_clear_path() override { path.clear(); }
    void auto_set_path(std::vector<Vec2i> p, Vec2i goal) override {
        path = std::move(p);
        path_goal = goal;
        if (instant_walks && !path.empty()) {
            // Every tile of the walk uncovers its surroundings.
            for (Vec2i t : path)
                reveal(t);
            arrive(goal);
        }
    }
    bool auto_go_to(Vec2i tile) override {
        go_tos.push_back(tile);
        if (!map || !me) return false;
        std::vector<Vec2i> p = MapLoader::find_path(*map, *me, tile, true);
        if (p.empty()) return false;
        auto_set_path(std::move(p), tile);
        return true;
    }
    bool auto_following() const override { return following; }
    void auto_follow(bool on) override { following = on; }
    std::optional<int64_t> auto_target_creature() const override { return target; }
    void auto_set_target(int64_t i) override {
        target = i;
        following = false;
        attacks.push_back(i);
    }
    void auto_clear_target() override {
        if (target) attacks.push_back(-1);
        target.reset();
        following = false;
    }
    void auto_gather_at(Vec2i node) override { gather_walks.push_back(node); }
    void auto_send_gather(Vec2i node) override { gathers.push_back(node); }
    void auto_send_gather_stop() override { ++gather_stops; }
    void auto_select_tile(Vec2i) override { selection_shown = true; }
    void auto_hide_selection() override { selection_shown = false; }
    void auto_notice(bool, const std::string& text) override { notices.push_back(text); }
};
