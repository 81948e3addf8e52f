/*
 * Drives a tower door through story records and checks what it changes: its own pictures, the
 * guardian's tile in the zone map and its view, the blocked cell in front of the door and the
 * map's path grids. Each test starts from a new map and view, makes a door from them, and then
 * feeds it records or lets the loop run for a given number of milliseconds. The map is shared
 * between test and door, so its fields are read back directly after each record. An opening that
 * is played takes seconds of loop time, while one that is not played has its whole effect within
 * the update.
 */
#include "client/scripts/tower_door.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/scripts/path_grid.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

// Stands in for an NPC view: a 2D node with the tile the world screen reads.
struct FakeNpcView : Node2D {
    Vec2i tile;
};

constexpr int W = 20;
constexpr int H = 10;
// The guardian's own cell on the map, two cells left of FRONT_CELL in the same row; an opened door
// puts the guardian back here.
const Vec2i SIDE{10, 5};
const Vec2i FRONT_CELL{12, 5};
// Steps are counted across acts, so the first step of the second act follows s0 (0) and s1 (1) as
// index 2.
constexpr int GATE = 2;

class TowerDoorTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        // Steps s0, s1, the delivery step (index 2) and s3, over two acts.
        write("story.json", R"({"acts": [{"steps": [{"id": "s0"}, {"id": "s1"}]},
                                           {"steps": [{"id": "a4_entrega"}, {"id": "s3"}]}]})");
        GameData::instance().load();
        picture("client/assets/story/torre_porta_fechada.png", 128, 160);
        picture("client/assets/story/torre_porta_quebrando.png", 128, 160);
        picture("client/assets/story/torre_porta_aberta.png", 128, 160);
        // Comes last because the map and view are made for a door that needs the story data and
        // pictures already in place.
        fresh();
    }
    // A new map with a guardian at SIDE, and a new view for it.
    void fresh() {
        map = zone(W, H);
        // The guardian has to stay the second and last entry: guardian_tile() reads index 1, and
        // the test without a guardian removes the last one.
        map->npcs.push_back({{3, 3}, "ferreiro", "Ferreiro", "ferreiro"});
        map->npcs.push_back({SIDE, "guarda", "Guarda", std::string(TowerDoor::GUARDIAN_KIND)});
        // Views and doors of earlier rounds stay in the tree when a test calls this in a loop;
        // each round simply works on its own new map and view.
        view = tree_root()->add<FakeNpcView>();
        view->tile = SIDE;
    }

    // A door for the map, in the tree, with the guardian's view (or none).
    TowerDoor* make_door(bool with_view = true) {
        std::map<std::string, FakeNpcView*> views;
        // The key is the guardian's id from fresh(), which is how the door finds the view that
        // belongs to the map's record.
        if (with_view) views["guarda"] = view;
        auto door = TowerDoor::create(map, views);
        // Without a guardian there is no door to add, so the tests get a null pointer instead of a
        // child.
        if (!door) return nullptr;
        // The tree takes ownership; the returned pointer is only borrowed.
        return static_cast<TowerDoor*>(tree_root()->add_child(std::move(door)));
    }
    void story(TowerDoor* door, const Json& rec) { door->update(StoryRecord(rec)); }
    void step(TowerDoor* door, int s) { story(door, Json{{"step", s}}); }

    // Cells are stored row by row, so FRONT_CELL is entry 5 * 20 + 12 = 112.
    uint8_t front_blocked() const { return map->blocked[size_t(FRONT_CELL.y * W + FRONT_CELL.x)]; }
    Vec2i guardian_tile() const { return map->npcs[1].tile; }
    // A dropped grid can only be noticed if there was one, so tests call this before the step that
    // should drop them.
    void give_path_grids() {
        map->astar = std::make_shared<PathGrid>(W, H);
        map->astar_safe = std::make_shared<PathGrid>(W, H);
    }
    bool path_grids_dropped() const { return !map->astar && !map->astar_safe; }

    std::shared_ptr<ZoneMap> map;
    FakeNpcView* view = nullptr;
};

// The middle of a 32-pixel cell: {12, 5} gives (400, 176).
Vec2 centre(Vec2i c) {
    return {float(c.x * 32 + 16), float(c.y * 32 + 16)};
}

}  // namespace

TEST_F(TowerDoorTest, MadeShutWithTheGuardianInFrontOfItsBlockedCellAndThePictureAboveItsRow) {
    // Set before the door is made, because making it already blocks the front cell and must drop
    // the grids.
    give_path_grids();
    TowerDoor* door = make_door();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->name(), "TowerDoor");
    EXPECT_FALSE(door->is_open());
    EXPECT_EQ(door->image_state(), "fechada");
    // The picture begins one cell right of the guardian's cell, its bottom on that row's top.
    EXPECT_EQ(door->holder()->position(), Vec2(352, 0));
    // The 160-pixel picture is cut at 96: the lower 64 pixels lie on the two rows above the
    // guardian's, and the upper 96 go into a sprite with a higher z index.
    EXPECT_EQ(door->low_sprite()->region_rect(), Rect2(0, 96, 128, 64));
    EXPECT_EQ(door->low_sprite()->position(), Vec2(0, 96));
    EXPECT_EQ(door->high_sprite()->region_rect(), Rect2(0, 0, 128, 96));
    EXPECT_GT(door->high_sprite()->z_index(), door->low_sprite()->z_index());

    EXPECT_EQ(guardian_tile(), FRONT_CELL);
    EXPECT_EQ(view->tile, FRONT_CELL);
    EXPECT_EQ(view->position(), centre(FRONT_CELL));
    EXPECT_EQ(front_blocked(), 1);
    EXPECT_TRUE(path_grids_dropped());
    EXPECT_EQ(map->npcs[0].tile, Vec2i(3, 3));  // other NPCs stay where they are
}

TEST_F(TowerDoorTest, NoGuardianMeansNoDoorAndNothingBlocked) {
    map->npcs.pop_back();
    EXPECT_EQ(make_door(), nullptr);
    EXPECT_EQ(front_blocked(), 0);
}

TEST_F(TowerDoorTest, OpensOnlyPastTheGateAndPlaysTheOpeningOnlyRightAfterSeeingTheGate) {
    // Each case: the records given in turn (a step, "done", or an empty record) and what the
    // door shows after the last: open, and whether the opening is being played.
    enum Kind { STEP, DONE, EMPTY };
    struct Rec {
        Kind kind;
        int step;
    };
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        bool open;
        bool playing;
    };
    // An opening is played only if the gate step was seen on an earlier record; in the other open
    // cases the door is simply found open.
    const std::vector<Case> cases{
        {"on the gate", {{STEP, GATE}}, false, false},
        {"gate then past it", {{STEP, GATE}, {STEP, GATE + 1}}, true, true},
        {"first record already past", {{STEP, GATE + 1}}, true, false},
        {"from before the gate straight past it",
         {{STEP, GATE - 1}, {STEP, GATE + 1}},
         true,
         false},
        {"done after the gate", {{STEP, GATE}, {DONE, 0}}, true, true},
        {"done at once", {{DONE, 0}}, true, false},
        {"done wins over an early step", {{STEP, GATE - 1}, {DONE, 0}}, true, false},
        {"empty record keeps the gate seen",
         {{STEP, GATE}, {EMPTY, 0}, {STEP, GATE + 1}},
         true,
         true},
        {"empty record alone", {{EMPTY, 0}}, false, false},
        {"story goes back", {{STEP, GATE + 1}, {STEP, 0}}, false, false},
        {"no step key counts as -1", {{STEP, GATE + 1}, {STEP, -99}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new door, since the door remembers whether it has seen the gate.
        fresh();
        TowerDoor* door = make_door();
        ASSERT_NE(door, nullptr);
        for (const Rec& r : c.recs) {
            // The marker -99 never reaches the door: it sends a record that is not empty but has
            // no step, unlike EMPTY, which changes nothing.
            if (r.kind == STEP && r.step == -99)
                story(door, Json{{"total", 4}});
            else if (r.kind == STEP)
                step(door, r.step);
            else if (r.kind == DONE)
                story(door, Json{{"step", 0}, {"done", false}});
            else
                story(door, Json::object());
        }
        EXPECT_EQ(door->is_open(), c.open);
        EXPECT_EQ(door->playing(), c.playing);
        // While the opening plays, the picture, the guardian and the cell are still on their way,
        // so they are compared only when the door is at rest.
        if (!c.playing) {
            EXPECT_EQ(door->image_state(), c.open ? "aberta" : "fechada");
            EXPECT_EQ(guardian_tile(), c.open ? SIDE : FRONT_CELL);
            EXPECT_EQ(view->position(), centre(c.open ? SIDE : FRONT_CELL));
            EXPECT_EQ(front_blocked(), c.open ? 0 : 1);
        }
    }
}

TEST_F(TowerDoorTest, WithoutTheGateStepUpdatesChangeNothing) {
    write("story.json", R"({"acts": [{"steps": [{"id": "s0"}, {"id": "s1"}]}]})");
    // The data has to be loaded again, or the door would still use the story written in SetUp,
    // where the gate exists.
    GameData::instance().load();
    EXPECT_EQ(TowerDoor::step_index(), -1);
    TowerDoor* door = make_door();
    step(door, 1);
    step(door, 5);
    // Even a finished story opens nothing when the gate step is not in the story.
    story(door, Json{{"done", 1}});
    EXPECT_FALSE(door->is_open());
    EXPECT_EQ(front_blocked(), 1);
}

TEST_F(TowerDoorTest, TheOpeningFliesTheStonesBreaksTheDoorAndWalksTheGuardianAside) {
    for (const char* s : {"glass_break", "chain", "explosion_big"})
        sfx(s);
    TowerDoor* door = make_door();
    step(door, GATE);
    step(door, GATE + 1);
    ASSERT_TRUE(door->playing());
    EXPECT_EQ(door->image_state(), "fechada");
    EXPECT_EQ(front_blocked(), 1);

    // Stone k lands 0.3 + 0.55 k + 0.15 + 0.7 s in, on its socket of the door picture, and
    // stays there while it fades out.
    const std::vector<std::pair<int, float>> landings{{1200, 402}, {550, 416}, {550, 430}};
    // The runs add up to 1.2, 1.75 and 2.3 s, each 0.05 s after a landing at 1.15, 1.7 and 2.25 s.
    // The x values are 50, 64 and 78 pixels into a picture that starts at 352.
    for (size_t k = 0; k < landings.size(); ++k) {
        SCOPED_TRACE(k);
        loop->run_for(landings[k].first);
        auto* stone = door->find_child_as<Sprite>("Stone" + std::to_string(k));
        ASSERT_NE(stone, nullptr);
        EXPECT_NEAR(stone->position().x, landings[k].second, 0.01);
        EXPECT_NEAR(stone->position().y, 26, 0.01);
        EXPECT_EQ(plays_of("glass_break").size(), k + 1);
    }
    EXPECT_TRUE(played_at("glass_break", {-6, -6, -6}));
    // Heard from the breaking point: the door's sounds below play there at their own level.
    Sound::listener = Vec2(416, 80);

    loop->run_for(400);  // 2.7 s: broken, shaking
    EXPECT_EQ(door->image_state(), "quebrando");
    EXPECT_TRUE(played_at("chain", {0}));
    EXPECT_EQ(front_blocked(), 1);  // the guardian still stands in front

    // Runs well past the end, so the shake, the fade and the guardian's walk are over and the
    // stones are gone.
    loop->run_for(2500);
    EXPECT_TRUE(played_at("explosion_big", {-4}));
    EXPECT_EQ(door->image_state(), "aberta");
    EXPECT_FALSE(door->playing());
    EXPECT_EQ(door->holder()->position(), Vec2(352, 0));  // back after the shake
    EXPECT_EQ(door->holder()->modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(guardian_tile(), SIDE);
    EXPECT_EQ(view->tile, SIDE);
    EXPECT_EQ(view->position(), centre(SIDE));
    EXPECT_EQ(front_blocked(), 0);
    EXPECT_EQ(door->find_child("Stone0"), nullptr);
}

TEST_F(TowerDoorTest, AStoryThatGoesBackDuringTheOpeningShutsTheDoorForGood) {
    TowerDoor* door = make_door();
    step(door, GATE);
    step(door, GATE + 1);
    loop->run_for(2700);
    ASSERT_EQ(door->image_state(), "quebrando");
    // Arrives in the middle of the opening, after the door has begun to break.
    step(door, GATE);
    // Longer than the rest of the opening would take, so a step of it that was still pending would
    // show up in the checks below.
    loop->run_for(3000);
    EXPECT_FALSE(door->is_open());
    EXPECT_EQ(door->image_state(), "fechada");
    EXPECT_EQ(guardian_tile(), FRONT_CELL);
    EXPECT_EQ(view->position(), centre(FRONT_CELL));
    EXPECT_EQ(front_blocked(), 1);
    EXPECT_EQ(door->holder()->modulate(), Color(1, 1, 1, 1));
}

TEST_F(TowerDoorTest, TheFrontCellGetsBackTheMapsOwnValueAndEveryChangeDropsThePathGrids) {
    for (uint8_t own : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(own));
        fresh();
        // Has to be set before the door is made: the door overwrites the cell with 1 and later
        // gives back what it found there.
        map->blocked[size_t(FRONT_CELL.y * W + FRONT_CELL.x)] = own;
        TowerDoor* door = make_door(false);  // no view: the record still follows
        EXPECT_EQ(front_blocked(), 1);
        give_path_grids();
        // As the first record it opens the door at once, so the results can be read without
        // running the loop.
        step(door, GATE + 1);
        EXPECT_EQ(guardian_tile(), SIDE);
        // With an own value of 1 the cell stays blocked even though the door is open.
        EXPECT_EQ(front_blocked(), own);
        EXPECT_TRUE(path_grids_dropped());
        give_path_grids();
        step(door, 0);
        EXPECT_EQ(front_blocked(), 1);
        EXPECT_TRUE(path_grids_dropped());
    }
}

TEST_F(TowerDoorTest, WithoutViewTheStonesStartAboveTheSideCellAndMissingArtKeepsThePicture) {
    std::filesystem::remove(root() / "client/assets/story/torre_porta_quebrando.png");
    TowerDoor* door = make_door(false);
    step(door, GATE);
    step(door, GATE + 1);
    loop->frame();
    auto* stone = door->find_child_as<Sprite>("Stone0");
    ASSERT_NE(stone, nullptr);
    // The corner of SIDE is (10 * 32, 5 * 32) = (320, 160), and the stones start 40 pixels above
    // it.
    EXPECT_EQ(stone->position(), Vec2(320, 160 - 40));
    EXPECT_EQ(stone->texture(), nullptr);  // no icon: invisible, same timing
    loop->run_for(2700);
    EXPECT_EQ(door->image_state(), "fechada");  // no breaking picture: the shut one stays
    loop->run_for(2000);
    EXPECT_EQ(door->image_state(), "aberta");
    EXPECT_EQ(guardian_tile(), SIDE);
}
