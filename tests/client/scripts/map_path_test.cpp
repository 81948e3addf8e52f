#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <random>

#include "client/scripts/map_loader.h"
#include "client/scripts/path_grid.h"
#include "client/scripts/zone_map.h"

namespace {

// A record from rows of text: '#' blocked, 'P' a portal cell (each its own 1 x 1 portal).
std::shared_ptr<ZoneMap> map_of(std::initializer_list<const char*> rows) {
    auto map = std::make_shared<ZoneMap>();
    map->height = int(rows.size());
    map->width = int(std::string(*rows.begin()).size());
    map->blocked.assign(size_t(map->width * map->height), 0);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < map->width; ++x) {
            if (row[x] == '#') map->blocked[size_t(y * map->width + x)] = 1;
            if (row[x] == 'P') map->portals.push_back({{x, y, 1, 1}, "b", ""});
        }
        ++y;
    }
    return map;
}

std::shared_ptr<ZoneMap> open_map(int w, int h) {
    auto map = std::make_shared<ZoneMap>();
    map->width = w;
    map->height = h;
    map->blocked.assign(size_t(w * h), 0);
    return map;
}

// The fewest steps from a to b by breadth-first search, -1 when unreachable; cells of avoid
// other than a and b are not entered.
int steps_between(const ZoneMap& map, Vec2i a, Vec2i b, const std::vector<Vec2i>& avoid = {}) {
    std::vector<int> dist(map.blocked.size(), -1);
    for (Vec2i c : avoid) {
        if (c != a && c != b && map.in_bounds(c)) dist[size_t(c.y * map.width + c.x)] = 1 << 30;
    }
    std::deque<Vec2i> queue{a};
    dist[size_t(a.y * map.width + a.x)] = 0;
    while (!queue.empty()) {
        Vec2i c = queue.front();
        queue.pop_front();
        if (c == b) return dist[size_t(c.y * map.width + c.x)];
        for (Vec2i d : {Vec2i{0, -1}, Vec2i{1, 0}, Vec2i{0, 1}, Vec2i{-1, 0}}) {
            Vec2i n = c + d;
            if (MapLoader::is_blocked(map, n) || dist[size_t(n.y * map.width + n.x)] >= 0) continue;
            dist[size_t(n.y * map.width + n.x)] = dist[size_t(c.y * map.width + c.x)] + 1;
            queue.push_back(n);
        }
    }
    return -1;
}

// A route is a chain of single steps from `from` onto free cells, ending at `to`.
void expect_walkable(const ZoneMap& map, Vec2i from, Vec2i to, const std::vector<Vec2i>& route) {
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.back(), to);
    Vec2i at = from;
    for (Vec2i c : route) {
        EXPECT_EQ(std::abs(c.x - at.x) + std::abs(c.y - at.y), 1) << c.x << "," << c.y;
        EXPECT_FALSE(MapLoader::is_blocked(map, c)) << c.x << "," << c.y;
        at = c;
    }
}

TEST(MapPath, RefusesWhatCannotBeAWalk) {
    auto map = map_of({"....", ".#..", "...."});
    struct Case {
        Vec2i from, to;
    };
    for (auto c : std::initializer_list<Case>{{{0, 0}, {0, 0}},
                                              {{0, 0}, {1, 1}},
                                              {{0, 0}, {-1, 0}},
                                              {{0, 0}, {4, 0}},
                                              {{0, 0}, {0, 3}},
                                              {{-1, 0}, {2, 2}},
                                              {{9, 9}, {2, 2}}}) {
        SCOPED_TRACE(testing::Message()
                     << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        EXPECT_TRUE(MapLoader::find_path(*map, c.from, c.to).empty());
    }
}

TEST(MapPath, StepsToNeighboursNeverDiagonally) {
    auto map = open_map(10, 10);
    EXPECT_EQ(MapLoader::find_path(*map, {5, 5}, {6, 5}), (std::vector<Vec2i>{{6, 5}}));
    auto route = MapLoader::find_path(*map, {0, 0}, {1, 1});
    ASSERT_EQ(route.size(), 2u);
    expect_walkable(*map, {0, 0}, {1, 1}, route);
}

TEST(MapPath, RoutesHaveTheFewestSteps) {
    // Random walls at several densities: every route found is walkable and as short as a
    // breadth-first search says; every unreachable target gives nothing.
    std::mt19937 rng(1234);
    for (int density : {0, 15, 30, 45}) {
        auto map = open_map(24, 18);
        for (auto& b : map->blocked)
            b = int(rng() % 100) < density ? 1 : 0;
        for (int trial = 0; trial < 40; ++trial) {
            Vec2i a{int(rng() % 24), int(rng() % 18)};
            Vec2i b{int(rng() % 24), int(rng() % 18)};
            map->blocked[size_t(a.y * 24 + a.x)] = 0;
            map->blocked[size_t(b.y * 24 + b.x)] = 0;
            map->invalidate_paths();
            SCOPED_TRACE(testing::Message() << "density " << density << " trial " << trial);
            auto route = MapLoader::find_path(*map, a, b);
            const int best = a == b ? 0 : steps_between(*map, a, b);
            if (best <= 0) {
                EXPECT_TRUE(route.empty());
                continue;
            }
            EXPECT_EQ(int(route.size()), best);
            expect_walkable(*map, a, b, route);
        }
    }
}

TEST(MapPath, LargeRandomMapsWithAvoidedCellsKeepTheFewestSteps) {
    // Bigger maps, long detours, pockets walled off, starts on blocked cells and cells to keep
    // off (where creatures stand): the length is always the breadth-first one.
    std::mt19937 rng(77);
    constexpr int SIDE = 96;
    for (int density : {10, 25, 38}) {
        auto map = open_map(SIDE, SIDE);
        for (auto& b : map->blocked)
            b = int(rng() % 100) < density ? 1 : 0;
        map->invalidate_paths();
        for (int trial = 0; trial < 30; ++trial) {
            const Vec2i a{int(rng() % SIDE), int(rng() % SIDE)};
            const Vec2i b{int(rng() % SIDE), int(rng() % SIDE)};
            std::vector<Vec2i> avoid;
            for (int k = 0; k < 40; ++k)
                avoid.push_back({int(rng() % SIDE), int(rng() % SIDE)});
            SCOPED_TRACE(testing::Message() << "density " << density << " trial " << trial);
            const bool with_avoid = trial % 2 == 1;
            const auto route =
                MapLoader::find_path(*map, a, b, false, with_avoid ? avoid : std::vector<Vec2i>{});
            const int best =
                a == b || MapLoader::is_blocked(*map, b)
                    ? -1
                    : steps_between(*map, a, b, with_avoid ? avoid : std::vector<Vec2i>{});
            if (best <= 0) {
                EXPECT_TRUE(route.empty());
                continue;
            }
            ASSERT_EQ(int(route.size()), best);
            expect_walkable(*map, a, b, route);
            if (with_avoid) {
                for (Vec2i c : route) {
                    if (c != b) {
                        EXPECT_EQ(std::count(avoid.begin(), avoid.end(), c), 0);
                    }
                }
            }
        }
    }
}

TEST(MapPath, WalledOffTargetGivesNothingAndStartMayBeBlocked) {
    auto map = map_of({"..#..", "..#..", "..#.."});
    EXPECT_TRUE(MapLoader::find_path(*map, {0, 0}, {4, 2}).empty());
    // A start on a blocked cell walks off it.
    auto route = MapLoader::find_path(*map, {2, 1}, {4, 1});
    EXPECT_EQ(route, (std::vector<Vec2i>{{3, 1}, {4, 1}}));
}

TEST(MapPath, SafeModeKeepsOutOfPortals) {
    auto map = map_of({".....", ".PPP.", "....."});
    map->portals.push_back({{0, 2, 1, 1}, "c", ""});  // another exit at (0, 2)
    // The portal target: refused when safe, reached otherwise.
    EXPECT_TRUE(MapLoader::find_path(*map, {2, 0}, {2, 1}, true).empty());
    EXPECT_EQ(MapLoader::find_path(*map, {2, 0}, {2, 1}), (std::vector<Vec2i>{{2, 1}}));
    // Across the row of portals: the normal route goes through, the safe one around.
    EXPECT_EQ(MapLoader::find_path(*map, {2, 0}, {2, 2}).size(), 2u);
    auto safe = MapLoader::find_path(*map, {2, 0}, {2, 2}, true);
    ASSERT_EQ(safe.size(), 6u);
    for (Vec2i c : safe)
        EXPECT_FALSE(MapLoader::is_portal(*map, c));
    EXPECT_TRUE(map->astar && map->astar_safe);
    EXPECT_TRUE(map->astar->solid({0, 0}) == false && map->astar_safe->solid({1, 1}));
    EXPECT_FALSE(map->astar->solid({1, 1}));
}

TEST(MapPath, AvoidCellsCloseOnlyThisSearch) {
    auto map = map_of({"#.#", "...", "#.#"});
    const std::vector<Vec2i> corridor{{1, 1}};
    // Closing the only crossing gives nothing; the next search without it finds the way.
    EXPECT_TRUE(MapLoader::find_path(*map, {1, 0}, {1, 2}, false, corridor).empty());
    EXPECT_EQ(MapLoader::find_path(*map, {1, 0}, {1, 2}).size(), 2u);
    EXPECT_FALSE(map->astar->solid({1, 1}));
    // Avoid cells that are the start, the target, blocked or outside are ignored.
    const std::vector<Vec2i> ignored{{1, 0}, {1, 2}, {0, 0}, {-3, 7}, {9, 9}};
    EXPECT_EQ(MapLoader::find_path(*map, {1, 0}, {1, 2}, false, ignored).size(), 2u);
    EXPECT_TRUE(map->astar->solid({0, 0}));  // a blocked cell stays blocked
    // A detour exists when the avoided cell is not the only way.
    auto open = open_map(3, 3);
    auto route = MapLoader::find_path(*open, {0, 1}, {2, 1}, false, {{1, 1}});
    EXPECT_EQ(route.size(), 4u);
    for (Vec2i c : route)
        EXPECT_NE(c, (Vec2i{1, 1}));
}

TEST(MapPath, ErasedGridsFollowTheChangedRecord) {
    auto map = map_of({"...", "...", "..."});
    EXPECT_EQ(MapLoader::find_path(*map, {0, 1}, {2, 1}).size(), 2u);
    // A door closes: the cached grid does not know until the writer erases it.
    map->blocked[1 * 3 + 1] = 1;
    EXPECT_EQ(MapLoader::find_path(*map, {0, 1}, {2, 1}).size(), 2u);
    map->invalidate_paths();
    EXPECT_EQ(MapLoader::find_path(*map, {0, 1}, {2, 1}).size(), 4u);
    // A rift opens a portal across the middle row.
    map->portals.push_back({{0, 0, 3, 1}, "rift", "", true});
    map->invalidate_paths();
    EXPECT_TRUE(MapLoader::find_path(*map, {0, 1}, {2, 1}, true).size() == 4u);
    map->portals.push_back({{0, 2, 3, 1}, "rift", "", true});
    map->invalidate_paths();
    EXPECT_TRUE(MapLoader::find_path(*map, {0, 1}, {2, 1}, true).empty());
    EXPECT_EQ(MapLoader::find_path(*map, {0, 1}, {2, 1}).size(), 4u);
}

TEST(MapPath, BlockedAndPortalQueries) {
    auto map = map_of({"..", "#."});
    struct Case {
        Vec2i cell;
        bool blocked;
    };
    for (auto c : std::initializer_list<Case>{{{-1, 0}, true},
                                              {{2, 0}, true},
                                              {{0, 2}, true},
                                              {{0, 1}, true},
                                              {{1, 1}, false},
                                              {{0, 0}, false}}) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y);
        EXPECT_EQ(MapLoader::is_blocked(*map, c.cell), c.blocked);
    }
    auto bare = std::make_shared<ZoneMap>();
    bare->width = 3;
    bare->height = 3;
    EXPECT_FALSE(MapLoader::is_blocked(*bare, {1, 1}));     // no grid at all: free
    EXPECT_TRUE(MapLoader::is_blocked(ZoneMap{}, {0, 0}));  // no size: everything outside
    EXPECT_FALSE(MapLoader::find_path(*bare, {0, 0}, {2, 2}).empty());

    bare->portals.push_back({{1, 0, 2, 2}, "x", ""});
    EXPECT_TRUE(MapLoader::is_portal(*bare, {2, 1}));
    EXPECT_FALSE(MapLoader::is_portal(*bare, {3, 1}));
    EXPECT_FALSE(MapLoader::is_portal(*bare, {0, 0}));
    EXPECT_FALSE(MapLoader::is_portal(*bare, {1, 2}));
}

}  // namespace
