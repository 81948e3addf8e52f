// Passers-by: where they start, the walk that their own seeded draws give, and the tiles they
// never enter (outside the area, off their rows, blocked, or held by another passer-by).
#include "client/scenes/world/passerby_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "client/scenes/world/npc_view.h"
#include "client/scripts/character_sprite.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// A 10 x 8 map; '#' cells are blocked.
std::shared_ptr<ZoneMap> map_of(std::initializer_list<std::string_view> rows) {
    // The width comes from the first row, so the list can't be empty and every row needs the same
    // length. Three rows of "...." give a map 4 wide and 3 high, stored row by row.
    auto m = std::make_shared<ZoneMap>();
    m->height = int(rows.size());
    m->width = int(rows.begin()->size());
    for (std::string_view r : rows)
        for (char c : r)
            m->blocked.push_back(c == '#' ? 1 : 0);
    return m;
}

std::shared_ptr<ZoneMap> plaza() {
    // The blocked cells, as x and y, are (2,1), (6,2), (3,3), (5,5) and (6,5). Start tiles in the
    // tests below have to avoid them.
    return map_of({
        "..........",
        "..#.......",
        "......#...",
        "...#......",
        "..........",
        ".....##...",
        "..........",
        "..........",
    });
}

// An empty rows list sets no row limit inside the area. Costume and sex keep their defaults unless
// a test sets them on the result.
ZoneMap::Passerby walker(std::string id, Rect2i area, Vec2i start, std::vector<int> rows = {}) {
    ZoneMap::Passerby p;
    p.id = std::move(id);
    p.area = area;
    p.tile = start;
    p.rows = std::move(rows);
    p.label = "Catador";
    return p;
}

Vec2 centre(Vec2i t) {
    // Tiles are 32 px wide, so the centre is 16 px in: tile (4,4) gives (144,144).
    return {float(t.x * 32 + 16), float(t.y * 32 + 16)};
}

std::string_view opposite(std::string_view d) {
    if (d == "n") return "s";
    if (d == "s") return "n";
    if (d == "e") return "w";
    return d == "w" ? "e" : "";
}

std::string_view dir_of(Vec2i step) {
    for (const auto& d : PasserbyView::DIRS)
        if (d.step == step) return d.name;
    // A step that is no single move in DIRS, such as (0,0), gets a mark that equals no facing, so
    // the comparison in walk fails instead of passing by chance.
    return "?";
}

// The views belong to the scene tree and the fixture keeps plain pointers to them. They share one
// set of taken tiles, through which each sees where the others stand.
class PasserbyViewTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        tables(R"({"costumes": [{"id": "survivor", "file": "survivor", "vocation": ""},
                   {"id": "catador", "file": "catador", "vocation": "catador",
                    "suggest": {"shirt": 6}}]})");
        UiRoot::instance().reset();
    }
    void TearDown() override {
        // This frees the views, so the pointers in the fixture must not be used past this point.
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        CharArtFixture::TearDown();
    }

    // Views in the tree whose decisions the test makes frame by frame, in a fixed order.
    PasserbyView* add(const ZoneMap::Passerby& p, std::shared_ptr<ZoneMap> map) {
        auto* v = static_cast<PasserbyView*>(
            SceneTree::instance().root()->add_child(PasserbyView::create(p, map, taken)));
        // The tree would otherwise call process too and the waits would run down twice per frame.
        // Glides still advance with loop->frame, which needs no call to process.
        v->set_processing(false);
        views.push_back(v);
        return v;
    }

    // What the rules allow, worked out apart from the view.
    static bool allowed(const PasserbyView& v, const ZoneMap& m, const PasserbyView::Taken& held,
                        Vec2i t) {
        const Rect2i& a = v.area();
        if (t.x < a.x || t.y < a.y || t.x >= a.x + a.w || t.y >= a.y + a.h) return false;
        if (!v.rows().empty() && std::find(v.rows().begin(), v.rows().end(), t.y) == v.rows().end())
            return false;
        // The bounds check has to come first, since a neighbour of an edge tile can lie off the
        // map and would index outside blocked.
        if (!m.in_bounds(t) || m.blocked[size_t(t.y * m.width + t.x)] == 1) return false;
        return !held.contains(t);
    }

    // Runs the views for `frames` frames of `ms`, checking every rule after each decision;
    // returns the steps made.
    int walk(const ZoneMap& m, int frames, int ms = 50) {
        // Each view decides after the ones before it have already moved and updated the taken set,
        // so the rules are evaluated per view and not once per frame.
        int steps = 0;
        for (int f = 0; f < frames; ++f) {
            for (PasserbyView* v : views) {
                // All of this is read before process, because a step changes the tile, the facing
                // and the taken set together.
                const Vec2i before = v->tile;
                const std::string facing = v->facing();
                const bool paused = v->stopped();
                int options = 0;
                for (const auto& d : PasserbyView::DIRS)
                    options += allowed(*v, m, *taken, before + d.step);
                v->process(ms / 1000.0);
                if (v->tile == before) continue;
                ++steps;
                const Vec2i step = v->tile - before;
                EXPECT_EQ(std::abs(step.x) + std::abs(step.y), 1);
                EXPECT_EQ(v->facing(), dir_of(step));
                // Turning back is allowed after a stop, or when it is the only way out. A walker
                // that came east into a dead end has one option, west, and may take it.
                if (options > 1 && !paused) {
                    EXPECT_NE(v->facing(), opposite(facing)) << "turned straight back";
                }
                const Rect2i& a = v->area();
                EXPECT_TRUE(v->tile.x >= a.x && v->tile.x < a.x + a.w && v->tile.y >= a.y &&
                            v->tile.y < a.y + a.h);
                if (!v->rows().empty()) {
                    EXPECT_NE(std::find(v->rows().begin(), v->rows().end(), v->tile.y),
                              v->rows().end());
                }
                EXPECT_EQ(m.blocked[size_t(v->tile.y * m.width + v->tile.x)], 0);
            }
            // Each holds exactly the one tile it stands on or walks to, none shared.
            PasserbyView::Taken held;
            for (PasserbyView* v : views)
                EXPECT_TRUE(held.insert(v->tile).second) << "two on one tile";
            EXPECT_EQ(held, *taken);
            // The frame comes last and lasts as long as the time given to process, so glides and
            // waits keep the same pace.
            loop->frame(ms);
        }
        return steps;
    }

    std::shared_ptr<PasserbyView::Taken> taken = std::make_shared<PasserbyView::Taken>();
    std::vector<PasserbyView*> views;
};

TEST_F(PasserbyViewTest, AWalkerStartsOnItsTileHoldingItWithItsFigureAndName) {
    auto m = plaza();
    ZoneMap::Passerby p = walker("p_1", {1, 1, 6, 5}, {4, 4});
    p.costume = "catador";
    p.sex = 1;
    PasserbyView* v = add(p, m);
    loop->frame();
    UiRoot::instance().update_layout();
    EXPECT_EQ(v->name(), "Passante_p_1");
    EXPECT_EQ(v->position(), centre({4, 4}));
    EXPECT_EQ(*taken, PasserbyView::Taken({{4, 4}}));
    EXPECT_EQ(v->facing(), "s");
    EXPECT_GE(v->wait(), 0.0);
    EXPECT_LT(v->wait(), 2.0);
    ASSERT_NE(v->figure(), nullptr);
    EXPECT_EQ(v->child(0), v->figure());
    EXPECT_EQ(v->figure()->position(), Vec2(0, -10));
    EXPECT_EQ(v->name_label()->text(), "Catador");
    EXPECT_EQ(v->name_label()->rect().position, Vec2(-60, -45));
    EXPECT_EQ(v->name_label()->theme_color("font_color"), NpcView::PLAIN_COLOR);

    // The look is put together from several sources: sex from the passer-by, vocation and shirt
    // from the costume row, and hair from the hash of the id.
    const Json look = PasserbyView::look_for(p);
    EXPECT_EQ(jint(look, "sex"), 1);
    EXPECT_EQ(jstr(look, "vocation"), "catador");
    EXPECT_EQ(jint(look, "shirt"), 6);
    EXPECT_EQ(jint(look, "hair"), jint(NpcView::hashed_look("p_1"), "hair"));
}

TEST_F(PasserbyViewTest, WalkersKeepToTheirAreasRowsAndFreeTilesAndNeverTurnStraightBack) {
    auto m = plaza();
    add(walker("ana", {0, 0, 10, 8}, {0, 0}), m);
    add(walker("bia", {1, 1, 7, 6}, {4, 4}), m);
    // Rows 4 and 6 don't touch and a step covers one tile, so this walker can't cross row 5 and
    // stays on row 4 where it starts.
    add(walker("caio", {0, 2, 10, 6}, {5, 4}, {4, 6}), m);
    add(walker("davi", {2, 0, 3, 8}, {3, 4}), m);  // shares tiles with the others' areas
    // 4000 frames of 50 ms make 200 s. The floor of 200 steps for four walkers asks for about one
    // step every four seconds from each.
    const int steps = walk(*m, 4000);
    EXPECT_GT(steps, 200);
    // The one with rows only ever stood on them.
    EXPECT_TRUE(views[2]->tile.y == 4 || views[2]->tile.y == 6);
}

TEST_F(PasserbyViewTest, AStepGlidesFromTileCentreToTileCentreAndThenRests) {
    auto m = map_of({"....", "....", "...."});
    // The area is a single row and the start is its west end, so the first step can only go east
    // to (1,1).
    PasserbyView* v = add(walker("corredor", {0, 1, 4, 1}, {0, 1}), m);
    loop->frame();
    // Decide until the first step.
    int guard = 0;
    // The guard stops the loop after 400 rounds, or 20 s. The frame runs before process, so when
    // the step comes no glide frame has followed it and the position is still the old centre.
    while (v->tile == Vec2i(0, 1) && guard++ < 400) {
        loop->frame(50);
        v->process(0.05);
    }
    ASSERT_EQ(v->tile, Vec2i(1, 1));
    EXPECT_EQ(v->facing(), "e");
    // The wait is 0.6 s and the glide 0.55 s, which leaves 0.05 s of rest on the tile.
    EXPECT_DOUBLE_EQ(v->wait(), 0.6);
    EXPECT_EQ(v->position(), centre({0, 1}));
    EXPECT_TRUE(v->figure()->is_walking());
    EXPECT_EQ(v->figure()->dir, "e");
    // The glide started from the old centre and ends on the new one after 0.55 s.
    for (int i = 0; i < 12; ++i)
        loop->frame(50);
    EXPECT_NEAR(v->position().x, centre({1, 1}).x, 0.01);
    EXPECT_EQ(v->position().y, centre({1, 1}).y);
}

TEST_F(PasserbyViewTest, TheSameIdWalksTheSameWayOnEveryRun) {
    auto trail = [this](const std::string& id) {
        // The former view and its taken set both have to go, or the second run would begin with
        // tiles held by the first and could take other turns.
        SceneTree::instance().reset();
        views.clear();
        taken = std::make_shared<PasserbyView::Taken>();
        auto m = plaza();
        PasserbyView* v = add(walker(id, {0, 0, 10, 8}, {5, 4}), m);
        std::vector<Vec2i> tiles;
        for (int f = 0; f < 1500; ++f) {
            v->process(0.05);
            // Only changes of tile are kept, so the trail compares the route and not the time
            // spent on each tile.
            if (tiles.empty() || tiles.back() != v->tile) tiles.push_back(v->tile);
            loop->frame(50);
        }
        return tiles;
    };
    const auto first = trail("zeca");
    // A trail of one or two tiles would match too easily, so the length is checked before the runs
    // are compared.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(trail("zeca"), first);
    EXPECT_NE(trail("zezinho"), first);
}

TEST_F(PasserbyViewTest, ABoxedInWalkerStaysAndTriesAgainEverySecond) {
    auto m = map_of({
        "....",
        "#...",
        "....",
    });
    // From (0,0) north and west leave the area, and south is the blocked cell (0,1). Only east
    // remains.
    PasserbyView* boxed = add(walker("preso", {0, 0, 4, 3}, {0, 0}), m);
    // The way east is held by a second walker whose area is that one tile.
    PasserbyView* door = add(walker("porta", {1, 0, 1, 1}, {1, 0}), m);
    int retries = 0;
    for (int f = 0; f < 600; ++f) {
        const double before = boxed->wait();
        boxed->process(0.05);
        door->process(0.05);
        // The wait ran out during this call, so the value now in wait() was set afresh by a
        // decision. That is why it can be compared with exactly 1.0.
        if (before - 0.05 <= 0) {
            // Every decision is a pause or a retry a second later.
            const double w = boxed->wait();
            EXPECT_TRUE(w == 1.0 || (w >= 1.5 && w < 4.0)) << w;
            retries += w == 1.0;
        }
        EXPECT_EQ(boxed->tile, Vec2i(0, 0));
        EXPECT_EQ(door->tile, Vec2i(1, 0));
        loop->frame(50);
    }
    EXPECT_GT(retries, 5);
    EXPECT_EQ(boxed->position(), centre({0, 0}));
}

}  // namespace
